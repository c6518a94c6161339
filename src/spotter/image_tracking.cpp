#include "spotter/image_tracking.h"

#include "platform/ar/ar_components.h"
#include "platform/engine.h"
#include "spotter/spotter_game_system.h"

namespace lbar::spotter {

void ImageTracking::awake() {}
void ImageTracking::update() {}
void ImageTracking::on_destroy() {}
void ImageTracking::OnTrackedImagesChanged(const ARTrackedImagesChangedEventArgs&) {}

}  // namespace lbar::spotter

#pragma once
// Listens to the AR layer's tracked-image reports: makes each fully tracked image the
// spotter game's current one, keeps an anchored marker's object on its image, and
// keeps a diagnostic line.
#include <string>

#include "platform/component.h"

namespace lbar {
struct ARTrackedImagesChangedEventArgs;
}

namespace lbar::spotter {

class ImageTracking : public Component {
public:
    ObjectRef debugText;  // configured, optional: carries a Text
    float TrackingTimout = 1;
    float TrackingTimoutTimer = 0;
    std::string trackedMarkerName = "none";
    ObjectRef trackedImageManager;  // carries the ARTrackedImageManager

    void awake() override;
    void update() override;
    void on_destroy() override;
    void OnTrackedImagesChanged(const ARTrackedImagesChangedEventArgs& eventArgs);

private:
    std::string missing_template_;  // a template to anchor that the content lacks
};

}  // namespace lbar::spotter

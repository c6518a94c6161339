#include "platform/ar/ar_components.h"
#include "platform/engine.h"
#include "spotter/tap_to_place.h"

namespace lbar::spotter {

void ARTapToPlaceOG::start() {}
void ARTapToPlaceOG::update() {}

}  // namespace lbar::spotter

#include "spotter/tap_to_place.h"

#include "platform/ar/ar_components.h"
#include "platform/engine.h"
#include "spotter/spotter_game_system.h"

namespace lbar::spotter {

void ARTapToPlaceObject::start() {}
void ARTapToPlaceObject::update() {}
void ARTapToPlaceObject::UpdatePlacementPose() {}
void ARTapToPlaceObject::UpdatePlacementIndicator() {}
void ARTapToPlaceObject::PlaceObject() {}
void ARTapToPlaceObject::updateUIText() {}
void ARTapToPlaceObject::showFunFactButton(bool) {}

Quat flat_facing(const Vec3& forward) {
    const Vec3 flat(forward.x, 0, forward.z);
    const float length = glm::length(flat);
    if (length <= 0.00001f) return Quat(1, 0, 0, 0);
    return look_rotation(flat / length);
}

}  // namespace lbar::spotter

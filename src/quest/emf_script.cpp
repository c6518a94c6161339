/*
 * Turns the angle between the camera's forward direction and the active character into a meter
 * reading each frame, and rotates the needle to match. The controller found at start supplies both
 * the character and the selected marker's focus height.
 */
#include "quest/emf_script.h"

#include <algorithm>
#include <cmath>

#include "geo/geo_helpers.h"
#include "platform/engine.h"
#include "platform/math.h"
#include "quest/game_map_manager.h"

namespace lbar::quest {

void EMFscript::start() {
    GameObject* o = MapManager.get();
    if (o && o->get_component<GameMapManager>()) gameMapManager = o->ref();
}

GameMapManager* EMFscript::controller() const {
    GameObject* o = gameMapManager.get();
    return o ? o->get_component<GameMapManager>() : nullptr;
}

void EMFscript::update() {
    const GameMapManager* manager = controller();
    // Cleared when there is no controller, so a character found below implies that manager is not
    // null.
    targetGameObject = manager ? manager->activeCharacter : ObjectRef();

    // Stays 0 without a character or camera, which sends the needle back towards rest.
    float target = 0;
    GameObject* character = targetGameObject.get();
    GameObject* cam = playerCam.get();
    if (character && cam) {
        GameObject* aim = character;
        if (const auto* link = character->get_component<geo::LBARObjectTarget>())
            if (GameObject* t = link->targetGO.get()) aim = t;
        float focus = 0;
        if (manager->selectedInRangeMarker && manager->selectedInRangeMarker->config)
            focus = manager->selectedInRangeMarker->config->photoFocusHeight;
        const Vec3 v = normalized(aim->position() + Vec3(0, focus, 0) - cam->position());
        angleDifference = angle_between(cam->forward(), v);
        const double wobble =
            noiseAmount * std::sin(engine().time().unscaled_time * static_cast<double>(frequency));
        // An angle of 30 with a wobble of 2 reads 72; far off target the result stops at 0.
        target = std::clamp(100.0f - angleDifference + static_cast<float>(wobble), 0.0f, maxRotation);
    }

    newTargetReading = target;
    const float t = std::clamp(static_cast<float>(engine().time().delta_time) + speed, 0.0f, 1.0f);
    currentReading += (target - currentReading) * t;
    // With the default offset of 40, reading 0 puts the needle at 40 degrees and reading 100 at
    // -60.
    if (GameObject* needle = pin.get()) needle->set_local_euler_angles(Vec3(0, 0, rotationOffset - currentReading));
}

}  // namespace lbar::quest

/*
 * Ties an object's visibility, position or reference to other scene objects, testing each
 * reference before use so that a missing object skips the step.
 */
#include "geo/geo_helpers.h"

#include "geo/lbar_global_settings.h"
#include "platform/engine.h"

namespace lbar::geo {

void ShowInDemoMode::start() {
    isInDemoMode = LBARGlobalSettings::runInDemoMode;
    if (isInDemoMode) return;
    if (GameObject* o = hideOrShowThis.get()) o->set_active(false);
}

void ProximityEnableGO::update() {
    const GameObject* trigger = triggerGO.get();
    const GameObject* target = targetGO.get();
    GameObject* shown = GOToActivateOrDeactivate.get();
    if (!trigger || !target || !shown) return;
    const float d = distance(trigger->position(), target->position());
    // With the default distances, 29 shows the object, 51 hides it, and 30 to 50 inclusive changes
    // nothing.
    if (d < distanceToActivate)
        shown->set_active(true);
    else if (d > distanceToDeactivate)
        shown->set_active(false);
}

void CameraLinkedBase::start() {
    if (GameObject* cam = engine().find("ARCamera")) arCamera = cam->ref();
}

void CameraLinkedBase::update() {
    const GameObject* cam = arCamera.get();
    if (!cam) return;
    GameObject& o = game_object();
    o.set_position(cam->position());
    if (firstRun) {
        // Only the Y angle is taken, so a tilted camera does not tilt the object. The first run is
        // counted from the first frame that has a camera.
        o.set_euler_angles({0, cam->euler_angles().y, 0});
        firstRun = false;
    }
}

void LBARObjectTarget::update() {
    if (targetGO || findGameObject.empty()) return;
    if (GameObject* o = engine().find(findGameObject)) targetGO = o->ref();
    log().info("set game object");
}

}  // namespace lbar::geo

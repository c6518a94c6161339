/*
 * Registers the components around the core geo objects: the stop screen, the intro, the small
 * helpers, the viewing timer and the scene launcher. Each type is added to the caller's registry
 * independently of the others.
 */
#include "geo/register_stop_types.h"

#include "geo/geo_helpers.h"
#include "geo/lbar_scene_launcher.h"
#include "geo/lbar_viewing_timer.h"
#include "geo/stop_screen.h"

namespace lbar::geo {

namespace {

// Takes the builder by value so that the result of types.add can be passed straight in. It fits
// any type that has both arCamera and firstRun.
template <class T>
void camera_linked_fields(TypeBuilder<T> b) {
    b.field("arCamera", &T::arCamera).field("firstRun", &T::firstRun);
}

}  // namespace

void register_stop_types(TypeRegistry& types) {
    using S = StoppedARScript;
    // The references set by name act as fallbacks: start() replaces them when it finds objects
    // called Message, Replay and Unlock. The two flags are likewise overwritten when their
    // settings keys exist.
    types.add<S>("StoppedARScript")
        .field("locationIsValid", &S::locationIsValid)
        .field("timeIsValid", &S::timeIsValid)
        .field("message", &S::message)
        .field("replayButton", &S::replayButton)
        .field("unlockButton", &S::unlockButton)
        .op("Replay", &S::Replay)
        .op("Unlock", &S::Unlock);
    types.add<LBARIntro>("LBARIntro").op("Play", &LBARIntro::Play);

    types.add<ShowInDemoMode>("ShowInDemoMode")
        .field("hideOrShowThis", &ShowInDemoMode::hideOrShowThis)
        .field("isInDemoMode", &ShowInDemoMode::isInDemoMode);
    using P = ProximityEnableGO;
    types.add<P>("ProximityEnableGO")
        .field("triggerGO", &P::triggerGO)
        .field("targetGO", &P::targetGO)
        .field("GOToActivateOrDeactivate", &P::GOToActivateOrDeactivate)
        .field("distanceToActivate", &P::distanceToActivate)
        .field("distanceToDeactivate", &P::distanceToDeactivate);
    camera_linked_fields(types.add<LBARObjectCameraLinked>("LBARObjectCameraLinked"));
    camera_linked_fields(types.add<LBARObjectCameraLinkedAlways>("LBARObjectCameraLinkedAlways"));
    types.add<LBARObjectTarget>("LBARObjectTarget")
        .field("targetGO", &LBARObjectTarget::targetGO)
        .field("findGameObject", &LBARObjectTarget::findGameObject);

    using V = LBARViewingTimer;
    // RestartViewing is not offered as an operation, though setting viewedSeconds to 0 has the
    // same effect. Once timeIsValid is false, update() returns at once and counts nothing more.
    types.add<V>("LBARViewingTimer")
        .field("viewedSeconds", &V::viewedSeconds)
        .field("appPaused", &V::appPaused)
        .field("timeIsValid", &V::timeIsValid)
        .field("setupOpen", &V::setupOpen);
    using L = LBARSceneLauncher;
    // Launch also runs from start(), so calling it by name repeats the choice with the setting as
    // it is then. For the choice "ARTour" it opens whatever tourScene holds at that moment.
    types.add<L>("LBARSceneLauncher")
        .field("tourScene", &L::tourScene)
        .field("gameScene", &L::gameScene)
        .field("experienceScenes", &L::experienceScenes)
        .field("launchedScene", &L::launchedScene)
        .op("Launch", &L::Launch);
}

}  // namespace lbar::geo

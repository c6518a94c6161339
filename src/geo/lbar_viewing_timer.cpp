#include "geo/lbar_viewing_timer.h"

#include "geo/lbar_object_new.h"
#include "geo/stop_screen.h"
#include "platform/engine.h"
#include "platform/settings_store.h"

namespace lbar::geo {

void LBARViewingTimer::start() {
    if (!game_object().get_component<LBARObjectNew>())
        log().error("LBARViewingTimer: no LBARObjectNew on \"" + game_object().name() + "\" to time");
}

void LBARViewingTimer::update() {
    if (!timeIsValid) return;
    // Looked up each frame rather than kept: it is a sibling that may go first.
    const LBARObjectNew* object = game_object().get_component<LBARObjectNew>();
    if (!object || !object->objectInitParams || setupOpen) return;  // not placed, or being calibrated: not viewed
    if (!appPaused) viewedSeconds += engine().time().delta_time;

    const LBARObjectParameters& p = *object->objectInitParams;
    // A limit of no seconds is an unset one, not an experience that ends before it shows.
    if (!p.viewingTimeRestrictionEnabled || p.viewingTimeSeconds <= 0) return;
    // Summed frame steps drift by rounding; the tolerance ends on the frame that
    // completes the time, as waits on game time do.
    if (viewedSeconds + 1e-6 < p.viewingTimeSeconds || object->unlockRestrictions) return;
    // An object that has just stopped for its location keeps that reason.
    if (!object->locationIsValid) return;

    timeIsValid = false;
    SettingsStore& store = engine().settings();
    store.set_int(kStoppedTimeKey, 0);
    // The stop screen shows the location message while this holds 0 from an earlier
    // stop; this stop was not for the location.
    store.remove(kStoppedLocationKey);
    engine().load_scene(kStopScene);
}

}  // namespace lbar::geo

/*
 * Runs the check as one coroutine that start launches, so waiting for the device never blocks a
 * frame. It moves through three stages: the availability query, the provider install, and the
 * session state. Each path ends in continueWithAR or handleUnsupported, followed at once by
 * co_return, so a single run reaches just one outcome.
 */
#include "shell/check_ar_availability.h"

#include "platform/ar/ar_session.h"
#include "platform/engine.h"
#include "platform/ui/widgets.h"

namespace lbar::shell {

namespace {
constexpr std::string_view kTag = "CheckArAvailability: ";
}  // namespace

void CheckArAvailability::start() { start_routine(check()); }

// A missing object or a missing Text is skipped quietly, so the check also works in a scene
// without a status line.
void CheckArAvailability::set_status(const std::string& text) const {
    if (GameObject* o = statusUI.get())
        if (auto* label = o->get_component<Text>()) label->text = text;
}

Routine CheckArAvailability::check() {
    ArSession& ar = engine().device().ar_session();
    const auto say = [this](std::string_view line) { log().info(std::string(kTag) + std::string(line)); };

    if (GameObject* panel = myCanvas.get()) panel->set_active(true);
    ar.check_availability();
    // A check that has already finished goes on in this frame.
    if (ar.checking()) co_await WaitUntil{[&ar] { return !ar.checking(); }};
    say("Availability check finished, state: " + std::string(ar_state_name(ar.state())));

    // The provider: an install already under way is watched frame by frame; a needed
    // one is started here, and a device still without it after the install has no AR.
    for (;;) {
        // The state is read anew on each pass, since it can change while the routine is suspended.
        const ArSessionState state = ar.state();
        if (state == ArSessionState::Installing) {
            say("Installing AR provider...");
            set_status("Installing AR provider...");
            co_await NextFrame{};
            continue;
        }
        if (state == ArSessionState::NeedsInstall) {
            say("AR provider needs install...");
            set_status("AR provider needs install...");
            ar.install_provider();
            if (ar.installing_provider()) co_await WaitUntil{[&ar] { return !ar.installing_provider(); }};
            // Only a provider that is still needed ends the check here. Other states after the
            // install leave the loop and are judged below.
            if (ar.state() == ArSessionState::NeedsInstall) {
                handleUnsupported();
                co_return;
            }
        }
        break;
    }

    if (ar.state() == ArSessionState::Ready || ar.state() == ArSessionState::SessionTracking) {
        say("AR supported on this device");
        set_status("AR supported");
        continueWithAR();
        co_return;
    }

    // A session that stays initialising does not hold the player: after
    // initialisingMax sightings the scene goes on anyway.
    for (;;) {
        const ArSessionState state = ar.state();
        if (state == ArSessionState::SessionInitializing) {
            say("Session initialising...");
            set_status("Initialising AR...");
            // With the default maximum of 20, sightings 1 to 19 each wait one frame and the 20th
            // continues without waiting. The count is a member that check does not reset, so it
            // would carry over into another run on the same component.
            ++initialisingCount;
            if (initialisingCount < initialisingMax) {
                say("increasing initialisationCount and looping - " + std::to_string(initialisingCount) + " / " +
                    std::to_string(initialisingMax));
                co_await NextFrame{};
                continue;
            }
            continueWithAR();
            co_return;
        }
        if (state == ArSessionState::Unsupported) {
            say("AR NOT supported");
            handleUnsupported();
            co_return;
        }
        // States other than initialising and unsupported go on, including a session that became
        // ready during the waiting frames.
        continueWithAR();
        co_return;
    }
}

void CheckArAvailability::continueWithAR() {
    log().info(std::string(kTag) + "Continue with AR");
    // The panel was switched on when the check began; it stays visible unless hideUIAfterCheck
    // asks for it to go.
    if (GameObject* panel = myCanvas.get()) panel->set_active(!hideUIAfterCheck);
    if (nextSceneName) {
        log().info(std::string(kTag) + "Continuing to next scene");
        engine().load_scene(*nextSceneName);
    }
}

// Ignores nextSceneName: an unsupported device goes to the same scene whatever was configured.
void CheckArAvailability::handleUnsupported() {
    log().info(std::string(kTag) + "Unsupported, or not installed");
    set_status("");
    engine().load_scene("DeviceUnsupported");
}

}  // namespace lbar::shell

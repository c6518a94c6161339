#pragma once
// Ends a geo-anchored experience once its object has been viewed for the time its
// parameters allow, showing the stop screen's time message.
//
// It sits next to the LBARObjectNew whose record it enforces, on the same object,
// rather than inside it, so that a scene chooses per object whether the limit
// applies. It reads that object's record every frame, so an edit saved in the setup
// panel takes effect at once, and follows the object's unlockRestrictions, so the
// debug unlock lifts the time limit exactly as it lifts the location limit.
#include "platform/component.h"

namespace lbar::geo {

class LBARViewingTimer : public Component {
public:
    // Game seconds the object has been in view since it was placed. Game time stops
    // while the host has paused the module, and the app is not viewed while it is
    // in the background, so neither counts.
    double viewedSeconds = 0;
    bool appPaused = false;
    // False once the time ran out and the stop screen was asked for.
    bool timeIsValid = true;
    // Set by the setup panel while its form is open: a site author calibrating is not
    // viewing, so the time neither counts nor runs out.
    bool setupOpen = false;

    // From no seconds again: the object has been placed anew (a Save in the setup panel).
    void RestartViewing() { viewedSeconds = 0; }

    void start() override;
    void update() override;
    void on_app_pause(bool paused) override { appPaused = paused; }
};

}  // namespace lbar::geo

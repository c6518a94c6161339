#pragma once
// The AR session layer as the module sees it: an availability check, the install of
// the AR provider, the session's state and a reset. A phone backend wraps its AR SDK
// behind this; the simulator plays it from the scenario.
#include <string_view>

namespace lbar {

enum class ArSessionState {
    None,
    Unsupported,
    CheckingAvailability,
    NeedsInstall,
    Installing,
    Ready,
    SessionInitializing,
    SessionTracking,
};

// "none", "unsupported", "checking_availability", "needs_install", "installing",
// "ready", "initialising", "tracking": the names the scenario and the probes use.
std::string_view ar_state_name(ArSessionState state);

class ArSession {
public:
    virtual ~ArSession() = default;
    virtual ArSessionState state() const = 0;
    // Starts a check of whether the device can run AR; `checking()` is true until it
    // has finished, and `state()` then says what it found.
    virtual void check_availability() = 0;
    virtual bool checking() const = 0;
    // Starts the install of the AR provider; `installing_provider()` is true until it
    // has finished, successfully or not (`state()` tells).
    virtual void install_provider() = 0;
    virtual bool installing_provider() const = 0;
    // Drops what the session tracks (images, planes) and starts it afresh.
    virtual void reset() = 0;
};

}  // namespace lbar

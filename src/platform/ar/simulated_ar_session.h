#pragma once
// The simulated AR session: a device that can run AR, whose checks and installs
// finish at once.
#include "platform/ar/ar_session.h"

namespace lbar {

class SimulatedArSession final : public ArSession {
public:
    ArSessionState state() const override { return state_; }
    void check_availability() override {}
    bool checking() const override { return false; }
    void install_provider() override { state_ = ArSessionState::Ready; }
    bool installing_provider() const override { return false; }
    void reset() override {}

private:
    ArSessionState state_ = ArSessionState::Ready;
};

}  // namespace lbar

#include "platform/ar/ar_session.h"

namespace lbar {

std::string_view ar_state_name(ArSessionState state) {
    switch (state) {
        case ArSessionState::None: return "none";
        case ArSessionState::Unsupported: return "unsupported";
        case ArSessionState::CheckingAvailability: return "checking_availability";
        case ArSessionState::NeedsInstall: return "needs_install";
        case ArSessionState::Installing: return "installing";
        case ArSessionState::Ready: return "ready";
        case ArSessionState::SessionInitializing: return "initialising";
        case ArSessionState::SessionTracking: return "tracking";
    }
    return "none";
}

}  // namespace lbar

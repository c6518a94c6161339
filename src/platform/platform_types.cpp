#include "platform/platform_types.h"

#include "platform/engine.h"
#include "platform/host_messenger.h"

namespace lbar {

void HostMessenger::SendToHost(const std::string& message) { engine().host().send_to_host(message); }

void register_platform_types(TypeRegistry& types) {
    types.add<HostMessenger>("HostMessenger").op("SendToHost", &HostMessenger::SendToHost);
}

}  // namespace lbar

#include "platform/platform_types.h"

#include "platform/engine.h"
#include "platform/host_messenger.h"
#include "platform/physics/physics_types.h"

namespace lbar {

void HostMessenger::SendToHost(const std::string& message) { engine().host().send_to_host(message); }

void register_platform_types(TypeRegistry& types) {
    types.add<HostMessenger>("HostMessenger").op("SendToHost", &HostMessenger::SendToHost);
    register_physics_types(types);
}

}  // namespace lbar

/*
 * Fills a type registry with the engine layer's components by handing it to each subsystem's
 * registration function in turn; the host messenger is bound here directly, with SendToHost as an
 * operation that forwards its string to the engine's host.
 */
#include "platform/platform_types.h"

#include "platform/animation/animator.h"
#include "platform/ar/ar_components.h"
#include "platform/audio/audio_components.h"
#include "platform/engine.h"
#include "platform/host_messenger.h"
#include "platform/physics/physics_types.h"
#include "platform/render/render_components.h"
#include "platform/ui/ui_system.h"

namespace lbar {

void HostMessenger::SendToHost(const std::string& message) { engine().host().send_to_host(message); }

void register_platform_types(TypeRegistry& types) {
    types.add<HostMessenger>("HostMessenger").op("SendToHost", &HostMessenger::SendToHost);
    register_physics_types(types);
    register_ui_types(types);
    register_render_types(types);
    register_audio_types(types);
    register_ar_types(types);
    register_animation_types(types);
}

}  // namespace lbar

/*
 * Looks up a host message's target by object name and sends it the text as a string Value, or logs
 * an error and drops the message.
 */
#include "platform/host_bridge.h"

#include "platform/engine.h"

namespace lbar {

void HostBridge::deliver(Engine& engine, std::string_view object, std::string_view operation,
                         std::string_view text) const {
    GameObject* target = engine.find(object);
    if (!target) {
        engine.log().error("Host message " + std::string(operation) + ": no active object named \"" +
                           std::string(object) + "\"");
        return;
    }
    engine.send_message(*target, operation, Value(std::string(text)));
}

}  // namespace lbar

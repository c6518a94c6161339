#pragma once
// The bridge's message component: while one lives on an object, the module can send
// texts to the host app through it (or through the engine's host bridge directly).
#include <string>

#include "platform/component.h"

namespace lbar {

class HostMessenger : public Component {
public:
    void SendToHost(const std::string& message);
};

}  // namespace lbar

#pragma once
// Takes the host's control words: "pause" and "resume" set the game-time scale,
// "unload" unloads the module's player, "quit" quits the app. Other words are ignored.
#include <string>

#include "platform/component.h"
#include "platform/host_bridge.h"

namespace lbar::shell {

class HostControlReceiver : public Component {
public:
    void awake() override;
    void start() override;
    void on_destroy() override;
    void HandleControl(const std::string& word);
    ~HostControlReceiver() override;

private:
    HostBridge* bridge_ = nullptr;  // where our handler is installed
};

}  // namespace lbar::shell

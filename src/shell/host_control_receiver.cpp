/*
 * Connects the host bridge to the engine: awake installs a handler, and each word it receives is
 * passed to HandleControl.
 */
#include "shell/host_control_receiver.h"

#include "platform/engine.h"
#include "platform/host_messenger.h"

namespace lbar::shell {

void HostControlReceiver::awake() {
    bridge_ = &engine().host();
    // The handler captures this, so it must be removed before the component's memory goes away.
    bridge_->set_control_handler([this](std::string_view word) { HandleControl(std::string(word)); });
}

void HostControlReceiver::start() {
    // Messages to the host go out through the bridge's component on this object.
    if (!game_object().get_component<HostMessenger>()) game_object().add_component<HostMessenger>();
}

void HostControlReceiver::on_destroy() {
    if (bridge_) bridge_->clear_control_handler();
    bridge_ = nullptr;
}

HostControlReceiver::~HostControlReceiver() {
    // Covers destruction without on_destroy; after on_destroy the pointer is null and nothing is
    // cleared twice.
    if (bridge_) bridge_->clear_control_handler();
}

void HostControlReceiver::HandleControl(const std::string& word) {
    Engine& e = engine();
    if (word == "pause")
        e.set_time_scale(0);
    else if (word == "resume")
        e.set_time_scale(1);
    else if (word == "unload")
        e.unload_player();
    else if (word == "quit")
        e.quit();
}

}  // namespace lbar::shell

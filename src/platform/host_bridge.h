#pragma once
// The message bridge to the host application. Host messages come in addressed to a
// scene object and an operation, with one text; control words come in alone; the
// module sends texts out.
#include <functional>
#include <string>
#include <string_view>

namespace lbar {

class Engine;

class HostBridge {
public:
    using OutboundSink = std::function<void(std::string_view message)>;
    using ControlHandler = std::function<void(std::string_view word)>;

    void set_outbound_sink(OutboundSink s) { outbound_ = std::move(s); }
    // The control receiver installs itself here; words arriving without one are dropped.
    void set_control_handler(ControlHandler h) { control_ = std::move(h); }
    void clear_control_handler() { control_ = nullptr; }

    // Module side: a text to the host app.
    void send_to_host(std::string_view message) const {
        if (outbound_) outbound_(message);
    }
    // Host side: delivers a message to the active object of that name. A missing
    // object or operation is logged at error level.
    void deliver(Engine& engine, std::string_view object, std::string_view operation,
                 std::string_view text) const;
    // Host side: returns false when no control receiver is there to take the word.
    bool deliver_control(std::string_view word) const {
        if (!control_) return false;
        control_(word);
        return true;
    }

private:
    OutboundSink outbound_;
    ControlHandler control_;
};

}  // namespace lbar

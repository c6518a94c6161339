#pragma once
// The module a host holds through the C API: the live module on its simulated phone,
// the host's callbacks, the inputs given during a step, and the texts handed back.
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "lbar/lbar.h"
#include "platform/simulated_permissions.h"
#include "sim/live_module.h"
#include "sim/scenario.h"

namespace lbar::api {

// What lbar_create needs, read from the host's options.
struct CreateSetup {
    sim::Scenario setup;  // the device, seed, frame rate and start scene; no events
    sim::LiveModuleOptions options;
    std::optional<std::filesystem::path> events_file;
};

// lbar_create; `content`, when given, is used when the options name its folder: many
// short-lived modules in one process (the fuzz target's) share it.
lbar_module* create(const lbar_options* options, std::shared_ptr<const sim::CheckedContent> content);

// The module has process-wide state: one module a process holds this, from before it
// is made until after it is gone.
class ProcessSlot {
public:
    ProcessSlot();  // throws ApiError while another module holds it
    ~ProcessSlot();
    ProcessSlot(const ProcessSlot&) = delete;
    ProcessSlot& operator=(const ProcessSlot&) = delete;
};

}  // namespace lbar::api

struct lbar_module {
public:
    // Throws sim::ScenarioError or ApiError naming what cannot be used.
    explicit lbar_module(lbar::api::CreateSetup setup);
    ~lbar_module();
    lbar_module(const lbar_module&) = delete;
    lbar_module& operator=(const lbar_module&) = delete;

    // Inputs: carried out at the start of the next frame, in the order given.
    void give(lbar::sim::ScenarioEvent::Kind kind, decltype(lbar::sim::ScenarioEvent::payload) payload);
    void set_permission_reply(std::string permission, lbar::PermissionReply reply);

    // Frames, until the module quits. Throws ApiError when no step can run now: from a
    // callback, after the quit, after a failed step.
    void step(int frames);
    // The frames that start within the next `seconds`.
    void advance(double seconds);
    bool in_step() const { return in_step_; }

    lbar::sim::LiveModule& live() { return *live_; }
    bool quit() const;

    // Texts handed back to the host, each kept until that call is made again.
    const char* keep_scene(std::string text) { return keep(scene_text_, std::move(text)); }
    const char* keep_probe(std::string text) { return keep(probe_text_, std::move(text)); }
    const char* keep_settings(std::string text) { return keep(settings_text_, std::move(text)); }
    const char* keep_value(std::string text) { return keep(value_text_, std::move(text)); }

    struct TextCallback {
        lbar_text_callback fn = nullptr;
        void* user = nullptr;
    };
    struct LogCallback {
        lbar_log_callback fn = nullptr;
        void* user = nullptr;
    };
    TextCallback on_host_message;
    TextCallback on_scene;
    TextCallback on_event;
    LogCallback on_log;

private:
    struct PermissionChange {
        std::string name;
        lbar::PermissionReply reply;
    };
    using Input = std::variant<lbar::sim::ScenarioEvent, PermissionChange>;

    static const char* keep(std::string& slot, std::string text) {
        slot = std::move(text);
        return slot.c_str();
    }
    void check_can_step() const;
    void check_can_take_input() const;
    void take(Input input);
    void frame();
    void line(std::string_view text);
    // After the frames: a failed write of the events file, a callback that threw.
    void finish_step();
    void call(const TextCallback& cb, std::string_view text);
    template <class Call>
    void shielded(Call&& callback);
    lbar::sim::LiveModuleOptions with_listeners(lbar::sim::LiveModuleOptions options);

    lbar::api::ProcessSlot slot_;  // first made, last gone
    std::optional<std::filesystem::path> events_path_;
    std::optional<std::ofstream> events_;
    std::unique_ptr<lbar::sim::LiveModule> live_;
    bool in_step_ = false;
    bool closing_ = false;                 // no callbacks while the module goes
    std::optional<std::string> failure_;  // a step failed: the module cannot go on
    std::optional<std::string> callback_failure_;  // the first exception a callback threw
    std::vector<Input> pending_;          // given during a step, for the next frame
    std::size_t inputs_ = 0;
    std::string scene_text_;
    std::string probe_text_;
    std::string settings_text_;
    std::string value_text_;
};

#include "api/api_module.h"

#include <atomic>

#include "api/api_error.h"
#include "platform/device.h"
#include "platform/engine.h"

namespace lbar::api {

namespace {

// The one flag the process needs: whether a module exists. The module's own
// process-wide state cannot be shared by two.
std::atomic<bool> module_exists{false};

int log_level_code(std::string_view level) {
    if (level == "error") return LBAR_LOG_ERROR;
    if (level == "warning") return LBAR_LOG_WARNING;
    return LBAR_LOG_INFO;
}

// In a step from its start to its end, whatever way it ends.
class StepScope {
public:
    explicit StepScope(bool& flag) : flag_(flag) { flag_ = true; }
    ~StepScope() { flag_ = false; }
    StepScope(const StepScope&) = delete;
    StepScope& operator=(const StepScope&) = delete;

private:
    bool& flag_;
};

}  // namespace

ProcessSlot::ProcessSlot() {
    bool expected = false;
    if (!module_exists.compare_exchange_strong(expected, true))
        fail(LBAR_ERROR_STATE,
             "another module exists in this process; the module keeps process-wide state, so there is one at a "
             "time: destroy the other first");
}

ProcessSlot::~ProcessSlot() { module_exists.store(false); }

}  // namespace lbar::api

namespace fs = std::filesystem;
using lbar::api::fail;
using lbar::sim::ScenarioEvent;

lbar_module::lbar_module(lbar::api::CreateSetup setup) : events_path_(std::move(setup.events_file)) {
    // The content and the data folder are checked before any file is made.
    live_ = std::make_unique<lbar::sim::LiveModule>(setup.setup, with_listeners(std::move(setup.options)));
    if (events_path_) {
        std::error_code ec;
        if (events_path_->has_parent_path()) fs::create_directories(events_path_->parent_path(), ec);
        events_.emplace(*events_path_, std::ios::binary | std::ios::trunc);
        if (!*events_) fail(LBAR_ERROR_INPUT, events_path_->string() + ": cannot be created");
    }
}

lbar_module::~lbar_module() {
    // What the module says as it goes is still written to the events file, but the
    // host has stopped listening.
    closing_ = true;
    live_.reset();
}

lbar::sim::LiveModuleOptions lbar_module::with_listeners(lbar::sim::LiveModuleOptions options) {
    auto& l = options.listeners;
    l.line = [this](std::string_view text) { line(text); };
    l.host_message = [this](std::string_view message) { call(on_host_message, message); };
    l.scene = [this](const std::string& name) { call(on_scene, name); };
    l.log = [this](std::string_view level, std::string_view text) {
        const LogCallback cb = on_log;
        if (closing_ || !cb.fn) return;
        const std::string copy(text);
        shielded([&] { cb.fn(lbar::api::log_level_code(level), copy.c_str(), cb.user); });
    };
    return options;
}

void lbar_module::line(std::string_view text) {
    if (events_) *events_ << text << '\n';
    call(on_event, text);
}

void lbar_module::call(const TextCallback& cb, std::string_view text) {
    // A copy: the callback may replace itself.
    const TextCallback c = cb;
    if (closing_ || !c.fn) return;
    const std::string copy(text);
    shielded([&] { c.fn(copy.c_str(), c.user); });
}

template <class Call>
void lbar_module::shielded(Call&& callback) {
    // A C++ host's exception must not unwind the frame half done: the frame goes on and
    // the step reports it.
    try {
        callback();
    } catch (const std::exception& e) {
        if (!callback_failure_) callback_failure_ = e.what();
    } catch (...) {
        if (!callback_failure_) callback_failure_ = "an exception of unknown type";
    }
}

bool lbar_module::quit() const { return live_->engine().quit_requested(); }

void lbar_module::check_can_step() const {
    if (in_step_)
        fail(LBAR_ERROR_STATE,
             "called from a callback during a step; a callback may send, control, give device inputs and read, "
             "and the host steps again after the step returns");
    if (failure_) fail(LBAR_ERROR_INTERNAL, "the module failed in an earlier step and cannot go on: " + *failure_);
    if (quit())
        fail(LBAR_ERROR_STATE, "the module has quit; it takes no more steps or inputs, and can still be read");
}

void lbar_module::check_can_take_input() const {
    if (failure_) fail(LBAR_ERROR_INTERNAL, "the module failed in an earlier step and cannot go on: " + *failure_);
    if (quit())
        fail(LBAR_ERROR_STATE, "the module has quit; it takes no more steps or inputs, and can still be read");
}

void lbar_module::give(ScenarioEvent::Kind kind, decltype(ScenarioEvent::payload) payload) {
    check_can_take_input();
    ScenarioEvent ev;
    ev.kind = kind;
    ev.payload = std::move(payload);
    ev.index = inputs_++;
    // During a step the frame has taken its inputs already: this one waits for the next.
    if (in_step_)
        pending_.emplace_back(std::move(ev));
    else
        take(std::move(ev));
}

void lbar_module::set_permission_reply(std::string permission, lbar::PermissionReply reply) {
    check_can_take_input();
    PermissionChange change{std::move(permission), reply};
    if (in_step_)
        pending_.emplace_back(std::move(change));
    else
        take(std::move(change));
}

void lbar_module::take(Input input) {
    if (auto* ev = std::get_if<ScenarioEvent>(&input)) {
        ev->at = live_->time();  // the next frame's start
        live_->add(std::move(*ev));
    } else {
        auto& change = std::get<PermissionChange>(input);
        live_->device().permissions().set_reply(change.name, change.reply);
    }
}

void lbar_module::frame() {
    try {
        const lbar::api::StepScope scope(in_step_);
        live_->step();
    } catch (const std::exception& e) {
        failure_ = e.what();
        throw;
    } catch (...) {
        failure_ = "an exception of unknown type";
        throw;
    }
    auto given = std::move(pending_);
    pending_.clear();
    for (auto& input : given) take(std::move(input));
}

void lbar_module::finish_step() {
    if (events_) {
        events_->flush();
        if (!*events_) {
            events_.reset();
            fail(LBAR_ERROR_INTERNAL, events_path_->string() + ": write failed; no more event lines go there");
        }
    }
    if (callback_failure_) {
        const std::string what = *callback_failure_;
        callback_failure_.reset();
        fail(LBAR_ERROR_INTERNAL, "a callback threw an exception (" + what +
                                      "); the frames ran, and callbacks must not throw");
    }
}

void lbar_module::step(int frames) {
    check_can_step();
    for (int i = 0; i < frames && !quit(); ++i) frame();
    finish_step();
}

void lbar_module::advance(double seconds) {
    check_can_step();
    // The same tolerance as the inputs' times: a frame starting at the end is the next call's.
    const double end = live_->time() + seconds;
    while (!quit() && live_->time() + 1e-9 < end) frame();
    finish_step();
}

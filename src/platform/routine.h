#pragma once
// Routines: C++20 coroutines that wait and resume on the main thread. A routine is
// owned by the component that started it and ends when that component is destroyed.
//
//   Routine Fade() {
//       co_await WaitSeconds{0.5};   // game time
//       co_await NextFrame{};
//       co_await EndOfFrame{};       // after rendering, before destroys
//       co_await WaitUntil{[&] { return done; }};
//   }
#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <utility>

namespace lbar {

class SceneLoad;

struct RoutineWait {
    enum class Kind { None, NextFrame, Seconds, EndOfFrame, Load, Until };
    Kind kind = Kind::None;
    double seconds = 0;       // Seconds: the span asked for
    double due = 0;           // Seconds: game time at which it resumes
    long long since_frame = 0;  // the frame in which the wait began
    std::shared_ptr<SceneLoad> load;
    std::function<bool()> until;
};

class Routine {
public:
    struct promise_type {
        RoutineWait wait;
        std::exception_ptr error;

        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept { error = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            reset();
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { reset(); }

    bool valid() const { return static_cast<bool>(handle_); }
    bool done() const { return !handle_ || handle_.done(); }
    // Runs until the next wait or the end; rethrows what the body threw.
    void resume() {
        handle_.promise().wait = {};
        handle_.resume();
        if (auto e = std::exchange(handle_.promise().error, nullptr)) std::rethrow_exception(e);
    }
    RoutineWait& wait() { return handle_.promise().wait; }

private:
    void reset() {
        if (handle_) handle_.destroy();
        handle_ = {};
    }
    Handle handle_{};
};

namespace routine_detail {
template <class F>
struct Awaiter {
    F fill;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) { fill(h.promise().wait); }
    void await_resume() const noexcept {}
};
}  // namespace routine_detail

struct NextFrame {
    auto operator co_await() const {
        auto f = [](RoutineWait& w) { w.kind = RoutineWait::Kind::NextFrame; };
        return routine_detail::Awaiter<decltype(f)>{f};
    }
};

struct WaitSeconds {
    double seconds;
    auto operator co_await() const {
        auto f = [s = seconds](RoutineWait& w) {
            w.kind = RoutineWait::Kind::Seconds;
            w.seconds = s;
        };
        return routine_detail::Awaiter<decltype(f)>{f};
    }
};

struct EndOfFrame {
    auto operator co_await() const {
        auto f = [](RoutineWait& w) { w.kind = RoutineWait::Kind::EndOfFrame; };
        return routine_detail::Awaiter<decltype(f)>{f};
    }
};

struct WaitForLoad {
    std::shared_ptr<SceneLoad> load;
    auto operator co_await() const {
        auto f = [l = load](RoutineWait& w) {
            w.kind = RoutineWait::Kind::Load;
            w.load = l;
        };
        return routine_detail::Awaiter<decltype(f)>{f};
    }
};

struct WaitUntil {
    std::function<bool()> condition;
    auto operator co_await() const {
        auto f = [c = condition](RoutineWait& w) {
            w.kind = RoutineWait::Kind::Until;
            w.until = c;
        };
        return routine_detail::Awaiter<decltype(f)>{f};
    }
};

}  // namespace lbar

#pragma once
// How the C API's entry points fail: each failure becomes a return code and the calling
// thread's last-error text, and no exception leaves an entry point.
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "lbar/lbar.h"

namespace lbar::api {

// A failure with its LBAR_ERROR_* code; the text says what went wrong.
class ApiError : public std::runtime_error {
public:
    ApiError(int code, const std::string& text) : std::runtime_error(text), code_(code) {}
    int code() const { return code_; }

private:
    int code_;
};

[[noreturn]] inline void fail(int code, const std::string& text) { throw ApiError(code, text); }

// The calling thread's last failure, "call: text".
void set_last_error(std::string_view call, std::string_view text) noexcept;
const char* last_error() noexcept;

// From inside a catch block: the exception in flight becomes the last error of `call`;
// returns its code (LBAR_ERROR_INTERNAL for anything but an ApiError).
int report_current_exception(std::string_view call) noexcept;

// Runs an entry point's body: its result, or `on_failure` after the failure has become
// the last error.
template <class Body, class R = std::invoke_result_t<Body&>>
R guarded(std::string_view call, R on_failure, Body&& body) noexcept {
    try {
        return body();
    } catch (...) {
        report_current_exception(call);
        return on_failure;
    }
}

// The same for a body that returns a code: the failure's own code.
template <class Body>
int guarded_code(std::string_view call, Body&& body) noexcept {
    try {
        return body();
    } catch (...) {
        return report_current_exception(call);
    }
}

// A call that returns nothing; failures are seen in lbar_last_error() only.
template <class Body>
void guarded_void(std::string_view call, Body&& body) noexcept {
    try {
        body();
    } catch (...) {
        report_current_exception(call);
    }
}

// Arguments: each check names the argument and what is wrong with it.
lbar_module& module_argument(lbar_module* module);
std::string text_argument(const char* text, const char* name);
double finite_argument(double value, const char* name);
// A finite number from min to max.
double number_argument(double value, const char* name, double min, double max);

}  // namespace lbar::api

/*
 * Turns failures into a return code and a text kept per thread, and checks the arguments that
 * entry points receive. The argument checks throw through fail(), the guarded wrappers catch, and
 * report_current_exception stores the text and picks the code.
 */
#include "api/api_error.h"

#include <cmath>
#include <exception>
#include <new>

#include "platform/number_text.h"

namespace lbar::api {

namespace {

// Each thread reads its own calls' failures, as errno.
std::string& last_error_text() noexcept {
    thread_local std::string text;
    return text;
}

}  // namespace

void set_last_error(std::string_view call, std::string_view text) noexcept {
    std::string& last = last_error_text();
    try {
        last.assign(call);
        last += ": ";
        last += text;
    } catch (...) {
        // Short of memory for the text itself: the call's name still fits in what is there.
        last.clear();
    }
}

// The pointer leads into the calling thread's own string, so it holds only until that thread
// records another failure or ends.
const char* last_error() noexcept { return last_error_text().c_str(); }

int report_current_exception(std::string_view call) noexcept {
    try {
        // Rethrows the exception being handled so that the clauses below can sort it by type; with
        // none in flight this would end the process. ApiError must come before std::exception, its
        // base, or its own code would be lost.
        throw;
    } catch (const ApiError& e) {
        set_last_error(call, e.what());
        return e.code();
    } catch (const std::bad_alloc&) {
        set_last_error(call, "out of memory");
    } catch (const std::exception& e) {
        set_last_error(call, e.what());
    } catch (...) {
        set_last_error(call, "the module failed with an exception of unknown type");
    }
    return LBAR_ERROR_INTERNAL;
}

lbar_module& module_argument(lbar_module* module) {
    if (!module) fail(LBAR_ERROR_ARGUMENT, "module is NULL");
    return *module;
}

std::string text_argument(const char* text, const char* name) {
    if (!text) fail(LBAR_ERROR_ARGUMENT, std::string(name) + " is NULL");
    return text;
}

double finite_argument(double value, const char* name) {
    if (!std::isfinite(value))
        fail(LBAR_ERROR_ARGUMENT, std::string(name) + ": " + number_text(value) + " is not a finite number");
    return value;
}

double number_argument(double value, const char* name, double min, double max) {
    // This must come first: NaN compares false with both bounds and would pass the range test. The
    // bounds themselves are allowed, so with a maximum of 90, 90 passes and 90.5 fails.
    finite_argument(value, name);
    if (value < min || value > max)
        fail(LBAR_ERROR_ARGUMENT, std::string(name) + ": " + number_text(value) + " is out of range (" +
                                      number_text(min) + " to " + number_text(max) + ")");
    return value;
}

}  // namespace lbar::api

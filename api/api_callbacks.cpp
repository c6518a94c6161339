// The host's callbacks: set, replaced or removed (NULL) at any time, from a callback too.
#include "api/api_error.h"
#include "api/api_module.h"
#include "lbar/lbar.h"

using namespace lbar::api;

extern "C" {

// The function and its user pointer are replaced together, and a NULL function turns delivery off.
// A replacement made from inside a callback counts from the next message, because the call under
// way runs on a copy of the old pair.
LBAR_API void lbar_on_host_message(lbar_module* module, lbar_text_callback callback, void* user) {
    guarded_void("lbar_on_host_message", [&] { module_argument(module).on_host_message = {callback, user}; });
}

LBAR_API void lbar_on_log(lbar_module* module, lbar_log_callback callback, void* user) {
    guarded_void("lbar_on_log", [&] { module_argument(module).on_log = {callback, user}; });
}

LBAR_API void lbar_on_scene(lbar_module* module, lbar_text_callback callback, void* user) {
    guarded_void("lbar_on_scene", [&] { module_argument(module).on_scene = {callback, user}; });
}

// With an events file open, each line is written there before this callback is tried, so removing
// the callback leaves the file complete.
LBAR_API void lbar_on_event(lbar_module* module, lbar_text_callback callback, void* user) {
    guarded_void("lbar_on_event", [&] { module_argument(module).on_event = {callback, user}; });
}

}

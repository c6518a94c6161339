// Simulated time: steps, and where the module stands.
#include "api/api_error.h"
#include "api/api_module.h"
#include "lbar/lbar.h"
#include "platform/engine.h"

using namespace lbar::api;

extern "C" {

LBAR_API int lbar_step(lbar_module* module, int frames) {
    return guarded_code("lbar_step", [&] {
        lbar_module& m = module_argument(module);
        // Zero is allowed: no frame runs, but the state checks and the flush of the events file
        // still do.
        if (frames < 0)
            fail(LBAR_ERROR_ARGUMENT, "frames: " + std::to_string(frames) + " is negative (0 or more)");
        // Stops early once the module quits and still returns LBAR_OK, so the host learns of a
        // quit from lbar_quit_requested.
        m.step(frames);
        return LBAR_OK;
    });
}

LBAR_API int lbar_advance(lbar_module* module, double seconds) {
    return guarded_code("lbar_advance", [&] {
        lbar_module& m = module_argument(module);
        // Only frames that start before the end run, so one call may overshoot the time asked for
        // by part of a frame.
        m.advance(number_argument(seconds, "seconds", 0, 86400));
        return LBAR_OK;
    });
}

LBAR_API double lbar_time(lbar_module* module) {
    return guarded("lbar_time", -1.0, [&] { return module_argument(module).live().time(); });
}

LBAR_API long long lbar_frame(lbar_module* module) {
    return guarded("lbar_frame", -1LL, [&] { return module_argument(module).live().frame(); });
}

LBAR_API const char* lbar_active_scene(lbar_module* module) {
    return guarded("lbar_active_scene", static_cast<const char*>(nullptr), [&] {
        lbar_module& m = module_argument(module);
        // Kept in the module's scene slot, so the pointer holds until the next successful call or
        // the module's end.
        return m.keep_scene(m.live().engine().active_scene_name());
    });
}

LBAR_API int lbar_quit_requested(lbar_module* module) {
    // Success gives 1 or 0 and failure an error code through the same int, so the host should not
    // test merely for nonzero.
    return guarded_code("lbar_quit_requested", [&] { return module_argument(module).quit() ? 1 : 0; });
}

}

// The host's messages and the phone's inputs: checked, then carried out at the start
// of the next frame.
#include <cmath>
#include <string>

#include "api/api_error.h"
#include "api/api_module.h"
#include "lbar/lbar.h"
#include "platform/simulated_permissions.h"
#include "sim/scenario.h"

using namespace lbar::api;
using Kind = lbar::sim::ScenarioEvent::Kind;

namespace {

// For names that must not be empty; NULL and empty fail with different texts.
std::string name_argument(const char* text, const char* name) {
    std::string s = text_argument(text, name);
    if (s.empty()) fail(LBAR_ERROR_ARGUMENT, std::string(name) + " is empty");
    return s;
}

// Widening to double for the check loses nothing, and the caller gets its float back unchanged.
float float_argument(float value, const char* name) {
    finite_argument(value, name);
    return value;
}

}  // namespace

extern "C" {

LBAR_API int lbar_send(lbar_module* module, const char* object, const char* operation, const char* text) {
    return guarded_code("lbar_send", [&] {
        lbar_module& m = module_argument(module);
        // Braces evaluate left to right, so with several bad arguments the error names the first.
        // The text may be empty; the object and the operation may not.
        lbar::sim::MessageEvent msg{name_argument(object, "object"), name_argument(operation, "operation"),
                                    text_argument(text, "text")};
        // give() refuses input once the module has failed or quit, but the arguments are checked
        // before that, so a bad argument is reported as such even then. During a step the message
        // waits in the pending list until the current frame is over.
        m.give(Kind::Host, std::move(msg));
        return LBAR_OK;
    });
}

LBAR_API int lbar_control(lbar_module* module, const char* word) {
    return guarded_code("lbar_control", [&] {
        lbar_module& m = module_argument(module);
        std::string w = text_argument(word, "word");
        // The match is exact and case-sensitive: "Pause" is refused here, so the host learns of a
        // wrong word at the call and not a frame later.
        if (w != "pause" && w != "resume" && w != "unload" && w != "quit")
            fail(LBAR_ERROR_ARGUMENT, "word: \"" + w + "\" is not a control word (pause, resume, unload, quit)");
        m.give(Kind::Control, lbar::sim::ControlEvent{std::move(w)});
        return LBAR_OK;
    });
}

LBAR_API int lbar_set_location(lbar_module* module, double lat, double lon) {
    return guarded_code("lbar_set_location", [&] {
        lbar_module& m = module_argument(module);
        // Both ends of each range are allowed, and values beyond are refused, not wrapped: a
        // longitude of 181 is an error and does not become -179.
        lbar::sim::LocationEvent fix{number_argument(lat, "lat", -90, 90), number_argument(lon, "lon", -180, 180)};
        m.give(Kind::Location, fix);
        return LBAR_OK;
    });
}

LBAR_API int lbar_set_attitude(lbar_module* module, float x, float y, float z, float w) {
    return guarded_code("lbar_set_attitude", [&] {
        lbar_module& m = module_argument(module);
        // Held as doubles because the squares below could overflow a float: 1e30 squared is 1e60,
        // far beyond float's limit of about 3.4e38, yet well within a double.
        const double q[4] = {float_argument(x, "x"), float_argument(y, "y"), float_argument(z, "z"),
                             float_argument(w, "w")};
        const double len = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
        // As a scenario's attitude: made a unit quaternion, unless it has no direction.
        if (len < 1e-6) fail(LBAR_ERROR_ARGUMENT, "the attitude quaternion (x, y, z, w) has zero length");
        lbar::sim::AttitudeEvent a;
        // Dividing by the length keeps the direction: (0, 3, 0, 4) has length 5 and becomes (0,
        // 0.6, 0, 0.8), so the host need not normalise.
        for (std::size_t i = 0; i < 4; ++i) a.xyzw[i] = static_cast<float>(q[i] / len);
        m.give(Kind::Attitude, a);
        return LBAR_OK;
    });
}

LBAR_API int lbar_tap(lbar_module* module, float x, float y) {
    return guarded_code("lbar_tap", [&] {
        lbar_module& m = module_argument(module);
        // The coordinates need only be finite; no check against the screen size is made here.
        m.give(Kind::Tap, lbar::sim::TapEvent{float_argument(x, "x"), float_argument(y, "y")});
        return LBAR_OK;
    });
}

LBAR_API int lbar_set_paused(lbar_module* module, int paused) {
    return guarded_code("lbar_set_paused", [&] {
        lbar_module& m = module_argument(module);
        // Stricter than C's idea of truth: 2 or -1 is an error, not another way to say paused.
        if (paused != 0 && paused != 1)
            fail(LBAR_ERROR_ARGUMENT, "paused: " + std::to_string(paused) + " is neither 1 (background) nor 0 (back)");
        m.give(Kind::App, lbar::sim::AppEvent{paused == 1});
        return LBAR_OK;
    });
}

LBAR_API int lbar_set_permission_reply(lbar_module* module, const char* permission, const char* reply) {
    return guarded_code("lbar_set_permission_reply", [&] {
        lbar_module& m = module_argument(module);
        const std::string p = text_argument(permission, "permission");
        const std::string r = text_argument(reply, "reply");
        // Maps the short name the host uses to the name the permission store goes by; an unknown
        // one gives no value and fails before any reply changes.
        auto name = lbar::sim::permission_by_short_name(p);
        if (!name) fail(LBAR_ERROR_ARGUMENT, "permission: \"" + p + "\" is not a permission (location, camera)");
        const auto answer = lbar::permission_reply_from_name(r);
        if (!answer)
            fail(LBAR_ERROR_ARGUMENT, "reply: \"" + r +
                                          "\" must be \"granted\" (granted already), \"grant\" or \"deny\" (the "
                                          "user's answer when asked)");
        // In a callback during a step this joins the same pending list as the other inputs, so
        // their order is kept. Between steps the reply is set at once, where an event is handed
        // over stamped with the next frame's start.
        m.set_permission_reply(std::move(*name), *answer);
        return LBAR_OK;
    });
}

}

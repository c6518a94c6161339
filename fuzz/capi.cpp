// The C API's entry points, called as a careless host might: options out of range,
// NULL texts, calls from inside callbacks, a second module, any order. No call may
// crash, every code is one the header lists, and every text returned is a text.
#include <fuzzer/FuzzedDataProvider.h>

#include <array>
#include <cstring>
#include <string>

#include "api/api_module.h"
#include "fuzz/fuzz_support.h"
#include "lbar/lbar.h"

#ifndef LBAR_FUZZ_CAPI_STUB
namespace {

using lbar::fuzz::property_failed;

// Accepts LBAR_OK and the codes from there down to LBAR_ERROR_INTERNAL, so a positive code fails.
// It has to run straight after the call it judges, because lbar_last_error() is read here as that
// call's reason.
void check_code(int rc, const char* call) {
    if (rc > 0 || rc < LBAR_ERROR_INTERNAL) property_failed(std::string(call) + " gave an unknown code", "0 to -5", std::to_string(rc));
    if (rc != LBAR_OK && lbar_last_error()[0] == '\0')
        property_failed(std::string(call) + " failed without saying why", "a reason", "");
}

// NULL passes as an answer. The length is thrown away: strlen is called to read every byte up to
// the terminator, so a dangling or unterminated text shows up here in a memory-checking build.
void check_text(const char* text) {
    if (text) (void)std::strlen(text);
}

// The user pointer of every callback. module is filled in before any callback is registered, and
// reentered is one count shared by all of them for the whole input.
struct Host {
    lbar_module* module = nullptr;
    int reentered = 0;
};

// Callbacks try what the header says fails there, and what it allows.
void on_text(const char* text, void* user) {
    check_text(text);
    auto* host = static_cast<Host*>(user);
    // Only the first four callbacks of an input (counts 0 to 3) call back into the module. The cap
    // also ends the recursion if the nested send sets off another callback.
    if (host->reentered++ < 4) {
        if (lbar_step(host->module, 1) != LBAR_ERROR_STATE)
            property_failed("a step from a callback was run", "LBAR_ERROR_STATE", "another code");
        (void)lbar_send(host->module, "ARManager", "SetDemoMode", "1");
        lbar_destroy(host->module);  // ignored there
        // Uses the module after the destroy above, so a destroy that did take effect inside a
        // callback would be noticed here.
        check_text(lbar_active_scene(host->module));
    }
}

// Checks the level, then hands over to on_text, so log lines draw on the same four re-entries as
// the other texts.
void on_log(int level, const char* text, void* user) {
    if (level < LBAR_LOG_INFO || level > LBAR_LOG_ERROR) property_failed("a log line of no level", "0 to 2", std::to_string(level));
    on_text(text, user);
}

// Gives NULL for 0, fuzzed bytes for 1 and one of the usual texts for 2 and 3, so about half the
// calls get past name checks. A fuzzed result points into keep, which must outlive its use and not
// be shared between arguments of one call. usual must not be empty, or size() - 1 wraps around.
const char* maybe_text(FuzzedDataProvider& in, std::string& keep, std::initializer_list<const char*> usual) {
    switch (in.ConsumeIntegralInRange(0, 3)) {
        case 0: return nullptr;
        case 1: keep = in.ConsumeRandomLengthString(64); return keep.c_str();
        default: {
            const auto i = in.ConsumeIntegralInRange<std::size_t>(0, usual.size() - 1);
            return usual.begin()[i];
        }
    }
}

}  // namespace
#endif

// Each input first decides the options, then is spent as a sequence of API calls on one module.
// Once the bytes run out the provider returns the lowest value of each range, so an empty input
// gives a NULL content_dir, a NULL data_dir, seed 0 and no calls in the loop.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
#ifdef LBAR_FUZZ_CAPI_STUB
    // The C API has no entry points beyond its version yet.
    (void)data;
    (void)size;
    (void)lbar_version();
    return 0;
#else
    // The statics are built on the first input and kept for the process, while the folder is
    // cleared before each input so that one run's app data does not steer the next.
    static const lbar::fuzz::ScratchDir dir("capi");
    static const std::string content = lbar::fuzz::builtin_content().string();
    static const std::string data_dir = (dir.path() / "appdata").string();
    static lbar::fuzz::BuiltinContent shared;
    dir.clear();
    FuzzedDataProvider in(data, size);
    // options holds bare pointers into these strings, so they live as long as it does, one for
    // each option that may be fuzzed.
    std::string s1, s2, s3, s4;
    lbar_options options;
    lbar_options_init(&options);
    // Fifteen values in sixteen name the real content. Otherwise most inputs would end at a failed
    // create and not reach the calls below.
    options.content_dir = in.ConsumeIntegralInRange(0, 15) ? content.c_str() : maybe_text(in, s1, {"/nonexistent"});
    options.data_dir = in.ConsumeIntegralInRange(0, 15) ? data_dir.c_str() : nullptr;
    options.seed = in.ConsumeIntegral<std::uint8_t>();
    options.screen_width = lbar::fuzz::kScreenWidth;
    options.screen_height = lbar::fuzz::kScreenHeight;
    if (in.ConsumeBool()) options.frame_rate = in.ConsumeIntegralInRange(-2, 1002);
    if (in.ConsumeBool()) options.screen_width = in.ConsumeIntegralInRange(-1, 4000);
    if (in.ConsumeBool()) options.screen_height = in.ConsumeIntegralInRange(-1, 4000);
    if (in.ConsumeBool()) options.locale = maybe_text(in, s2, {"de-DE", "fr-FR", "en-US", ""});
    if (in.ConsumeBool()) options.platform = maybe_text(in, s3, {"iphone", "android", "windows"});
    if (in.ConsumeBool()) options.start_scene = maybe_text(in, s4, {"Start", "ARGame", "Onboarding", "Nowhere"});

    Host host;
    // lbar_create, on the content parsed once when the options name it.
    host.module = lbar::api::create(&options, shared.next());
    // A refused create is a valid outcome if it gives a reason. There is no module to destroy
    // then, so the input ends here.
    if (!host.module) {
        if (lbar_last_error()[0] == '\0') property_failed("lbar_create failed without saying why", "a reason", "");
        return 0;
    }
    // Made while the first module is alive and with the same options, through the public entry
    // point.
    if (lbar_create(&options) != nullptr) property_failed("a second module was made", "NULL", "a module");
    lbar_module* m = host.module;
    // Without the check on remaining bytes, a spent input would repeat case 0 with NULL arguments
    // up to the limit of 40.
    for (int i = 0; i < 40 && in.remaining_bytes() > 0 && !lbar_quit_requested(m); ++i) {
        std::string a, b, c;
        switch (in.ConsumeIntegralInRange(0, 15)) {
            case 0:
                check_code(lbar_send(m, maybe_text(in, a, {"ARManager", "Canvas"}),
                                     maybe_text(in, b, {"StartAR", "SetDemoMode", "SetLBARCcnfig", "StartAnyScene"}),
                                     maybe_text(in, c, {"1", "ARGame", "{\"k\":\"v\"}", "StartContinue"})),
                           "lbar_send");
                break;
            case 1:
                check_code(lbar_control(m, maybe_text(in, a, {"pause", "resume", "unload", "quit"})), "lbar_control");
                break;
            case 2:
                // The provider draws from the type's whole finite range, so values far beyond any
                // latitude or longitude get in, but not NaN or infinity.
                check_code(lbar_set_location(m, in.ConsumeFloatingPoint<double>(), in.ConsumeFloatingPoint<double>()),
                           "lbar_set_location");
                break;
            case 3:
                check_code(lbar_set_attitude(m, in.ConsumeFloatingPoint<float>(), in.ConsumeFloatingPoint<float>(),
                                             in.ConsumeFloatingPoint<float>(), in.ConsumeFloatingPoint<float>()),
                           "lbar_set_attitude");
                break;
            case 4:
                check_code(lbar_tap(m, in.ConsumeFloatingPoint<float>(), in.ConsumeFloatingPoint<float>()), "lbar_tap");
                break;
            case 5: check_code(lbar_set_paused(m, in.ConsumeIntegralInRange(-1, 2)), "lbar_set_paused"); break;
            case 6:
                check_code(lbar_set_permission_reply(m, maybe_text(in, a, {"location", "camera"}),
                                                     maybe_text(in, b, {"granted", "grant", "deny"})),
                           "lbar_set_permission_reply");
                break;
            case 7: check_code(lbar_step(m, in.ConsumeIntegralInRange(-1, 6)), "lbar_step"); break;
            case 8: {
                // Half the draws stay near zero, on both sides of it. The rest span all doubles:
                // -1e300 is passed on, while 5.0 is drawn and then dropped by the test below.
                const double seconds = in.ConsumeBool() ? in.ConsumeFloatingPointInRange(-0.1, 0.2)
                                                        : in.ConsumeFloatingPoint<double>();
                // Long advances are the host's own choice of time: only short ones are run here.
                if (!(seconds > 0.2)) check_code(lbar_advance(m, seconds), "lbar_advance");
                break;
            }
            case 9:
                (void)lbar_time(m);
                (void)lbar_frame(m);
                check_text(lbar_active_scene(m));
                break;
            case 10: {
                const int which = in.ConsumeIntegralInRange(0, 3);
                const bool on = in.ConsumeBool();
                // Exactly one of the four tests matches. With on false the callback is replaced by
                // NULL, so callbacks come and go between calls.
                if (which == 0) lbar_on_host_message(m, on ? on_text : nullptr, &host);
                if (which == 1) lbar_on_log(m, on ? on_log : nullptr, &host);
                if (which == 2) lbar_on_scene(m, on ? on_text : nullptr, &host);
                if (which == 3) lbar_on_event(m, on ? on_text : nullptr, &host);
                break;
            }
            case 11: {
                std::int64_t v = 0;
                // NOT_FOUND is an ordinary answer for a key that is not set, so it is let through
                // before check_code would ask for a reason.
                const int rc = lbar_get_int(m, maybe_text(in, a, {"LBARScene", "MD", "ProfileName"}), &v);
                if (rc != LBAR_ERROR_NOT_FOUND) check_code(rc, "lbar_get_int");
                break;
            }
            case 12: {
                float v = 0;
                // The out pointer is NULL in about half the calls, which the getter has to survive
                // as well as a NULL key.
                const int rc = lbar_get_float(m, maybe_text(in, a, {"MD", "LBARScene"}), in.ConsumeBool() ? &v : nullptr);
                if (rc != LBAR_ERROR_NOT_FOUND) check_code(rc, "lbar_get_float");
                break;
            }
            case 13: {
                const char* v = nullptr;
                const int rc = lbar_get_text(m, maybe_text(in, a, {"LBARScene", "ProfileName"}), &v);
                // v is looked at only on LBAR_OK, and at once, before another call on the module.
                if (rc == LBAR_OK) check_text(v);
                if (rc != LBAR_ERROR_NOT_FOUND) check_code(rc, "lbar_get_text");
                break;
            }
            case 14: check_text(lbar_settings_json(m)); break;
            default:
                check_text(lbar_probe(m, maybe_text(in, a, {"@scene", "@settings", "@globals", "@time", "@location",
                                                            "@device", "@ar", "Canvas", "#ARManager", "Nobody"})));
                break;
        }
    }
    // Must come before host goes out of scope, since callbacks still registered hold its address.
    lbar_destroy(m);
    lbar_destroy(nullptr);
    return 0;
#endif
}

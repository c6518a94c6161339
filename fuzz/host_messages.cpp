// Host messages and their arguments, and the other inputs a host or the phone gives,
// in short whole runs of the module on the built-in content: each input is a few
// dozen of them between frames, on a fresh data folder.
#include <fuzzer/FuzzedDataProvider.h>

#include <array>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "module.h"
#include "platform/content.h"
#include "platform/engine.h"
#include "platform/registry.h"
#include "sim/live_module.h"

namespace {

using namespace lbar;
using sim::ScenarioEvent;

// The type lists run in parallel: ops[i] holds the operations of types[i]. all_ops joins them
// without removing names that several types share.
struct Names {
    std::vector<std::string> types;                 // component types with operations
    std::vector<std::vector<std::string>> ops;      // by type
    std::vector<std::string> all_ops;
    std::vector<std::string> scenes;
};

// Built on the first call and kept for the process, since it registers the module's types and
// opens the built-in content.
const Names& names() {
    static const Names n = [] {
        Names out;
        TypeRegistry types;
        register_module_types(types);
        for (const auto& name : types.names()) {
            const TypeInfo* info = types.find(name);
            // Skipping types without operations keeps every inner list of ops non-empty, which
            // pick() relies on.
            if (!info || info->operations.empty()) continue;
            out.types.push_back(name);
            out.ops.emplace_back();
            for (const auto& op : info->operations) {
                out.ops.back().push_back(op.name);
                out.all_ops.push_back(op.name);
            }
        }
        out.scenes = Content(fuzz::builtin_content()).scene_names();
        return out;
    }();
    return n;
}

// Texts hosts send: flags, numbers in several forms, scene names, JSON.
constexpr std::array<const char*, 16> kTexts{
    "1", "0", "", "true", "25.5", "12,5", "1.234,5", "-0", "1e39", "NaN", "Infinity", "{}",
    "{\"a\":\"b\"}", "{\"m1\":{\"id\":\"m1\",\"type\":\"ghost\",\"lonLat\":[2.29,48.85]}}", "[]", "StartContinue"};

// The list must not be empty: size() - 1 would wrap round to the largest size_t. The result refers
// into the list, so the list must outlive it.
template <class T>
const T& pick(FuzzedDataProvider& in, const std::vector<T>& from) {
    return from[in.ConsumeIntegralInRange<std::size_t>(0, from.size() - 1)];
}

// Chooses between a fixed text, a real scene name and up to 256 bytes of the input, so that both
// meaningful and arbitrary arguments reach the operations.
std::string text_arg(FuzzedDataProvider& in) {
    switch (in.ConsumeIntegralInRange(0, 2)) {
        case 0: return kTexts[in.ConsumeIntegralInRange<std::size_t>(0, kTexts.size() - 1)];
        case 1: return pick(in, names().scenes);
        default: return in.ConsumeRandomLengthString(256);
    }
}

// Turns the next bytes into one event of eight kinds, keeping kind and payload in step. The time
// is left for the caller to set. Once the bytes run out, the provider gives the lowest value of a
// range, so a drained input still yields a valid event.
ScenarioEvent next_event(FuzzedDataProvider& in, std::size_t index) {
    const Names& n = names();
    ScenarioEvent ev;
    ev.index = index;
    switch (in.ConsumeIntegralInRange(0, 7)) {
        case 0: {  // the host app's message to an object by name
            ev.kind = ScenarioEvent::Kind::Host;
            // Half the choices name ARManager; the rest make up a name. The operation is drawn
            // from all types, so it need not fit the object.
            std::string object = in.ConsumeBool() ? "ARManager" : in.ConsumeRandomLengthString(24);
            ev.payload = sim::MessageEvent{std::move(object), pick(in, n.all_ops), text_arg(in)};
            break;
        }
        case 1: {  // a message to the object with a component of that type
            ev.kind = ScenarioEvent::Kind::Send;
            // One index picks both the type and its operation list, so the message names an
            // operation that the type really has.
            const auto t = in.ConsumeIntegralInRange<std::size_t>(0, n.types.size() - 1);
            ev.payload = sim::MessageEvent{"#" + n.types[t], pick(in, n.ops[t]), text_arg(in)};
            break;
        }
        case 2: {
            ev.kind = ScenarioEvent::Kind::Control;
            constexpr std::array<const char*, 5> words{"pause", "resume", "unload", "quit", "stop"};
            // Either a listed control word or an arbitrary one of up to 16 bytes, to reach the
            // handling of unknown words as well.
            ev.payload = sim::ControlEvent{in.ConsumeBool() ? words[in.ConsumeIntegralInRange<std::size_t>(0, 4)]
                                                            : in.ConsumeRandomLengthString(16)};
            break;
        }
        case 3:
            // With the 360 by 780 screen, x runs from -40 to 400 and y from -40 to 820.
            ev.kind = ScenarioEvent::Kind::Tap;
            // Off the screen too.
            ev.payload = sim::TapEvent{in.ConsumeFloatingPointInRange(-40.0f, fuzz::kScreenWidth + 40.0f),
                                       in.ConsumeFloatingPointInRange(-40.0f, fuzz::kScreenHeight + 40.0f)};
            break;
        case 4:
            ev.kind = ScenarioEvent::Kind::Location;
            ev.payload = sim::LocationEvent{in.ConsumeFloatingPointInRange(-90.0, 90.0),
                                            in.ConsumeFloatingPointInRange(-180.0, 180.0)};
            break;
        case 5:
            ev.kind = ScenarioEvent::Kind::App;
            ev.payload = sim::AppEvent{in.ConsumeBool()};
            break;
        case 6: {
            ev.kind = ScenarioEvent::Kind::Attitude;
            sim::AttitudeEvent a;
            // The four components are drawn independently, so the rotation need not have unit
            // length and can even be all zeros.
            for (auto& c : a.xyzw) c = in.ConsumeFloatingPointInRange(-1.0f, 1.0f);
            ev.payload = a;
            break;
        }
        default:
            ev.kind = ScenarioEvent::Kind::Look;
            ev.payload = sim::LookEvent{in.ConsumeFloatingPointInRange(-360.0f, 360.0f),
                                        in.ConsumeFloatingPointInRange(-90.0f, 90.0f)};
            break;
    }
    return ev;
}

}  // namespace

// The scratch folder, the names and the opened content last across inputs; the data folder and the
// live module are new for each, so that an input gives the same run when replayed alone.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const fuzz::ScratchDir dir("host");
    static fuzz::BuiltinContent content;
    (void)names();
    dir.clear();
    FuzzedDataProvider in(data, size);
    sim::Scenario setup;
    // The order of these draws decides what the bytes of an input mean. Adding or moving one
    // changes how saved inputs play out.
    setup.seed = in.ConsumeIntegral<std::uint8_t>();
    setup.device.screen = {fuzz::kScreenWidth, fuzz::kScreenHeight};
    sim::LiveModuleOptions options;
    options.content = content.next();
    options.data_dir = dir.path() / "appdata";
    sim::LiveModule live(setup, options);
    live.start();
    // A few dozen inputs, each group carried out by up to eight frames.
    for (std::size_t i = 0; i < 48 && in.remaining_bytes() > 0 && !live.engine().quit_requested(); ++i) {
        ScenarioEvent ev = next_event(in, i);
        // Stamped with the module's current time, so the event is not set in the past or held back
        // for later.
        ev.at = live.time();
        live.add(std::move(ev));
        // Zero frames is a valid draw: the next event then joins this one before any step. At most
        // 48 * 8 + 2 = 386 steps are run in all.
        for (int f = in.ConsumeIntegralInRange(0, 8); f > 0 && !live.engine().quit_requested(); --f) live.step();
    }
    // The last event may have been added with no frame after it, so two more follow unless the
    // module has asked to quit.
    for (int f = 0; f < 2 && !live.engine().quit_requested(); ++f) live.step();
    return 0;
}

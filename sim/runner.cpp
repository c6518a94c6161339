#include "sim/runner.h"

#include <algorithm>
#include <chrono>
#include <future>
#include <memory>
#include <system_error>

#include "platform/engine.h"
#include "platform/own_binary.h"
#include "platform/settings_store.h"
#include "sim/frame_writer.h"
#include "sim/live_module.h"
#include "sim/probes.h"
#include "sim/recorder.h"
#include "sim/run_outputs.h"

namespace lbar::sim {

namespace fs = std::filesystem;

fs::path builtin_content_dir() {
    std::error_code ec;
    // Relative to the folder of the binary that holds this code, so that an installed
    // tree works wherever it is put: the tool's bin/ and the library's lib/ lead to the
    // installed content, a build folder's link to the source tree's.
    if (const auto binary = own_binary_path()) {
        for (const char* relative : {LBAR_CONTENT_FROM_BINDIR, LBAR_CONTENT_FROM_LIBDIR, LBAR_CONTENT_FROM_BUILD}) {
            const fs::path dir = fs::canonical(binary->parent_path() / relative, ec);
            if (!ec && fs::is_directory(dir / "scenes", ec)) return dir;
        }
    }
    return LBAR_INSTALLED_CONTENT_DIR;
}

fs::path builtin_demo_scenario() { return builtin_content_dir() / "demo" / "scenario.json"; }

namespace {

// report.json is written while the module shuts down: both wait mostly on the disk
// (the file's sync, the settings store's last checkpoint). Both are done on return.
void write_report_during_shutdown(std::unique_ptr<LiveModule> module, const fs::path& out_dir, const Value& report) {
    std::future<void> written;
    try {
        written = std::async(std::launch::async, [&] { write_report_file(out_dir, report); });
    } catch (const std::system_error&) {
        // No thread to spare: one after the other.
    }
    module.reset();
    if (written.valid())
        written.get();
    else
        write_report_file(out_dir, report);
}

}  // namespace

RunSummary run_scenario(const Scenario& scenario, const RunOptions& options, std::ostream& progress) {
    // Everything that can be wrong with the inputs is found before the first frame.
    LiveModuleOptions lo;
    lo.content_dir = options.content_dir.value_or(builtin_content_dir());
    lo.data_dir = options.data_dir.value_or(options.out_dir / "appdata");
    lo.seed = options.seed;
    lo.out_dir = options.out_dir;
    auto module = std::make_unique<LiveModule>(scenario, lo);
    LiveModule& live = *module;
    const bool dump_frames = options.frames_dir.has_value();
    if (dump_frames) {
        std::error_code ec;
        fs::create_directories(*options.frames_dir, ec);
        if (ec) throw ScenarioError(options.frames_dir->string() + ": cannot be created: " + ec.message());
    }
    for (const auto& ev : scenario.events) live.add(ev);
    Recorder& rec = live.recorder();
    Engine& engine = live.engine();
    // Frames are encoded and written while the next ones are simulated and drawn.
    std::optional<FrameWriter> frame_writer;
    if (dump_frames) frame_writer.emplace();
    const int every = std::max(1, options.frames_every);

    live.start();
    const auto limit = scenario.time_limit();
    const auto wall_start = std::chrono::steady_clock::now();
    auto last_progress = wall_start;
    bool printed_progress = false;
    while (true) {
        const double now = live.time();
        if (now + 1e-9 >= limit) break;
        const long long frame = live.frame();
        live.step(dump_frames && frame % every == 0);
        if (frame_writer && engine.rendered_frame() == frame && frame % every == 0)
            frame_writer->write(*options.frames_dir / ("frame-" + std::to_string(frame) + ".png"), engine.screen_buffer());
        if (engine.quit_requested() || live.until_scene_reached()) break;
        if (!options.quiet) {
            // Progress is about the person waiting, so it alone reads the real clock.
            const auto wall = std::chrono::steady_clock::now();
            if (wall - last_progress >= std::chrono::seconds(1)) {
                last_progress = wall;
                printed_progress = true;
                progress << "\rlbar: frame " << engine.time().frame_count << ", " << engine.time().unscaled_time
                         << " s simulated, scene " << engine.active_scene_name() << std::flush;
            }
        }
    }
    if (printed_progress) progress << '\n';
    SettingsStore& settings = live.settings();
    // The module sets nothing more: the store's syncs go on while the run reports.
    settings.start_checkpoint();
    // Every frame file is complete before the run reports.
    if (frame_writer) frame_writer->finish();

    RunSummary summary;
    summary.frames = engine.time().frame_count;
    summary.time = engine.time().unscaled_time;
    summary.scene = engine.active_scene_name();
    summary.quit = engine.quit_requested();
    summary.module_errors = rec.error_count(RunError::Kind::Module);
    summary.scenario_errors = rec.error_count(RunError::Kind::Scenario);

    Value report = Value::object();
    report.set("frames", summary.frames);
    report.set("time", summary.time);
    report.set("scene", summary.scene);
    Value scenes = Value::array();
    for (const auto& s : rec.scenes()) scenes.push_back(s);
    report.set("scenes", std::move(scenes));
    Value msgs = Value::array();
    for (const auto& m : rec.host_messages()) msgs.push_back(m);
    report.set("host_messages", std::move(msgs));
    report.set("settings", settings_snapshot(settings));
    Value errors = Value::array();
    for (const auto& e : rec.errors()) {
        Value entry = Value::object();
        entry.set("kind", e.kind == RunError::Kind::Module ? "module" : "scenario");
        entry.set("text", e.text);
        entry.set("count", e.count);
        entry.set("frame", e.frame);
        entry.set("time", e.time);
        errors.push_back(std::move(entry));
    }
    report.set("errors", std::move(errors));
    Value stops = Value::array();
    for (const auto& st : rec.stops()) {
        Value entry = Value::object();
        entry.set("time", st.time);
        entry.set("frame", st.frame);
        entry.set("reason", st.reason);
        entry.set("object", st.object);
        stops.push_back(std::move(entry));
    }
    report.set("stops", std::move(stops));
    add_run_sections(report, rec, settings);
    rec.flush();
    write_report_during_shutdown(std::move(module), options.out_dir, report);
    return summary;
}

}  // namespace lbar::sim

// One frame of the full quest scene ("ARGame": its markers, marker views, characters
// and panels) and of a full tour scene, without rendering, on an engine with the
// module's types registered and reached through the host's messages, as a run does.
// Held against headless Godot stepping an empty scene for the same number of frames,
// measured in the same run; and as simulated seconds per wall-clock second.
#include <benchmark/benchmark.h>

#include <string>

#include "bench_report.h"
#include "bench_world.h"
#include "platform/engine.h"
#include "sim/runner.h"

namespace {

using namespace lbar;

// Frames stepped per measurement, by us and by the peer alike. 2,000 frames at 60 per
// second stay inside the tour object's 45 s viewing time, so the stop screen never comes.
constexpr int kFrames = 2000;
constexpr int kRepeats = 5;

struct SceneRun {
    bench::BenchWorld world{sim::builtin_content_dir()};
    Engine* engine = nullptr;
    long long log_errors = 0;

    void steps(int n) {
        for (int i = 0; i < n; ++i) engine->step();
    }
    void host(const std::string& operation, const std::string& text) {
        world.host.deliver(*engine, "ARManager", operation, text);
        steps(6);
    }
    long long objects() const {
        long long n = 0;
        engine->visit_objects([&](GameObject&) { ++n; });
        return n;
    }

    // From the start screen, as the host app opens an experience; the intro's Play
    // loads the experience's scene, here loaded directly.
    SceneRun(double lat, double lon, bool demo, const std::string& experience, const std::string& scene) {
        world.log.set_sink([this](LogLevel level, std::string_view) { log_errors += level == LogLevel::Error; });
        Screen& screen = world.device.screen();
        screen.width = 1080;
        screen.height = 2340;
        screen.safe_width = 1080;
        screen.safe_height = 2340;
        world.location.set_fix(lat, lon);
        engine = &world.start(true);
        // The device's answers and AR states come due frame by frame, as in a run.
        engine->set_input_hook([this] { world.device.advance_frame(engine->time().frame_count); });
        engine->activate_scene_now("Start");
        steps(2);
        host("SetDemoMode", demo ? "1" : "0");
        if (demo) host("StartAR", "StartContinue");
        host("StartAR", experience);
        engine->activate_scene_now(scene);
        steps(120);  // start hooks, the camera's first fixes, a proximity pass
    }
};

void step_scene(benchmark::State& state, SceneRun& run, const std::string& scene) {
    if (run.engine->active_scene_name() != scene) {
        state.SkipWithError(("the scene is \"" + run.engine->active_scene_name() + "\", not \"" + scene + "\"").c_str());
        return;
    }
    const double sim_start = run.engine->time().unscaled_time;
    for (auto _ : state) run.engine->step();
    if (run.engine->active_scene_name() != scene) {
        state.SkipWithError(("the scene left for \"" + run.engine->active_scene_name() + "\"").c_str());
        return;
    }
    const double frames = static_cast<double>(state.iterations());
    state.counters["sim_s_per_frame"] = (run.engine->time().unscaled_time - sim_start) / frames;
    state.counters["objects"] = static_cast<double>(run.objects());
    state.counters["log_errors"] = static_cast<double>(run.log_errors);
}

void BM_QuestSceneFrame(benchmark::State& state) {
    // Live, at the walk's start: the map with its markers, no character in range.
    SceneRun run(48.8585, 2.296, false, "ARGame", "ARGame");
    step_scene(state, run, "ARGame");
}
BENCHMARK(BM_QuestSceneFrame)
    ->Iterations(kFrames)
    ->Repetitions(kRepeats)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

void BM_TourSceneFrame(benchmark::State& state) {
    // The demo's tour: the geyser in demo mode, the phone at the demo coordinate.
    SceneRun run(48.857643, 2.295668, true, "P16TaruvaleGeyser", "P16TaruvaleGeyser");
    step_scene(state, run, "P16TaruvaleGeyser");
}
BENCHMARK(BM_TourSceneFrame)
    ->Iterations(kFrames)
    ->Repetitions(kRepeats)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    bench::RecordingReporter reporter;
    if (!bench::run_benchmarks(argc, argv, reporter)) return 1;

    std::string why;
    const auto godot = bench::godot_seconds_per_frame(0, kFrames, kRepeats, why);
    const struct {
        const char* bench;
        const char* id;
        const char* figure;
        const char* goal_speedup;
        double min_speedup;
    } scenes[] = {
        {"BM_QuestSceneFrame", "quest_scene", "full quest scene (\"ARGame\"), no rendering, per frame", ">= 5x", 5},
        // The tour scene has no goal of its own; it is held to the quest's.
        {"BM_TourSceneFrame", "tour_scene", "full tour scene (\"P16TaruvaleGeyser\"), no rendering, per frame",
         ">= 5x", 5},
    };
    for (const auto& s : scenes) {
        const auto* entry = reporter.find(s.bench);
        if (!entry) continue;
        if (const auto e = entry->counters.find("log_errors"); e != entry->counters.end() && e->second > 0)
            std::printf("\nWARNING: %s logged %.0f errors while it ran\n", s.bench, e->second);
        const std::string objects = bench::format_number(entry->counters.at("objects"), " objects");
        if (godot) {
            const double speedup = *godot / entry->seconds;
            bench::print_figure({s.id, std::string(s.figure) + ", " + objects, bench::format_seconds(entry->seconds),
                                 "godot3-server, empty scene", bench::format_seconds(*godot),
                                 bench::format_number(speedup, "x Godot's rate"), s.goal_speedup,
                                 speedup >= s.min_speedup});
        } else {
            bench::print_skipped(s.id, s.figure, "Godot row: " + why);
        }
        const double factor = entry->counters.at("sim_s_per_frame") / entry->seconds;
        bench::print_figure({std::string(s.id) + "_realtime", std::string(s.figure) + ": real-time factor",
                             bench::format_seconds(entry->seconds) + " per frame",
                             "real time, simulated seconds per frame",
                             bench::format_seconds(entry->counters.at("sim_s_per_frame")),
                             bench::format_number(factor, "x real time"), ">= 1000x", factor >= 1000});
    }
    return 0;
}

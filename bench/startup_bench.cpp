// Start-up of a one-frame run, as `lbar run` does it: the built-in demo scenario read,
// the content read and checked, the engine and the module set up, the start scene
// loaded and its first frame stepped, the outputs written; in a fresh output folder
// each time, as a first run on a phone. Its goal is a time of its own, with no peer.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>
#include <sstream>

#include "bench_report.h"
#include "sim/runner.h"
#include "sim/scenario.h"

namespace {

using namespace lbar;
namespace fs = std::filesystem;

void BM_OneFrameRun(benchmark::State& state) {
    const fs::path out = fs::temp_directory_path() / ("lbar-bench-start-" + std::to_string(std::random_device{}()));
    long long frames = 0;
    for (auto _ : state) {
        sim::Scenario scenario = sim::read_scenario_file(sim::builtin_demo_scenario());
        scenario.duration = 1.0 / scenario.fps;
        sim::RunOptions options;
        options.out_dir = out;
        options.quiet = true;
        std::ostringstream progress;
        frames = sim::run_scenario(scenario, options, progress).frames;
        state.PauseTiming();
        std::error_code ec;
        fs::remove_all(out, ec);
        state.ResumeTiming();
    }
    if (frames != 1) state.SkipWithError(("the run stepped " + std::to_string(frames) + " frames, not one").c_str());
}
BENCHMARK(BM_OneFrameRun)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    bench::RecordingReporter reporter;
    if (!bench::run_benchmarks(argc, argv, reporter)) return 1;
    if (const auto t = reporter.seconds("BM_OneFrameRun"))
        bench::print_figure({"startup", "start-up of a one-frame run (the demo scenario, fresh app data)",
                             bench::format_seconds(*t), "the goal's time", "5 ms",
                             bench::format_number(*t / 5e-3, "x the goal"), "<= 5 ms", *t <= 5e-3});
    return 0;
}

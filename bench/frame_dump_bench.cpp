// What `lbar run --frames` costs per frame: a run of the photo scene that writes every
// frame as a PNG file, less the same run without the files, per frame; against the
// memory floor of copying the frame's bytes once. The render and the encode of one
// frame are measured alone too: a dump that overlaps them costs the larger, not the sum.
#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <random>
#include <sstream>
#include <vector>

#include "bench_report.h"
#include "photo_scene.h"
#include "platform/png.h"
#include "platform/render/frame_renderer.h"
#include "sim/runner.h"
#include "sim/scenario.h"

namespace {

using namespace lbar;
namespace fs = std::filesystem;

// Times whole simulated runs with and without frame files, and separately one render, one PNG
// encode and one memory copy. The two run benchmarks share run_once and the same scenario, so
// their difference is the cost of the files. main collects the times in a RecordingReporter, looks
// them up by benchmark name and prints the figure if the three it needs are there.
constexpr int kFrames = 30;
// Four bytes per pixel: 1080 x 2340 x 4 = 10,108,800 bytes.
constexpr std::size_t kFrameBytes = 1080ULL * 2340 * 4;

const sim::Scenario& scenario() {
    // Parsed on the first call and shared afterwards. 60 frames per second for 0.5 s makes 30
    // frames, which must equal kFrames or run_once reports an error; the screen size must likewise
    // agree with kFrameBytes.
    static const sim::Scenario s = sim::read_scenario_text(
        R"({"start_scene": "A00VisitorCentreImageOverlay", "fps": 60, "duration": 0.5,
            "device": {"screen": [1080, 2340]}})",
        "frame dump benchmark");
    return s;
}

// One whole run in a fresh output folder, with or without the frame files.
void run_once(bool dump, benchmark::State& state) {
    // A random suffix gives each run its own folder, so files left by another run cannot upset the
    // count.
    const fs::path out = fs::temp_directory_path() / ("lbar-bench-dump-" + std::to_string(std::random_device{}()));
    sim::RunOptions options;
    options.out_dir = out;
    options.quiet = true;
    if (dump) options.frames_dir = out / "frames";
    std::ostringstream progress;
    const auto summary = sim::run_scenario(scenario(), options, progress);
    // Counting and deleting the files is kept out of the measured time.
    state.PauseTiming();
    std::error_code ec;
    // If the folder cannot be opened, the iterator equals the end iterator and the count is 0,
    // which the next check rejects.
    const auto files = dump ? std::distance(fs::directory_iterator(out / "frames", ec), fs::directory_iterator{}) : 0;
    fs::remove_all(out, ec);
    // A run marked with an error is left out by RecordingReporter, so its time does not enter the
    // result.
    if (summary.frames != kFrames || (dump && files != kFrames))
        state.SkipWithError("the run did not write one file per frame");
    if (summary.module_errors || summary.scenario_errors) state.SkipWithError("the run had errors");
    state.ResumeTiming();
}

void BM_RunWithFrameDump(benchmark::State& state) {
    for (auto _ : state) run_once(true, state);
}
// One iteration is one whole run, and five repetitions give a median. Real time also counts
// waiting for files and work on other threads.
BENCHMARK(BM_RunWithFrameDump)
    ->Iterations(1)
    ->Repetitions(5)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_RunWithoutFrameDump(benchmark::State& state) {
    for (auto _ : state) run_once(false, state);
}
// Same settings as the benchmark above, so that the two medians can be subtracted.
BENCHMARK(BM_RunWithoutFrameDump)
    ->Iterations(1)
    ->Repetitions(5)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_RenderFrame(benchmark::State& state) {
    bench::PhotoScene scene;
    FrameRenderer& renderer = scene.engine->renderer();
    // Renders once untimed, so that first-frame work stays out of the loop.
    renderer.render();
    for (auto _ : state) {
        renderer.render();
        benchmark::DoNotOptimize(renderer.screen().pixels().data());
    }
}
BENCHMARK(BM_RenderFrame)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_EncodeFrame(benchmark::State& state) {
    bench::PhotoScene scene;
    const Texture& frame = scene.engine->screen_buffer();
    // PNG cost depends on the pixels, so the scene is drawn before encoding is timed.
    scene.engine->renderer().render();
    for (auto _ : state) {
        const auto png = encode_png(frame);
        benchmark::DoNotOptimize(png.data());
    }
}
BENCHMARK(BM_EncodeFrame)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_CopyFrameFloor(benchmark::State& state) {
    // Filling both buffers touches their memory before timing starts.
    std::vector<std::uint8_t> frame(kFrameBytes, 40), copy(kFrameBytes);
    for (auto _ : state) {
        std::memcpy(copy.data(), frame.data(), kFrameBytes);
        benchmark::DoNotOptimize(copy.data());
        // Makes the compiler treat the copied bytes as used, so it cannot drop the memcpy.
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_CopyFrameFloor)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    bench::RecordingReporter reporter;
    if (!bench::run_benchmarks(argc, argv, reporter)) return 1;

    // The reporter builds names from function and argument only, so the iteration and repetition
    // settings are not part of the key.
    const auto with = reporter.seconds("BM_RunWithFrameDump");
    const auto without = reporter.seconds("BM_RunWithoutFrameDump");
    const auto floor = reporter.seconds("BM_CopyFrameFloor");
    // A command-line filter can leave any of these out; then no figure is printed.
    if (with && without && floor) {
        // The times are per run: 900 ms with files and 600 ms without would give 300 / 30 = 10 ms
        // per frame, and a 1 ms floor a ratio of 10.
        const double per_frame = (*with - *without) / kFrames;
        const double ratio = per_frame / *floor;
        bench::print_figure({"frames_dump", "--frames dump, per frame (1080 x 2340, photo scene)",
                             bench::format_seconds(per_frame), "copying the frame's bytes",
                             bench::format_seconds(*floor), bench::format_number(ratio, "x the floor"), "<= 25x",
                             ratio <= 25});
        const auto render = reporter.seconds("BM_RenderFrame");
        const auto encode = reporter.seconds("BM_EncodeFrame");
        if (render && encode)
            std::printf("INFO|--frames dump: render alone %s, PNG encode alone %s, their sum %s; the dump %s per frame\n",
                        bench::format_seconds(*render).c_str(), bench::format_seconds(*encode).c_str(),
                        bench::format_seconds(*render + *encode).c_str(), bench::format_seconds(per_frame).c_str());
    }
    // Missing the goal shows in the printed figure, not in the exit status.
    return 0;
}

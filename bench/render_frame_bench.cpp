// One rendered 1080 x 2340 frame of the photo scene (camera picture, 3D content and
// UI), against a plain clear-and-copy of a buffer of that size: the memory floor.
// Prints the ratio of the two, measured in the same run.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "bench_report.h"
#include "photo_scene.h"
#include "platform/render/frame_renderer.h"

namespace {

using namespace lbar;

void BM_RenderPhotoSceneFrame(benchmark::State& state) {
    bench::PhotoScene scene;
    FrameRenderer& renderer = scene.engine->renderer();
    renderer.render();  // fonts and textures are loaded once, outside the timing
    for (auto _ : state) {
        renderer.render();
        benchmark::DoNotOptimize(renderer.screen().pixels().data());
    }
    state.SetBytesProcessed(state.iterations() * 1080LL * 2340 * 4);
}
BENCHMARK(BM_RenderPhotoSceneFrame)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_ClearAndCopyFloor(benchmark::State& state) {
    const std::size_t bytes = 1080ULL * 2340 * 4;
    std::vector<std::uint8_t> screen(bytes), copy(bytes);
    for (auto _ : state) {
        std::memset(screen.data(), 40, bytes);
        std::memcpy(copy.data(), screen.data(), bytes);
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes));
}
BENCHMARK(BM_ClearAndCopyFloor)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    bench::RecordingReporter reporter;
    if (!bench::run_benchmarks(argc, argv, reporter)) return 1;
    const auto frame = reporter.seconds("BM_RenderPhotoSceneFrame");
    const auto floor = reporter.seconds("BM_ClearAndCopyFloor");
    if (frame && floor) {
        const double ratio = *frame / *floor;
        bench::print_figure({"render_frame", "one rendered 1080 x 2340 photo-scene frame", bench::format_seconds(*frame),
                             "clear-and-copy of the frame's bytes", bench::format_seconds(*floor),
                             bench::format_number(ratio, "x the floor"), "<= 10x", ratio <= 10});
    }
    return 0;
}

// One rendered 1080 x 2340 frame of the photo scene (camera picture, 3D content and
// UI), against a plain clear-and-copy of a buffer of that size: the memory floor.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "bench_world.h"
#include "platform/render/frame_renderer.h"
#include "sim/runner.h"

namespace {

using namespace lbar;

struct PhotoScene {
    bench::BenchWorld world{sim::builtin_content_dir()};
    Engine* engine = nullptr;

    PhotoScene() {
        CameraDevice back{"Back Camera", false, 1280, 720, 90, false, nullptr};
        back.picture = std::make_shared<const Texture>(camera_test_pattern(1280, 720));
        world.device.set_camera_devices({back});
        engine = &world.start(true);
        engine->activate_scene_now("A00VisitorCentreImageOverlay");
        for (int i = 0; i < 10; ++i) engine->step();  // the camera feed delivers and is fitted
    }
};

void BM_RenderPhotoSceneFrame(benchmark::State& state) {
    PhotoScene scene;
    FrameRenderer& renderer = scene.engine->renderer();
    renderer.render();  // fonts and textures are loaded once, outside the timing
    for (auto _ : state) {
        renderer.render();
        benchmark::DoNotOptimize(renderer.screen().pixels().data());
    }
    state.SetBytesProcessed(state.iterations() * 1080LL * 2340 * 4);
}
BENCHMARK(BM_RenderPhotoSceneFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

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
BENCHMARK(BM_ClearAndCopyFloor)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();

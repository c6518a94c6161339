// Cost of one frame per component: a scene of 10,000 objects, each with a trivial
// per-frame component, stepped frame after frame.
#include <benchmark/benchmark.h>

#include "bench_world.h"
#include "platform/engine.h"

namespace {

using namespace lbar;

class Spinner : public Component {
public:
    float angle = 0;
    void update() override { angle += 1.0f; }
};

struct World {
    bench::BenchWorld world;
    Engine* engine = nullptr;

    explicit World(int objects) {
        engine = &world.start(false);
        engine->types().add<Spinner>("Spinner");
        engine->activate_scene_now("Empty");
        for (int i = 0; i < objects; ++i) engine->create_object("o" + std::to_string(i)).add_component<Spinner>();
        engine->step();  // start hooks
    }
};

void BM_FrameStep(benchmark::State& state) {
    const auto n = static_cast<int>(state.range(0));
    World world(n);
    for (auto _ : state) world.engine->step();
    state.SetItemsProcessed(state.iterations() * n);
    // Seconds per component per frame, shown with an SI prefix ("4.1n" is 4.1 ns).
    state.counters["per_component"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * n, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FrameStep)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

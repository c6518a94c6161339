// Cost of one frame per component: scenes of 1,000 and 10,000 objects, each with a
// trivial per-frame component, stepped frame after frame by an engine with the
// module's types registered, as a run has it. Held against two things measured in the
// same run: headless Godot stepping the same number of nodes, each with a GDScript
// doing the same work, for the same number of frames; and a hand-written loop calling
// the same update on the same components kept in a std::vector, the floor of the
// engine's per-component dispatch.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench_report.h"
#include "bench_world.h"
#include "platform/engine.h"

namespace {

using namespace lbar;

// final: the hand-written loop calls update() directly, as code that knows the type would.
class Spinner final : public Component {
public:
    float angle = 0;
    void update() override { angle += 1.0f; }
};

// Frames stepped per measurement, by us and by the peer alike.
int frames_for(int objects) { return objects >= 10000 ? 300 : 2000; }
constexpr int kRepeats = 5;

struct World {
    bench::BenchWorld world;
    Engine* engine = nullptr;

    explicit World(int objects) {
        engine = &world.start(true);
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
BENCHMARK(BM_FrameStep)
    ->Arg(1000)
    ->Iterations(frames_for(1000))
    ->Repetitions(kRepeats)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();
BENCHMARK(BM_FrameStep)
    ->Arg(10000)
    ->Iterations(frames_for(10000))
    ->Repetitions(kRepeats)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

void BM_HandWrittenLoop(benchmark::State& state) {
    const auto n = static_cast<std::size_t>(state.range(0));
    std::vector<Spinner> spinners(n);
    for (auto _ : state) {
        for (auto& s : spinners) s.update();
        benchmark::DoNotOptimize(spinners.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(n));
    state.counters["per_component"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * static_cast<double>(n),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_HandWrittenLoop)
    ->Arg(10000)
    ->Iterations(frames_for(10000))
    ->Repetitions(kRepeats)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    bench::RecordingReporter reporter;
    if (!bench::run_benchmarks(argc, argv, reporter)) return 1;

    for (const int n : {1000, 10000}) {
        const std::string id = "objects_" + std::to_string(n);
        const std::string figure = std::to_string(n) + " objects with a per-frame component, per frame";
        const auto ours = reporter.seconds("BM_FrameStep/" + std::to_string(n));
        if (!ours) continue;
        std::string why;
        const auto godot = bench::godot_seconds_per_frame(n, frames_for(n), kRepeats, why);
        if (!godot) {
            bench::print_skipped(id, figure, "Godot row: " + why);
            continue;
        }
        const double speedup = *godot / *ours;
        bench::print_figure({id, figure, bench::format_seconds(*ours),
                             "godot3-server, " + std::to_string(n) + " nodes with a GDScript _process",
                             bench::format_seconds(*godot), bench::format_number(speedup, "x Godot's rate"),
                             ">= 5x", speedup >= 5});
    }
    const auto ours = reporter.seconds("BM_FrameStep/10000");
    const auto loop = reporter.seconds("BM_HandWrittenLoop/10000");
    if (ours && loop) {
        const double ratio = *ours / *loop;
        bench::print_figure({"dispatch", "per-component per-frame dispatch (10,000 components)",
                             bench::format_seconds(*ours / 10000) + " per component",
                             "hand-written loop over a std::vector of the same components",
                             bench::format_seconds(*loop / 10000) + " per component",
                             bench::format_number(ratio, "x the loop"), "<= 2x", ratio <= 2});
    }
    return 0;
}

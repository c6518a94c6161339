// JSON objects with many members: parsing, building with Value::set, and a
// SetLBARCcnfig of that size (parse, check, store every entry). Each should grow in
// proportion to the member count.
#include <fstream>
#include <string>

#include <benchmark/benchmark.h>

#include "bench_world.h"
#include "platform/json.h"
#include "platform/value.h"

namespace {

// Members are numbered from 0, so the keys are distinct and no entry replaces another. Two members
// give {"key0":"value 0","key1":"value 1"}; zero members give {}.
std::string object_text(int members) {
    std::string text = "{";
    for (int i = 0; i < members; ++i) {
        if (i > 0) text += ',';
        text += "\"key" + std::to_string(i) + "\":\"value " + std::to_string(i) + "\"";
    }
    return text + "}";
}

// The text is built before the timed loop, so only parsing counts.
void BM_ParseObject(benchmark::State& state) {
    const std::string text = object_text(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(lbar::parse_json(text));
    state.SetComplexityN(state.range(0));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
// Runs with 1,000, 10,000 and 100,000 members; Complexity() fits a growth curve to the three
// times, using the count given to SetComplexityN.
BENCHMARK(BM_ParseObject)->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMillisecond)->Complexity();

void BM_SetMembers(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        lbar::Value v = lbar::Value::object();
        // Building the key string is timed along with set().
        for (int i = 0; i < n; ++i) v.set("key" + std::to_string(i), i);
        benchmark::DoNotOptimize(v);
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_SetMembers)->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMillisecond)->Complexity();

void BM_SetLBARCcnfig(benchmark::State& state) {
    lbar::bench::BenchWorld world;
    // The stream is a temporary, closed at the end of this statement, so the scene file is
    // complete before the scene is activated.
    std::ofstream(world.content->root() / "scenes" / "Host.json")
        << R"({"objects": [{"name": "ARManager", "components": [{"type": "ARManager"}]}]})";
    lbar::Engine& engine = world.start(true);
    engine.activate_scene_now("Host");
    lbar::GameObject* manager = engine.find("ARManager");
    const std::string text = object_text(static_cast<int>(state.range(0)));
    for (auto _ : state) engine.send_message(*manager, "SetLBARCcnfig", lbar::Value(text));
    state.SetComplexityN(state.range(0));
}
// With one iteration, each size sends a single message to a newly built world, so no run meets
// entries stored by an earlier one.
BENCHMARK(BM_SetLBARCcnfig)->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMillisecond)->Iterations(1)->Complexity();

}  // namespace

BENCHMARK_MAIN();

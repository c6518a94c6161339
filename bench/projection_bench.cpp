// Geographic position to local frame: conversions per second of the content and
// camera projections.
#include <benchmark/benchmark.h>

#include "geo/lbar_global_settings.h"

namespace {

using lbar::geo::LBARGlobalSettings;

void BM_ContentProjection(benchmark::State& state) {
    // The settings are static and shared by the whole process, so each benchmark resets them
    // before setting its own.
    LBARGlobalSettings::ResetProcessState();
    LBARGlobalSettings::SetStartCoordinate(48.857643, 2.295668);
    LBARGlobalSettings::runInDemoMode = state.range(0) != 0;
    double lat = 48.8560;
    double lon = 2.2970;
    for (auto _ : state) {
        benchmark::DoNotOptimize(LBARGlobalSettings::GetUnityCoordinateX(lat, lon));
        benchmark::DoNotOptimize(LBARGlobalSettings::GetUnityCoordinateZ(lat, lon));
        // A tiny step gives every iteration new arguments, so the compiler cannot compute one
        // result and reuse it.
        lat += 1e-9;
        lon += 1e-9;
    }
    // One conversion is a local (x, z) pair.
    state.SetItemsProcessed(state.iterations());
    state.SetLabel(state.range(0) ? "demo mode" : "direct");
}
// Argument 0 measures the direct conversion and 1 the one in demo mode.
BENCHMARK(BM_ContentProjection)->Arg(0)->Arg(1);

void BM_CameraProjection(benchmark::State& state) {
    LBARGlobalSettings::ResetProcessState();
    LBARGlobalSettings::SetStartCoordinate(48.857643, 2.295668);
    // Unlike the content benchmark, this one also sets a jump between two positions before timing
    // starts.
    LBARGlobalSettings::setJump(48.8570, 2.2950, 48.8580, 2.2960);
    double lat = 48.8560;
    double lon = 2.2970;
    for (auto _ : state) {
        benchmark::DoNotOptimize(LBARGlobalSettings::GetUnityCoordinateXDirectCameara(lat, lon));
        benchmark::DoNotOptimize(LBARGlobalSettings::GetUnityCoordinateZDirectCamera(lat, lon));
        lat += 1e-9;
        lon += 1e-9;
    }
    // The X and Z calls together count as one conversion, as in the content benchmark, so the two
    // rates compare directly.
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CameraProjection);

}  // namespace

BENCHMARK_MAIN();

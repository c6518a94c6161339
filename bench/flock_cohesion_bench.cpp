// The flock's cohesion pass: the plain pass over every ordered pair against the grid
// pass, at 1,000 and 10,000 birds spread over a few hundred metres (cohesion radius 10).
// The goal is the grid at least 20 times faster at 10,000. The program first checks that
// both passes give the same velocities bit for bit, then prints the ratios and whether
// the goal is met; it exits non-zero when the results differ.
// Small flocks (--benchmark_filter=Small) show where the grid starts to pay.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <unistd.h>

#include "creatures/flock_cohesion.h"
#include "platform/random.h"

namespace {

using lbar::Vec3;
using lbar::creatures::CohesionGrid;
using lbar::creatures::CohesionSettings;

constexpr CohesionSettings kSettings{10, 1};

// Birds spread evenly over 300 m x 300 m and 60 m of height, as a large flock spreads
// out over a valley: at 10,000 birds about eight neighbours each within 10 m, at 1,000
// about one.
struct Flock {
    std::vector<Vec3> positions;
    std::vector<Vec3> velocities;
};

Flock make_flock(std::size_t n) {
    lbar::Random random(42);
    Flock f;
    for (std::size_t i = 0; i < n; ++i) {
        f.positions.push_back({random.range(-150.0f, 150.0f), random.range(10.0f, 70.0f), random.range(-150.0f, 150.0f)});
        f.velocities.push_back({random.range(-1.0f, 1.0f), random.range(-0.2f, 0.2f), random.range(-1.0f, 1.0f)});
    }
    return f;
}

const Flock& flock(std::size_t n) {
    static std::map<std::size_t, Flock> flocks;
    auto it = flocks.find(n);
    if (it == flocks.end()) it = flocks.emplace(n, make_flock(n)).first;
    return it->second;
}

bool same_bits(const std::vector<Vec3>& a, const std::vector<Vec3>& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(Vec3)) == 0;
}

void BM_PlainPass(benchmark::State& state) {
    const Flock& f = flock(static_cast<std::size_t>(state.range(0)));
    std::vector<Vec3> v = f.velocities;
    for (auto _ : state) {
        v = f.velocities;
        lbar::creatures::add_cohesion_plain(f.positions, v, kSettings);
        benchmark::DoNotOptimize(v.data());
    }
    state.counters["pairs"] = static_cast<double>(f.positions.size() * (f.positions.size() - 1));
}

void BM_GridPass(benchmark::State& state) {
    const Flock& f = flock(static_cast<std::size_t>(state.range(0)));
    std::vector<Vec3> v = f.velocities;
    std::vector<Vec3> plain = f.velocities;
    lbar::creatures::add_cohesion_plain(f.positions, plain, kSettings);
    CohesionGrid grid;
    for (auto _ : state) {
        v = f.velocities;
        grid.add_cohesion(f.positions, v, kSettings);
        benchmark::DoNotOptimize(v.data());
    }
    if (!same_bits(v, plain)) state.SkipWithError("the grid pass differs from the plain pass");
}

BENCHMARK(BM_PlainPass)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GridPass)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

// Smaller flocks over 60 m x 60 m and 20 m of height, a few neighbours each at the
// largest: where the grid starts to pay, and so the size from which the flock uses it.
// (Packed so tight that every member is everyone's neighbour, a flock never gains from
// the grid; its pass is then the plain one with the grid's bookkeeping on top.)
void small_flock(benchmark::State& state, bool use_grid) {
    const auto n = static_cast<std::size_t>(state.range(0));
    lbar::Random random(3);
    std::vector<Vec3> positions(n), start(n, Vec3(0.1f, 0, 0));
    for (auto& p : positions) p = {random.range(-30.0f, 30.0f), random.range(0.0f, 20.0f), random.range(-30.0f, 30.0f)};
    std::vector<Vec3> v = start;
    CohesionGrid grid;
    for (auto _ : state) {
        v = start;
        if (use_grid)
            grid.add_cohesion(positions, v, kSettings);
        else
            lbar::creatures::add_cohesion_plain(positions, v, kSettings);
        benchmark::DoNotOptimize(v.data());
    }
}
void BM_SmallPlain(benchmark::State& state) { small_flock(state, false); }
void BM_SmallGrid(benchmark::State& state) { small_flock(state, true); }
BENCHMARK(BM_SmallPlain)->Arg(12)->Arg(24)->Arg(48)->Arg(96)->Arg(192)->Arg(384)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SmallGrid)->Arg(12)->Arg(24)->Arg(48)->Arg(96)->Arg(192)->Arg(384)->Unit(benchmark::kMicrosecond);

// Prints as usual and keeps each benchmark's time per iteration (the median when
// repeated) for the comparison at the end.
class RecordingReporter : public benchmark::ConsoleReporter {
public:
    RecordingReporter() : ConsoleReporter(isatty(fileno(stdout)) ? OO_ColorTabular : OO_Tabular) {}

    std::map<std::string, double> real_time;  // by "name/arg"
    bool errors = false;

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const auto& run : runs) {
            if (run.error_occurred) {
                errors = true;
                continue;
            }
            const bool aggregate = run.run_type == Run::RT_Aggregate;
            if (aggregate && run.aggregate_name != "median") continue;
            const std::string name = run.run_name.function_name + "/" + run.run_name.args;
            if (!aggregate && medians_.count(name)) continue;
            if (aggregate) medians_[name] = true;
            real_time[name] = run.GetAdjustedRealTime();
        }
    }

private:
    std::map<std::string, bool> medians_;
};

bool check_agreement() {
    bool ok = true;
    std::printf("Grid against plain, bit for bit:\n");
    for (const std::size_t n : {std::size_t{1000}, std::size_t{10000}}) {
        const Flock& f = flock(n);
        std::vector<Vec3> plain = f.velocities, grid_v = f.velocities;
        lbar::creatures::add_cohesion_plain(f.positions, plain, kSettings);
        CohesionGrid grid;
        grid.add_cohesion(f.positions, grid_v, kSettings);
        std::size_t pulled = 0;
        for (std::size_t i = 0; i < n; ++i) pulled += std::memcmp(&plain[i], &f.velocities[i], sizeof(Vec3)) != 0;
        const bool same = same_bits(plain, grid_v);
        std::printf("  n = %5zu: %s (%zu of %zu birds pulled)\n", n, same ? "identical" : "DIFFERENT", pulled, n);
        ok &= same;
    }
    std::printf("\n");
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    const bool agree = check_agreement();

    RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    std::printf("\nPlain pass / grid pass:\n");
    bool goal = false, measured = false;
    for (const char* n : {"1000", "10000"}) {
        const auto plain = reporter.real_time.find(std::string("BM_PlainPass/") + n);
        const auto grid = reporter.real_time.find(std::string("BM_GridPass/") + n);
        if (plain == reporter.real_time.end() || grid == reporter.real_time.end() || grid->second <= 0) continue;
        const double ratio = plain->second / grid->second;
        std::printf("  n = %5s: %.1f times faster\n", n, ratio);
        if (std::string(n) == "10000") {
            measured = true;
            goal = ratio >= 20;
        }
    }
    if (measured) std::printf("Goal (at least 20 times at n = 10000) %s\n", goal ? "MET" : "NOT MET");
    return agree && !reporter.errors ? 0 : 1;
}

#pragma once
// What the benchmark programs share: a reporter that keeps each benchmark's time
// (the median when repeated), the line that states a figure against its peer or floor,
// and the headless Godot peer.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

namespace lbar::bench {

// Prints as usual and keeps, per benchmark ("BM_Name" or "BM_Name/arg"), the seconds
// of real time per iteration and the counters: of the median when repeated.
class RecordingReporter : public benchmark::ConsoleReporter {
public:
    RecordingReporter() : ConsoleReporter(isatty(fileno(stdout)) ? OO_ColorTabular : OO_Tabular) {}

    struct Entry {
        double seconds = 0;
        std::map<std::string, double> counters;
    };

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const auto& run : runs) {
            if (run.error_occurred) continue;
            const bool aggregate = run.run_type == Run::RT_Aggregate;
            if (aggregate && run.aggregate_name != "median") continue;
            std::string name = run.run_name.function_name;
            if (!run.run_name.args.empty()) name += "/" + run.run_name.args;
            if (!aggregate && medians_.count(name)) continue;
            if (aggregate) medians_[name] = true;
            Entry e;
            e.seconds = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
            for (const auto& [k, c] : run.counters) e.counters[k] = c.value;
            entries_[name] = std::move(e);
        }
    }

    const Entry* find(const std::string& name) const {
        const auto it = entries_.find(name);
        return it == entries_.end() ? nullptr : &it->second;
    }
    // Seconds per iteration, or none when that benchmark did not run (filtered out, or failed).
    std::optional<double> seconds(const std::string& name) const {
        if (const Entry* e = find(name)) return e->seconds;
        return std::nullopt;
    }

private:
    std::map<std::string, bool> medians_;
    std::map<std::string, Entry> entries_;
};

// Runs the program's benchmarks as Google Benchmark's own main does, into `reporter`;
// false (nothing run) when the command line has an argument it does not know.
inline bool run_benchmarks(int argc, char** argv, RecordingReporter& reporter) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return false;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return true;
}

// A duration in the unit that keeps it between 1 and 1000, to three significant digits.
inline std::string format_seconds(double s) {
    const char* unit = "s";
    double v = s;
    if (s < 1e-6) {
        unit = "ns";
        v = s * 1e9;
    } else if (s < 1e-3) {
        unit = "us";
        v = s * 1e6;
    } else if (s < 1) {
        unit = "ms";
        v = s * 1e3;
    }
    char buf[64];
    std::snprintf(buf, sizeof buf, v < 10 ? "%.2f %s" : v < 100 ? "%.1f %s" : "%.0f %s", v, unit);
    return buf;
}

inline std::string format_number(double v, const char* suffix = "") {
    char buf[64];
    std::snprintf(buf, sizeof buf, v >= 100 ? "%.0f%s" : "%.3g%s", v, suffix);
    return buf;
}

// One figure: ours against the peer or floor, the ratio and the goal it is held to.
// Printed for a person, and once more as a "RESULT|" line that bench/run.sh collects
// (fields: id, figure, ours, peer or floor, its value, ratio, goal, met).
struct Figure {
    std::string id;
    std::string figure;
    std::string ours;
    std::string peer;
    std::string peer_value;
    std::string ratio;
    std::string goal;
    bool met = false;
};

inline void print_figure(const Figure& f) {
    std::printf("\n%s\n  ours %s; %s %s\n  ratio %s (goal %s): %s\n", f.figure.c_str(), f.ours.c_str(),
                f.peer.c_str(), f.peer_value.c_str(), f.ratio.c_str(), f.goal.c_str(), f.met ? "met" : "NOT met");
    std::printf("RESULT|%s|%s|%s|%s|%s|%s|%s|%s\n", f.id.c_str(), f.figure.c_str(), f.ours.c_str(), f.peer.c_str(),
                f.peer_value.c_str(), f.ratio.c_str(), f.goal.c_str(), f.met ? "met" : "not met");
}

// A figure that could not be measured in this run, with the reason.
inline void print_skipped(const std::string& id, const std::string& figure, const std::string& why) {
    std::printf("\n%s\n  SKIPPED: %s\n", figure.c_str(), why.c_str());
    std::printf("SKIP|%s|%s|%s\n", id.c_str(), figure.c_str(), why.c_str());
}

// Debian's godot3-server, run headless on bench/godot's step script: the seconds per
// frame of a scene of `nodes` nodes with a per-frame GDScript each (0: the empty
// scene), over `frames` frames after a warm-up, at a fixed 60 frames per simulated
// second as our engine steps; the median of `repeats` runs. LBAR_GODOT names another
// binary. None, with the reason in `why`, when it cannot be run.
inline std::optional<double> godot_seconds_per_frame(int nodes, int frames, int repeats, std::string& why) {
    const char* env = std::getenv("LBAR_GODOT");
    const std::string binary = env && *env ? env : "godot3-server";
    if (std::system(("command -v '" + binary + "' >/dev/null 2>&1").c_str()) != 0) {
        why = binary + " is not installed (bench/run.sh installs Debian's godot3-server with apt-get)";
        return std::nullopt;
    }
    // Godot writes its user folder under HOME; a scratch one keeps the real one clean.
    const std::string command = "HOME=\"${TMPDIR:-/tmp}/lbar-bench-godot-home\" '" + binary + "' --path '" +
                                LBAR_BENCH_GODOT_DIR + "' --fixed-fps 60 -s res://step.gd --nodes=" +
                                std::to_string(nodes) + " --frames=" + std::to_string(frames) + " 2>/dev/null";
    std::vector<double> times;
    for (int i = 0; i < repeats; ++i) {
        FILE* pipe = popen(command.c_str(), "r");
        if (!pipe) {
            why = "cannot start " + binary;
            return std::nullopt;
        }
        std::array<char, 512> line{};
        std::optional<double> us;
        while (std::fgets(line.data(), static_cast<int>(line.size()), pipe)) {
            double v = 0;
            if (std::sscanf(line.data(), "us_per_frame=%lf", &v) == 1) us = v;
        }
        const int status = pclose(pipe);
        if (!us || status != 0) {
            why = binary + " did not report its time per frame (exit status " + std::to_string(status) + ")";
            return std::nullopt;
        }
        times.push_back(*us * 1e-6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

}  // namespace lbar::bench

#pragma once
// A sweep: one scenario run once per seed, each run a child process of the tool, and
// what the runs did summed up in sweep.json: how many stopped the experience, when
// the first stop came, which experiences stopped. Shards of a sweep run apart (on
// other machines) and are merged after.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/value.h"

namespace lbar::sim {

// Seeds are whole numbers up to 2^53 - 1, which JSON numbers hold exactly.
inline constexpr std::uint64_t kSweepSeedMax = 9007199254740991ull;

// "1-200", "7" or a list of both, "1-10,20,31-40"; the seeds in that order, each once.
// None, with `why`, when the text is not such a list.
std::optional<std::vector<std::uint64_t>> parse_seed_list(const std::string& text, std::string& why);

struct SweepOptions {
    std::filesystem::path tool;      // the lbar binary the runs are made with
    std::filesystem::path scenario;  // as `lbar run` takes it
    std::optional<std::filesystem::path> content_dir;
    std::vector<std::uint64_t> seeds;  // after the shard's choice
    int jobs = 1;                      // runs at the same time
    std::filesystem::path out_dir;     // sweep.json, and runs/<seed>/ of each run
    std::optional<std::pair<int, int>> shard;  // K, N
    bool progress = false;             // a bar on the progress stream
};

// Every N-th seed of the list, from the K-th (counted from 0).
std::vector<std::uint64_t> shard_seeds(const std::vector<std::uint64_t>& seeds, int k, int n);

// Runs the seeds, at most `jobs` at a time, and writes <out>/sweep.json; returns it.
// Throws std::runtime_error when a run cannot be started or the output not written.
Value run_sweep(const SweepOptions& options, std::ostream& progress);

// Joins the sweep.json files of these folders (the shards of one sweep) into one, in
// the order of the seeds. Throws std::runtime_error naming the file that does not read,
// a seed run twice, or shards of different scenarios.
Value merge_sweeps(const std::vector<std::filesystem::path>& dirs);

// The runs' list with its totals: `stopped`, `first_stop` quantiles, `by_object`.
Value sweep_document(const std::string& scenario, Value::Array runs);

// The totals as a table for a person.
std::string sweep_table(const Value& sweep);

void write_sweep(const std::filesystem::path& out_dir, const Value& sweep);

}  // namespace lbar::sim

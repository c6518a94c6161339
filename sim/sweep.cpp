/*
 * Runs one scenario under many seeds, each in a child process, and sums up the results.
 * parse_seed_list and shard_seeds choose the seeds; run_sweep starts the children, collects each
 * one's folder as a run entry and passes the entries to sweep_document, which sorts and totals
 * them. merge_sweeps takes the entries out of several sweep.json files and passes them through the
 * same sweep_document, so totals are computed afresh from the runs rather than combined.
 * sweep_table turns a finished document into text.
 */
#include "sim/sweep.h"

#include <spawn.h>
#include <sys/wait.h>
#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>

#include "platform/json.h"

// POSIX leaves this declaration to the program. run_sweep passes it on so that the children
// inherit the environment.
extern char** environ;

namespace lbar::sim {

namespace fs = std::filesystem;

namespace {

// Accepts the text only if all of it is digits and the value is at most kSweepSeedMax. "12x" fails
// because parsing stops before the end, and a number too big for 64 bits fails through ec.
std::optional<std::uint64_t> whole(std::string_view s) {
    std::uint64_t v = 0;
    if (s.empty() || s.front() == '+' || s.front() == '-') return std::nullopt;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size() || v > kSweepSeedMax) return std::nullopt;
    return v;
}

std::string read_text(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw std::runtime_error(file.string() + ": cannot be read");
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Parse errors come out as runtime_error with the file's name in front, like the errors of
// read_text.
Value read_json_file(const fs::path& file) {
    try {
        return parse_json(read_text(file));
    } catch (const JsonError& e) {
        throw std::runtime_error(file.string() + ": " + e.what());
    }
}

// One run's entry from the report.json it left.
Value run_entry(std::uint64_t seed, const fs::path& dir, int status) {
    Value run = Value::object();
    run.set("seed", static_cast<unsigned long long>(seed));
    const fs::path report_file = dir / "report.json";
    std::error_code ec;
    // A run without a report still gets an entry: no end scene, no stops and one error of kind
    // "run". It therefore counts among the runs but not among the stopped ones.
    if (!fs::exists(report_file, ec)) {
        // The scenario or the content could not be used: the run said why on stderr.
        run.set("end_scene", Value());
        run.set("stops", Value::array());
        Value errors = Value::array();
        Value e = Value::object();
        e.set("kind", "run");
        std::string text = read_text(dir / "run.log");
        while (!text.empty() && text.back() == '\n') text.pop_back();
        // With status 2 and a log of "bad scene", the text is "exit status 2: bad scene"; an empty
        // log leaves just the status.
        e.set("text", "exit status " + std::to_string(status) + (text.empty() ? "" : ": " + text));
        e.set("count", 1);
        errors.push_back(std::move(e));
        run.set("errors", std::move(errors));
        return run;
    }
    const Value report = read_json_file(report_file);
    const Value* scene = report.find("scene");
    run.set("end_scene", scene ? *scene : Value());
    Value stops = Value::array();
    if (const Value* s = report.find("stops"); s && s->is_array())
        for (const auto& st : s->as_array()) {
            Value o = Value::object();
            // Only these fields are kept from each stop, and one that the report lacks is left out
            // rather than set to null.
            for (const char* k : {"time", "reason", "object"})
                if (const Value* f = st.find(k)) o.set(k, *f);
            stops.push_back(std::move(o));
        }
    run.set("stops", std::move(stops));
    const Value* errors = report.find("errors");
    run.set("errors", errors ? *errors : Value::array());
    return run;
}

// Linear between the nearest ranks, as most statistics tools do by default.
double quantile(const std::vector<double>& sorted, double q) {
    // The list must be sorted and not empty, since size() - 1 would wrap around at zero. For five
    // values starting 10, 20 and q = 0.1, pos is 0.4, so the result is 10 + 10 * 0.4 = 14.
    const double pos = q * static_cast<double>(sorted.size() - 1);
    const auto lo = static_cast<std::size_t>(std::floor(pos));
    // At q = 1 lo is already the last index, so hi is held there instead of reading past the end.
    const std::size_t hi = std::min(lo + 1, sorted.size() - 1);
    return sorted[lo] + (sorted[hi] - sorted[lo]) * (pos - static_cast<double>(lo));
}

// Needs a run with a numeric seed: run_entry sets one, and merge_sweeps checks for it before
// passing a run on.
double seed_of(const Value& run) { return run.find("seed")->as_double(); }

}  // namespace

std::optional<std::vector<std::uint64_t>> parse_seed_list(const std::string& text, std::string& why) {
    std::vector<std::uint64_t> out;
    // Drops repeats while out keeps the order of first appearance: "5,1-6" gives 5, 1, 2, 3, 4, 6.
    std::set<std::uint64_t> seen;
    std::string_view rest = text;
    const std::string shape = "expected seeds as \"1-200\", \"7\" or a list \"1-10,20\" (whole numbers from 0 to " +
                              std::to_string(kSweepSeedMax) + ")";
    if (rest.empty()) {
        why = shape;
        return std::nullopt;
    }
    while (true) {
        const auto comma = rest.find(',');
        const std::string_view item = rest.substr(0, comma);
        const auto dash = item.find('-');
        const auto first = whole(item.substr(0, dash));
        // A single number is a range of one. Only the first dash splits the item, so "1-2-3"
        // leaves "2-3" as the upper end, which whole() refuses; "3-" fails on its empty end.
        const auto last = dash == std::string_view::npos ? first : whole(item.substr(dash + 1));
        if (!first || !last) {
            why = shape + ", got \"" + std::string(item) + "\"";
            return std::nullopt;
        }
        if (*last < *first) {
            why = "the range \"" + std::string(item) + "\" goes backwards";
            return std::nullopt;
        }
        // A sweep is runs on one machine's cores or shards of it: a million is past any.
        if (*last - *first >= 1'000'000 || out.size() + (*last - *first) >= 1'000'000) {
            why = "at most 1000000 seeds";
            return std::nullopt;
        }
        for (std::uint64_t s = *first;; ++s) {
            if (seen.insert(s).second) out.push_back(s);
            if (s == *last) break;
        }
        if (comma == std::string_view::npos) break;
        // After a trailing comma the rest is empty, and the next round refuses that empty item.
        rest = rest.substr(comma + 1);
    }
    return out;
}

// Steps through positions in the list, not seed values: with seven seeds, k = 1 and n = 3 it takes
// positions 1 and 4. n must be at least 1 or the index would not advance. Shards 0 to n - 1 of the
// same list share no position and together cover it.
std::vector<std::uint64_t> shard_seeds(const std::vector<std::uint64_t>& seeds, int k, int n) {
    std::vector<std::uint64_t> out;
    for (std::size_t i = static_cast<std::size_t>(k); i < seeds.size(); i += static_cast<std::size_t>(n))
        out.push_back(seeds[i]);
    return out;
}

Value sweep_document(const std::string& scenario, Value::Array runs) {
    // Entries arrive in the order the children finished or the folders were given; sorting makes
    // the document independent of both.
    std::sort(runs.begin(), runs.end(), [](const Value& a, const Value& b) { return seed_of(a) < seed_of(b); });
    long long stopped = 0;
    std::vector<double> first;
    std::map<std::string, long long> by_object;  // runs in which it stopped the experience
    for (const auto& run : runs) {
        const Value* stops = run.find("stops");
        if (!stops || !stops->is_array() || stops->as_array().empty()) continue;
        ++stopped;
        first.push_back(stops->as_array().front().find("time")->as_double());
        // A set counts an object once per run however often it stopped there. by_object is thus a
        // share of runs: 30 runs out of 200 give 0.15. Several objects can stop in one run, so the
        // shares may add up to more than 1.
        std::set<std::string> objects;
        for (const auto& st : stops->as_array())
            if (const Value* o = st.find("object"); o && o->is_string()) objects.insert(o->as_string());
        for (const auto& o : objects) ++by_object[o];
    }
    Value doc = Value::object();
    doc.set("scenario", scenario);
    doc.set("count", static_cast<long long>(runs.size()));
    doc.set("stopped", stopped);
    // Stays null when no run stopped, as quantile needs at least one value; sweep_table then
    // leaves the line out.
    Value q = Value();
    if (!first.empty()) {
        std::sort(first.begin(), first.end());
        q = Value::object();
        for (const auto& [name, p] : {std::pair<const char*, double>{"min", 0.0}, {"p10", 0.1}, {"p25", 0.25},
                                      {"p50", 0.5}, {"p75", 0.75}, {"p90", 0.9}, {"max", 1.0}})
            q.set(name, quantile(first, p));
    }
    doc.set("first_stop", std::move(q));
    Value objects = Value::object();
    for (const auto& [name, n] : by_object)
        objects.set(name, runs.empty() ? 0.0 : static_cast<double>(n) / static_cast<double>(runs.size()));
    doc.set("by_object", std::move(objects));
    Value list = Value::array();
    // Moving empties the entries, so this must come after the totals have been read from them.
    for (auto& r : runs) list.push_back(std::move(r));
    doc.set("runs", std::move(list));
    return doc;
}

void write_sweep(const fs::path& out_dir, const Value& sweep) {
    // The document is written beside its final name and then renamed over it, so sweep.json is not
    // open to readers while it is being filled. Both names share a folder, which keeps the rename
    // within one file system.
    const fs::path file = out_dir / "sweep.json", tmp = out_dir / "sweep.json.tmp";
    {
        // The enclosing block closes the stream, and so hands over its buffered text, before the
        // rename.
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out) throw std::runtime_error(tmp.string() + ": cannot be created");
        out << to_json(sweep, 2) << '\n';
        if (!out) throw std::runtime_error(tmp.string() + ": write failed");
    }
    fs::rename(tmp, file);
}

// Keeps up to `jobs` children alive: the inner loop fills the free places, then one waitpid frees
// a place, until each seed has an entry. A run that fails still yields an entry and counts as
// done; only failures of the sweep itself throw.
Value run_sweep(const SweepOptions& o, std::ostream& progress) {
    std::error_code ec;
    fs::create_directories(o.out_dir / "runs", ec);
    if (ec) throw std::runtime_error((o.out_dir / "runs").string() + ": cannot be created: " + ec.message());
    // This text is stored in sweep.json and compared by merge_sweeps, so shards can be joined only
    // if their absolute scenario paths are the same.
    const std::string scenario = fs::absolute(o.scenario).lexically_normal().string();
    std::map<pid_t, std::uint64_t> running;
    Value::Array runs;
    std::size_t next = 0, done = 0;
    const auto bar = [&] {
        if (!o.progress) return;
        constexpr std::size_t width = 40;
        // With 50 of 200 runs done, 50 * 40 / 200 fills 10 places. An empty seed list shows a full
        // bar and avoids dividing by zero.
        const std::size_t filled = o.seeds.empty() ? width : done * width / o.seeds.size();
        progress << "\r[" << std::string(filled, '#') << std::string(width - filled, '.') << "] " << done << "/"
                 << o.seeds.size() << std::flush;
    };
    bar();
    // With no places at all no child would start, and waitpid would fail for want of one.
    const int jobs = std::max(1, o.jobs);
    while (done < o.seeds.size()) {
        while (next < o.seeds.size() && running.size() < static_cast<std::size_t>(jobs)) {
            const std::uint64_t seed = o.seeds[next++];
            const fs::path dir = o.out_dir / "runs" / std::to_string(seed);
            fs::remove(dir / "report.json", ec);  // an earlier sweep's run must not stand in for this one
            fs::create_directories(dir, ec);
            if (ec) throw std::runtime_error(dir.string() + ": cannot be created: " + ec.message());
            std::vector<std::string> args{o.tool.string(), "run", scenario, "--seed", std::to_string(seed),
                                          "--out", dir.string(), "--quiet"};
            if (o.content_dir) {
                args.emplace_back("--content");
                args.push_back(o.content_dir->string());
            }
            // These pointers lead into the strings of args, which must not change until the child
            // is started. The null at the end is how posix_spawn finds the end of the list.
            std::vector<char*> argv;
            for (auto& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            // The run's own lines go to its folder, not over the sweep's.
            posix_spawn_file_actions_t files;
            posix_spawn_file_actions_init(&files);
            const std::string log = (dir / "run.log").string();
            posix_spawn_file_actions_addopen(&files, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            // File actions run in the order they were added: stdout is opened on the log first,
            // then stderr is made a copy of it. The other way round, stderr would go to the
            // sweep's own stdout.
            posix_spawn_file_actions_adddup2(&files, 1, 2);
            pid_t pid = 0;
            // The error number is the return value, not errno. The tool is taken as a path,
            // without a search through PATH.
            const int err = posix_spawn(&pid, o.tool.c_str(), &files, nullptr, argv.data(), environ);
            posix_spawn_file_actions_destroy(&files);
            if (err != 0) throw std::runtime_error(o.tool.string() + ": cannot be started: " + std::strerror(err));
            running.emplace(pid, seed);
        }
        int status = 0;
        const pid_t pid = waitpid(-1, &status, 0);
        if (pid < 0) throw std::runtime_error(std::string("waiting for a run: ") + std::strerror(errno));
        const auto it = running.find(pid);
        // waitpid(-1) reports any child of this process, so one that the sweep did not start is
        // passed over.
        if (it == running.end()) continue;
        const std::uint64_t seed = it->second;
        running.erase(it);
        // A child ended by a signal is given 128 plus the signal's number, as shells do: signal 9
        // becomes 137.
        const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        runs.push_back(run_entry(seed, o.out_dir / "runs" / std::to_string(seed), code));
        ++done;
        bar();
    }
    if (o.progress) progress << '\n';
    Value doc = sweep_document(scenario, std::move(runs));
    if (o.shard) {
        Value shard = Value::object();
        shard.set("index", o.shard->first);
        shard.set("of", o.shard->second);
        doc.set("shard", std::move(shard));
    }
    write_sweep(o.out_dir, doc);
    return doc;
}

Value merge_sweeps(const std::vector<fs::path>& dirs) {
    Value::Array runs;
    // Doubles tell seeds apart exactly here, since parse_seed_list admits none above
    // kSweepSeedMax.
    std::set<double> seeds;
    std::optional<std::string> scenario;
    for (const auto& dir : dirs) {
        const fs::path file = dir / "sweep.json";
        const Value part = read_json_file(file);
        const Value* sc = part.find("scenario");
        const Value* list = part.find("runs");
        if (!sc || !sc->is_string() || !list || !list->is_array())
            throw std::runtime_error(file.string() + ": not a sweep (no \"scenario\" and \"runs\")");
        // The first file sets the scenario, and each later one must name the same text.
        if (scenario && *scenario != sc->as_string())
            throw std::runtime_error(file.string() + ": a sweep of " + sc->as_string() + ", not of " + *scenario);
        scenario = sc->as_string();
        for (const auto& run : list->as_array()) {
            const Value* seed = run.find("seed");
            if (!seed || !seed->is_number()) throw std::runtime_error(file.string() + ": a run without a seed");
            if (!seeds.insert(seed->as_double()).second)
                throw std::runtime_error(file.string() + ": seed " + to_json(*seed) + " was run in another shard too");
            runs.push_back(run);
        }
    }
    // With no folders given, the result is a document with an empty scenario name and no runs.
    return sweep_document(scenario.value_or(""), std::move(runs));
}

std::string sweep_table(const Value& sweep) {
    std::ostringstream t;
    const auto num = [](const Value* v) { return v ? to_json(*v) : std::string("-"); };
    t << "runs     " << num(sweep.find("count")) << "\n";
    t << "stopped  " << num(sweep.find("stopped")) << "\n";
    if (const Value* q = sweep.find("first_stop"); q && q->is_object()) {
        // A table is read by a person: tenths of a second; sweep.json keeps every digit.
        const auto seconds = [](const Value* v) {
            if (!v || !v->is_number()) return std::string("-");
            char text[32];
            std::snprintf(text, sizeof text, "%.1f", v->as_double());
            return std::string(text);
        };
        t << "first stop (s)";
        for (const char* k : {"min", "p10", "p25", "p50", "p75", "p90", "max"}) t << "  " << k << " " << seconds(q->find(k));
        t << "\n";
    }
    if (const Value* by = sweep.find("by_object"); by && by->is_object())
        for (const auto& [name, share] : by->as_object()) {
            char pct[32];
            // The share is a fraction of the runs, so 0.153 prints as "15.3 %".
            std::snprintf(pct, sizeof pct, "%.1f %%", share.as_double() * 100);
            t << "stopped by " << name << ": " << pct << " of the runs\n";
        }
    return t.str();
}

}  // namespace lbar::sim

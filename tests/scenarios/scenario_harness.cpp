/*
 * Launches the lbar binary through the shell with its streams redirected to files, then gathers
 * exit status, output and JSON events into a RunResult for tests to query. run_with_input does the
 * launching and reading for the runners here; they differ in the input, shell prefix and arguments
 * they give it. Events come from events.jsonl when an out dir is named, and from standard output
 * for a session. A Workspace deletes its folder when destroyed, so it must outlive the runs that
 * use it.
 */
#include "scenarios/scenario_harness.h"

#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>

namespace lbar::scenario_test {

namespace fs = std::filesystem;

std::string read_file(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

namespace {

// Single quotes keep every argument literal for the shell.
std::string quote(const std::string& s) {
    std::string q = "'";
    // Nothing can be escaped inside single quotes, so a quote closes the string, adds \' and opens
    // it again: it's becomes 'it'\''s'.
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

}  // namespace

std::vector<Json> RunResult::of_type(const std::string& type) const {
    std::vector<Json> found;
    for (const auto& e : events)
        if (e.value("type", "") == type) found.push_back(e);
    return found;
}

std::vector<std::string> RunResult::scene_names() const {
    std::vector<std::string> found;
    // The key must be there: operator[] on a const Json neither inserts nor defaults a missing
    // one.
    for (const auto& e : of_type("scene")) found.push_back(e["name"]);
    return found;
}

std::vector<std::string> RunResult::error_texts() const {
    std::vector<std::string> found;
    for (const auto& e : of_type("error")) found.push_back(e["text"]);
    return found;
}

std::vector<Json> RunResult::probes(const std::string& target) const {
    std::vector<Json> found;
    for (const auto& e : of_type("probe"))
        if (e.value("target", "") == target) found.push_back(e);
    return found;
}

std::vector<std::string> RunResult::log_texts(const std::string& level) const {
    std::vector<std::string> found;
    for (const auto& e : of_type("log"))
        if (e.value("level", "") == level) found.push_back(e.value("text", ""));
    return found;
}

bool RunResult::logged(const std::string& level, const std::string& needle) const {
    for (const auto& t : log_texts(level))
        if (t.find(needle) != std::string::npos) return true;
    return false;
}

Workspace::Workspace() {
    // The counter separates workspaces within one process, the random number those of test
    // processes running side by side.
    static std::atomic<int> counter{0};
    std::random_device rd;
    dir_ = fs::temp_directory_path() / ("lbar-scn-" + std::to_string(rd()) + "-" + std::to_string(counter++));
    fs::create_directories(dir_);
}

Workspace::~Workspace() {
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    fs::remove_all(dir_, ec);
}

fs::path Workspace::write(const std::string& name, const std::string& text) const {
    const fs::path p = dir_ / name;
    // The name may hold folders, as in "tracks/broken.gpx".
    fs::create_directories(p.parent_path());
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // path is returned.
    std::ofstream(p, std::ios::binary) << text;
    return p;
}

fs::path scenario(const std::string& name) { return fs::path(LBAR_SCENARIO_DIR) / name; }

namespace {

RunResult run_with_input(const std::vector<std::string>& args, const fs::path& out_dir, const std::string& input,
                         const std::string& prefix = {}) {
    RunResult r;
    r.out_dir = out_dir;
    const fs::path capture = fs::temp_directory_path() / ("lbar-capture-" + std::to_string(std::random_device{}()));
    // The prefix goes in unquoted because it is shell text itself; the binary and its arguments
    // are quoted.
    std::string cmd = prefix + quote(LBAR_BINARY);
    for (const auto& a : args) cmd += " " + quote(a);
    cmd += " >" + quote(capture.string() + ".out") + " 2>" + quote(capture.string() + ".err") + " <" + quote(input);
    const int status = std::system(cmd.c_str());
    // -1 stands for a shell ended by a signal and for a failed system() call.
    r.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = read_file(capture.string() + ".out");
    r.err = read_file(capture.string() + ".err");
    std::error_code ec;
    fs::remove(capture.string() + ".out", ec);
    fs::remove(capture.string() + ".err", ec);
    // A missing file reads as empty text, which leaves no events and a null report; malformed JSON
    // throws.
    if (!out_dir.empty()) {
        std::istringstream lines(read_file(out_dir / "events.jsonl"));
        for (std::string line; std::getline(lines, line);)
            if (!line.empty()) r.events.push_back(Json::parse(line));
        const std::string report = read_file(out_dir / "report.json");
        if (!report.empty()) r.report = Json::parse(report);
    }
    return r;
}

}  // namespace

RunResult run_lbar(const std::vector<std::string>& args, const fs::path& out_dir) {
    return run_with_input(args, out_dir, "/dev/null");
}

std::optional<RunResult> run_lbar_with_mounts(const std::string& mounts, const std::vector<std::string>& args,
                                              const fs::path& out_dir, const std::string& after) {
    // As root the mount namespace alone; as another user, inside a user namespace too.
    const std::string unshare = ::geteuid() == 0 ? "unshare -m --propagation private " : "unshare -rm --propagation private ";
    // A trial run of `true` shows whether the namespace can be had at all.
    if (std::system((unshare + "true >/dev/null 2>&1").c_str()) != 0) return std::nullopt;
    // 125: the mounts could not be made.
    const std::string script = "{ " + mounts + "; } >&2 || exit 125; \"$0\" \"$@\"; rc=$?; " +
                               (after.empty() ? "" : "{ " + after + "; } >&2; ") + "exit $rc";
    // sh -c takes the words after the script as $0 and $@, so the binary and arguments that
    // run_with_input appends become the command run inside it. The script keeps lbar's status in
    // rc, so that `after` cannot replace it.
    const std::string prefix = unshare + "sh -c " + quote(script) + " ";
    RunResult r = run_with_input(args, out_dir, "/dev/null", prefix);
    if (r.exit_code == 125) return std::nullopt;
    return r;
}

RunResult run_session(const Workspace& ws, const std::string& lines, const std::vector<std::string>& extra) {
    const fs::path input = ws.write("session-input.jsonl", lines);
    std::vector<std::string> args = {"session", "--data", (ws.path() / "data").string()};
    args.insert(args.end(), extra.begin(), extra.end());
    // The empty out dir turns off the file reading; the events are parsed from standard output
    // below.
    RunResult r = run_with_input(args, {}, input.string());
    std::istringstream out(r.out);
    for (std::string line; std::getline(out, line);)
        if (!line.empty()) r.events.push_back(Json::parse(line));
    return r;
}

RunResult run_in(const Workspace& ws, const fs::path& file, const std::vector<std::string>& extra) {
    // The out folder here must match the one given to run_lbar below, or the events would be
    // looked for elsewhere.
    std::vector<std::string> args = {"run", file.string(), "--out", (ws.path() / "out").string(), "--quiet"};
    args.insert(args.end(), extra.begin(), extra.end());
    return run_lbar(args, ws.path() / "out");
}

}  // namespace lbar::scenario_test

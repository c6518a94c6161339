// Crash safety of the data folder, with the real `lbar` binary:
//
//   lbar_crash_test kill [--rounds N] [--seed S]   runs the work scenario and kills it
//       with SIGKILL at a seeded random moment, N times on one data folder, checking
//       the folder after each kill
//   lbar_crash_test full-disk                      the same run with no space left
//   lbar_crash_test read-only                      the same run on a read-only folder
//
// Options for all: --lbar PATH (default the built binary), --work DIR (default a new
// temporary folder, kept when a check fails).
//
// Besides nothing lost, the checks require that temporary files a kill left are gone
// once the folder is opened again, that `lbar prefs list` works on a read-only folder,
// and that a failed write gives the system's reason ("No space left on device",
// "Read-only file system").
// Exits 0 when every check held, 1 when one failed, 77 (skipped) when a mount needed
// for full-disk or read-only is not allowed here.
#include <sys/mount.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "crash/child_process.h"
#include "crash/data_checks.h"
#include "crash/scenario_writer.h"
#include "platform/png.h"

namespace {

namespace fs = std::filesystem;
using namespace lbar;
using namespace lbar::crash;

constexpr int kSkipped = 77;

struct Options {
    std::string mode;
    int rounds = 20;
    std::uint64_t seed = 1;
    fs::path lbar = LBAR_BINARY;
    fs::path work;
};

// Counts the checks and prints each failure with the round it came in.
struct Checks {
    int passed = 0;
    int failed = 0;
    void expect(bool ok, const std::string& what) {
        if (ok) {
            ++passed;
        } else {
            ++failed;
            std::cerr << "FAILED: " << what << "\n";
        }
    }
};

struct Folders {
    fs::path scenario, out, data, scratch;
};

std::vector<std::string> run_args(const Folders& f) {
    return {"run", f.scenario.string(), "--out", f.out.string(), "--data", f.data.string(), "--quiet"};
}

std::string read_text(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The pictures of a data folder's photos by file name; a photo that does not decode
// is a failed check.
std::map<std::string, Texture> read_photos(const fs::path& data, Checks& checks, const std::string& where) {
    std::map<std::string, Texture> out;
    for (const auto& file : photo_files(data)) {
        std::string why;
        auto picture = load_png_file(file, &why);
        checks.expect(picture.has_value(), where + ": photo " + file.string() + " does not decode whole: " + why);
        if (picture) out.emplace(fs::relative(file, data).string(), std::move(*picture));
    }
    return out;
}

// Every set the last @settings probe reported is in the store (or a later set of the
// same key), and the store lists through the command line.
void check_settings(const Options& o, const Folders& f, Checks& checks, const std::string& where,
                    std::size_t& sets_checked) {
    const auto db = f.data / "settings.db";
    const auto reported = last_reported_settings(f.out / "events.jsonl", kKeyPrefix);
    if (!fs::exists(db)) {
        // Killed before the run made its store (a slow start, as under the sanitizers):
        // nothing can have been set, and there is nothing to list.
        checks.expect(reported.empty(), where + ": sets were reported, but there is no " + db.string());
        return;
    }
    checks.expect(integrity_check(db) == "ok", where + ": integrity_check: " + integrity_check(db));
    std::string why;
    const auto listed = prefs_list(o.lbar, f.data, f.scratch, why);
    checks.expect(listed.has_value(), where + ": " + why);
    if (!listed) return;
    for (const auto& [key, value] : reported) {
        ++sets_checked;
        const auto it = listed->find(key);
        const auto want = set_order(value);
        const auto got = it == listed->end() ? std::nullopt : set_order(it->second);
        checks.expect(want && got && *got >= *want, where + ": the reported set " + key + " = " + value +
                                                        " is lost (the store has " +
                                                        (it == listed->end() ? "nothing" : it->second) + ")");
    }
}

// Each photo decodes whole and is the picture a whole run makes or the one it was.
void check_photos(const Folders& f, const std::map<std::string, Texture>& reference,
                  std::map<std::string, Texture>& last, Checks& checks, const std::string& where,
                  std::size_t& photos_checked) {
    auto now = read_photos(f.data, checks, where);
    for (const auto& [name, picture] : now) {
        ++photos_checked;
        const auto ref = reference.find(name);
        const auto old = last.find(name);
        const bool known = (ref != reference.end() && same_pixels(picture, ref->second)) ||
                           (old != last.end() && same_pixels(picture, old->second));
        checks.expect(known, where + ": photo " + name + " is neither the old nor the new picture");
    }
    for (const auto& [name, picture] : last)
        checks.expect(now.count(name) == 1, where + ": photo " + name + " is gone");
    last = std::move(now);
}

void check_temp_files(const Folders& f, Checks& checks, const std::string& where) {
    const auto temps = temp_files(f.data);
    checks.expect(temps.empty(), where + ": " + std::to_string(temps.size()) + " stale temporary files, as " +
                                     (temps.empty() ? std::string() : temps.front().string()));
}

Folders make_folders(const fs::path& root) {
    Folders f{root / "scenario.json", root / "out", root / "data", root / "scratch"};
    fs::create_directories(f.scratch);
    return f;
}

int kill_rounds(const Options& o, Checks& checks) {
    // A whole run first, on its own folder: the pictures a run makes, and how long it takes.
    const Folders ref = make_folders(o.work / "reference");
    write_scenario(ref.scenario, WorkScenario{});
    // The shortest of three, so that few kills come after the run has ended.
    auto run_time = std::chrono::steady_clock::duration::max();
    for (int i = 0; i < 3; ++i) {
        const auto started = std::chrono::steady_clock::now();
        const RunResult whole = run_program(o.lbar, run_args(ref), ref.scratch);
        run_time = std::min(run_time, std::chrono::steady_clock::now() - started);
        checks.expect(whole.status == 0, "the whole run exited " + std::to_string(whole.status) + ": " + whole.output);
    }
    const auto reference = read_photos(ref.data, checks, "the whole run");
    checks.expect(!reference.empty(), "the whole run took no photo");
    if (checks.failed) return 1;

    const Folders f = make_folders(o.work / "killed");
    std::mt19937_64 random(o.seed);
    const auto longest = std::chrono::duration_cast<std::chrono::microseconds>(run_time);
    std::uniform_int_distribution<long long> moment(0, longest.count());
    std::map<std::string, Texture> last;
    std::size_t sets_checked = 0;
    std::size_t photos_checked = 0;
    int ended_first = 0;
    for (int round = 1; round <= o.rounds; ++round) {
        const std::string where = "round " + std::to_string(round) + " (seed " + std::to_string(o.seed) + ")";
        write_scenario(f.scenario, WorkScenario{.round = round});
        {
            ChildProcess child(o.lbar, run_args(f), f.scratch / "run-output.txt");
            const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(moment(random));
            while (std::chrono::steady_clock::now() < until && !child.ended())
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            if (child.ended()) ++ended_first;
            child.kill_now();
        }
        check_settings(o, f, checks, where, sets_checked);
        check_photos(f, reference, last, checks, where, photos_checked);
        if (checks.failed) break;
    }
    // A whole run on the killed folder: the module opens it as it was left.
    write_scenario(f.scenario, WorkScenario{.round = o.rounds + 1});
    const RunResult last_run = run_program(o.lbar, run_args(f), f.scratch);
    checks.expect(last_run.status == 0, "the run after the kills exited " + std::to_string(last_run.status) + ": " +
                                            last_run.output);
    check_settings(o, f, checks, "after the kills", sets_checked);
    check_photos(f, reference, last, checks, "after the kills", photos_checked);
    check_temp_files(f, checks, "after the kills");
    std::cout << "kill rounds: " << o.rounds << " (seed " << o.seed << "), " << ended_first
              << " ended before their kill; reported sets checked " << sets_checked << ", photos checked "
              << photos_checked << "\n";
    return checks.failed ? 1 : 0;
}

// A small memory file system of our own at `dir`, unmounted with the object.
class TmpfsMount {
public:
    TmpfsMount(const fs::path& dir, const std::string& size) : dir_(dir), options_("size=" + size) {
        fs::create_directories(dir);
        if (::mount("tmpfs", dir.c_str(), "tmpfs", 0, options_.c_str()) != 0) error_ = std::strerror(errno);
    }
    ~TmpfsMount() {
        if (error_.empty()) ::umount2(dir_.c_str(), MNT_DETACH);
    }
    TmpfsMount(const TmpfsMount&) = delete;
    TmpfsMount& operator=(const TmpfsMount&) = delete;
    const std::string& error() const { return error_; }
    bool set_read_only(bool ro) {
        unsigned long flags = MS_REMOUNT;
        if (ro) flags |= MS_RDONLY;
        return ::mount("tmpfs", dir_.c_str(), "tmpfs", flags, options_.c_str()) == 0;
    }

private:
    fs::path dir_;
    std::string options_;
    std::string error_;
};

// The settings and photos a first run leaves; what a failing second run must keep.
struct Kept {
    std::map<std::string, std::string> settings;
    std::map<std::string, Texture> photos;
};

Kept first_run(const Options& o, const Folders& f, Checks& checks) {
    write_scenario(f.scenario, WorkScenario{.round = 1, .sets = 12});
    const RunResult r = run_program(o.lbar, run_args(f), f.scratch);
    checks.expect(r.status == 0, "the first run exited " + std::to_string(r.status) + ": " + r.output);
    Kept kept;
    std::string why;
    if (auto listed = prefs_list(o.lbar, f.data, f.scratch, why)) kept.settings = std::move(*listed);
    checks.expect(kept.settings.count(std::string(kKeyPrefix) + "0") == 1, "the first run stored no settings " + why);
    kept.photos = read_photos(f.data, checks, "the first run");
    checks.expect(!kept.photos.empty(), "the first run took no photo");
    return kept;
}

// Nothing the first run left is lost: the store is sound and holds its settings (or
// later sets), the photos decode to their old pictures (or a whole new one).
void check_kept(const Options& o, const Folders& f, const Kept& kept, Checks& checks, const std::string& where) {
    checks.expect(integrity_check(f.data / "settings.db") == "ok",
                  where + ": integrity_check: " + integrity_check(f.data / "settings.db"));
    std::string why;
    const auto listed = prefs_list(o.lbar, f.data, f.scratch, why);
    checks.expect(listed.has_value(), where + ": " + why);
    if (listed) {
        for (const auto& [key, value] : kept.settings) {
            const auto it = listed->find(key);
            const auto before = set_order(value);
            const bool same = it != listed->end() && (it->second == value ||
                                                      (before && set_order(it->second) >= before));
            checks.expect(same, where + ": setting " + key + " = " + value + " is lost");
        }
    }
    auto now = read_photos(f.data, checks, where);
    for (const auto& [name, picture] : kept.photos) {
        const auto it = now.find(name);
        checks.expect(it != now.end() && same_pixels(it->second, picture), where + ": photo " + name + " changed or is gone");
    }
}

bool says_any(const std::string& text, std::initializer_list<const char*> words) {
    for (const char* w : words)
        if (text.find(w) != std::string::npos) return true;
    return false;
}

int full_disk(const Options& o, Checks& checks) {
    const fs::path mnt = o.work / "small-disk";
    TmpfsMount disk(mnt, "4m");
    if (!disk.error().empty()) {
        std::cout << "skipped: a tmpfs cannot be mounted here (" << disk.error() << "); the full-disk check needs root\n";
        return kSkipped;
    }
    Folders f = make_folders(o.work);
    f.data = mnt / "data";
    const Kept kept = first_run(o, f, checks);
    if (checks.failed) return 1;
    {
        // Fill what is left of the disk.
        std::ofstream filler(mnt / "filler", std::ios::binary);
        const std::vector<char> block(64 * 1024, 'x');
        while (filler.write(block.data(), static_cast<std::streamsize>(block.size()))) {
        }
    }
    write_scenario(f.scenario, WorkScenario{.round = 2, .sets = 12});
    const RunResult r = run_program(o.lbar, run_args(f), f.scratch);
    const std::string said = r.output + read_text(f.out / "events.jsonl");
    checks.expect(r.status >= 0, "the run on a full disk was ended by a signal: " + r.output);
    // A clear error names the file it could not write, and the system's reason.
    checks.expect(said.find(f.data.string()) != std::string::npos,
                  "the run on a full disk named no file of the data folder: " + r.output);
    checks.expect(says_any(said, {"No space left on device"}),
                      "the run on a full disk did not give the system's reason: " + r.output);
    fs::remove(mnt / "filler");
    check_kept(o, f, kept, checks, "after the full disk");
    std::cout << "full disk: exit " << r.status << ", nothing lost\n";
    return checks.failed ? 1 : 0;
}

int read_only(const Options& o, Checks& checks) {
    const fs::path mnt = o.work / "locked-disk";
    TmpfsMount disk(mnt, "16m");
    if (!disk.error().empty()) {
        std::cout << "skipped: a tmpfs cannot be mounted here (" << disk.error() << "); the read-only check needs root\n";
        return kSkipped;
    }
    Folders f = make_folders(o.work);
    f.data = mnt / "data";
    const Kept kept = first_run(o, f, checks);
    if (checks.failed) return 1;
    checks.expect(disk.set_read_only(true), "cannot make the folder read-only: " + std::string(std::strerror(errno)));
    write_scenario(f.scenario, WorkScenario{.round = 2, .sets = 12});
    const RunResult r = run_program(o.lbar, run_args(f), f.scratch);
    const std::string said = r.output + read_text(f.out / "events.jsonl");
    checks.expect(r.status >= 0, "the run on a read-only folder was ended by a signal: " + r.output);
    checks.expect(r.status != 0 || said.find("\"error\"") != std::string::npos,
                  "the run on a read-only folder reported no error: " + r.output);
    checks.expect(said.find(f.data.string()) != std::string::npos,
                  "the run on a read-only folder named no file of the data folder: " + r.output);
    checks.expect(says_any(said, {"Read-only file system", "read-only"}),
                      "the run on a read-only folder did not give the system's reason: " + r.output);
    std::string why;
    const auto listed = prefs_list(o.lbar, f.data, f.scratch, why);
    checks.expect(listed && *listed == kept.settings, "lbar prefs list on the read-only folder: " + why);
    checks.expect(disk.set_read_only(false), "cannot make the folder writable again");
    check_kept(o, f, kept, checks, "after the read-only run");
    std::cout << "read-only folder: exit " << r.status << ", nothing lost\n";
    return checks.failed ? 1 : 0;
}

Options parse(int argc, char** argv) {
    Options o;
    if (argc < 2) throw std::invalid_argument("usage: lbar_crash_test kill|full-disk|read-only [options]");
    o.mode = argv[1];
    for (int i = 2; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) throw std::invalid_argument(a + " needs a value");
            return argv[++i];
        };
        if (a == "--rounds") o.rounds = std::stoi(value());
        else if (a == "--seed") o.seed = std::stoull(value());
        else if (a == "--lbar") o.lbar = value();
        else if (a == "--work") o.work = value();
        else throw std::invalid_argument("unknown option " + a);
    }
    if (o.mode != "kill" && o.mode != "full-disk" && o.mode != "read-only")
        throw std::invalid_argument("unknown mode " + o.mode + " (kill, full-disk, read-only)");
    return o;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    try {
        o = parse(argc, argv);
    } catch (const std::exception& e) {
        std::cerr << e.what() << "\n";
        return 2;
    }
    const bool own_work = o.work.empty();
    if (own_work) {
        o.work = fs::temp_directory_path() / ("lbar-crash-" + o.mode + "-" + std::to_string(::getpid()));
        fs::remove_all(o.work);
    }
    fs::create_directories(o.work);
    Checks checks;
    int status = 1;
    try {
        status = o.mode == "kill" ? kill_rounds(o, checks) : o.mode == "full-disk" ? full_disk(o, checks) : read_only(o, checks);
    } catch (const std::exception& e) {
        checks.expect(false, std::string("stopped: ") + e.what());
        status = 1;
    }
    std::cout << checks.passed << " passed, " << checks.failed << " failed\n";
    if (status == 1)
        std::cout << "the folders are kept in " << o.work << "\n";
    else if (own_work)
        fs::remove_all(o.work);
    return status;
}

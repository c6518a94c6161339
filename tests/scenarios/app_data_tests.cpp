// The app data folder as a run and the prefs command meet it: photos stay inside it
// whatever links stand in it, and a damaged settings entry costs that entry alone.
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <sstream>

#include <gtest/gtest.h>

#include "scenarios/scenario_harness.h"

namespace lbar::scenario_test {
namespace {

namespace fs = std::filesystem;

// The built-in content, with the visitor centre's photo kept under another name.
fs::path content_saving_photo_as(const Workspace& ws, const std::string& name) {
    // The copy lands inside the workspace, so the edit below leaves the content in the source tree
    // as it is. Call it once per workspace: a recursive copy without an overwrite option fails on
    // files that are already there.
    const auto content = ws.path() / "content";
    // Going up two levels from the scenario folder reaches the one that holds `content`: from
    // /a/tests/scenarios it would be /a/content.
    fs::copy(fs::path(LBAR_SCENARIO_DIR).parent_path().parent_path() / "content", content, fs::copy_options::recursive);
    const auto scene = content / "scenes" / "A00VisitorCentreImageOverlay.json";
    std::string text = read_file(scene);
    const std::string old = "\"/release_best_image.png\"";
    const auto at = text.find(old);
    // A changed scene fails the test here with a clear message; `replace` at npos would throw an
    // out_of_range that says nothing about the scene.
    if (at == std::string::npos) throw std::runtime_error("the scene no longer names its photo");
    // The quotes belong to the searched text, so only a whole JSON string matches, and only the
    // first one is replaced. `name` goes in unescaped and so must hold no quote or backslash.
    text.replace(at, old.size(), "\"" + name + "\"");
    // The unnamed stream closes at the end of this statement, so the scene is complete on disk
    // before a run reads it.
    std::ofstream(scene, std::ios::binary) << text;
    return content;
}

// Each case lays its link first, then runs a scenario that saves a photo, and then checks three
// things: the file outside is untouched, nothing was added beside it, and the reported error names
// the link. The run without links at the end shows that the same photo name works when no link is
// in the way.
TEST(AppData, APhotoIsNeverWrittenThroughALinkOutOfTheDataFolder) {
    const struct {
        const char* name;
        // Called while the data folder does not exist yet, so each case makes the folders its link
        // has to stand in.
        std::function<void(const fs::path& data, const fs::path& elsewhere)> links;
        const char* link;  // the link the error names, under the data folder
    } cases[] = {
        {"a linked sub folder", [](const fs::path& data, const fs::path& elsewhere) {
             fs::create_directories(data);
             fs::create_directory_symlink(elsewhere, data / "album");
         }, "album"},
        {"a linked file name", [](const fs::path& data, const fs::path& elsewhere) {
             // Here `album` is a real folder and only the last part of the path is a link, so
             // checking the parent folders alone would not find it.
             fs::create_directories(data / "album");
             fs::create_symlink(elsewhere / "best.png", data / "album" / "best.png");
         }, "album/best.png"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Workspace ws;
        const auto content = content_saving_photo_as(ws, "/album/best.png");
        const auto data = ws.path() / "data";
        const auto elsewhere = ws.path() / "elsewhere";
        fs::create_directories(elsewhere);
        // In both cases data/album/best.png leads to this very file, so one content check covers a
        // link in the folder and a link in the name.
        std::ofstream(elsewhere / "best.png") << "the user's own file";
        c.links(data, elsewhere);

        const auto r = run_in(ws, scenario("share_photo_point.json"), {"--content", content.string(), "--data", data.string()});
        // A photo that can't be written is an entry in the report and not a failed run, hence exit
        // code 0.
        ASSERT_EQ(r.exit_code, 0) << r.err;
        EXPECT_EQ(read_file(elsewhere / "best.png"), "the user's own file");
        // The count also catches a temporary file left beside the target, which the content check
        // above would miss.
        EXPECT_EQ(std::distance(fs::directory_iterator(elsewhere), fs::directory_iterator()), 1) << "nothing added";
        // With data folder D the first case wants "cannot write D/album/best.png: D/album is a
        // symbolic link"; in the second case both paths are D/album/best.png.
        const std::string want = "cannot write " + (data / "album" / "best.png").string() + ": " +
                                 (data / c.link).string() + " is a symbolic link";
        bool named = false;
        for (const auto& e : r.report["errors"]) named = named || e["text"].get<std::string>().find(want) != std::string::npos;
        EXPECT_TRUE(named) << "want \"" << want << "\" in " << r.report["errors"].dump();
    }

    // Without links the photo is where the name says.
    Workspace ws;
    // No `album` folder is made here, so the run has to create it for the photo.
    const auto content = content_saving_photo_as(ws, "/album/best.png");
    const auto r = run_in(ws, scenario("share_photo_point.json"), {"--content", content.string(), "--data", (ws.path() / "data").string()});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_TRUE(r.report["errors"].empty()) << r.report["errors"].dump();
    EXPECT_TRUE(fs::is_regular_file(ws.path() / "data" / "album" / "best.png"));
}

// Returns void because the ASSERT macros leave the function with a plain `return`. That ends only
// this helper; the calling test goes on after a failed open.
void sql(const fs::path& db_file, const char* statement) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(db_file.c_str(), &db), SQLITE_OK);
    // EXPECT and not ASSERT, so that a failing statement still reaches the close below.
    EXPECT_EQ(sqlite3_exec(db, statement, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

TEST(AppData, ADamagedSettingIsReportedAndSkippedWhileTheRunGoesOnAndReports) {
    Workspace ws;
    const auto data = ws.path() / "data";
    // Setting values through the real command creates the store with its own table, which the raw
    // SQL below then damages.
    ASSERT_EQ(run_lbar({"prefs", "set", "ProfileName", "text", "Ana", "--data", data.string()}).exit_code, 0);
    ASSERT_EQ(run_lbar({"prefs", "set", "MD", "float", "19.5", "--data", data.string()}).exit_code, 0);
    // Two kinds of damage: `broken` gets the type number 9, while `MD` keeps its float type but
    // now holds a text.
    sql(data / "settings.db", "INSERT INTO entries VALUES('broken', 9, 1); UPDATE entries SET value = 'x' WHERE key = 'MD'");

    // Once, the first damaged entry ended the run with exit 1 and no report.
    const auto r = run_in(ws, scenario("share_photo_point.json"), {"--data", data.string()});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    // Comparing the whole object proves that both damaged entries are left out, not just that the
    // good one is present.
    EXPECT_EQ(r.report["settings"], Json::parse(R"({"ProfileName": {"type": "text", "value": "Ana"}})"));
    const std::string store = "settings store " + (data / "settings.db").string();
    EXPECT_TRUE(r.logged("warning", store + ": the entry \"MD\" is damaged (a float entry holds a text)"));
    EXPECT_TRUE(r.logged("warning", store + ": the entry \"broken\" is damaged (its type is 9"));

    const auto list = run_lbar({"prefs", "list", "--data", data.string()});
    EXPECT_EQ(list.exit_code, 0) << list.err;
    // Standard output must parse as JSON even with damaged entries, so the warnings are looked for
    // in standard error instead.
    EXPECT_EQ(Json::parse(list.out), r.report["settings"]);
    EXPECT_NE(list.err.find("lbar prefs: warning: " + store + ": the entry \"MD\" is damaged"), std::string::npos)
        << list.err;
}

TEST(AppData, PrefsListAndGetReadAReadOnlyDataFolder) {
    Workspace ws;
    const auto data = ws.path() / "data";
    ASSERT_EQ(run_lbar({"prefs", "set", "ProfileName", "text", "Ana", "--data", data.string()}).exit_code, 0);
    // Directory order is unspecified; the comparisons below hold because they expect a single
    // name.
    const auto files = [&] {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(data)) names.push_back(e.path().filename().string());
        return names;
    };
    // The starting point: one file and no journal or other side file of SQLite, so anything a read
    // leaves behind shows up at the end.
    ASSERT_EQ(files(), std::vector<std::string>{"settings.db"});

    // Binds the folder onto itself read-only. The path is not quoted for the shell, so it must
    // hold no spaces.
    const std::string ro = "mount --bind -o ro " + data.string() + " " + data.string();
    const auto list = run_lbar_with_mounts(ro, {"prefs", "list", "--data", data.string()});
    if (!list) GTEST_SKIP() << "no mount namespace for a read-only folder here";
    EXPECT_EQ(list->exit_code, 0) << list->err;
    EXPECT_EQ(Json::parse(list->out), Json::parse(R"({"ProfileName": {"type": "text", "value": "Ana"}})"));
    const auto get = run_lbar_with_mounts(ro, {"prefs", "get", "ProfileName", "--data", data.string()});
    // The first call has already shown that mounts work here, so an empty result now is a failure
    // and no reason to skip.
    ASSERT_TRUE(get);
    EXPECT_EQ(get->exit_code, 0) << get->err;
    EXPECT_EQ(get->out, "Ana\n");

    // On a folder it may write to, the reads leave it as it was too.
    EXPECT_EQ(run_lbar({"prefs", "list", "--data", data.string()}).exit_code, 0);
    EXPECT_EQ(files(), std::vector<std::string>{"settings.db"});
}

TEST(AppData, PrefsListAndGetOfAFolderWithoutAStoreSaySo) {
    Workspace ws;
    // The folder exists but is empty, which makes the missing store the only thing to complain
    // about.
    fs::create_directories(ws.path() / "data");
    for (const std::vector<std::string>& args : {std::vector<std::string>{"prefs", "list"}, {"prefs", "get", "MD"}}) {
        auto with_data = args;
        with_data.insert(with_data.end(), {"--data", (ws.path() / "data").string()});
        const auto r = run_lbar(with_data);
        EXPECT_EQ(r.exit_code, 1);
        EXPECT_EQ(r.out, "");
        // An exact match: one line with the prefix, the folder and a newline, and nothing from
        // SQLite around it.
        EXPECT_EQ(r.err, "lbar prefs: no settings.db in " + (ws.path() / "data").string() + "\n");
    }
    // A plain sqlite3_open creates a missing database file, so this catches a read that leaves an
    // empty store behind.
    EXPECT_TRUE(fs::is_empty(ws.path() / "data"));
}

TEST(AppData, ARunRemovesTheTemporaryFilesAKilledWriterLeftAndNoOthers) {
    Workspace ws;
    const auto data = ws.path() / "data";
    // A pid no process has now: a child's, after it ended.
    const pid_t child = ::fork();
    // `_exit` ends the child without running exit handlers or flushing output buffers copied from
    // the test process.
    if (child == 0) ::_exit(0);
    // The child must be reaped before its number is used: until then it remains as a zombie and
    // its pid still counts as existing.
    int status = 0;
    ::waitpid(child, &status, 0);
    const std::string dead = std::to_string(child);
    // The test process itself outlives the run, so its pid is sure to be in use while the run
    // looks at the files.
    const std::string alive = std::to_string(::getpid());
    // The names are a dot, the photo's file name, ".tmp-", a pid and a number. One lies in a sub
    // folder, so the cleanup has to look below the top level too.
    const std::vector<std::string> left = {".release_best_image.png.tmp-" + dead + "-0",
                                           "album/.best.png.tmp-" + dead + "-2"};
    // Each kept name misses one condition: the first belongs to a living process, the second has
    // the dead pid but no leading dot.
    const std::vector<std::string> kept = {".release_best_image.png.tmp-" + alive + "-0", "notes.tmp-" + dead + "-0"};
    for (const auto& name : left) ws.write("data/" + name, "half a photo");
    for (const auto& name : kept) ws.write("data/" + name, "x");

    const auto r = run_in(ws, scenario("share_photo_point.json"), {"--data", data.string()});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    for (const auto& name : left) EXPECT_FALSE(fs::exists(data / name)) << name;
    for (const auto& name : kept) EXPECT_TRUE(fs::exists(data / name)) << name;
    EXPECT_TRUE(fs::is_regular_file(data / "release_best_image.png"));
}

// A disk that is full from the start, mounted at DIR, holding one file of ours first.
std::string full_disk_at(const fs::path& dir, const fs::path& old_file, const std::string& old_text) {
    // Single quotes let the shell take paths with spaces; a path that itself holds a single quote
    // would break the command.
    const auto q = [](const fs::path& p) { return "'" + p.string() + "'"; };
    // The order matters: the old file is written while there is room, then the filler takes the
    // rest. With 4 KiB pages, 64k is 16 blocks, one for the old file and 15 for the filler. `dd`
    // ends with an error once the disk is full, and `|| true` keeps that from failing the whole
    // chain. `old_text` must hold no single quote.
    return "mkdir -p " + q(dir) + " && mount -t tmpfs -o size=64k tmpfs " + q(dir) + " && printf %s '" + old_text +
           "' > " + q(old_file) + " && { dd if=/dev/zero of=" + q(dir / "filler") + " bs=4096 2>/dev/null || true; }";
}

TEST(AppData, AFullDiskIsNamedWithTheSystemsReasonAndTheOldFileIsKept) {
    // The photo's folder on a full disk: the run goes on and reports the failed write.
    {
        Workspace ws;
        const auto content = content_saving_photo_as(ws, "/album/best.png");
        const auto data = ws.path() / "data";
        const auto photo = data / "album" / "best.png";
        // Only the photo's folder is on the full disk; the output folder is not, so the report can
        // still be written. The last command copies the photo into the workspace, where the test
        // can read it afterwards.
        const auto r = run_lbar_with_mounts(
            full_disk_at(data / "album", photo, "the old photo"),
            {"run", scenario("share_photo_point.json").string(), "--content", content.string(), "--data", data.string(),
             "--out", (ws.path() / "out").string(), "--quiet"},
            ws.path() / "out", "cp '" + photo.string() + "' '" + (ws.path() / "kept.png").string() + "'");
        if (!r) GTEST_SKIP() << "no mount namespace for a small disk here";
        ASSERT_EQ(r->exit_code, 0) << r->err;
        const std::string want = "cannot write " + photo.string() + ": No space left on device";
        bool named = false;
        for (const auto& e : r->report["errors"]) named = named || e["text"].get<std::string>().find(want) != std::string::npos;
        EXPECT_TRUE(named) << "want \"" << want << "\" in " << r->report["errors"].dump();
        // Opening the old photo for writing in place would have emptied it before the write
        // failed; the unchanged text rules that out.
        EXPECT_EQ(read_file(ws.path() / "kept.png"), "the old photo");
    }
    // The output folder on a full disk: the run ends with the reason, the old report kept.
    {
        Workspace ws;
        const auto out = ws.path() / "out";
        // The output folder itself is full this time, so no folder to read a report from is
        // passed, and the old report is copied out for the check below.
        const auto r = run_lbar_with_mounts(
            full_disk_at(out, out / "report.json", "the old report"),
            {"run", scenario("share_photo_point.json").string(), "--out", out.string(), "--data",
             (ws.path() / "data").string(), "--quiet"},
            {},
            "cp '" + (out / "report.json").string() + "' '" + (ws.path() / "kept.json").string() + "'");
        ASSERT_TRUE(r);
        // Unlike the failed photo above, a run that can't write its own output ends with exit code
        // 1.
        EXPECT_EQ(r->exit_code, 1);
        EXPECT_NE(r->err.find("cannot write " + (out / "events.jsonl").string() + ": No space left on device"),
                  std::string::npos)
            << r->err;
        EXPECT_EQ(read_file(ws.path() / "kept.json"), "the old report");
    }
}

}  // namespace
}  // namespace lbar::scenario_test

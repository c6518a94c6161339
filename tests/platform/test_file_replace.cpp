#include "platform/file_replace.h"

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/app_data.h"
#include "support/engine_fixture.h"

namespace lbar {
namespace {

namespace fs = std::filesystem;

// Synced or only atomic, a replacement is whole, leaves nothing beside it, and a write
// that cannot be made names the file and keeps the old one.
TEST(ReplaceFile, ReplacesWholeAndKeepsTheOldFileWhenTheWriteFails) {
    for (const Durability d : {Durability::Synced, Durability::Atomic}) {
        SCOPED_TRACE(d == Durability::Synced ? "synced" : "atomic");
        testing::TempDir dir;
        const fs::path file = dir.path() / "report.json";
        replace_file(file, std::string_view("old"), d);
        replace_file(file, std::string_view("the new text"), d);
        EXPECT_EQ(testing::read_file(file), "the new text");
        EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator{}), 1);

        // A folder standing at the name: the rename fails, the folder stays.
        const fs::path blocked = dir.path() / "blocked";
        fs::create_directories(blocked / "inside");
        try {
            replace_file(blocked, std::string_view("text"), d);
            ADD_FAILURE() << "no error";
        } catch (const FileWriteError& e) {
            EXPECT_THAT(e.what(), ::testing::HasSubstr(blocked.string()));
        }
        EXPECT_TRUE(fs::is_directory(blocked / "inside"));
        EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator{}), 2) << "no temporary file left";
    }
}

TEST(TemporaryFileName, OnlyTheExactFormOfOurOwnIsRecognised) {
    const struct {
        const char* name;
        std::optional<std::pair<std::string, pid_t>> read;
    } cases[] = {
        {".best.png.tmp-123-0", {{"best.png", 123}}},
        {".a.tmp-1-22", {{"a", 1}}},
        {".x.tmp-5.tmp-6-0", {{"x.tmp-5", 6}}},
        {"best.png.tmp-123-0", std::nullopt},     // no leading dot
        {".best.png.tmp-abc-0", std::nullopt},    // no pid
        {".best.png.tmp-123-", std::nullopt},     // no number
        {".best.png.tmp-123-x", std::nullopt},
        {".best.png.tmp--0", std::nullopt},
        {".best.png.tmp-+1-0", std::nullopt},
        {".best.png.tmp-123", std::nullopt},
        {".tmp-1-0", std::nullopt},                // no target
        {"..tmp-1-0", std::nullopt},
        {".a.tmp-0-0", std::nullopt},              // no process has pid 0
        {".a.tmp-99999999999999999999-0", std::nullopt},
        {".a.tmp-1-0.bak", std::nullopt},
        {".a.TMP-1-0", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto got = parse_temporary_file_name(c.name);
        ASSERT_EQ(got.has_value(), c.read.has_value());
        if (got) {
            EXPECT_EQ(got->target, c.read->first);
            EXPECT_EQ(got->pid, c.read->second);
        }
    }
}

// A pid no process has now: a child's, after it ended.
pid_t dead_pid() {
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    int status = 0;
    ::waitpid(child, &status, 0);
    return child;
}

std::set<std::string> listing(const fs::path& dir) {
    std::set<std::string> names;
    for (const auto& e : fs::recursive_directory_iterator(dir)) names.insert(e.path().lexically_relative(dir).string());
    return names;
}

TEST(StaleTemporaryFiles, OpeningTheDataFolderRemovesOnlyOursWhoseWriterIsGoneOrThatAreOld) {
    testing::TempDir temp;
    const auto root = temp.path() / "appdata";
    const auto outside = temp.path() / "outside";
    const std::string dead = std::to_string(dead_pid());
    const std::string alive = std::to_string(::getppid());  // the shell or runner that started us
    const std::string self = std::to_string(::getpid());
    const auto old = fs::file_time_type::clock::now() - std::chrono::hours(2);
    const struct {
        std::string name;
        bool aged;
        bool removed;
    } files[] = {
        {".best.png.tmp-" + dead + "-0", false, true},
        {"album/.shot.png.tmp-" + dead + "-3", false, true},  // in a sub folder too
        {".best.png.tmp-" + alive + "-0", false, false},       // its writer may still rename it
        {".best.png.tmp-" + alive + "-1", true, true},         // no write takes hours: the pid is another's now
        {".best.png.tmp-" + self + "-0", false, false},        // a writer of this very process
        {".best.png.tmp-" + self + "-1", true, true},
        {"best.png.tmp-" + dead + "-0", false, false},         // not of our form
        {".best.png.tmp-" + dead + "-0.keep", false, false},
        {".best.png.tmp-" + dead, true, false},
        {"best.png", true, false},
    };
    for (const auto& f : files) {
        testing::write_file(root / f.name, "x");
        if (f.aged) fs::last_write_time(root / f.name, old);
    }
    // Of our form, but no regular file, or behind a link: left alone.
    fs::create_directories(root / (".dir.tmp-" + dead + "-0"));
    testing::write_file(outside / (".far.png.tmp-" + dead + "-0"), "x");
    fs::create_directory_symlink(outside, root / "linked");
    fs::create_symlink(outside / "target", root / (".link.tmp-" + dead + "-0"));

    const auto before = listing(root);
    AppDataFolder data(root);
    std::set<std::string> want = before;
    for (const auto& f : files)
        if (f.removed) want.erase(f.name);
    EXPECT_EQ(listing(root), want);
    EXPECT_TRUE(fs::exists(outside / (".far.png.tmp-" + dead + "-0")));

    // A folder that does not exist yet is no error.
    AppDataFolder fresh(temp.path() / "fresh");
    EXPECT_FALSE(fs::exists(temp.path() / "fresh"));
}

}  // namespace
}  // namespace lbar

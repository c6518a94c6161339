/*
 * Drives AppDataFolder against a real directory tree: content goes in through write_text and
 * write_file, and the outcome is checked through read_file and exists as well as by walking the
 * disk. The fixture gives every test a fresh temporary directory and places the folder under test
 * one level below it, so a test can put things beside the folder and see whether a write reached
 * them. The directory walk matters because it also shows stray temporary files, which reading by
 * name would never reveal.
 */
#include "platform/app_data.h"

#include <unistd.h>

#include <fstream>
#include <set>
#include <stdexcept>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/file_replace.h"
#include "support/engine_fixture.h"
#include "support/own_mounts.h"

namespace lbar {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

class AppDataTest : public ::testing::Test {
protected:

    // Nothing creates this directory up front. Tests that need it before the first write make it
    // themselves, the others rely on the write to do so.
    fs::path root() const { return base_ / "appdata"; }

    // Every entry under the folder, relative, folders included.
    static std::set<std::string> listing(const fs::path& dir) {
        // Directory iteration order is unspecified, so the names go into a set and compare the
        // same on any file system.
        std::set<std::string> names;
        // By default the iterator does not descend into directory symlinks, so a linked folder
        // counts as a single entry. It throws if dir does not exist.
        for (const auto& e : fs::recursive_directory_iterator(dir)) {
            // Works on the path text alone, so a symlink is listed under its own name.
            // fs::relative would resolve it to its target.
            names.insert(e.path().lexically_relative(dir).string());
        }
        return names;
    }

    static std::string text_of(const std::optional<std::vector<std::uint8_t>>& bytes) {
        return bytes ? std::string(bytes->begin(), bytes->end()) : "<none>";
    }

    lbar::testing::TempDir temp_;
    // Must stay below temp_: members are initialised in declaration order, and this one reads
    // temp_.path().
    const fs::path base_ = temp_.path();
};

TEST_F(AppDataTest, WritesReadsAndReplacesWholeFiles) {
    AppDataFolder data(root());
    EXPECT_FALSE(data.exists("notes.txt"));
    EXPECT_EQ(data.read_file("notes.txt"), std::nullopt);

    data.write_text("notes.txt", "first version, quite long");
    // Shorter than the first text on purpose. Overwriting in place without truncating would leave
    // "secondversion, quite long".
    data.write_text("notes.txt", "second");
    EXPECT_TRUE(data.exists("notes.txt"));
    EXPECT_EQ(text_of(data.read_file("notes.txt")), "second");

    // The zero byte and 0xff would expose content that is cut at a NUL or treated as text.
    const std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', 0x00, 0xff};
    // No photos folder exists yet, so the write has to create it.
    data.write_file("photos/shot.png", png);
    EXPECT_EQ(data.read_file("photos/shot.png"), png);

    // A file of zero bytes must read back as an empty vector, not as nullopt, which stands for no
    // file.
    data.write_file("empty.bin", {});
    EXPECT_EQ(data.read_file("empty.bin"), std::vector<std::uint8_t>{});
    EXPECT_EQ(data.read_file("notes.txt/inside.txt"), std::nullopt) << "a file is no folder";
    EXPECT_EQ(data.read_file("photos"), std::nullopt) << "a folder is no file";
    EXPECT_FALSE(data.exists("photos"));

    EXPECT_EQ(listing(root()),
              (std::set<std::string>{"notes.txt", "photos", "photos/shot.png", "empty.bin"}));
}

TEST_F(AppDataTest, ReplaceSwapsInANewFileInsteadOfRewritingTheOldOne) {
    AppDataFolder data(root());
    data.write_text("save.json", "old");
    // A reader that opened the old file keeps reading the old file: the new content
    // went to another file that was renamed over it.
    std::ifstream reader(data.resolve("save.json"), std::ios::binary);
    data.write_text("save.json", "new content");
    // The buffer is longer than either text, so the read runs to the end of the file and gcount
    // gives the true length. Without the resize below, "old" would be compared with a string
    // padded with NULs.
    std::string seen(16, '\0');
    reader.read(seen.data(), static_cast<std::streamsize>(seen.size()));
    seen.resize(static_cast<std::size_t>(reader.gcount()));
    EXPECT_EQ(seen, "old");
    EXPECT_EQ(text_of(data.read_file("save.json")), "new content");
}

// Joining with the path operator alone would not do: root() / "/x" is just "/x", because an
// absolute right side replaces the left. The slashes have to go before the name is joined.
TEST_F(AppDataTest, LeadingSlashesNameFilesInTheFolder) {
    AppDataFolder data(root());
    data.write_text("/release_best_image.png", "png");
    EXPECT_TRUE(fs::is_regular_file(root() / "release_best_image.png"));
    EXPECT_EQ(data.resolve("//release_best_image.png"), root() / "release_best_image.png");
    EXPECT_EQ(text_of(data.read_file("release_best_image.png")), "png");
    EXPECT_TRUE(data.exists("/release_best_image.png"));
    EXPECT_EQ(data.resolve("/photos/./a.png"), root() / "photos" / "a.png");
}

TEST_F(AppDataTest, NamesThatLeaveTheFolderOrNameNoFileAreRejected) {
    // "a/.." stays inside but names the folder itself, and "photos/" ends without a file name. The
    // last name needs its explicit length, since a plain literal would stop at the NUL and become
    // the valid name "a".
    const std::string names[] = {
        "", "/", "///", "..", "/..", "../outside.txt", "a/../../outside.txt", "a/..",
        ".", "photos/", std::string("a\0b", 3),
    };
    AppDataFolder data(root());
    for (const auto& name : names) {
        SCOPED_TRACE(name);
        EXPECT_THROW(data.resolve(name), std::invalid_argument);
        EXPECT_THROW(data.write_text(name, "x"), std::invalid_argument);
        EXPECT_THROW(data.read_file(name), std::invalid_argument);
        EXPECT_THROW(data.exists(name), std::invalid_argument);
    }
    // Needs no failure branch for a call that returns, as the loop above already requires this
    // name to throw. Only the message is examined here.
    try {
        data.resolve("../outside.txt");
    } catch (const std::invalid_argument& e) {
        EXPECT_THAT(e.what(), HasSubstr("../outside.txt"));
    }
    // Even the appdata folder is absent, so neither constructing AppDataFolder nor a rejected
    // write creates anything on disk.
    EXPECT_EQ(listing(base_), std::set<std::string>{});
}

TEST_F(AppDataTest, FailedWriteNamesTheFileAndLeavesNoTemporaryFile) {
    AppDataFolder data(root());
    fs::create_directories(root() / "taken");  // a folder where the file should go
    try {
        data.write_text("taken", "x");
        FAIL() << "wrote over a folder";
    } catch (const std::runtime_error& e) {
        EXPECT_THAT(e.what(), HasSubstr((root() / "taken").string()));
    }
    // Whatever the write prepared before it failed must be gone, both beside the folder and inside
    // it.
    EXPECT_EQ(listing(root()), std::set<std::string>{"taken"});

    // The folder itself cannot be made: a file stands where it should be.
    std::ofstream(base_ / "blocked") << "file";
    // Stands outside the try block because construction over a plain file is expected to succeed.
    // The error comes with the first write.
    AppDataFolder blocked(base_ / "blocked");
    try {
        blocked.write_text("a.txt", "x");
        FAIL() << "wrote below a file";
    } catch (const std::runtime_error& e) {
        EXPECT_THAT(e.what(), HasSubstr("a.txt"));
    }
}

TEST_F(AppDataTest, NoLinkBelowTheRootIsFollowedToWriteOrRead) {
    const auto outside = base_ / "outside";
    fs::create_directories(outside / "deep");
    std::ofstream(outside / "best.png") << "outside";
    fs::create_directories(root() / "real");
    fs::create_directory_symlink(outside, root() / "album");
    fs::create_symlink(outside / "best.png", root() / "best.png");
    fs::create_symlink(outside / "best.png", root() / "real" / "best.png");
    // fs::exists follows links and reports false for this one, so a check built on it would take
    // the name as free. Only a look at the link itself finds it.
    fs::create_symlink(outside / "nothing-yet.png", root() / "dangling.png");
    const struct {
        const char* name;
        fs::path link;  // the link the error names
    } cases[] = {
        {"/album/best.png", root() / "album"},
        {"album/new.png", root() / "album"},
        {"album/deep/new.png", root() / "album"},
        {"album/more/new.png", root() / "album"},  // would make a folder outside
        {"best.png", root() / "best.png"},
        {"real/best.png", root() / "real" / "best.png"},
        {"dangling.png", root() / "dangling.png"},  // would make a file outside
    };
    AppDataFolder data(root());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            data.write_text(c.name, "inside");
            ADD_FAILURE() << "wrote through a link";
        } catch (const FileWriteError& e) {
            // resolve returns the path below the root without following or refusing links, so the
            // message can hold both paths. For "album/deep/new.png" it names that full path first
            // and then root()/album, the link on the way.
            EXPECT_THAT(e.what(), HasSubstr("cannot write " + data.resolve(c.name).string() + ": " +
                                            c.link.string() + " is a symbolic link"));
        }
        // exists answers false quietly where read_file throws, so false from exists does not mean
        // that read_file will return nullopt.
        EXPECT_FALSE(data.exists(c.name));
        EXPECT_THROW(data.read_file(c.name), std::runtime_error);
    }
    EXPECT_EQ(listing(outside), (std::set<std::string>{"best.png", "deep"}));
    std::ifstream in(outside / "best.png");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "outside");
    // Nothing was left beside the links either.
    EXPECT_EQ(listing(root()),
              (std::set<std::string>{"album", "best.png", "dangling.png", "real", "real/best.png"}));
}

TEST_F(AppDataTest, AWriteToAFullDiskSaysSoAndKeepsTheOldFile) {
    // The directory has to exist before a file system can be mounted on it.
    fs::create_directories(root());
    const auto seen = testing::with_own_mounts([&] { testing::mount_tmpfs(root(), 64 * 1024); }, [&] {
        AppDataFolder data(root());
        data.write_text("photos/best.png", "the old photo");
        std::string what;
        try {
            // 256 KiB cannot fit on the 64 KiB disk, while the short text written before it does.
            data.write_file("photos/best.png", std::vector<std::uint8_t>(256 * 1024, 7));
            what = "written";
        } catch (const FileWriteError& e) {
            what = e.what();
        }
        // Packs three results into one string: the error, the content that survived, and the
        // number of entries. The expected 2 are photos and photos/best.png, and a leftover
        // temporary file would make it 3.
        return what + "|" + text_of(data.read_file("photos/best.png")) + "|" + std::to_string(listing(root()).size());
    });
    if (!seen) GTEST_SKIP() << "no mount namespace for a small disk here";
    // Once it said no more than that the write failed.
    EXPECT_EQ(*seen, "cannot write " + (root() / "photos" / "best.png").string() +
                         ": No space left on device|the old photo|2")
        << "the old file and no temporary one";
}

TEST_F(AppDataTest, TheRootItselfMayBeALink) {
    fs::create_directories(base_ / "real-root");
    fs::create_directory_symlink(base_ / "real-root", root());
    AppDataFolder data(root());
    data.write_text("photos/a.png", "png");
    EXPECT_EQ(text_of(data.read_file("photos/a.png")), "png");
    // Looks through the real directory rather than the link, which proves that the write followed
    // the root link and did not replace it.
    EXPECT_TRUE(fs::is_regular_file(base_ / "real-root" / "photos" / "a.png"));
}

}  // namespace
}  // namespace lbar

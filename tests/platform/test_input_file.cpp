/*
 * Reads files through read_input_file and load_png_file and checks two things: the bytes that come
 * back, and the exact message when a path is refused. Each test builds its inputs inside its own
 * TempDir, apart from /dev/zero, which is named directly. read_input_file reports a refusal by
 * throwing InputFileError, while load_png_file gives a false result and fills an error string.
 */
#include "platform/input_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/png.h"
#include "support/engine_fixture.h"

namespace lbar {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

// The expected text "larger than 16 bytes" further down spells this number out, so the two change
// together.
constexpr std::uint64_t kCap = 16;

TEST(InputFile, ReadsARegularFileWholeUpToTheCap) {
    testing::TempDir dir;
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {{"empty", ""}, {"short", std::string("a\0b", 3)}, {"at the cap", std::string(kCap, 'x')}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto file = dir.path() / "in.bin";
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the read. Opening truncates, so one case leaves nothing behind for the next.
        std::ofstream(file, std::ios::binary) << c.bytes;
        EXPECT_EQ(read_input_file(file, kCap, "test file"), c.bytes);
    }
    // A link to a regular file is that file.
    fs::create_symlink(dir.path() / "in.bin", dir.path() / "link.bin");
    // in.bin still holds the last case of the loop, sixteen x, so that case has to stay last.
    EXPECT_EQ(read_input_file(dir.path() / "link.bin", kCap, "test file"), std::string(kCap, 'x'));
}

// Each of these once grew without end or blocked for ever, or was read whole however
// large it was.
TEST(InputFile, RefusesWhatIsNoRegularFileOrTooLargeBeforeReadingIt) {
    testing::TempDir dir;
    const auto at = [&](const char* name) { return dir.path() / name; };
    const struct {
        const char* name;
        fs::path file;
        std::function<void()> make;
        std::string message;
    } cases[] = {
        {"missing", at("gone.bin"), [] {}, at("gone.bin").string() + ": no such test file"},
        {"below a file", at("plain/x.bin"), [&] { std::ofstream(at("plain")) << "x"; },
         at("plain/x.bin").string() + ": no such test file"},
        {"a folder", at("folder"), [&] { fs::create_directory(at("folder")); },
         at("folder").string() + " is not a regular file"},
        {"a FIFO", at("fifo"), [&] { ASSERT_EQ(::mkfifo(at("fifo").c_str(), 0600), 0); },
         at("fifo").string() + " is not a regular file"},
        {"an endless device", "/dev/zero", [] {}, "/dev/zero is not a regular file"},
        {"a link to a device", at("zero"), [&] { fs::create_symlink("/dev/zero", at("zero")); },
         at("zero").string() + " is not a regular file"},
        {"one byte too many", at("big.bin"), [&] { std::ofstream(at("big.bin")) << std::string(kCap + 1, 'x'); },
         at("big.bin").string() + " is larger than 16 bytes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // An ASSERT inside make leaves only the lambda; the read below still runs.
        c.make();
        try {
            // The FIFO has no writer, so opening it for reading in the usual blocking way would
            // hang the test rather than fail it.
            read_input_file(c.file, kCap, "test file");
            ADD_FAILURE() << "read";
        } catch (const InputFileError& e) {
            EXPECT_EQ(e.what(), c.message);
        }
    }
}

TEST(InputFile, ACapOfWholeMegabytesIsSaidInMegabytes) {
    testing::TempDir dir;
    const auto file = dir.path() / "sparse.bin";
    { std::ofstream(file) << ""; }
    // Sparse: the size is checked before a byte is read.
    fs::resize_file(file, 3 * kMegabyte + 1);
    try {
        // The file is one byte over the cap, yet the message gives the cap, not the file's size.
        read_input_file(file, 3 * kMegabyte, "test file");
        ADD_FAILURE() << "read";
    } catch (const InputFileError& e) {
        EXPECT_EQ(e.what(), file.string() + " is larger than 3 MB");
    }
}

TEST(InputFile, APngFileIsReadOnlyWhenItIsARegularFileOfBoundedSize) {
    testing::TempDir dir;
    const auto fifo = dir.path() / "camera.png";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const auto big = dir.path() / "huge.png";
    { std::ofstream(big) << ""; }
    // The table below says 64 MB in words, so it has to follow a change of kPngMaxFileBytes.
    fs::resize_file(big, kPngMaxFileBytes + 1);
    const struct {
        fs::path file;
        std::string message;
    } cases[] = {
        {"/dev/zero", "/dev/zero is not a regular file"},
        {fifo, fifo.string() + " is not a regular file"},
        {big, big.string() + " is larger than 64 MB"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.string());
        std::string error;
        EXPECT_FALSE(load_png_file(c.file, &error));
        EXPECT_EQ(error, c.message);
    }
}

}  // namespace
}  // namespace lbar

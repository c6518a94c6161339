// End-to-end: a run's frame dump, written while the run goes on: every file there and
// complete when the run reports, the same bytes on every run, and a file that cannot
// be written ending the run with its name.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/png.h"
#include "scenarios/scenario_harness.h"

namespace lbar::scenario_test {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

Bytes read_bytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The photo point: the user takes two photos and shares one; every 30th frame dumped.
RunResult photo_run(const Workspace& ws, const fs::path& frames) {
    return run_in(ws, scenario("photo_scene.json"), {"--frames", frames.string(), "--every", "30"});
}

TEST(FrameDump, EveryFrameIsCompleteWhenTheRunReportsAndTheBytesAreTheSameOnEveryRun) {
    Workspace first_ws, second_ws;
    const auto first = photo_run(first_ws, first_ws.path() / "frames");
    const auto second = photo_run(second_ws, second_ws.path() / "frames");
    ASSERT_EQ(first.exit_code, 0) << first.err;
    ASSERT_EQ(second.exit_code, 0) << second.err;
    EXPECT_FALSE(first.report.empty());

    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(first_ws.path() / "frames"))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    const std::vector<std::string> expected = {"frame-0.png",   "frame-120.png", "frame-150.png", "frame-180.png",
                                               "frame-210.png", "frame-30.png",  "frame-60.png",  "frame-90.png"};
    EXPECT_EQ(names, expected);

    for (const auto& name : names) {
        SCOPED_TRACE(name);
        const Bytes bytes = read_bytes(first_ws.path() / "frames" / name);
        std::string why;
        const auto frame = decode_png(bytes, &why);
        ASSERT_TRUE(frame) << why;
        // The screen is opaque, so the file holds no alpha channel.
        EXPECT_EQ(frame->format(), TextureFormat::RGB24);
        EXPECT_EQ(read_bytes(second_ws.path() / "frames" / name), bytes) << "another run wrote other bytes";
        // The run's encoder shares the rows among the machine's cores; one alone makes
        // the same file.
        PngOptions one_thread;
        one_thread.threads = 1;
        EXPECT_EQ(encode_png(*frame, one_thread), bytes);
    }

    // The photo the user took is saved the same way.
    const Bytes photo = read_bytes(first.out_dir / "appdata" / "release_best_image.png");
    ASSERT_TRUE(decode_png(photo));
    EXPECT_EQ(read_bytes(second.out_dir / "appdata" / "release_best_image.png"), photo);
}

TEST(FrameDump, AFrameFileThatCannotBeWrittenEndsTheRunWithItsNameAndTheFramesBeforeItAreComplete) {
    struct Case {
        std::string name;
        void (*block)(const fs::path& file);
        std::string reason;  // the system's
    };
    const std::vector<Case> cases = {
        // Cannot be opened: the folder already holds a folder of that name.
        {"a folder in the way", [](const fs::path& file) { fs::create_directories(file); }, "Is a directory"},
        // Opens, but no byte can be written to it, as on a full disk.
        {"a full disk", [](const fs::path& file) { fs::create_symlink("/dev/full", file); }, "No space left on device"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Workspace ws;
        const auto frames = ws.path() / "frames";
        fs::create_directories(frames);
        c.block(frames / "frame-60.png");
        const auto r = photo_run(ws, frames);
        EXPECT_EQ(r.exit_code, 1);
        EXPECT_NE(r.err.find((frames / "frame-60.png").string() + ": cannot be written: " + c.reason), std::string::npos)
            << r.err;
        EXPECT_FALSE(fs::exists(r.out_dir / "report.json"));
        for (const char* before : {"frame-0.png", "frame-30.png"}) {
            std::string why;
            EXPECT_TRUE(load_png_file(frames / before, &why)) << why;
        }
    }
}

}  // namespace
}  // namespace lbar::scenario_test

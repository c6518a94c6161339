// End-to-end records of what the phone's screen shows: frames dumped from the demo and
// from photo-point runs, and the photos taken, are decoded and their pixels hashed.
// The hashes were taken when the runs were written; drawing faster must draw the same.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/png.h"
#include "scenarios/scenario_harness.h"

namespace lbar::scenario_test {
namespace {

namespace fs = std::filesystem;

// FNV-1a over the size and the RGBA bytes, whatever channels the file was written with.
std::string pixel_hash(const fs::path& png) {
    // A picture that cannot be read gives text in place of a hash, so it shows up in the compared
    // listing beside its file name, with the loader's reason, and the other pictures are still
    // hashed.
    std::string why;
    const auto picture = load_png_file(png, &why);
    if (!picture) return "unreadable: " + why;
    Texture rgba(picture->width(), picture->height(), TextureFormat::RGBA32);
    rgba.read_pixels(*picture, {0, 0, picture->width(), picture->height()}, 0, 0);
    // The multiplication wraps modulo 2^64, which unsigned arithmetic guarantees and the hash
    // depends on; a signed or narrower type would break every recorded value.
    std::uint64_t h = 14695981039346656037ull;
    auto add = [&h](std::uint8_t b) { h = (h ^ b) * 1099511628211ull; };
    // Width and height go in first, four bytes each, lowest byte first: 800 is 0x320 and adds 20
    // 03 00 00. Without them a 2x8 and a 4x4 picture with the same bytes would hash alike.
    for (int v : {rgba.width(), rgba.height()})
        for (int k = 0; k < 4; ++k) add(static_cast<std::uint8_t>(v >> (8 * k)));
    for (std::uint8_t b : rgba.pixels()) add(b);
    // Sixteen hex digits and the terminator need 17 bytes. Leading zeros are kept, so a small
    // value has the same length as the recorded ones.
    char buf[24];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(h));
    return buf;
}

using Hashes = std::map<std::string, std::string>;

// Looks at the folder itself, not at folders inside it. The iterator's order is unspecified; the
// map sorts by name. A folder that does not exist makes the iterator throw.
Hashes folder_hashes(const fs::path& dir) {
    Hashes out;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().extension() == ".png") out[e.path().filename().string()] = pixel_hash(e.path());
    return out;
}

// Each line has the form of an entry in the tests' tables, so a failed comparison prints entries
// in the form the tables use. Names sort as text: frame-1000.png comes before frame-200.png.
std::string listing(const Hashes& h) {
    std::string s;
    for (const auto& [name, hash] : h) s += "{\"" + name + "\", \"" + hash + "\"},\n";
    return s;
}

// The tests fill this by position, so reordering the fields means changing each table.
struct GoldenRun {
    const char* name;
    std::string scenario_file;  // none: the built-in demo
    int every;
    // The complete set: a missing or an extra frame fails just as a changed hash does.
    Hashes frames;
    Hashes photos;  // in the data folder
};

// The ASSERT leaves only this function, so a test that calls it twice still makes its second run.
// Each call has a workspace of its own, and no frames or photos carry over.
void check_run(const GoldenRun& g) {
    SCOPED_TRACE(g.name);
    Workspace ws;
    const fs::path frames = ws.path() / "frames";
    const fs::path data = ws.path() / "data";
    const fs::path out = ws.path() / "out";
    std::vector<std::string> args{"run"};
    // The scenario's path must directly follow "run"; with an empty name nothing is added.
    if (!g.scenario_file.empty()) args.push_back(scenario(g.scenario_file).string());
    args.insert(args.end(), {"--out", out.string(), "--data", data.string(), "--frames", frames.string(), "--every",
                             std::to_string(g.every), "--quiet"});
    const RunResult r = run_lbar(args, out);
    // Checked before the folders are read, because a failed run may not have made them.
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_TRUE(r.report["errors"].empty()) << r.report["errors"].dump();
    const Hashes got_frames = folder_hashes(frames);
    const Hashes got_photos = folder_hashes(data);
    // Compared as text, not as maps, so that gtest can show which lines differ.
    EXPECT_EQ(listing(got_frames), listing(g.frames));
    EXPECT_EQ(listing(got_photos), listing(g.photos));
}

// Frame 0, the start screen, draws the "fi" of "configuration" as DejaVu Sans's own
// ligature since text is shaped; the line's width, and so all else, is as before.
TEST(RenderGolden, TheDemoShowsTheSameFrames) {
    // Twenty frames, 0 to 1900 in steps of 100. Neighbours with equal hashes, such as 1100 and
    // 1200, are moments when the screen did not change.
    check_run({"demo", "", 100,
              {{"frame-0.png", "4e18d8e6f6b5e401"},
               {"frame-100.png", "c31560a96b2c8585"},
               {"frame-1000.png", "d473de1429ef16fd"},
               {"frame-1100.png", "1b5d89cbebb07404"},
               {"frame-1200.png", "1b5d89cbebb07404"},
               {"frame-1300.png", "29914b3865532ca2"},
               {"frame-1400.png", "29914b3865532ca2"},
               {"frame-1500.png", "29914b3865532ca2"},
               {"frame-1600.png", "7e15b6e1f2a27245"},
               {"frame-1700.png", "bdaedd5e750da1b6"},
               {"frame-1800.png", "ff5627df29475f14"},
               {"frame-1900.png", "c5849d0881035b45"},
               {"frame-200.png", "a0c177eab6e51d4c"},
               {"frame-300.png", "251226f3e55d5514"},
               {"frame-400.png", "883be9cb57a24bb2"},
               {"frame-500.png", "7a77283c3df08284"},
               {"frame-600.png", "a062934ac96e9bfb"},
               {"frame-700.png", "d473de1429ef16fd"},
               {"frame-800.png", "d473de1429ef16fd"},
               {"frame-900.png", "d473de1429ef16fd"}},
              {{"ghost00_best_Image.png", "3f1030c4c5dc62f9"},
               {"release_best_image.png", "7955cb996d1d7ebb"}}});
}

TEST(RenderGolden, ThePhotoPointShowsTheSameFramesAndPhotos) {
    // Several hashes are also in the demo's table, among them the one of release_best_image.png,
    // so a change to a shared screen fails both tests.
    check_run({"photo point", "photo_scene.json", 30,
              {{"frame-0.png", "b94f8eedc0ed68be"},
               {"frame-120.png", "c724b45ee7421df0"},
               {"frame-150.png", "29914b3865532ca2"},
               {"frame-180.png", "1b5d89cbebb07404"},
               {"frame-210.png", "ed9dc924dda644a0"},
               {"frame-30.png", "1b5d89cbebb07404"},
               {"frame-60.png", "1b5d89cbebb07404"},
               {"frame-90.png", "ed9dc924dda644a0"}},
              {{"release_best_image.png", "7955cb996d1d7ebb"}}});
}

TEST(RenderGolden, ACameraPictureDrawnPixelForPixelOrTurnedHalfRound) {
    // Frame 0 is the same picture as the demo's first; the runs part from it by frame 15.
    check_run({"screen-sized mirrored camera", "render_golden_flat_mirrored.json", 15,
              {{"frame-0.png", "4e18d8e6f6b5e401"},
               {"frame-105.png", "7aa1960cd23d66e2"},
               {"frame-15.png", "c84d68c9ce324461"},
               {"frame-30.png", "c84d68c9ce324461"},
               {"frame-45.png", "c84d68c9ce324461"},
               {"frame-60.png", "c84d68c9ce324461"},
               {"frame-75.png", "ee2965f8bbfadb5e"},
               {"frame-90.png", "8cedc047af9d209b"}},
              {{"release_best_image.png", "3ae3f695aa6f12f4"}}});
    check_run({"small upside-down camera", "render_golden_upside_down.json", 15,
              {{"frame-0.png", "4e18d8e6f6b5e401"},
               {"frame-15.png", "8df53b92106935d1"},
               {"frame-30.png", "8df53b92106935d1"},
               {"frame-45.png", "8df53b92106935d1"},
               {"frame-60.png", "8df53b92106935d1"},
               {"frame-75.png", "e7ba1fe18fa303f9"}},
              {{"release_best_image.png", "106eb71932bad8fb"}}});
}

}  // namespace
}  // namespace lbar::scenario_test

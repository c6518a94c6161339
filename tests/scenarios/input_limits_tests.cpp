// Inputs a run cannot be made to choke on: every file a scenario names is read only
// when it is a regular file of bounded size, and the scenario's sizes, counts and times
// have limits, all checked before anything runs.
#include <sys/stat.h>

#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "platform/png.h"
#include "scenarios/scenario_harness.h"

namespace lbar::scenario_test {
namespace {

namespace fs = std::filesystem;

// Each case prepares its file in a fresh workspace, names it as a camera's picture and expects the
// run to end with code 1 before any event is written.
TEST(InputLimits, ACameraPictureThatIsNoRegularFileOrTooLargeIsRefusedBeforeTheRun) {
    // Opening a FIFO for reading normally waits for a writer, so the kind of file has to be known
    // before it is opened. The large file is 67108865 bytes, one more than 64 MB; resize_file sets
    // that length without the test writing the bytes.
    const struct {
        const char* name;
        const char* picture;
        std::function<void(const Workspace&)> make;
        const char* message;
    } cases[] = {
        // These once grew without end until the kernel ended the run, or waited for ever.
        {"endless device", "/dev/zero", [](const Workspace&) {}, "/dev/zero is not a regular file"},
        {"FIFO", "pipe.png", [](const Workspace& ws) { ASSERT_EQ(::mkfifo((ws.path() / "pipe.png").c_str(), 0600), 0); },
         "pipe.png is not a regular file"},
        {"folder", "shots", [](const Workspace& ws) { fs::create_directory(ws.path() / "shots"); },
         "shots is not a regular file"},
        {"too large", "huge.png",
         [](const Workspace& ws) { fs::resize_file(ws.write("huge.png", ""), 64 * 1024 * 1024 + 1); },
         "huge.png is larger than 64 MB"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Workspace ws;
        // The file must be in place before the run starts. The callback takes the workspace
        // because its path is not known when the table is built.
        c.make(ws);
        const auto file = ws.write("cam.json", std::string(R"({"duration": 1, "device": {"cameras": [{"name": "Back", "picture": ")") +
                                                   c.picture + "\"}]}}");
        const auto r = run_lbar({"run", file.string(), "--out", (ws.path() / "out").string(), "--quiet"});
        EXPECT_EQ(r.exit_code, 1) << r.err;
        // The error has to name the camera as well as the file and the reason, so that a scenario
        // with several cameras can be corrected.
        EXPECT_NE(r.err.find("the picture of camera \"Back\" cannot be used"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        // The absent event log is the sign that the refusal came before the run and not in the
        // middle of it.
        EXPECT_FALSE(fs::exists(ws.path() / "out" / "events.jsonl")) << "nothing ran";
    }
}

// Builds a scenario with n cameras named "C0" to "C(n-1)". The separator goes before each entry
// but the first, so 0 gives an empty list and 9 gives one camera more than a device may have.
std::string cameras(int n) {
    std::string list;
    for (int i = 0; i < n; ++i) list += std::string(i ? ", " : "") + "{\"name\": \"C" + std::to_string(i) + "\"}";
    return R"({"duration": 1, "device": {"cameras": [)" + list + "]}}";
}

// Two points at the same place, one hour apart: the track lasts 3600 s, and only that length
// matters to the tests that use it.
const std::string kLongTrack =
    "<gpx><trk><trkseg><trkpt lat=\"46.5\" lon=\"6.6\"><time>2026-05-01T00:00:00Z</time></trkpt>"
    "<trkpt lat=\"46.5\" lon=\"6.6\"><time>2026-05-01T01:00:00Z</time></trkpt></trkseg></trk></gpx>";

// Each of these once took gigabytes at the start or ran for ever.
TEST(InputLimits, SizesCountsAndTimesPastTheirLimitsStopTheRunBeforeItStarts) {
    // Several rows lie just past a limit: 9 cameras against 8, 8193 pixels against 8192, 86400.5 s
    // against 86400. The track starts in time but ends too late: 84000 + 3600 = 87600. Put the
    // reason last in each message list, since the last text is also looked for in the output of
    // the check.
    const struct {
        const char* name;
        std::string scenario;
        std::vector<std::string> message;
    } cases[] = {
        {"too many cameras", cameras(9), {"\"device.cameras\"", "9 cameras; a device has at most 8"}},
        {"camera too wide", R"({"device": {"cameras": [{"name": "C", "size": [8193, 10]}]}})",
         {"camera 0", "from 1 to 8192"}},
        {"screen too tall", R"({"device": {"screen": [1080, 8193]}})", {"\"device.screen\"", "from 1 to 8192"}},
        {"duration for ever", R"({"duration": 1e12})", {"\"duration\"", "at most 86400 seconds (a day)"}},
        {"duration past a day", R"({"duration": 86400.5})", {"\"duration\"", "at most 86400 seconds"}},
        {"event for ever", R"({"events": [{"at": 1e12, "probe": "@time"}]})",
         {"event 0", "\"at\" must be at most 86400 seconds (a day)"}},
        {"track past a day", R"({"events": [{"at": 84000, "gpx": "long.gpx"}]})",
         {"event 0 (\"gpx\")", "long.gpx: the track lasts 3600.0 s and would end 87600.0 s into the run, past 86400"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Workspace ws;
        // Written for every case, though only the last row names it, which keeps the loop the same
        // for all.
        ws.write("long.gpx", kLongTrack);
        const auto file = ws.write("big.json", c.scenario);
        const auto r = run_lbar({"run", file.string(), "--out", (ws.path() / "out").string(), "--quiet"});
        EXPECT_EQ(r.exit_code, 1) << r.err;
        for (const auto& m : c.message) EXPECT_NE(r.err.find(m), std::string::npos) << "want \"" << m << "\" in: " << r.err;
        EXPECT_FALSE(fs::exists(ws.path() / "out" / "events.jsonl")) << "nothing ran";
        // The check finds the same, without running.
        const auto check = run_lbar({"check", file.string()});
        EXPECT_EQ(check.exit_code, 1);
        EXPECT_NE(check.out.find(c.message.back()), std::string::npos) << check.out;
    }
}

// The counterpart of the refusals above: the limits themselves are allowed. Eight cameras, sides
// of 8192 and of 1, an event at 86400 and a track ending at 82800 + 3600 = 86400 all pass. Using
// "check" avoids running a whole simulated day.
TEST(InputLimits, AScenarioAtTheLimitsIsGood) {
    Workspace ws;
    ws.write("long.gpx", kLongTrack);
    const auto file = ws.write("edge.json", R"({"duration": 86400, "device": {"screen": [8192, 8192],
        "cameras": [{"name": "A", "size": [8192, 1]}, {"name": "B"}, {"name": "C"}, {"name": "D"},
                    {"name": "E"}, {"name": "F"}, {"name": "G"}, {"name": "H"}]},
        "events": [{"at": 86400, "probe": "@time"}, {"at": 82800, "gpx": "long.gpx"}]})");
    const auto r = run_lbar({"check", file.string()});
    EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
}

TEST(InputLimits, APictureWiderThanACameraNeedsTheCameraSize) {
    Workspace ws;
    // One pixel too wide, but only 8193 * 2 * 3 = 49158 bytes of pixels, so the file is far below
    // the size limit and the refusal must come from its width.
    const auto wide = encode_png(Texture(8193, 2, TextureFormat::RGB24));
    ws.write("wide.png", std::string(wide.begin(), wide.end()));
    // The size text is pasted inside the camera's object right after the picture, so it has to
    // begin with a comma. An empty text leaves the camera without a size.
    const auto run = [&](const std::string& size) {
        const auto file = ws.write("wide.json", R"({"duration": 0.1, "device": {"cameras": [{"name": "Back", "picture": "wide.png")" +
                                                    size + "}]}}");
        return run_lbar({"run", file.string(), "--out", (ws.path() / "out").string(), "--quiet"});
    };
    const auto refused = run("");
    EXPECT_EQ(refused.exit_code, 1);
    EXPECT_NE(refused.err.find("wide.png: the picture of camera \"Back\" is 8193 x 2, more than a camera's 8192 pixels "
                               "a side: give the camera a \"size\" to scale it to"),
              std::string::npos)
        << refused.err;
    // The same picture is accepted once the camera has a size within the limits. This is a real
    // run of 0.1 s, not only a check, so the scaling is carried out too.
    const auto scaled = run(R"(, "size": [4096, 1])");
    EXPECT_EQ(scaled.exit_code, 0) << scaled.err;
}

}  // namespace
}  // namespace lbar::scenario_test

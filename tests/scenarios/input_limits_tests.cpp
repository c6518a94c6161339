// Inputs a run cannot be made to choke on: every file a scenario names is read only
// when it is a regular file of bounded size, and the scenario's sizes, counts and times
// have limits, all checked before anything runs.
#include <sys/stat.h>

#include <functional>

#include <gtest/gtest.h>

#include "scenarios/scenario_harness.h"

namespace lbar::scenario_test {
namespace {

namespace fs = std::filesystem;

TEST(InputLimits, ACameraPictureThatIsNoRegularFileOrTooLargeIsRefusedBeforeTheRun) {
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
        c.make(ws);
        const auto file = ws.write("cam.json", std::string(R"({"duration": 1, "device": {"cameras": [{"name": "Back", "picture": ")") +
                                                   c.picture + "\"}]}}");
        const auto r = run_lbar({"run", file.string(), "--out", (ws.path() / "out").string(), "--quiet"});
        EXPECT_EQ(r.exit_code, 1) << r.err;
        EXPECT_NE(r.err.find("the picture of camera \"Back\" cannot be used"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_FALSE(fs::exists(ws.path() / "out" / "events.jsonl")) << "nothing ran";
    }
}

}  // namespace
}  // namespace lbar::scenario_test

/*
 * Fills a tiny disk of its own and checks that a report which no longer fits raises an error
 * naming the file and the system's reason, while the previous report stays whole.
 */
#include <fstream>
#include <sstream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/value.h"
#include "sim/recorder.h"
#include "support/engine_fixture.h"
#include "support/own_mounts.h"

namespace lbar::sim {
namespace {

namespace fs = std::filesystem;

TEST(RecorderWrites, AReportThatDoesNotFitSaysWhyAndKeepsTheOldOne) {
    testing::TempDir dir;
    const auto out = dir.path() / "out";
    fs::create_directories(out);
    const auto seen = testing::with_own_mounts([&] { testing::mount_tmpfs(out, 64 * 1024); }, [&] {
        std::ofstream(out / "report.json") << "the old report";
        Recorder rec(out);
        rec.log("info", "a line");
        rec.flush();
        // The rest of the disk goes to something else.
        std::ofstream(out / "filler") << std::string(128 * 1024, 'x');
        // The 128 KiB filler cannot fit on the 64 KiB disk; its stream fails without throwing and
        // leaves the disk full, so no room remains for 16 KiB of report.
        Value report = Value::object();
        report.set("text", std::string(16 * 1024, 'y'));
        // Stays as it is if nothing is thrown, so a wrongly accepted write shows up in the
        // comparison.
        std::string what = "written";
        try {
            rec.write_report(std::move(report));
        } catch (const std::runtime_error& e) {
            what = e.what();
        }
        return what + "|" + testing::read_file(out / "report.json");
    });
    if (!seen) GTEST_SKIP() << "no mount namespace for a small disk here";
    // Once it said only "write failed".
    EXPECT_EQ(*seen, "cannot write " + (out / "report.json").string() + ": No space left on device|the old report");
}

}  // namespace
}  // namespace lbar::sim

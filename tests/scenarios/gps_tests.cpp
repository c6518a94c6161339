// End-to-end: GPS as a phone delivers it (faults, noise, the same fixes for the same
// seed) and sweeps of many seeded runs, as a site author runs them with the tool.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "scenarios/scenario_harness.h"

namespace lbar::scenario_test {
namespace {

namespace fs = std::filesystem;

// Picks the delivered fixes out of the run's event lines, in the order r.of_type gives them, so
// f[0] is the first delivery. The empty default for "kind" lets an input line without that key be
// passed over.
std::vector<Json> fixes(const RunResult& r) {
    std::vector<Json> out;
    for (const auto& e : r.of_type("input"))
        if (e.value("kind", "") == "fix") out.push_back(e);
    return out;
}

// Callers read a sweep.json only after asserting that the command meant to write it exited with 0.
Json read_json(const fs::path& p) {
    std::ifstream in(p);
    return Json::parse(in);
}

// The probes are read by position: the six of "@location" follow the start, the jump, its end, the
// loss, the return and the worse sky, while the camera is probed only for the first three. Moving
// a probe in the scenario shifts every index below.
TEST(Gps, LostBackAndAJumpReachTheProviderAndTheCameraFollowsWhatItDelivers) {
    Workspace ws;
    const auto r = run_in(ws, scenario("gps_faults.json"));
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const auto loc = r.probes("@location");
    const auto cam = r.probes("ARCamera");
    ASSERT_EQ(loc.size(), 6u);
    ASSERT_EQ(cam.size(), 3u);
    const auto& start = loc[0]["value"];
    EXPECT_EQ(start["lat"], 48.857643);
    EXPECT_EQ(start["fix"], true);
    EXPECT_EQ(start["accuracy"], 0.0);
    EXPECT_EQ(start["true"], Json::parse("[48.857643, 2.295668]"));

    // The jump: delivered 30 microdegrees (3.3 m, 5 units) north while the phone
    // stays; the camera, which looks every 2 s and glides, heads north with it and
    // back south after.
    EXPECT_EQ(loc[1]["value"]["lat"], 48.857673);
    // The phone itself has not moved: only the delivered latitude differs, by 48.857673 -
    // 48.857643 = 0.00003 degrees.
    EXPECT_EQ(loc[1]["value"]["true"][0], 48.857643);
    // North is the positive z axis here, so a camera heading north shows as a growing position[2].
    // The bounds below, 2 units out and 1 unit back, are well short of the 5 units of the jump,
    // because a gliding camera need not have arrived when it is probed.
    const double z0 = cam[0]["value"]["position"][2], z1 = cam[1]["value"]["position"][2],
                 z2 = cam[2]["value"]["position"][2];
    EXPECT_GT(z1, z0 + 2);
    EXPECT_EQ(loc[2]["value"]["lat"], 48.857643);
    EXPECT_LT(z2, z1 - 1);

    // Lost: the last fix stays, marked as old, while the phone moves; back: where it is.
    EXPECT_EQ(loc[3]["value"]["fix"], false);
    EXPECT_EQ(loc[3]["value"]["lat"], 48.857643);
    // The true position is already 10 microdegrees (about 1.1 m) north of the last fix. That gap
    // tells a kept fix from one that still follows the phone.
    EXPECT_EQ(loc[3]["value"]["true"][0], 48.857653);
    EXPECT_EQ(loc[4]["value"]["fix"], true);
    EXPECT_EQ(loc[4]["value"]["lat"], 48.857653);

    // A worse sky turns on the receiver's model: fixes a second, off by metres.
    const auto& worse = loc[5]["value"];
    EXPECT_EQ(worse["accuracy"], 4.0);
    EXPECT_NE(worse["lat"], 48.857653);
    // A degree of latitude is about 111 km, so the margin is 20 m, five times the stated accuracy
    // of 4 m. The check before it needs some error, this one keeps it plausible.
    EXPECT_NEAR(worse["lat"].get<double>(), 48.857653, 20 / 111e3);

    // Each delivery is an input line with the true position beside it; the faults too.
    const auto f = fixes(r);
    // A lower bound, since the receiver's model goes on adding fixes after the worse sky begins.
    // Only the first four, which come before it, are checked by index.
    ASSERT_GE(f.size(), 5u);
    EXPECT_EQ(f[0]["source"], "device");
    EXPECT_EQ(f[1]["lat"], 48.857673) << "the jump";
    EXPECT_EQ(f[1]["true"], Json::parse("[48.857643, 2.295668]"));
    EXPECT_EQ(f[2]["lat"], 48.857643) << "its end";
    EXPECT_EQ(f[3]["lat"], 48.857653) << "no fix while lost; back where the phone is";
    EXPECT_EQ(f[3]["source"], "location");
    std::vector<std::string> gps;
    for (const auto& e : r.of_type("input"))
        if (e.value("kind", "") == "gps") gps.push_back(e.dump());
    EXPECT_EQ(gps.size(), 4u);
}

// Two runs share seed 7 and a third has seed 8, each in its own workspace so that no run writes
// over another's output.
TEST(Gps, TheSameSeedGivesTheSameFixesAndTheyComeAtTheReceiversRate) {
    Workspace a_ws, b_ws, c_ws;
    const auto a = run_in(a_ws, scenario("gps_geyser_stand_10m.json"), {"--seed", "7"});
    const auto b = run_in(b_ws, scenario("gps_geyser_stand_10m.json"), {"--seed", "7"});
    const auto c = run_in(c_ws, scenario("gps_geyser_stand_10m.json"), {"--seed", "8"});
    ASSERT_EQ(a.exit_code, 0) << a.err;
    const auto fa = fixes(a), fb = fixes(b), fc = fixes(c);
    ASSERT_FALSE(fa.empty());
    ASSERT_EQ(fa.size(), fb.size());
    // Comparing the dumped lines covers every field of a fix, its time and true position included,
    // and not only the coordinates.
    for (std::size_t i = 0; i < fa.size(); ++i) EXPECT_EQ(fa[i].dump(), fb[i].dump()) << i;
    EXPECT_NE(fa[0]["lat"], fc[0]["lat"]);
    // One a second from 0 while the run lasts (it may stop early).
    for (std::size_t i = 0; i < fa.size(); ++i) {
        // Fix i is due at second i but is delivered on a frame, which at 60 frames a second may
        // come up to 1/60 s later. The added 1e-9 absorbs floating-point rounding.
        EXPECT_NEAR(fa[i]["time"].get<double>(), static_cast<double>(i), 1.0 / 60 + 1e-9) << i;
        EXPECT_EQ(fa[i]["accuracy"], 10.0);
        EXPECT_EQ(fa[i]["true"], Json::parse("[48.857643, 2.295668]"));
    }
}

// Both sweeps run the same 50 seeds and differ in the scenario file. The exact one is the control:
// with no stop there, the stops of the noisy one come from the error of its fixes.
TEST(Sweep, TenMetreFixesThrowSomeStandingVisitorsOutAndExactFixesNone) {
    Workspace ws;
    const auto noisy_out = ws.path() / "noisy", exact_out = ws.path() / "exact";
    const auto noisy = run_lbar({"sweep", scenario("gps_geyser_stand_10m.json").string(), "--seeds", "1-50",
                                 "--jobs", "5", "--out", noisy_out.string()});
    ASSERT_EQ(noisy.exit_code, 0) << noisy.err;
    const auto exact = run_lbar({"sweep", scenario("gps_geyser_stand_exact.json").string(), "--seeds", "1-50",
                                 "--jobs", "5", "--out", exact_out.string()});
    ASSERT_EQ(exact.exit_code, 0) << exact.err;

    const Json n = read_json(noisy_out / "sweep.json"), e = read_json(exact_out / "sweep.json");
    ASSERT_EQ(n["runs"].size(), 50u);
    // How many runs stop depends on the noise, so the test asks only for some and not all. The
    // exact count is recounted from the runs below.
    EXPECT_GT(n["stopped"].get<int>(), 0);
    EXPECT_LT(n["stopped"].get<int>(), 50);
    EXPECT_EQ(e["stopped"], 0);
    EXPECT_TRUE(e["first_stop"].is_null());
    EXPECT_TRUE(e["by_object"].empty());
    int stopped = 0;
    for (std::size_t i = 0; i < n["runs"].size(); ++i) {
        const auto& run = n["runs"][i];
        // Five jobs may finish in any order, yet the list is by seed: index 0 holds seed 1 and
        // index 49 holds seed 50.
        EXPECT_EQ(run["seed"], i + 1) << "in the order of the seeds";
        if (run["stops"].empty()) continue;
        ++stopped;
        EXPECT_EQ(run["stops"][0]["reason"], "location");
        EXPECT_EQ(run["end_scene"], "StopLBARScene");
    }
    EXPECT_EQ(n["stopped"], stopped);
    // by_object holds a share of all runs, not a count: 10 stopped runs of 50 would give 0.2.
    // Equality with the recount means that every stopped run counts towards this one object.
    const double share = n["by_object"]["P16TaruvaleGeyser"];
    EXPECT_DOUBLE_EQ(share, stopped / 50.0);
    EXPECT_LE(n["first_stop"]["min"].get<double>(), n["first_stop"]["p50"].get<double>());
    EXPECT_NE(noisy.out.find("stopped  " + std::to_string(stopped)), std::string::npos) << noisy.out;
    // Each run keeps its own report in a folder named after its seed, here seed 7.
    EXPECT_TRUE(fs::exists(noisy_out / "runs" / "7" / "report.json"));
}

// The unsharded sweep of the same nine seeds is the reference that the merged result has to equal.
TEST(Sweep, ShardsRunEveryNthSeedAndTheirMergeIsTheWholeSweep) {
    Workspace ws;
    const auto file = scenario("gps_geyser_stand_10m.json").string();
    const auto whole = ws.path() / "whole";
    ASSERT_EQ(run_lbar({"sweep", file, "--seeds", "1-9", "--jobs", "3", "--out", whole.string()}).exit_code, 0);
    std::vector<std::string> merge{"sweep", "merge"};
    for (int k = 0; k < 3; ++k) {
        const auto dir = ws.path() / ("shard" + std::to_string(k));
        const auto r = run_lbar({"sweep", file, "--seeds", "1-9", "--shard", std::to_string(k) + "/3", "--out",
                                 dir.string()});
        ASSERT_EQ(r.exit_code, 0) << r.err;
        const Json part = read_json(dir / "sweep.json");
        ASSERT_EQ(part["runs"].size(), 3u);
        // Shards count from 0 and take every third seed: shard 1 of 3 runs seeds 2, 5 and 8, from
        // 1 + 1 + 3 * i.
        for (int i = 0; i < 3; ++i) EXPECT_EQ(part["runs"][i]["seed"], 1 + k + 3 * i);
        merge.push_back(dir.string());
    }
    merge.push_back("--out");
    merge.push_back((ws.path() / "merged").string());
    const auto m = run_lbar(merge);
    ASSERT_EQ(m.exit_code, 0) << m.err;
    // Taken shard after shard the seeds would read 1, 4, 7, 2, 5, 8, 3, 6, 9, so equal text
    // requires the merge to restore seed order and to give the same summary values as the whole
    // sweep.
    EXPECT_EQ(read_json(ws.path() / "merged" / "sweep.json").dump(), read_json(whole / "sweep.json").dump());

    // A shard merged twice is refused, naming the seed.
    const auto twice = run_lbar({"sweep", "merge", (ws.path() / "shard0").string(), (ws.path() / "shard0").string(),
                                 "--out", (ws.path() / "bad").string()});
    EXPECT_EQ(twice.exit_code, 1);
    EXPECT_NE(twice.err.find("seed 1 was run in another shard"), std::string::npos) << twice.err;
}

TEST(Sweep, BadSeedsShardsAndGpsFieldsAreRefusedWithWhatIsWrong) {
    Workspace ws;
    const auto file = scenario("gps_geyser_stand_10m.json").string();
    // Mistakes on the command line end with code 2, unlike the code 1 for a refused merge or
    // scenario. In "3/3" the shard number is out of range, as three shards are numbered 0 to 2.
    const struct {
        std::vector<std::string> args;
        int code;
        const char* says;
    } cases[] = {
        {{"sweep", file, "--seeds", "9-1"}, 2, "goes backwards"},
        {{"sweep", file, "--seeds", "a-b"}, 2, "--seeds: expected seeds"},
        {{"sweep", file}, 2, "--seeds is needed"},
        {{"sweep", file, "--seeds", "1-3", "--shard", "3/3"}, 2, "--shard: expected K/N"},
        {{"sweep", file, "--seeds", "1-3", "--jobs", "0"}, 2, "--jobs"},
    };
    for (const auto& c : cases) {
        const auto r = run_lbar(c.args);
        EXPECT_EQ(r.exit_code, c.code) << c.says;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    }
    // Each row breaks one side only: a bad receiver setting goes with the good event "lost", a bad
    // event with empty settings, so the expected message can come only from the broken part. A
    // jump without "for" is refused like an unknown word.
    const struct {
        const char* device_gps;
        const char* event;
        const char* says;
    } bad[] = {
        {R"({"accuracy_m": -1})", R"("lost")", "\"device.gps.accuracy_m\": the accuracy must be from 0"},
        {R"({"noise": "pink"})", R"("lost")", "must be \"gauss-markov\" or \"white\""},
        {R"({"rate_hz": 0})", R"("lost")", "\"device.gps.rate_hz\""},
        {R"({})", R"("gone")", "expected \"lost\", \"back\""},
        {R"({})", R"({"jump": [48.8, 2.2]})", "expected \"lost\", \"back\""},
        {R"({})", R"({"jump": [48.8, 2.2], "for": 0})", "\"for\" must be more than 0"},
    };
    for (const auto& c : bad) {
        // Both fragments are pasted in as raw JSON, so a row brings its own quotes or braces. The
        // third row gives {"duration": 1, "device": {"gps": {"rate_hz": 0}}, "events": [{"at": 0,
        // "gps": "lost"}]}.
        const auto path = ws.write("bad.json", std::string(R"({"duration": 1, "device": {"gps": )") + c.device_gps +
                                                   R"(}, "events": [{"at": 0, "gps": )" + c.event + "}]}");
        const auto r = run_lbar({"check", path.string()});
        EXPECT_EQ(r.exit_code, 1) << c.says;
        // The check prints its findings on standard output, whereas the sweep errors above are
        // looked for in err.
        EXPECT_NE(r.out.find(c.says), std::string::npos) << r.out;
    }
}

}  // namespace
}  // namespace lbar::scenario_test

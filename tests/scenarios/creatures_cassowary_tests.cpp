// The cassowaries of the creatures scene, run by the real binary: the wandering bird
// strays and walks back on time, the placed bird comes in front of the camera at the
// tap of its button and turns back at once when placed beyond its area, and the same
// seed walks the same way.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "scenarios/scenario_harness.h"

namespace lbar::scenario_test {
namespace {

constexpr const char* kStray = "out of bounds! ";

std::string read_all(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The log lines of a bird sent home, with their frames.
std::vector<Json> strays(const RunResult& r) {
    std::vector<Json> out;
    for (const auto& e : r.of_type("log"))
        if (e["text"].get<std::string>().starts_with(kStray)) out.push_back(e);
    return out;
}

std::string two_decimals(double v) {
    std::ostringstream s;
    s.imbue(std::locale::classic());
    s.setf(std::ios::fixed);
    s.precision(2);
    s << v;
    return s.str();
}

float param(const Json& probe, const char* name) { return probe["value"]["animation"]["parameters"][name].get<float>(); }

// A minute of the wandering bird with its controller and pose probed every quarter second
// (every 15th frame, so every pass of its moving cycle is probed as the frame starts).
std::filesystem::path write_wander(const Workspace& ws) {
    Json events = Json::array();
    for (int i = 1; i <= 240; ++i) {
        const double at = i * 0.25;
        events.push_back({{"at", at}, {"probe", "CassowaryGO:Animator"}});
        events.push_back({{"at", at}, {"probe", "CassowaryGO"}});
    }
    Json doc = {{"description", "The wandering cassowary, probed four times a second."},
                {"start_scene", "CreaturesTest"},
                {"seed", 3},
                {"duration", 61},
                {"events", events}};
    return ws.write("creatures_cassowary_wander.json", doc.dump(1));
}

TEST(CreaturesCassowary, TheWanderingBirdStraysTurnsHardWalksBackAndIsFreeOnTime) {
    Workspace ws;
    const auto r = run_in(ws, write_wander(ws));
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_TRUE(r.report["errors"].empty()) << r.report["errors"].dump();
    const auto sent = strays(r);
    ASSERT_FALSE(sent.empty()) << "a bird on an area of 3 m strays within a minute";
    const long long f0 = sent[0]["frame"].get<long long>();

    const auto animator = r.probes("CassowaryGO:Animator");
    const auto pose = r.probes("CassowaryGO");
    ASSERT_EQ(animator.size(), pose.size());
    // Where it stood when checked: the probe at the frame's start, before it moved on.
    const Json* at_check = nullptr;
    const Json* at_free = nullptr;
    int seen = 0;
    for (std::size_t i = 0; i < animator.size(); ++i) {
        const long long p = animator[i]["frame"].get<long long>();
        if (p == f0) at_check = &pose[i];
        if (p <= f0 || p > f0 + 270) continue;
        SCOPED_TRACE("frame " + std::to_string(p) + ", strayed at " + std::to_string(f0));
        ++seen;
        // A probe sees the frame before its own: the calls of frame f0 + 90 show from f0 + 91.
        if (p <= f0 + 90) {
            EXPECT_FLOAT_EQ(param(animator[i], "Forward"), 0.3f) << "hard turn";
            EXPECT_FLOAT_EQ(param(animator[i], "Turn"), -1.0f);
        } else if (p <= f0 + 210) {
            EXPECT_FLOAT_EQ(param(animator[i], "Forward"), 0.2f) << "ReturnWalk";
            EXPECT_FLOAT_EQ(param(animator[i], "Turn"), 0.0f);
        } else {
            EXPECT_FLOAT_EQ(param(animator[i], "Forward"), 0.1f) << "FinishTurn, until the next draw";
            EXPECT_FLOAT_EQ(param(animator[i], "Turn"), 0.0f);
            if (p == f0 + 225) at_free = &pose[i];
        }
    }
    ASSERT_EQ(seen, 18) << "the return ended before the run did";
    ASSERT_TRUE(at_check && at_free);

    // The line names where it stood, with two decimals.
    const auto& where = (*at_check)["value"]["localPosition"];
    EXPECT_EQ(sent[0]["text"], std::string(kStray) + "(" + two_decimals(where[0].get<double>()) + ", " +
                                   two_decimals(where[1].get<double>()) + ", " + two_decimals(where[2].get<double>()) + ")");
    // Home is where the scene put it; walking back brought it nearer.
    const auto away = [](const Json& probe) {
        const auto& p = probe["value"]["localPosition"];
        return std::hypot(p[0].get<double>() + 0.6, p[1].get<double>(), p[2].get<double>() - 7);
    };
    EXPECT_GT(away(*at_check), 3.0);
    EXPECT_LT(away(*at_free), away(*at_check) - 0.5);
}

TEST(CreaturesCassowary, TheSameSeedWalksTheSameWayAndAnotherSeedAnotherWay) {
    Workspace a, b, c;
    const auto ra = run_in(a, write_wander(a));
    const auto rb = run_in(b, write_wander(b));
    const auto rc = run_in(c, write_wander(c), {"--seed", "11"});
    ASSERT_EQ(ra.exit_code, 0) << ra.err;
    ASSERT_EQ(rb.exit_code, 0) << rb.err;
    ASSERT_EQ(rc.exit_code, 0) << rc.err;
    const std::string events = read_all(ra.out_dir / "events.jsonl");
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events, read_all(rb.out_dir / "events.jsonl"));
    EXPECT_NE(events, read_all(rc.out_dir / "events.jsonl"));
}

TEST(CreaturesCassowary, TheButtonPutsThePlacedBirdThreeMetresAheadOfTheCameraAndItStartsWandering) {
    Workspace ws;
    const auto r = run_in(ws, scenario("creatures_cassowary_show.json"));
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_TRUE(r.report["errors"].empty()) << r.report["errors"].dump();
    const auto pose = r.probes("ImageTarget/CassowaryVuforia");
    const auto bird = r.probes("ImageTarget/CassowaryVuforia:CassowaryCharacterVuforia");
    ASSERT_EQ(pose.size(), 3u);
    ASSERT_EQ(bird.size(), 2u);
    // It waits by its image until told.
    EXPECT_EQ(pose[0]["value"]["position"], Json::parse("[1.6, 0.0, 9.0]"));
    EXPECT_EQ(bird[0]["value"]["imageTarget"], "ImageTarget");
    EXPECT_EQ(bird[0]["value"]["arCamera"], "ARCamera");
    // The camera stands at [0, 1, 0] looking north: 3 m ahead, on the ground.
    const auto& at = pose[1]["value"]["position"];
    EXPECT_NEAR(at[0].get<double>(), 0, 0.1);
    EXPECT_EQ(at[1].get<double>(), 0.0);
    EXPECT_NEAR(at[2].get<double>(), 3, 0.1);
    EXPECT_EQ(bird[1]["value"]["initialPosition"], bird[0]["value"]["initialPosition"]) << "home stays";
    EXPECT_TRUE(strays(r).empty()) << "about 6 m from home is inside its area of 10";
    EXPECT_NE(pose[2]["value"]["position"], pose[1]["value"]["position"]) << "it wanders from there";
}

TEST(CreaturesCassowary, PlacedBeyondItsAreaItTurnsBackAtOnceOnTimeAndLogsWithPointsInACommaCulture) {
    Workspace ws;
    const auto r = run_in(ws, scenario("creatures_cassowary_return_de.json"));
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_TRUE(r.report["errors"].empty()) << r.report["errors"].dump();
    const auto sent = strays(r);
    ASSERT_FALSE(sent.empty());
    // 25 m north of the camera is 16 m behind the image, which faces the camera.
    EXPECT_EQ(sent[0]["text"], "out of bounds! (1.60, 0.00, -16.00)");
    EXPECT_EQ(sent[0]["frame"], 120) << "in the frame of the call: the first pass of its cycle";

    const auto animator = r.probes("#CassowaryCharacterVuforia:Animator");
    const auto bird = r.probes("#CassowaryCharacterVuforia:CassowaryCharacterVuforia");
    struct Step {
        const char* when;
        float forward, turn;
    };
    // Probes in file order; each sees the frame before its own.
    const Step steps[] = {
        {"waiting", 0, 0},       {"at the call", 0.3f, -1}, {"1.5 s, before ReturnWalk", 0.3f, -1},
        {"ReturnWalk", 0.2f, 0}, {"3.5 s, before FinishTurn", 0.2f, 0}, {"FinishTurn", 0.1f, 0},
    };
    ASSERT_EQ(animator.size(), std::size(steps));
    ASSERT_EQ(bird.size(), 2u);
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE(steps[i].when);
        EXPECT_FLOAT_EQ(param(animator[i], "Forward"), steps[i].forward);
        EXPECT_FLOAT_EQ(param(animator[i], "Turn"), steps[i].turn);
    }
    EXPECT_EQ(bird[0]["value"]["isBusy"], true) << "walking back";
    EXPECT_EQ(bird[1]["value"]["isBusy"], false) << "free at 3.5 s";
}

}  // namespace
}  // namespace lbar::scenario_test

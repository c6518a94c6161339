// The flock of "CreaturesTest" as the real binary runs it: members drawn together, held
// to their top speed, with ids from the run's seed; the same seed, the same run.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "scenarios/scenario_harness.h"

namespace lbar::scenario_test {
namespace {

// Has to match the number of birds in the scene; the first test checks it against the script's own
// memberCount.
constexpr int kMembers = 14;

// Pads to two digits: 3 gives "#BoidScript/Bird03" and 13 gives "#BoidScript/Bird13".
std::string member(int i) {
    const std::string n = std::to_string(i);
    return "#BoidScript/Bird" + (n.size() < 2 ? "0" + n : n);
}

// What the probes of one moment show of the flock.
struct FlockAt {
    // The lists run in member order, so index i is the same bird in each of them as long as every
    // member was probed at that moment.
    std::vector<std::vector<double>> positions;
    std::vector<std::vector<double>> velocities;
    std::vector<double> max_speeds;
    // A member whose id is still null is kept as an empty text, so the indices stay aligned.
    std::vector<std::string> ids;

    // The mean distance of the members from their common centre. Two birds at x = 0 and x = 4 have
    // their centre at 2 and a spread of 2. Needs at least one position, since it divides by their
    // number; the caller checks the count first.
    double spread() const {
        double c[3] = {0, 0, 0};
        for (const auto& p : positions)
            for (int a = 0; a < 3; ++a) c[a] += p[a] / static_cast<double>(positions.size());
        double sum = 0;
        for (const auto& p : positions) sum += std::hypot(p[0] - c[0], p[1] - c[1], p[2] - c[2]);
        return sum / static_cast<double>(positions.size());
    }
};

// The flock at each probed moment, in time order.
std::vector<FlockAt> flock_over_time(const RunResult& r) {
    // Keyed by the exact time, which groups the probes of one moment, and the map's ordering gives
    // the time order of the result.
    std::map<double, FlockAt> at;
    for (int i = 0; i < kMembers; ++i) {
        for (const auto& p : r.probes(member(i))) at[p["time"].get<double>()].positions.push_back(p["value"]["position"]);
        // The component's probe fills the same moment's entry as the position probe above, matched
        // by its time.
        for (const auto& p : r.probes(member(i) + ":BoidCreature")) {
            FlockAt& f = at[p["time"].get<double>()];
            f.velocities.push_back(p["value"]["velocity"]);
            f.max_speeds.push_back(p["value"]["maxSpeed"]);
            f.ids.push_back(p["value"]["id"].is_null() ? "" : p["value"]["id"].get<std::string>());
        }
    }
    std::vector<FlockAt> out;
    for (auto& [time, f] : at) out.push_back(std::move(f));
    return out;
}

std::string file_text(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Returns void because the ASSERT macros need it. A failed one leaves only this function, and the
// calling test carries on.
void expect_flock_draws_together_within_its_speed(const RunResult& r) {
    const auto flock = flock_over_time(r);
    // The comparison of spreads needs at least two moments.
    ASSERT_GE(flock.size(), 2u);
    for (std::size_t t = 0; t < flock.size(); ++t) {
        SCOPED_TRACE("probe moment " + std::to_string(t));
        // The sizes are checked before the lists are indexed by member and before spread() divides
        // by them.
        ASSERT_EQ(flock[t].positions.size(), static_cast<std::size_t>(kMembers));
        ASSERT_EQ(flock[t].velocities.size(), static_cast<std::size_t>(kMembers));
        for (int i = 0; i < kMembers; ++i) {
            const auto& v = flock[t].velocities[static_cast<std::size_t>(i)];
            // The float cap can land a rounding step above the decimal it was written as.
            EXPECT_LE(std::hypot(v[0], v[1], v[2]), flock[t].max_speeds[static_cast<std::size_t>(i)] * (1 + 1e-6))
                << member(i);
        }
        if (t > 0) {
            // Each moment must be below 80% of the one before: from a spread of 10 to under 8,
            // then to under 6.4 at most.
            EXPECT_LT(flock[t].spread(), flock[t - 1].spread() * 0.8) << "the flock draws together";
        }
    }
    // Ids: 12 characters of the alphabet each, all different.
    const auto& ids = flock.back().ids;
    EXPECT_EQ(std::set<std::string>(ids.begin(), ids.end()).size(), ids.size());
    for (const auto& id : ids) {
        EXPECT_EQ(id.size(), 12u) << id;
        EXPECT_EQ(id.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789"), std::string::npos) << id;
    }
}

TEST(CreaturesFlock, TheFlockDrawsTogetherWithItsSpeedsCapped) {
    Workspace ws;
    const auto r = run_in(ws, scenario("creatures_flock.json"));
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_TRUE(r.report["errors"].empty()) << r.report["errors"].dump();
    EXPECT_TRUE(r.log_texts("warning").empty());
    const auto script = r.probes("#BoidScript:BoidScript");
    ASSERT_FALSE(script.empty());
    EXPECT_EQ(script[0]["value"]["memberCount"], kMembers);
    expect_flock_draws_together_within_its_speed(r);
    // Every member is drawn: its model's body carries a mesh, shown.
    for (int i = 0; i < kMembers; ++i) {
        const auto body = r.probes(member(i) + "/Model/Body");
        ASSERT_EQ(body.size(), 1u) << member(i);
        EXPECT_EQ(body[0]["value"]["activeInHierarchy"], true);
        // Compares the whole list, so an additional component or another order fails as well.
        EXPECT_EQ(body[0]["value"]["components"], Json::parse(R"(["MeshFilter", "MeshRenderer"])")) << member(i);
    }
}

// Starts from the host's screen instead of the scene itself, and holds the flock to the same rules
// there.
TEST(CreaturesFlock, TheHostAppOpensTheSceneAndTheFlockFliesThere) {
    Workspace ws;
    const auto r = run_in(ws, scenario("creatures_flock_host.json"));
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_TRUE(r.report["errors"].empty()) << r.report["errors"].dump();
    EXPECT_EQ(r.scene_names(), (std::vector<std::string>{"StartContinue", "CreaturesTest"}));
    expect_flock_draws_together_within_its_speed(r);
}

TEST(CreaturesFlock, TheSameSeedGivesTheSameRunByteForByteAndAnotherSeedOtherIds) {
    Workspace ws1, ws2, ws3;
    const auto a = run_in(ws1, scenario("creatures_flock.json"));
    const auto b = run_in(ws2, scenario("creatures_flock.json"));
    const auto c = run_in(ws3, scenario("creatures_flock.json"), {"--seed", "6"});
    ASSERT_EQ(a.exit_code, 0) << a.err;
    ASSERT_EQ(b.exit_code, 0) << b.err;
    ASSERT_EQ(c.exit_code, 0) << c.err;
    const std::string events = file_text(a.out_dir / "events.jsonl");
    // Guards the comparison below, as a file that cannot be read also gives an empty text.
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events, file_text(b.out_dir / "events.jsonl"));
    EXPECT_NE(flock_over_time(a).back().ids, flock_over_time(c).back().ids) << "ids come from the seed";
    // Compared exactly, without tolerance: the seed may change the ids but not a single bit of the
    // positions.
    EXPECT_EQ(flock_over_time(a).back().positions, flock_over_time(c).back().positions)
        << "the flight itself draws nothing at random";
}

}  // namespace
}  // namespace lbar::scenario_test

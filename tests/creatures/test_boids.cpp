// The flock: the cohesion pass in its plain and grid forms, and the flock's components
// stepped frame by frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "creatures/boid_creature.h"
#include "creatures/boid_script.h"
#include "creatures/flock_cohesion.h"
#include "platform/random.h"
#include "support/engine_fixture.h"

namespace lbar::creatures {
namespace {

// Compares raw bytes, which is stricter than comparing values: 0 and -0 count as different. The
// sizes are compared first so that memcmp never reads past the shorter list.
bool same_bits(const std::vector<Vec3>& a, const std::vector<Vec3>& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(Vec3)) == 0;
}

// One pass of each form over the same flock; both must give the same velocities.
struct Passes {
    std::vector<Vec3> plain, grid;
};
Passes both_passes(const std::vector<Vec3>& positions, const std::vector<Vec3>& velocities, CohesionSettings s) {
    // The passes change velocities in place, so each form gets its own copy of the same start.
    Passes p{velocities, velocities};
    add_cohesion_plain(positions, p.plain, s);
    CohesionGrid grid;
    grid.add_cohesion(positions, p.grid, s);
    return p;
}

// The expected pull is the offset to the neighbours' centre times t, where t is the centre's
// distance divided by the radius, times the force, and at most 1. The velocities of member 0 below
// are worked out by hand from this rule.
TEST(FlockCohesion, ThePullOfNeighboursInBothForms) {
    struct Case {
        const char* what;
        std::vector<Vec3> positions;
        CohesionSettings settings;
        Vec3 first_member_after;  // velocity of member 0, which starts at (0, 0, 1)
    };
    // The cases with empty settings rely on a default radius of 10 and force of 1. Neighbours at 4
    // and 6 have their centre at 5, so t is 0.5 and the pull 2.5; the member 30 away is left out.
    // With force 2, an offset of 2 gives t = 0.4 and a pull of 0.8. With force 5, an offset of 8
    // would give t = 4, which is cut to 1, so z goes from 1 to 9.
    const Case cases[] = {
        {"no neighbour inside the radius keeps the velocity", {{0, 0, 0}, {15, 0, 0}, {0, -10.5f, 0}}, {}, {0, 0, 1}},
        {"exactly the radius apart does not pull", {{0, 0, 0}, {10, 0, 0}, {0, 0, -10}}, {}, {0, 0, 1}},
        {"just inside the radius pulls", {{0, 0, 0}, {std::nextafter(10.0f, 0.0f), 0, 0}}, {},
         {std::nextafter(10.0f, 0.0f) * (std::nextafter(10.0f, 0.0f) / 10.0f), 0, 1}},
        {"a neighbour centre 5 away gives t = 0.5: half the offset", {{0, 0, 0}, {5, 0, 0}}, {}, {2.5f, 0, 1}},
        {"the centre of several neighbours", {{0, 0, 0}, {4, 0, 0}, {6, 0, 0}, {0, 30, 0}}, {}, {2.5f, 0, 1}},
        {"the force scales t", {{0, 0, 0}, {0, 2, 0}}, {10, 2}, {0, 0.8f, 1}},
        {"t is at most 1", {{0, 0, 0}, {0, 0, 8}}, {10, 5}, {0, 0, 9}},
        {"a radius of zero has no neighbours", {{0, 0, 0}, {0, 0, 0}}, {0, 1}, {0, 0, 1}},
        {"members in one place pull by nothing", {{1, 1, 1}, {1, 1, 1}}, {}, {0, 0, 1}},
        {"a member off the finite range is nobody's neighbour",
         {{0, 0, 0}, {std::numeric_limits<float>::infinity(), 0, 0}, {std::nanf(""), 0, 0}}, {}, {0, 0, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A start velocity other than zero shows that the pull is added to it and does not replace
        // it.
        const std::vector<Vec3> velocities(c.positions.size(), Vec3(0, 0, 1));
        const Passes p = both_passes(c.positions, velocities, c.settings);
        // Only member 0 is checked against a hand-worked value; the other members are covered by
        // comparing the two forms.
        EXPECT_EQ(p.plain[0], c.first_member_after);
        EXPECT_TRUE(same_bits(p.plain, p.grid));
    }
}

TEST(FlockCohesion, TheSmallFlockAndTheLargeOneGiveTheSameResultThroughTheChoosingPass) {
    Random random(7);
    // The sizes sit on both sides of the threshold for choosing the grid: one member below it and
    // exactly on it, with a tiny and a larger flock around them.
    for (const std::size_t n : {std::size_t{3}, kCohesionGridMinMembers - 1, kCohesionGridMinMembers, std::size_t{300}}) {
        SCOPED_TRACE(n);
        std::vector<Vec3> positions(n);
        for (auto& p : positions) p = {random.range(-20.0f, 20.0f), random.range(0.0f, 10.0f), random.range(-20.0f, 20.0f)};
        std::vector<Vec3> plain(n, Vec3(0.5f, 0, 0)), chosen = plain;
        add_cohesion_plain(positions, plain, {});
        CohesionGrid grid;
        add_cohesion(positions, chosen, {}, grid);
        EXPECT_TRUE(same_bits(plain, chosen));
    }
}

// Flocks built to sit on the grid's edges: members on cell borders (whole multiples of
// the radius), pairs exactly the radius apart and one float step either side of it, on
// each axis and across the diagonal, around the origin and far from it, among members
// spread at random at several densities.
std::vector<Vec3> edge_flock(Random& random, float radius, Vec3 origin, std::size_t spread_members, float extent) {
    std::vector<Vec3> out;
    const float below = std::nextafter(radius, 0.0f);
    const float above = std::nextafter(radius, 2 * radius);
    // Each turn adds six members: the border point, three at about one radius, one across the
    // diagonal and one just short of the radius. Forty turns give 240, so a setup with 400 spread
    // members makes a flock of 640.
    for (int i = 0; i < 40; ++i) {
        const Vec3 border = origin + Vec3(static_cast<float>(random.range(-3, 4)) * radius,
                                          static_cast<float>(random.range(-3, 4)) * radius,
                                          static_cast<float>(random.range(-3, 4)) * radius);
        out.push_back(border);
        const Vec3 axis[] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {-1, 0, 0}, {0, -1, 0}, {0, 0, -1}};
        // The integer range leaves out its upper end, so 0 to 6 picks one of the six axes, and -3
        // to 4 above gives multiples from -3 to 3.
        const Vec3& a = axis[static_cast<std::size_t>(random.range(0, 6))];
        // Far from the origin the sum rounds: near 100000 neighbouring floats are 1/128 apart, so
        // the single step between these distances is lost there.
        for (const float d : {radius, below, above}) out.push_back(border + a * d);
        // Across cells on every axis at once, just inside the radius.
        out.push_back(border + Vec3(below, below, below) / std::sqrt(3.0f));
        // Lands one cell lower along x while still a neighbour: with a radius of 10, a border at
        // 20 gives 10.01.
        out.push_back(border - Vec3(radius * 0.999f, 0, 0));
    }
    for (std::size_t i = 0; i < spread_members; ++i)
        out.push_back(origin + Vec3(random.range(-extent, extent), random.range(-extent, extent) * 0.3f,
                                    random.range(-extent, extent)));
    // Shuffled, so that list order and cell order differ.
    for (std::size_t i = out.size(); i > 1; --i)
        std::swap(out[i - 1], out[static_cast<std::size_t>(random.range(0, static_cast<int>(i)))]);
    return out;
}

TEST(FlockCohesion, TheGridPassEqualsThePlainPassBitForBitOnRandomFlocks) {
    // One seeded generator runs through all setups and rounds, so the rounds differ from each
    // other yet repeat from run to run. Adding a setup in the middle changes the flocks of those
    // after it.
    Random random(2024);
    struct Setup {
        float radius;
        float force;
        Vec3 origin;
        std::size_t spread;
        float extent;
    };
    const Setup setups[] = {
        {10, 1, {0, 0, 0}, 400, 60},           // a few neighbours each
        {10, 1, {0, 0, 0}, 400, 12},           // dense: dozens each
        {10, 0.3f, {-5000, 40, 12000}, 300, 80},  // far from the origin
        {0.7f, 1, {0.35f, -0.35f, 0.1f}, 300, 4},  // a radius that is no power of two
        {3, 2.5f, {1e5f, 0, -1e5f}, 200, 20},   // coarse floats: offsets round
    };
    for (const auto& s : setups) {
        for (int round = 0; round < 3; ++round) {
            SCOPED_TRACE(::testing::Message() << "radius " << s.radius << " origin " << s.origin.x << " round " << round);
            const auto positions = edge_flock(random, s.radius, s.origin, s.spread, s.extent);
            std::vector<Vec3> velocities(positions.size());
            for (auto& v : velocities) v = {random.range(-1.0f, 1.0f), random.range(-1.0f, 1.0f), random.range(-1.0f, 1.0f)};
            const Passes p = both_passes(positions, velocities, {s.radius, s.force});
            // Stops at the first mismatch, as the check below would say little once the two forms
            // disagree.
            ASSERT_TRUE(same_bits(p.plain, p.grid));
            EXPECT_FALSE(same_bits(p.plain, velocities)) << "the flock must pull somewhere for the test to mean much";
        }
    }
}

TEST(FlockCohesion, TheGridKeepsGivingTheSameResultAsTheFlockMoves) {
    // One grid reused pass after pass, as the flock's component reuses it.
    Random random(5);
    std::vector<Vec3> positions(500);
    for (auto& p : positions) p = {random.range(-40.0f, 40.0f), random.range(0.0f, 20.0f), random.range(-40.0f, 40.0f)};
    // The velocities are not reset between frames, so the pulls add up and both lists must stay
    // equal over the whole run.
    std::vector<Vec3> plain(positions.size(), Vec3(0, 0, 0)), grid_velocities = plain;
    CohesionGrid grid;
    for (int frame = 0; frame < 30; ++frame) {
        add_cohesion_plain(positions, plain, {});
        grid.add_cohesion(positions, grid_velocities, {});
        ASSERT_TRUE(same_bits(plain, grid_velocities)) << "frame " << frame;
        // Both forms see the same positions, moved by the plain result. As the flock moves,
        // members change cells, which would show up anything the reused grid kept from an earlier
        // pass.
        for (std::size_t i = 0; i < positions.size(); ++i) positions[i] += plain[i] * 0.05f;
    }
}

// A flock built in a scene by hand: the script on "Flock", its members below it.
class BoidFlockTest : public ::testing::Test {
protected:
    BoidFlockTest() { f.engine->activate_scene_now("Start"); }

    // Builds members named Bird0, Bird1 and so on under "Flock", in the order of the positions,
    // and lists them in the script in that order. The default cap of 100 is far above the pulls in
    // these tests, so it does not blur the expected velocities.
    BoidScript& make_flock(const std::vector<Vec3>& positions, Vec3 velocity = {0, 0, 0}, float max_speed = 100) {
        auto& flock = f.engine->create_object("Flock");
        auto& script = flock.add_component<BoidScript>();
        for (std::size_t i = 0; i < positions.size(); ++i) {
            auto& bird = f.engine->create_object("Bird" + std::to_string(i), &flock);
            bird.set_position(positions[i]);
            auto& creature = bird.add_component<BoidCreature>();
            creature.velocity = velocity;
            creature.maxSpeed = max_speed;
            script.otherBoidObjects.push_back(bird.ref());
        }
        return script;
    }
    BoidCreature& creature(const std::string& name) { return f.component<BoidCreature>("Flock/" + name); }

    testing::EngineFixture f;
};

TEST_F(BoidFlockTest, MembersArePulledOnceAFrameThenMoveAlongTheirVelocity) {
    make_flock({{0, 0, 0}, {5, 0, 0}});
    f.frames(1);
    // Pulled by half the offset, not scaled by frame time; then moved by a frame of it.
    EXPECT_EQ(creature("Bird0").velocity, Vec3(2.5f, 0, 0));
    // An exact mirror of Bird0, which holds only if both pulls are worked out before either bird
    // moves.
    EXPECT_EQ(creature("Bird1").velocity, Vec3(-2.5f, 0, 0));
    const float dt = static_cast<float>(f.engine->time().delta_time);
    EXPECT_FLOAT_EQ(f.object("Flock/Bird0").position().x, 2.5f * dt);
    // Facing the way it flies, up kept up.
    EXPECT_NEAR(glm::dot(f.object("Flock/Bird0").forward(), Vec3(1, 0, 0)), 1, 1e-6);
    // Bird1 is pulled toward negative x, so it faces the opposite way from Bird0.
    EXPECT_NEAR(glm::dot(f.object("Flock/Bird1").forward(), Vec3(-1, 0, 0)), 1, 1e-6);
    EXPECT_NEAR(f.object("Flock/Bird0").up().y, 1, 1e-6);
}

TEST_F(BoidFlockTest, WithTheDirectionSwitchOffVelocitiesNeverChange) {
    // All three stand well inside each other's radius, so a pull would show at once if the switch
    // were ignored.
    auto& script = make_flock({{0, 0, 0}, {1, 0, 0}, {0, 2, 0}}, {0, 0, 0.5f});
    script.directionEnabled = false;
    f.frames(30);
    for (const char* name : {"Bird0", "Bird1", "Bird2"}) EXPECT_EQ(creature(name).velocity, Vec3(0, 0, 0.5f)) << name;
    script.directionEnabled = true;
    f.frames(1);
    EXPECT_NE(creature("Bird0").velocity, Vec3(0, 0, 0.5f)) << "switched on again, it pulls";
}

TEST_F(BoidFlockTest, ASpeedAboveTheCapIsCutBackBeforeTheCreatureMoves) {
    // The velocity (3, 0, 4) has length 5, so a cap of 1 scales it to (0.6, 0, 0.8). A lone bird
    // has no neighbours, which leaves the cap as the one thing that changes it.
    make_flock({{0, 0, 0}}, {3, 0, 4}, 1);
    f.frames(1);
    const Vec3 v = creature("Bird0").velocity;
    EXPECT_NEAR(glm::length(v), 1, 1e-6);
    EXPECT_NEAR(v.x, 0.6f, 1e-6);
    EXPECT_NEAR(v.z, 0.8f, 1e-6);
    const float dt = static_cast<float>(f.engine->time().delta_time);
    const Vec3 p = f.object("Flock/Bird0").position();
    // The distance moved matches the capped velocity; uncapped, the bird would have gone 3 * dt
    // along x.
    EXPECT_NEAR(p.x, 0.6f * dt, 1e-7);
    EXPECT_NEAR(p.z, 0.8f * dt, 1e-7);
    // A speed under the cap is left as it is.
    creature("Bird0").velocity = {0, 0.5f, 0};
    f.frames(1);
    EXPECT_EQ(creature("Bird0").velocity, Vec3(0, 0.5f, 0));
}

TEST_F(BoidFlockTest, ACapOfZeroOrLessHoldsTheCreatureStillWithoutTurningIt) {
    make_flock({{0, 0, 0}}, {0, 0, 2}, -1);
    // Faces x while the velocity points along z. Had the creature turned toward its velocity, the
    // dot product checked below would be near 0 and not 1.
    f.object("Flock/Bird0").look_along({1, 0, 0});
    f.frames(2);
    EXPECT_EQ(creature("Bird0").velocity, Vec3(0, 0, 0));
    EXPECT_EQ(f.object("Flock/Bird0").position(), Vec3(0, 0, 0));
    EXPECT_NEAR(glm::dot(f.object("Flock/Bird0").forward(), Vec3(1, 0, 0)), 1, 1e-6)
        << "a creature that stands still keeps facing the way it did";
}

TEST_F(BoidFlockTest, AnIdSetInTheSceneIsKeptAndAMissingOneIsDrawnFromTheAlphabet) {
    make_flock({{0, 0, 0}, {30, 0, 0}, {60, 0, 0}});
    creature("Bird0").id = "kiwi-1";
    // An empty string still counts as a set id; Bird2, left without one, is the member that gets
    // an id drawn.
    creature("Bird1").id = "";
    f.frames(1);
    EXPECT_EQ(creature("Bird0").id, "kiwi-1");
    EXPECT_EQ(creature("Bird1").id, "") << "set, though empty";
    // An id still missing becomes an empty string here, which the size check below then rejects.
    const std::string drawn = creature("Bird2").id.value_or("");
    ASSERT_EQ(drawn.size(), 12u);
    EXPECT_TRUE(std::all_of(drawn.begin(), drawn.end(),
                            [](char c) { return BoidCreature::kIdAlphabet.find(c) != std::string_view::npos; }))
        << drawn;
    // SetNewID appends 12 more.
    creature("Bird0").SetNewID();
    const std::string longer = creature("Bird0").id.value_or("");
    // The new characters follow the old id: 6 for "kiwi-1" and 12 drawn make 18.
    ASSERT_EQ(longer.size(), 6u + 12u);
    EXPECT_EQ(longer.substr(0, 6), "kiwi-1");
}

TEST_F(BoidFlockTest, IdsComeFromTheRunsSeededGenerator) {
    const auto ids_with_seed = [](std::uint64_t seed) {
        testing::EngineFixture g;
        // Reseeded before the scene starts and the creatures exist, so that whatever they draw
        // comes after the seed.
        g.engine->random().reseed(seed);
        g.engine->activate_scene_now("Start");
        std::vector<std::string> ids;
        std::vector<BoidCreature*> creatures;
        // All four share the name "B", so they are reached through kept pointers and not by path.
        for (int i = 0; i < 4; ++i) creatures.push_back(&g.engine->create_object("B").add_component<BoidCreature>());
        g.frames(1);
        for (auto* c : creatures) ids.push_back(c->id.value_or(""));
        return ids;
    };
    const auto a = ids_with_seed(11);
    EXPECT_EQ(a, ids_with_seed(11));
    EXPECT_NE(a, ids_with_seed(12));
    // Within one run the ids must differ too, so creatures do not each restart the sequence.
    EXPECT_NE(a[0], a[1]);
}

TEST_F(BoidFlockTest, AMemberWithoutACreatureIsNamedAndTheRestFlyOn) {
    auto& script = make_flock({{0, 0, 0}, {5, 0, 0}});
    auto& rock = f.engine->create_object("Rock");
    rock.set_position({2, 0, 0});
    // The list becomes Bird0, Rock, Bird1, and after the next line an empty handle, which is why
    // the warnings name members 1 and 3.
    script.otherBoidObjects.insert(script.otherBoidObjects.begin() + 1, rock.ref());
    script.otherBoidObjects.push_back(ObjectRef());
    f.frames(1);
    EXPECT_TRUE(f.logged(LogLevel::Warning, "BoidScript on \"Flock\": member 1 (\"Rock\") has no BoidCreature"));
    EXPECT_TRUE(f.logged(LogLevel::Warning, "BoidScript on \"Flock\": member 3 is none"));
    EXPECT_EQ(script.memberCount(), 2);
    // Bird1 alone, 5 away, gives 2.5. If the rock at 2 counted, the centre would be at 3.5, t
    // would be 0.35 and the pull 1.225.
    EXPECT_EQ(creature("Bird0").velocity, Vec3(2.5f, 0, 0)) << "the rock does not count as a neighbour";
    const auto warnings = std::count_if(f.lines.begin(), f.lines.end(),
                                        [](const testing::LogLine& l) { return l.level == LogLevel::Warning; });
    f.frames(5);
    EXPECT_EQ(std::count_if(f.lines.begin(), f.lines.end(),
                            [](const testing::LogLine& l) { return l.level == LogLevel::Warning; }),
              warnings)
        << "said once, not every frame";
}

TEST_F(BoidFlockTest, AMemberDestroyedLeavesTheFlockAndAMemberAddedJoinsIt) {
    auto& script = make_flock({{0, 0, 0}, {5, 0, 0}, {-5, 0, 0}});
    f.frames(1);
    f.engine->destroy(f.object("Flock/Bird2"));
    f.frames(1);  // destroyed at the end of this frame
    // Zeroed so that the velocity after the next frame is the pull of that frame alone.
    for (const char* name : {"Bird0", "Bird1"}) creature(name).velocity = {0, 0, 0};
    // Read before the frame runs, since the pull is worked out from the positions the birds have
    // before they move.
    const Vec3 p0 = f.object("Flock/Bird0").position();
    const Vec3 p1 = f.object("Flock/Bird1").position();
    f.frames(1);
    const Vec3 offset = p1 - p0;
    // The same rule as in the cohesion cases, with the default radius of 10. Had Bird2 still
    // counted from the far side, the centre of the neighbours would lie elsewhere.
    EXPECT_NEAR(creature("Bird0").velocity.x, offset.x * (glm::length(offset) / 10), 1e-5)
        << "pulled by Bird1 alone";
    EXPECT_TRUE(f.errors().empty());

    auto& late = f.engine->create_object("Late", &f.object("Flock"));
    late.set_position(p0 + Vec3(0, 3, 0));
    auto& late_creature = late.add_component<BoidCreature>();
    late_creature.maxSpeed = 100;
    // Added to the list after the flock has already run, so the script must take up members beyond
    // those it saw at first.
    script.otherBoidObjects.push_back(late.ref());
    f.frames(1);
    // Bird0, Bird1 and the late one; the destroyed Bird2 is not counted.
    EXPECT_EQ(script.memberCount(), 3);
    // It starts 3 above Bird0's earlier place and the others stay level, so their centre lies
    // below it and the pull points down.
    EXPECT_LT(late_creature.velocity.y, 0) << "pulled down toward the others";
}

}  // namespace
}  // namespace lbar::creatures

// Great-circle geometry and the walks built on it, checked against PROJ's geodesics
// on a sphere of the same radius.
#include <geodesic.h>
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "sim/geodesic.h"
#include "sim/track.h"

namespace lbar::sim {
namespace {

struct Reference {
    double distance, bearing;
};

// A flattening of 0 turns PROJ's ellipsoid into a sphere, so its results can be compared directly
// with the great-circle formulas. PROJ gives azimuths from -180 to 180; adding 360 and taking the
// remainder brings them to 0 up to 360, for example -30 to 330.
Reference proj_inverse(LatLon a, LatLon b) {
    geod_geodesic g;
    geod_init(&g, kEarthRadius, 0);
    double s12 = 0, azi1 = 0, azi2 = 0;
    geod_inverse(&g, a.lat, a.lon, b.lat, b.lon, &s12, &azi1, &azi2);
    return {s12, std::fmod(azi1 + 360.0, 360.0)};
}

LatLon proj_direct(LatLon a, double bearing, double distance) {
    geod_geodesic g;
    geod_init(&g, kEarthRadius, 0);
    LatLon out;
    double azi2 = 0;
    geod_direct(&g, a.lat, a.lon, bearing, distance, &out.lat, &out.lon, &azi2);
    return out;
}

// Metres between two points, for comparing positions.
double gap(LatLon a, LatLon b) { return great_circle_distance(a, b); }

TEST(Geodesic, OneDegreeAlongTheEquatorAndAlongAMeridian) {
    const double degree = kEarthRadius * std::numbers::pi / 180;  // 111195.08 m
    EXPECT_NEAR(great_circle_distance({0, 0}, {0, 1}), degree, 1e-6);
    EXPECT_NEAR(initial_bearing({0, 0}, {0, 1}), 90, 1e-12);
    EXPECT_NEAR(great_circle_distance({10, 20}, {11, 20}), degree, 1e-6);
    EXPECT_NEAR(initial_bearing({10, 20}, {11, 20}), 0, 1e-12);
    EXPECT_NEAR(initial_bearing({11, 20}, {10, 20}), 180, 1e-12);
    const LatLon mid = interpolate({0, 0}, {0, 1}, 0.5);
    EXPECT_NEAR(mid.lat, 0, 1e-12);
    EXPECT_NEAR(mid.lon, 0.5, 1e-12);
}

TEST(Geodesic, DistanceBearingAndPointsOnTheWayMatchProj) {
    const struct {
        const char* name;
        LatLon a, b;
    } cases[] = {
        {"a short walk", {46.5191, 6.6323}, {46.5200, 6.6330}},
        {"Paris to London", {48.8566, 2.3522}, {51.5074, -0.1278}},
        {"across the antimeridian", {10, 179.5}, {-5, -179}},
        {"over the pole", {89.9, 0}, {89.9, 180}},
        {"south, a long way", {-33.87, 151.21}, {-53.16, -70.91}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Reference ref = proj_inverse(c.a, c.b);
        // The tolerance grows with the distance, one part in 10^9, and has a floor of a micrometre
        // so that the short walk is not held to less than rounding allows.
        EXPECT_NEAR(great_circle_distance(c.a, c.b), ref.distance, 1e-9 * ref.distance + 1e-6);
        EXPECT_NEAR(initial_bearing(c.a, c.b), ref.bearing, 1e-7);
        for (double f : {0.1, 0.5, 0.9}) {
            // The wanted point comes from PROJ alone, going the fraction of the distance along the
            // first bearing. Both ways of finding it are held to within a millimetre:
            // interpolating between the ends and travelling from the start.
            const LatLon want = proj_direct(c.a, ref.bearing, f * ref.distance);
            EXPECT_LT(gap(interpolate(c.a, c.b, f), want), 1e-3) << f;
            EXPECT_LT(gap(destination(c.a, ref.bearing, f * ref.distance), want), 1e-3) << f;
        }
        // The end of the antimeridian case lies at -179, reached by going east from 179.5. Without
        // wrapping, the longitude would come out as 181.
        EXPECT_LE(std::abs(destination(c.a, ref.bearing, ref.distance).lon), 180);
    }
}

TEST(Geodesic, InterpolationGivesTheEndpointsExactly) {
    const LatLon a{46.5191, 6.6323}, b{-12.25, 130.875};
    // Fractions outside 0 to 1 are held to the nearer end. The comparison is exact because the
    // endpoint itself must be returned, not a value recomputed through sines and cosines.
    for (double f : {-1.0, 0.0}) {
        EXPECT_EQ(interpolate(a, b, f).lat, a.lat);
        EXPECT_EQ(interpolate(a, b, f).lon, a.lon);
    }
    for (double f : {1.0, 2.0}) {
        EXPECT_EQ(interpolate(a, b, f).lat, b.lat);
        EXPECT_EQ(interpolate(a, b, f).lon, b.lon);
    }
    // Opposite points have no one great circle: any half-way point is a quarter
    // round from both, and never NaN.
    const LatLon half = interpolate({0, 0}, {0, 180}, 0.5);
    EXPECT_NEAR(gap(half, {0, 0}), kEarthRadius * std::numbers::pi / 2, 1e-3);
}

TEST(WalkTrack, OneFixASecondAtTheSpeedAndTheTargetExactlyLast) {
    const LatLon from{46.5191, 6.6323};
    const LatLon to = destination(from, 30, 101);  // 50.5 s at 2 m/s
    const Track walk = Track::walk(from, to, 2.0, 10.0);
    // The count is rounded up: 50.5 s needs 51 fixes. The first comes one second after the start
    // time of 10, so they run from 11 to 61, and the last one covers only the remaining metre.
    ASSERT_EQ(walk.size(), 51u);
    // The last fix is left out of the loop because it does not follow the 2 m step: by the formula
    // it would lie at 102 m, beyond the target at 101 m.
    for (std::size_t i = 0; i + 1 < walk.size(); ++i) {
        const TrackFix f = walk.fix(i);
        EXPECT_DOUBLE_EQ(f.time, 11.0 + static_cast<double>(i));
        EXPECT_NEAR(gap(from, {f.lat, f.lon}), 2.0 * static_cast<double>(i + 1), 1e-6) << i;
        EXPECT_NEAR(initial_bearing(from, {f.lat, f.lon}), 30, 1e-6) << i;
    }
    const TrackFix last = walk.fix(50);
    EXPECT_EQ(last.time, 61.0);
    EXPECT_EQ(last.lat, to.lat);
    EXPECT_EQ(last.lon, to.lon);

    // A distance that the speed divides takes just that long.
    EXPECT_EQ(Track::walk(from, destination(from, 200, 100), 2.0, 0).size(), 50u);
    // A step shorter than a second still takes one fix, a second later.
    const Track shuffle = Track::walk(from, destination(from, 0, 0.5), 1.4, 3);
    // 0.5 m at 1.4 m/s takes about 0.36 s, which is rounded up to one whole second: the start time
    // 3 gives a fix at 4.
    ASSERT_EQ(shuffle.size(), 1u);
    EXPECT_EQ(shuffle.fix(0).time, 4.0);
    EXPECT_TRUE(Track::walk(from, from, 1.4, 0).finished()) << "no distance, no fixes";
}

TEST(WalkTrack, TakeDueGivesTheLatestFixDueOnceAndSkipsTheOnesAFrameJumpedOver) {
    const LatLon from{0, 0};
    Track walk = Track::walk(from, destination(from, 90, 10), 1.0, 5.0);  // fixes at 6 .. 15
    EXPECT_FALSE(walk.take_due(5.99));
    ASSERT_TRUE(walk.take_due(6.0));
    EXPECT_FALSE(walk.take_due(6.5)) << "each fix is given once";
    // The fixes at 7, 8 and 9 are all due by 9.5. Only the one at 9 is returned, and the two
    // before it are used up with it.
    const auto jumped = walk.take_due(9.5);
    ASSERT_TRUE(jumped);
    EXPECT_EQ(jumped->time, 9.0);
    const auto end = walk.take_due(1000);
    ASSERT_TRUE(end);
    EXPECT_EQ(end->time, 15.0);
    EXPECT_TRUE(walk.finished());
    EXPECT_FALSE(walk.take_due(2000));

    Track replay({{1.0, 1, 1}, {2.0, 2, 2}, {2.0, 3, 3}, {4.0, 4, 4}});
    EXPECT_FALSE(replay.take_due(0.5));
    // Three fixes are due at 2.0, the one at 1.0 and both at 2.0. The later of the equal pair is
    // given, and the fix at 4.0 stays, so the track is not finished yet.
    const auto same_time = replay.take_due(2.0);
    ASSERT_TRUE(same_time);
    EXPECT_EQ(same_time->lat, 3) << "of fixes at the same time the last one wins";
    EXPECT_FALSE(replay.finished());
    EXPECT_EQ(replay.take_due(4.0)->lat, 4);
    EXPECT_TRUE(replay.finished());
}

}  // namespace
}  // namespace lbar::sim

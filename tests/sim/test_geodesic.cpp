// Geodesics on the WGS 84 ellipsoid and the walks built on them, checked against
// GeographicLib's exact solution (elliptic integrals, not the series the simulator
// uses) and against PROJ's own geodesic code.
#include <GeographicLib/GeodesicExact.hpp>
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

const GeographicLib::GeodesicExact& exact() { return GeographicLib::GeodesicExact::WGS84(); }

Reference exact_inverse(LatLon a, LatLon b) {
    double s12 = 0, azi1 = 0, azi2 = 0;
    exact().Inverse(a.lat, a.lon, b.lat, b.lon, s12, azi1, azi2);
    return {s12, std::fmod(azi1 + 360.0, 360.0)};
}

LatLon exact_direct(LatLon a, double bearing, double distance) {
    LatLon out;
    exact().Direct(a.lat, a.lon, bearing, distance, out.lat, out.lon);
    return out;
}

// PROJ's port of the same algorithms, on the WGS 84 axis and flattening.
Reference proj_inverse(LatLon a, LatLon b) {
    geod_geodesic g;
    geod_init(&g, 6378137, 1 / 298.257223563);
    double s12 = 0, azi1 = 0, azi2 = 0;
    geod_inverse(&g, a.lat, a.lon, b.lat, b.lon, &s12, &azi1, &azi2);
    return {s12, std::fmod(azi1 + 360.0, 360.0)};
}

// Metres between two points, for comparing positions.
double gap(LatLon a, LatLon b) { return exact_inverse(a, b).distance; }

TEST(Geodesic, OneDegreeAlongTheEquatorAndAlongAMeridianOnTheEllipsoid) {
    // The equator is a circle of the semi-major axis; a degree of meridian is shorter
    // at the equator than near the poles, as the flattening makes it.
    EXPECT_NEAR(geodesic_distance({0, 0}, {0, 1}), 6378137 * std::numbers::pi / 180, 1e-6);  // 111319.49 m
    EXPECT_NEAR(initial_bearing({0, 0}, {0, 1}), 90, 1e-12);
    EXPECT_NEAR(geodesic_distance({0, 20}, {1, 20}), 110574.389, 1e-3);
    EXPECT_GT(geodesic_distance({80, 20}, {81, 20}), geodesic_distance({0, 20}, {1, 20}) + 1000);
    EXPECT_NEAR(initial_bearing({10, 20}, {11, 20}), 0, 1e-12);
    EXPECT_NEAR(initial_bearing({11, 20}, {10, 20}), 180, 1e-12);
    const LatLon mid = interpolate({0, 0}, {0, 1}, 0.5);
    EXPECT_NEAR(mid.lat, 0, 1e-12);
    EXPECT_NEAR(mid.lon, 0.5, 1e-12);
}

TEST(Geodesic, DistanceBearingAndPointsOnTheWayMatchTheExactSolution) {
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
        const Reference ref = exact_inverse(c.a, c.b);
        EXPECT_NEAR(geodesic_distance(c.a, c.b), ref.distance, 1e-9 * ref.distance + 1e-6);
        EXPECT_NEAR(initial_bearing(c.a, c.b), ref.bearing, 1e-7);
        const Reference proj = proj_inverse(c.a, c.b);
        EXPECT_NEAR(geodesic_distance(c.a, c.b), proj.distance, 1e-9 * ref.distance + 1e-6);
        EXPECT_NEAR(initial_bearing(c.a, c.b), proj.bearing, 1e-7);
        for (double f : {0.1, 0.5, 0.9}) {
            const LatLon want = exact_direct(c.a, ref.bearing, f * ref.distance);
            EXPECT_LT(gap(interpolate(c.a, c.b, f), want), 1e-3) << f;
            EXPECT_LT(gap(destination(c.a, ref.bearing, f * ref.distance), want), 1e-3) << f;
        }
        EXPECT_LE(std::abs(destination(c.a, ref.bearing, ref.distance).lon), 180);
    }
}

TEST(Geodesic, InterpolationGivesTheEndpointsExactly) {
    const LatLon a{46.5191, 6.6323}, b{-12.25, 130.875};
    for (double f : {-1.0, 0.0}) {
        EXPECT_EQ(interpolate(a, b, f).lat, a.lat);
        EXPECT_EQ(interpolate(a, b, f).lon, a.lon);
    }
    for (double f : {1.0, 2.0}) {
        EXPECT_EQ(interpolate(a, b, f).lat, b.lat);
        EXPECT_EQ(interpolate(a, b, f).lon, b.lon);
    }
    // Opposite points have no one shortest path: the half-way point is on one of
    // them, half the way from both ends, and never NaN.
    const LatLon half = interpolate({0, 0}, {0, 180}, 0.5);
    const double whole = exact_inverse({0, 0}, {0, 180}).distance;
    EXPECT_NEAR(gap(half, {0, 0}), whole / 2, 1e-3);
    EXPECT_NEAR(gap(half, {0, 180}), whole / 2, 1e-3);
}

TEST(Geodesic, AnOffsetInMetresMovesTheFixThatFarThatWay) {
    const LatLon origin{48.855890, 2.297110};
    const struct {
        double east, north;
    } cases[] = {{0, 0}, {5, 0}, {0, -5}, {-3, 4}, {30, 30}};
    for (const auto& c : cases) {
        const LatLon p = offset_by(origin, c.east, c.north);
        const Reference r = exact_inverse(origin, p);
        EXPECT_NEAR(r.distance, std::hypot(c.east, c.north), 1e-6) << c.east << " " << c.north;
        if (r.distance > 0) {
            const double rad = r.bearing * std::numbers::pi / 180;
            EXPECT_NEAR(r.distance * std::sin(rad), c.east, 1e-6);
            EXPECT_NEAR(r.distance * std::cos(rad), c.north, 1e-6);
        }
    }
}

TEST(WalkTrack, OneFixASecondAtTheSpeedAlongTheExactGeodesicAndTheTargetExactlyLast) {
    const LatLon from{46.5191, 6.6323};
    const LatLon to = destination(from, 30, 101);  // 50.5 s at 2 m/s
    const Track walk = Track::walk(from, to, 2.0, 10.0);
    ASSERT_EQ(walk.size(), 51u);
    for (std::size_t i = 0; i + 1 < walk.size(); ++i) {
        const TrackFix f = walk.fix(i);
        EXPECT_DOUBLE_EQ(f.time, 11.0 + static_cast<double>(i));
        EXPECT_NEAR(gap(from, {f.lat, f.lon}), 2.0 * static_cast<double>(i + 1), 1e-6) << i;
        EXPECT_NEAR(exact_inverse(from, {f.lat, f.lon}).bearing, 30, 1e-6) << i;
        EXPECT_LT(gap({f.lat, f.lon}, exact_direct(from, 30, 2.0 * static_cast<double>(i + 1))), 1e-6) << i;
    }
    const TrackFix last = walk.fix(50);
    EXPECT_EQ(last.time, 61.0);
    EXPECT_EQ(last.lat, to.lat);
    EXPECT_EQ(last.lon, to.lon);

    // A distance that the speed divides takes just that long.
    EXPECT_EQ(Track::walk(from, destination(from, 200, 100), 2.0, 0).size(), 50u);
    // A step shorter than a second still takes one fix, a second later.
    const Track shuffle = Track::walk(from, destination(from, 0, 0.5), 1.4, 3);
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

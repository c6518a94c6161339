// Ray casts from a screen point against the planes the session found, by the kinds
// asked for, and the simulated session's planes through add, update, remove and reset.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ar/simulated_ar_session.h"

namespace lbar {
namespace {

using K = ArHitKind;

// A camera at the origin looking along +Z on a 100 x 100 screen: its centre is (50, 50).
CameraView camera() {
    CameraView c;
    c.width = 100;
    c.height = 100;
    return c;
}

// A wall facing the camera at depth z, 2 x 2 m unless told.
ArPlane wall(const std::string& id, float z, Vec2 size = {2, 2}) { return {id, {0, 0, z}, size, {0, 0, -1}, {}, false}; }

std::vector<std::string> hit_ids(const std::vector<ArRaycastHit>& hits) {
    std::vector<std::string> out;
    for (const auto& h : hits) out.push_back(h.plane_id + ":" + std::string(ar_hit_kind_name(h.kind)));
    return out;
}

TEST(ArRaycast, KindsPickWhichPartsOfAPlaneCountAndHitsComeNearestFirst) {
    // A small wall off the centre line: the centre ray misses its rectangle.
    ArPlane offset = wall("offset", 3);
    offset.center = {5, 0, 3};
    // A triangle in the lower left of its bounds: the centre ray is inside the
    // bounds but outside the polygon.
    ArPlane triangle = wall("triangle", 4);
    triangle.polygon = {{-1, -1}, {0.5f, -1}, {-1, 0.5f}};
    ArPlane estimate = wall("estimate", 1, {0.5f, 0.5f});
    estimate.estimated = true;
    const std::vector<ArPlane> planes = {wall("far", 6), triangle, offset, estimate, wall("behind", -2)};
    struct Case {
        const char* name;
        ArHitKind kinds;
        Vec2 screen;
        std::vector<std::string> hits;
    };
    const Case cases[] = {
        {"polygon", K::PlaneWithinPolygon, {50, 50}, {"far:within_polygon"}},
        {"bounds", K::PlaneWithinBounds, {50, 50}, {"triangle:within_bounds", "far:within_bounds"}},
        {"infinity", K::PlaneWithinInfinity, {50, 50},
         {"offset:within_infinity", "triangle:within_infinity", "far:within_infinity"}},
        {"estimated", K::PlaneEstimated, {50, 50}, {"estimate:estimated"}},
        {"the narrowest kind that matched",
         K::PlaneWithinPolygon | K::PlaneWithinBounds | K::PlaneWithinInfinity, {50, 50},
         {"offset:within_infinity", "triangle:within_bounds", "far:within_polygon"}},
        {"all", K::AllPlanes, {50, 50},
         {"estimate:estimated", "offset:within_infinity", "triangle:within_bounds", "far:within_polygon"}},
        {"none asked", K::None, {50, 50}, {}},
        // The top right corner looks past every rectangle; only infinite planes are hit.
        {"off to the side", K::PlaneWithinBounds | K::PlaneEstimated, {99, 99}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(hit_ids(raycast_planes(planes, camera(), c.screen, c.kinds)), c.hits);
    }
}

TEST(ArRaycast, AHitHasThePointThePlanesTurnAndTheDistanceFromTheCamera) {
    CameraView cam = camera();
    cam.position = {0, 1.5f, 0};
    cam.rotation = look_rotation(normalized(Vec3(0, -1.5f, 2)));
    const ArPlane floor{"floor", {0, 0, 2}, {4, 4}, {0, 1, 0}, {}, false};
    const auto hits = raycast_planes({floor}, cam, {50, 50}, K::PlaneWithinPolygon);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_NEAR(hits[0].pose.position.x, 0, 1e-4);
    EXPECT_NEAR(hits[0].pose.position.y, 0, 1e-4);
    EXPECT_NEAR(hits[0].pose.position.z, 2, 1e-4);
    EXPECT_NEAR(hits[0].distance, 2.5f, 1e-4);
    EXPECT_TRUE(approx_equal(hits[0].pose.rotation * Vec3(0, 1, 0), Vec3(0, 1, 0)));
    // A ray along the plane hits nothing.
    cam.rotation = Quat(1, 0, 0, 0);
    cam.position = {0, 0, 0};
    EXPECT_TRUE(raycast_planes({floor}, cam, {50, 50}, K::AllPlanes).empty());
}

TEST(ArRaycast, APlanesRotationTurnsUpOntoItsNormal) {
    for (const Vec3 n : {Vec3(0, 1, 0), Vec3(0, -1, 0), Vec3(0, 0, -1), Vec3(1, 1, 0)}) {
        const ArPlane p{"p", {}, {1, 1}, n, {}, false};
        EXPECT_TRUE(approx_equal(p.rotation() * Vec3(0, 1, 0), normalized(n)));
    }
}

TEST(SimulatedArSession, PlanesAreFoundInTheNextFrameAndAResetDropsThemUntilTheFrameAfter) {
    SimulatedArSession ar;
    EXPECT_EQ(ar.add_plane(wall("a", 2)), "");
    EXPECT_EQ(ar.add_plane(wall("a", 3)), "there is a plane \"a\" already");
    EXPECT_TRUE(ar.planes().empty()) << "not found before the session's step";
    ar.advance_frame(1);
    ASSERT_EQ(ar.planes().size(), 1u);
    EXPECT_EQ(ar.raycast(camera(), {50, 50}, K::PlaneWithinPolygon).size(), 1u);

    EXPECT_EQ(ar.update_plane("a", Vec3(0, 0, 5), std::nullopt, std::nullopt), "");
    EXPECT_EQ(ar.update_plane("b", std::nullopt, std::nullopt, std::nullopt), "there is no plane \"b\"");
    ar.advance_frame(2);
    EXPECT_EQ(ar.planes()[0].center, Vec3(0, 0, 5));
    EXPECT_EQ(ar.planes()[0].size, Vec2(2, 2)) << "an update keeps what it does not name";

    ar.reset();
    EXPECT_TRUE(ar.planes().empty());
    EXPECT_TRUE(ar.raycast(camera(), {50, 50}, K::AllPlanes).empty());
    ar.advance_frame(3);
    EXPECT_EQ(ar.planes().size(), 1u) << "still in view: found again";

    EXPECT_EQ(ar.remove_plane("a"), "");
    EXPECT_EQ(ar.remove_plane("a"), "there is no plane \"a\"");
    ar.advance_frame(4);
    EXPECT_TRUE(ar.planes().empty());
}

}  // namespace
}  // namespace lbar

// The attitude for a view: fed through the camera tracker's turn it gives that view.
#include <gtest/gtest.h>

#include "geo/ar_camera_tracker.h"
#include "sim/view_attitude.h"
#include "support/engine_fixture.h"

namespace lbar::sim {
namespace {

// The same declination goes into making the attitude and into the tracker's turn, so it must
// cancel out: the expected direction depends on yaw and pitch alone. Yaw runs from north (+z)
// through east (+x), and positive pitch looks up.
TEST(ViewAttitude, TheTrackerLooksWhereTheAttitudeWasMadeToLook) {
    struct Case {
        float yaw, pitch, declination;
        Vec3 forward;
    };
    // Sine and cosine of 45 degrees, about 0.7071.
    const float s = std::sqrt(0.5f);
    const Case cases[] = {
        {0, 0, 11.3f, {0, 0, 1}},    // north
        {90, 0, 0, {1, 0, 0}},       // east
        {180, 0, 25, {0, 0, -1}},    // south
        {0, 45, 11.3f, {0, s, s}},   // north, half-way up
        {270, -45, 3, {-s, -s, 0}},  // west, half-way down
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.yaw << " " << c.pitch << " " << c.declination);
        const Quat a = attitude_for_view(c.yaw, c.pitch, c.declination);
        const Quat camera = geo::ARCameraTrackerNew::camera_rotation(a, c.declination, true);
        const Vec3 f = camera * Vec3(0, 0, 1);
        EXPECT_NEAR(f.x, c.forward.x, 1e-5f);
        EXPECT_NEAR(f.y, c.forward.y, 1e-5f);
        EXPECT_NEAR(f.z, c.forward.z, 1e-5f);
        // The forward vector says nothing about roll. At 45 degrees of pitch an upright camera's
        // up vector has y of about 0.71, which clears the limit.
        const Vec3 up = camera * Vec3(0, 1, 0);
        EXPECT_GT(up.y, 0.5f) << "the camera is held upright";
    }
}

TEST(ViewAttitude, AimingFindsTheWayFromTheCameraToTheObject) {
    testing::EngineFixture f;
    f.engine->activate_scene_now("Start");
    std::string why;
    EXPECT_FALSE(view_towards(*f.engine, "Statue", why));
    EXPECT_NE(why.find("ARCamera"), std::string::npos);
    f.engine->create_object("ARCamera").set_position({0, 1, 0});
    EXPECT_FALSE(view_towards(*f.engine, "Statue", why));
    EXPECT_NE(why.find("Statue"), std::string::npos);
    // The offset from the camera is (10, 10, 10): yaw is atan(10/10) = 45 degrees and pitch is
    // atan(10/14.142) = 35.2644 degrees. The camera's height of 1 has to be subtracted for this to
    // hold.
    f.engine->create_object("Statue").set_position({10, 11, 10});
    const auto view = view_towards(*f.engine, "Statue", why);
    ASSERT_TRUE(view);
    EXPECT_NEAR(view->x, 45, 1e-4f);
    EXPECT_NEAR(view->y, 35.2644f, 1e-3f);
}

}  // namespace
}  // namespace lbar::sim

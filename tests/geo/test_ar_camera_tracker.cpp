// The AR camera: gyroscope orientation with the declination, position checks every
// two seconds and the glide between them.
#include <gtest/gtest.h>

#include "geo/ar_camera_tracker.h"
#include "geo/lbar_global_settings.h"
#include "support/engine_fixture.h"

namespace lbar::geo {
namespace {

// Drives an AR camera tracker through a simulated engine, frame by frame, and compares its
// transform with positions worked out from the same static settings. One fixture sets a start
// coordinate and a location fix before it builds the camera; the other leaves both out, so the
// first usable fix has to become the origin. The settings are shared static state, so they must be
// set before the frames that read them. Time is counted in frames: at the 60 per second target,
// 120 frames span the two seconds between position checks.
void expect_near(const Vec3& a, const Vec3& b, float tol) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

class TrackerTest : public ::testing::Test {
protected:
    TrackerTest() {
        f.engine->activate_scene_now("Start");
        LBARGlobalSettings::runInDemoMode = false;
        LBARGlobalSettings::SetStartCoordinate(48.8576, 2.2957);
        f.location.set_fix(48.8576, 2.2957);
    }
    // The object is inactive while the component, the lock flag and the scene position are set, so
    // all three are in place when the tracker comes alive. Set later, the lock could miss the
    // first check.
    ARCameraTrackerNew& tracker(bool lock = false) {
        auto& rig = f.engine->create_object("ARCamera");
        rig.set_active(false);
        auto& t = rig.add_component<ARCameraTrackerNew>();
        t.lockMovement = lock;
        rig.set_position({50, 3, -20});  // where the scene put it
        rig.set_active(true);
        return t;
    }
    // The result depends on the settings at the moment of the call, the jump included: after
    // setJump the same latitude and longitude give another point. Call it again after a change
    // rather than keep an old value.
    Vec3 device_position(double lat, double lon) const {
        return {LBARGlobalSettings::GetUnityCoordinateXDirectCameara(lat, lon), 1,
                LBARGlobalSettings::GetUnityCoordinateZDirectCamera(lat, lon)};
    }
    testing::EngineFixture f;
};

TEST(CameraRotation, TheDeclinationTurnsTheWholeViewAboutTheVertical) {
    // The tilted second attitude matters. With the identity the camera looks straight down, and a
    // turn about the vertical leaves that direction as it was, so the declination would not show.
    const Quat attitudes[] = {Quat(1, 0, 0, 0), glm::normalize(Quat(0.9f, 0.3f, -0.2f, 0.1f))};
    for (const Quat& a : attitudes) {
        const Quat base = ARCameraTrackerNew::camera_rotation(a, 0, true);
        const Quat turned = ARCameraTrackerNew::camera_rotation(a, 30, true);
        const Quat about_y = glm::angleAxis(glm::radians(30.0f), Vec3(0, 1, 0));
        expect_near(turned * Vec3(0, 0, 1), about_y * (base * Vec3(0, 0, 1)), 1e-5f);
        // The hand change is a half turn about the camera's own forward axis.
        const Quat plain = ARCameraTrackerNew::camera_rotation(a, 0, false);
        expect_near(base * Vec3(0, 0, 1), plain * Vec3(0, 0, 1), 1e-5f);
        // A half turn about forward leaves forward alone and flips right, so this sign tells the
        // two hand settings apart where the line above cannot.
        expect_near(base * Vec3(1, 0, 0), -(plain * Vec3(1, 0, 0)), 1e-5f);
    }
    // A device lying flat, screen up, looks straight down; upright (pitched 90 about X),
    // it looks along the horizon.
    const Quat flat = ARCameraTrackerNew::camera_rotation(Quat(1, 0, 0, 0), 0, true);
    expect_near(flat * Vec3(0, 0, 1), {0, -1, 0}, 1e-5f);
}

TEST_F(TrackerTest, TheFirstCheckPlacesTheCameraAtTheDeviceAtOnce) {
    auto& t = tracker();
    f.frames(1);
    expect_near(t.game_object().position(), device_position(48.8576, 2.2957), 1e-3f);
    // Compared exactly, since height does not come from the fix: the scene's 3 must be replaced by
    // 1.
    EXPECT_EQ(t.game_object().position().y, 1) << "the camera stands at height 1";
    EXPECT_TRUE(f.device.gyro_enabled());
    EXPECT_EQ(f.engine->time().target_frame_rate, 60);
}

TEST_F(TrackerTest, LaterMovesGlideAndArriveWithinTwoSeconds) {
    auto& t = tracker();
    f.frames(1);
    const Vec3 start = t.game_object().position();
    // The step of 0.0004 degrees is about 44.5 metres on the ground; the Mercator scale at this
    // latitude, about 1.52, stretches it to the 67 units.
    f.location.set_fix(48.8580, 2.2957);  // about 67 units north
    const Vec3 target = device_position(48.8580, 2.2957);
    f.frames(120);  // the next check, two seconds after the first
    ASSERT_TRUE(t.positionChanged);
    const float before = glm::length(target - t.game_object().position());
    // The ratio of remaining distances is tested, so the result does not depend on how far the
    // glide had got: 119/120 is about 0.9917.
    f.frames(1);
    const float after = glm::length(target - t.game_object().position());
    EXPECT_NEAR(after / before, 1 - 1.0f / 120, 1e-3f) << "1/120 of the way a frame while the change is fresh";
    f.frames(119);
    EXPECT_FALSE(t.positionChanged) << "the next check finds no change";
    // At 1/120 a frame, 120 frames leave about 0.37 of the distance, some 25 of 67 units, so the
    // camera must still be on its way here.
    EXPECT_GT(glm::length(target - t.game_object().position()), 1.0f);
    f.frames(121);
    EXPECT_TRUE(approx_equal(t.game_object().position(), target));
    EXPECT_FALSE(t.moveCamera) << "stopped once it stands on its target";
    EXPECT_NE(start, target);
}

TEST_F(TrackerTest, LockedMovementTurnsButNeverMoves) {
    auto& t = tracker(true);
    // Upright, the camera looks along the horizon, where the declination is visible in its forward
    // direction.
    f.device.set_attitude(glm::angleAxis(glm::radians(90.0f), Vec3(1, 0, 0)));
    f.frames(3);
    EXPECT_EQ(t.game_object().position(), Vec3(50, 3, -20));
    expect_near(t.game_object().forward(),
                ARCameraTrackerNew::camera_rotation(f.device.attitude(), 11.3f, true) * Vec3(0, 0, 1), 1e-5f);
}

TEST_F(TrackerTest, AForcedCheckAppliesAJumpAndMockPositionsAreFollowed) {
    auto& t = tracker();
    f.frames(1);
    LBARGlobalSettings::setJump(48.8576, 2.2957, 48.8590, 2.2990);
    // The provider's fix has not changed and the next regular check is two seconds away; the flag
    // asks for a check now.
    t.forceUpdate = true;
    f.frames(120 * 4);  // the forced check, its two seconds of fresh change, then the glide
    expect_near(t.game_object().position(), device_position(48.8576, 2.2957), 1e-3f);
    // This compares against the jump's destination without going through the jump. The zero
    // arguments work because X follows from longitude alone and Z from latitude alone.
    expect_near(t.game_object().position(), Vec3(LBARGlobalSettings::GetUnityCoordinateXDirect(0, 2.2990), 1,
                                                 LBARGlobalSettings::GetUnityCoordinateZDirect(48.8590, 0)),
                0.05f);
    // With equal from and to points the jump has no length, so only the mock position decides the
    // next target.
    LBARGlobalSettings::setJump(0, 0, 0, 0);
    LBARGlobalSettings::useMockGPS = true;
    LBARGlobalSettings::mockGPSLat = 48.8560;
    LBARGlobalSettings::mockGPSLon = 2.2980;
    f.frames(120 * 4);
    expect_near(t.game_object().position(), device_position(48.8560, 2.2980), 1e-3f);
}

TEST_F(TrackerTest, DemoModeUsesTheGlobalDemoStartUnlessTheSceneGivesOne) {
    // Overrides the fixture's false, and like the demo start it must be set before the tracker is
    // created.
    LBARGlobalSettings::runInDemoMode = true;
    LBARGlobalSettings::demoStartLat = 48.1;
    LBARGlobalSettings::demoStartLon = 2.1;
    auto& t = tracker();
    f.frames(1);
    EXPECT_TRUE(t.demoMode);
    EXPECT_EQ(LBARGlobalSettings::startCoordinateDemo[0], 48.1);
    EXPECT_EQ(LBARGlobalSettings::startCoordinateDemo[1], 2.1);
}

// A scene entered without a screen that sets the start coordinate.
class FirstFixTest : public ::testing::Test {
protected:
    FirstFixTest() {
        f.engine->activate_scene_now("Start");
        LBARGlobalSettings::runInDemoMode = false;
    }
    ARCameraTrackerNew& tracker() {
        auto& t = f.engine->create_object("ARCamera").add_component<ARCameraTrackerNew>();
        t.game_object().set_position({0, 1, 0});
        return t;
    }
    // Works out the expected whole-number origin through the real setter, copies it, then resets
    // the settings so the test starts without a start coordinate. Callers set runInDemoMode again
    // afterwards.
    static std::array<std::int32_t, 2> mercator_origin(double lat, double lon) {
        LBARGlobalSettings::SetStartCoordinate(lat, lon);
        const auto origin = LBARGlobalSettings::startCoordinate;
        LBARGlobalSettings::ResetProcessState();
        return origin;
    }
    testing::EngineFixture f;
};

TEST_F(FirstFixTest, WithoutAStartCoordinateTheFirstFixBecomesTheOrigin) {
    const auto expected = mercator_origin(48.8576, 2.2957);
    LBARGlobalSettings::runInDemoMode = false;
    f.location.set_fix(48.8576, 2.2957);
    auto& t = tracker();
    f.frames(1);
    EXPECT_TRUE(LBARGlobalSettings::startCoordinateSet);
    EXPECT_EQ(LBARGlobalSettings::startCoordinate, expected);
    EXPECT_EQ(LBARGlobalSettings::startCoordinateRaw, (std::array<double, 2>{48.8576, 2.2957}));
    // Near the origin, not millions of units out where floats step by half a unit.
    EXPECT_LT(glm::length(t.game_object().position()), 2.0f);
    EXPECT_TRUE(f.logged(LogLevel::Info, "no start coordinate was set; it is the device position 48.8576, 2.2957"));
}

TEST_F(FirstFixTest, WithoutAFixTheOriginWaitsForTheFirstCheckThatHasOne) {
    auto& t = tracker();
    f.frames(60);
    EXPECT_FALSE(LBARGlobalSettings::startCoordinateSet);
    EXPECT_FALSE(t.placed());
    EXPECT_EQ(t.game_object().position(), Vec3(0, 1, 0)) << "no fix: the camera stays";
    f.location.set_fix(48.8576, 2.2957);
    // Frame 1 made the first check without a fix, so the next falls on frame 121, which is 60 +
    // 61.
    f.frames(61);  // the check two seconds after the first
    EXPECT_TRUE(LBARGlobalSettings::startCoordinateSet);
    EXPECT_EQ(LBARGlobalSettings::startCoordinateRaw, (std::array<double, 2>{48.8576, 2.2957}));
    EXPECT_TRUE(t.placed());
    // The origin is held in whole numbers, so X and Z may each be off by up to one unit. With
    // height 1 that gives at most the square root of 3, about 1.73.
    EXPECT_LT(glm::length(t.game_object().position()), 2.0f);
}

TEST_F(FirstFixTest, AStartCoordinateSetByTheFlowIsKeptAndMockGpsGivesTheFix) {
    LBARGlobalSettings::SetStartCoordinate(48.85, 2.29);
    f.location.set_fix(48.8576, 2.2957);
    tracker();
    f.frames(1);
    EXPECT_EQ(LBARGlobalSettings::startCoordinateRaw, (std::array<double, 2>{48.85, 2.29}));
    EXPECT_FALSE(f.logged(LogLevel::Info, "no start coordinate was set"));

    // A new process with mock GPS and no provider fix at all.
    f.engine->activate_scene_now("Start");
    // Without the reset the 48.85, 2.29 set above would still count as the start coordinate and
    // the mock position would not be taken.
    LBARGlobalSettings::ResetProcessState();
    LBARGlobalSettings::runInDemoMode = false;
    LBARGlobalSettings::useMockGPS = true;
    LBARGlobalSettings::mockGPSLat = 40.4168;
    LBARGlobalSettings::mockGPSLon = -3.7038;
    f.location.set_fix(0, 0);
    tracker();
    f.frames(1);
    EXPECT_EQ(LBARGlobalSettings::startCoordinateRaw, (std::array<double, 2>{40.4168, -3.7038}));
}

}  // namespace
}  // namespace lbar::geo

// Geo-anchored objects: where they stand, when they stop the experience, how they
// lock near the camera and turn with it.
#include <gtest/gtest.h>

#include <functional>

#include "geo/ar_camera_tracker.h"
#include "geo/lbar_global_settings.h"
#include "geo/lbar_object_new.h"
#include "platform/json_record.h"
#include "platform/settings_store.h"
#include "support/engine_fixture.h"

namespace lbar::geo {
namespace {

// Shared base point of both fixtures: it is the start coordinate and the viewing point, and
// targets are given as small offsets from it.
constexpr double kLat = 48.8570;
constexpr double kLon = 2.2960;

// The camera here is a bare object with no tracker, so it stays where a test puts it. Stopping the
// experience shows as the active scene changing from Start to StopLBARScene.
class GeoObjectTest : public ::testing::Test {
protected:
    GeoObjectTest() {
        f.engine->activate_scene_now("Start");
        // With demo mode on, the plain coordinate forms would be shifted by the demo offset and
        // the expected positions would no longer match the records.
        LBARGlobalSettings::runInDemoMode = false;
        // Sets the frame's origin before any object exists, so positions are tens of units rather
        // than millions.
        LBARGlobalSettings::SetStartCoordinate(kLat, kLon);
        camera = &f.engine->create_object("ARCamera");
        camera->set_position({0, 1, 0});
    }
    // A target 20 m north; the viewing point at the start coordinate, radius 15.
    static LBARObjectParameters record(const std::string& uid) {
        LBARObjectParameters p(uid);
        // 0.0002 degrees of latitude is about 22 m on the ground, but about 34 units in the frame,
        // because Mercator stretches lengths by 1 / cos(48.857), roughly 1.52. Distances in the
        // tests are in those units.
        p.targetLatitude = kLat + 0.0002;
        p.targetLongitude = kLon;
        p.coordinateY = -2;
        p.scaleX = p.scaleY = p.scaleZ = 2;
        p.viewingLocationsRestrictionEnabled = true;
        p.viewingLocationLatitude = kLat;
        p.viewingLocationLongitude = kLon;
        p.viewingLocationRadius = 15;
        return p;
    }
    // Creates an object and runs its first frame. It stays inactive until uid and setup are in
    // place, because the uid selects the stored keys. Anything the object should read at its
    // start, such as records, flags or a fix, must therefore be set before this call.
    LBARObjectNew& object(const std::string& uid, const std::function<void(GameObject&, LBARObjectNew&)>& setup = {}) {
        auto& o = f.engine->create_object("Object " + uid);
        o.set_active(false);
        auto& c = o.add_component<LBARObjectNew>();
        c.uid = uid;
        if (setup) setup(o, c);
        o.set_active(true);
        f.frames(1);
        return c;
    }
    // Takes the full key: the suffix _initParams or _initDefaultParams decides which source the
    // record becomes for the object with that uid.
    void store(const std::string& key, const LBARObjectParameters& p) {
        f.settings->set_text(key, record_to_json(p));
    }
    // The camera at a horizontal distance from the viewing point, at height 1.
    void camera_at(const LBARObjectNew& o, float horizontal) {
        // Works on a copy of the record the object was placed by, so the object must have been
        // placed already; the pointer is not checked here.
        LBARObjectParameters p = *o.objectInitParams;
        // The height adds to the distance: a horizontal offset h gives sqrt(h * h + 1).
        camera->set_position(p.viewingPositionUnity() + Vec3(horizontal, 1, 0));
    }
    std::string scene_after_frame() {
        f.frames(1);
        return f.engine->active_scene_name();
    }

    testing::EngineFixture f;
    // Not owned here: the engine holds the object, and a test that enters the scene again has to
    // create a new camera and update this pointer.
    GameObject* camera = nullptr;
};

TEST_F(GeoObjectTest, StoredParametersPlaceTheObjectAndTheRadiusBoundaryCountsAsInside) {
    store("A_initParams", record("A"));
    auto& o = object("A");
    LBARObjectParameters p = record("A");
    EXPECT_EQ(o.game_object().position(), p.targetPositionUnity());
    EXPECT_EQ(o.game_object().local_scale(), Vec3(2, 2, 2));
    EXPECT_FALSE(f.settings->has("A_initDefaultParams")) << "a parameter key writes no default";

    struct Case {
        float horizontal;
        bool inside;
    };
    // With the height of 1 these are distances of 1 and about 14.93, both under the radius of 15.
    for (const Case c : {Case{0, true}, Case{14.9f, true}}) {
        camera_at(o, c.horizontal);
        EXPECT_EQ(scene_after_frame(), "Start") << c.horizontal;
        EXPECT_TRUE(o.locationIsValid);
    }
    camera_at(o, 14.97f);  // 15.003 with the camera's height
    EXPECT_EQ(scene_after_frame(), "StopLBARScene");
    EXPECT_EQ(f.settings->get_int("stopped-ar-location"), 0);
}

TEST_F(GeoObjectTest, ADistanceEqualToTheRadiusIsInside) {
    auto p = record("R");
    // The offset 9, 12 has length 15, but after float rounding of the positions the result may
    // differ slightly from that.
    camera->set_position(p.viewingPositionUnity() + Vec3(9, 12, 0));
    // The radius is therefore computed from the same two positions, so that it equals the object's
    // own distance to the last bit. An object that treated only smaller distances as inside would
    // then fail.
    p.viewingLocationRadius = glm::length(p.viewingPositionUnity() - camera->position());
    store("R_initParams", p);
    auto& o = object("R");
    EXPECT_EQ(o.distance, p.viewingLocationRadius);
    EXPECT_TRUE(o.locationIsValid);
    EXPECT_EQ(scene_after_frame(), "Start");
}

TEST_F(GeoObjectTest, WithoutTheRestrictionTheObjectNeverStopsTheExperience) {
    auto p = record("B");
    p.viewingLocationsRestrictionEnabled = false;
    store("B_initParams", p);
    auto& o = object("B");
    // Far beyond the record's radius of 15, so only the switched-off restriction keeps the scene.
    camera_at(o, 5000);
    EXPECT_EQ(scene_after_frame(), "Start");
}

TEST_F(GeoObjectTest, UnlockedInDebugModeTheObjectStaysButStopsTurning) {
    auto p = record("C");
    // 360 is the value that makes the object follow the camera's yaw every frame; 720 follows
    // once, and 90 is used as a plain angle.
    p.initialRotationY = 360;
    store("C_initParams", p);
    // Set before the object is created, as the flag is taken over into unlockRestrictions when the
    // object starts.
    f.settings->set_int("unlock-stopped", 1);
    auto& o = object("C");
    EXPECT_TRUE(o.unlockRestrictions);
    camera->set_euler_angles({0, 40, 0});
    f.frames(1);
    EXPECT_NEAR(o.game_object().euler_angles().y, 40, 1e-3f) << "turns with the camera inside the area";
    // 100 units is well outside the radius of 15. The camera also turns to 80, so an object still
    // following would leave 40.
    camera_at(o, 100);
    camera->set_euler_angles({0, 80, 0});
    EXPECT_EQ(scene_after_frame(), "Start");
    EXPECT_NEAR(o.game_object().euler_angles().y, 40, 1e-3f) << "outside it stops turning";

    LBARGlobalSettings::debugMode = false;  // outside debug mode the flag is not read
    // Back inside the area before D is created: object() runs a frame, and D has the restriction
    // on and no unlock, so a camera left 100 units away would stop the experience.
    camera_at(o, 0);
    store("D_initParams", record("D"));
    auto& d = object("D");
    EXPECT_FALSE(d.unlockRestrictions);
}

TEST_F(GeoObjectTest, ACoordinatesOnlyDefaultKeepsTheAuthoredPoseAndIsRewritten) {
    auto p = record("E");
    p.coordsOnly = true;
    store("E_initDefaultParams", p);
    // The pose is set before activation, so it counts as authored. Each value differs from the
    // record, which has height -2 and scale 2, so its source can be told.
    auto& o = object("E", [](GameObject& g, LBARObjectNew&) {
        g.set_local_position({0, 7, 0});
        g.set_local_euler_angles({0, 45, 0});
        g.set_local_scale({3, 3, 3});
    });
    EXPECT_NEAR(o.game_object().position().y, 7, 1e-4f);
    EXPECT_NEAR(o.game_object().euler_angles().y, 45, 1e-3f);
    EXPECT_EQ(o.game_object().local_scale(), Vec3(3, 3, 3));
    // The rewritten default is a full record: the coordinates are kept, the height comes from the
    // authored pose, and coordsOnly is cleared so that the next start reads it as complete.
    const auto rewritten = record_from_json<LBARObjectParameters>(*f.settings->get_text("E_initDefaultParams"));
    EXPECT_FALSE(rewritten.coordsOnly);
    EXPECT_EQ(rewritten.targetLatitude, p.targetLatitude);
    EXPECT_FLOAT_EQ(rewritten.coordinateY, 7);
}

TEST_F(GeoObjectTest, WithoutStoredKeysTheObjectStandsAtTheDevicePosition) {
    // Offset from the start coordinate on both axes, so the device position cannot be mistaken for
    // the origin.
    f.location.set_fix(kLat + 0.0001, kLon + 0.0001);
    auto& o = object("F");
    EXPECT_EQ(o.objectLatitude, kLat + 0.0001);
    const auto written = record_from_json<LBARObjectParameters>(*f.settings->get_text("F_initDefaultParams"));
    EXPECT_EQ(written.targetLongitude, kLon + 0.0001);
    // The latitude passed is 0 because x depends on longitude alone.
    EXPECT_FLOAT_EQ(o.game_object().position().x, LBARGlobalSettings::GetUnityCoordinateX(0, kLon + 0.0001));
}

TEST_F(GeoObjectTest, FacingTheCameraOnceOrEveryFrame) {
    camera->set_euler_angles({0, 30, 0});
    auto once = record("G");
    // 720 takes the camera's yaw once at placement, so 30 must survive the camera's later turn to
    // 60.
    once.initialRotationY = 720;
    once.viewingLocationsRestrictionEnabled = false;
    store("G_initParams", once);
    auto& g = object("G");
    EXPECT_NEAR(g.game_object().euler_angles().y, 30, 1e-3f);
    camera->set_euler_angles({0, 60, 0});
    f.frames(1);
    EXPECT_NEAR(g.game_object().euler_angles().y, 30, 1e-3f) << "720 turns once";
    auto other = record("H");
    // The camera is at 60 by now, so a result of 90 can only come from the record.
    other.initialRotationY = 90;
    other.viewingLocationsRestrictionEnabled = false;
    store("H_initParams", other);
    auto& h = object("H");
    f.frames(1);
    EXPECT_NEAR(h.game_object().euler_angles().y, 90, 1e-3f);
}

TEST_F(GeoObjectTest, TheDirectionLockFreezesTheObjectWhereTheCameraSawIt) {
    auto p = record("L");
    p.viewingLocationsRestrictionEnabled = false;
    // The target is about 34 units from the camera, so a lock distance of 40 puts it in range;
    // being above zero, it also turns usePositionLocking on.
    p.displayDirectionLockDistance = 40;
    store("L_initParams", p);
    auto& o = object("L");
    ASSERT_TRUE(o.usePositionLocking);
    camera->set_position({1, 1, 1});
    f.frames(1);
    ASSERT_TRUE(o.lockDirection);
    // A copy, because the comparison after the camera's next move needs the earlier value, not the
    // live field.
    const Vec3 locked = o.lockedPosition;
    EXPECT_EQ(o.game_object().position(), locked);
    EXPECT_FLOAT_EQ(locked.y, -2) << "at the record's height";
    // The camera moves about two units and stays within the lock distance, so a position
    // recomputed from the new viewpoint could differ from the locked one.
    camera->set_position({3, 1, 2});
    f.frames(1);
    EXPECT_EQ(o.game_object().position(), locked) << "not recomputed once set";

    // This record leaves the lock distances at their defaults, which means no locking: the object
    // stays exactly at its target.
    auto none = record("N");
    none.viewingLocationsRestrictionEnabled = false;
    store("N_initParams", none);
    auto& n = object("N");
    EXPECT_FALSE(n.usePositionLocking);
    f.frames(2);
    EXPECT_EQ(n.game_object().position(), record("N").targetPositionUnity());
}

TEST_F(GeoObjectTest, UnreadableStoredParametersArePassedOverAndKept) {
    // Placed by what comes next (no default key: the device position, the authored
    // height, rotation and scale); the unreadable text stays for whoever mends it.
    f.settings->set_text("Z_initParams", "{not json");
    // Half the record's usual latitude offset, so a match shows that the device position was used.
    f.location.set_fix(kLat + 0.0001, kLon);
    // Only the height of this pose survives; x and z are replaced by the device position.
    auto& o = object("Z", [](GameObject& g, LBARObjectNew&) { g.set_position({4, 5, 6}); });
    ASSERT_TRUE(o.objectInitParams);
    EXPECT_EQ(o.objectInitParams->targetLatitude, kLat + 0.0001);
    EXPECT_FLOAT_EQ(o.game_object().position().y, 5);
    EXPECT_EQ(scene_after_frame(), "Start");
    // Two log entries are expected: an error naming the key that failed to parse, and a warning
    // saying which source placed the object instead.
    EXPECT_TRUE(f.logged(LogLevel::Error, "Z_initParams"));
    EXPECT_TRUE(f.logged(LogLevel::Warning, "LBARObjectNew Z: placed by its default parameters instead of Z_initParams"));
    EXPECT_EQ(f.settings->get_text("Z_initParams"), "{not json");
}

TEST_F(GeoObjectTest, ARecordWithNullNumbersFromAnOlderBuildFallsBackToTheNextSource) {
    // An older build stored numbers beyond the float range, which JSON writes as null.
    auto with_null = [](const LBARObjectParameters& p) {
        // Replaces the number between "scaleX": and the next comma with null. This works only
        // while scaleX is written and is not the last field, since the comma marks where the
        // number ends.
        std::string json = record_to_json(p);
        const std::string key = "\"scaleX\":";
        const auto at = json.find(key) + key.size();
        return json.replace(at, json.find(',', at) - at, "null");
    };
    struct Case {
        const char* name;
        // Params are tried first, then defaults, then the object's own coordinates. bad_defaults
        // matters only when defaults is set, because otherwise no default key is stored.
        bool bad_params, defaults, bad_defaults;
        double want_latitude;  // where the object is placed
        const char* warning;
    };
    // The record uses an offset of 0.0002, the defaults 0.0003 and the object itself 0.0004, so
    // the latitude alone tells which source placed it.
    const double defaults_lat = kLat + 0.0003, own_lat = kLat + 0.0004;
    const Case cases[] = {
        {"params bad, defaults good", true, true, false, defaults_lat, "instead of U_initParams"},
        {"params bad, no defaults", true, false, false, own_lat, "instead of U_initParams"},
        {"no params, defaults bad", false, true, true, own_lat, "placed at its own coordinates instead of by U_initDefaultParams"},
        {"both bad", true, true, true, own_lat, "placed at its own coordinates instead of by U_initDefaultParams"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case enters the scene afresh, which is why the camera is created again and the
        // pointer replaced.
        f.engine->activate_scene_now("Start");
        camera = &f.engine->create_object("ARCamera");
        camera->set_position({0, 1, 0});
        f.settings->remove("U_initParams");
        f.settings->remove("U_initDefaultParams");
        // Cleared so that a warning logged in an earlier case cannot satisfy this one.
        f.lines.clear();
        auto params = record("U");
        params.viewingLocationsRestrictionEnabled = false;
        auto defaults = params;
        defaults.targetLatitude = defaults_lat;
        if (c.bad_params) f.settings->set_text("U_initParams", with_null(params));
        if (c.defaults) f.settings->set_text("U_initDefaultParams", c.bad_defaults ? with_null(defaults) : record_to_json(defaults));
        // Read before the object starts, since starting is what could overwrite the default.
        const auto defaults_before = f.settings->get_text("U_initDefaultParams");
        // The object's own coordinates are the last resort and must be in place before it is
        // activated.
        auto& o = object("U", [&](GameObject&, LBARObjectNew& n) {
            n.objectLatitude = own_lat;
            n.objectLongitude = kLon;
        });
        ASSERT_TRUE(o.objectInitParams) << "placed";
        EXPECT_EQ(o.objectInitParams->targetLatitude, c.want_latitude);
        EXPECT_TRUE(f.logged(LogLevel::Error, "field \"scaleX\"")) << "the log says what does not read";
        EXPECT_TRUE(f.logged(LogLevel::Warning, c.warning));
        // A default that is present but unreadable is left untouched, whereas an absent one is
        // written. Treating the two alike would destroy text that might still be repaired.
        if (c.bad_defaults) {
            EXPECT_EQ(f.settings->get_text("U_initDefaultParams"), defaults_before) << "the bad text is kept";
        } else if (!c.defaults) {
            EXPECT_TRUE(f.settings->has("U_initDefaultParams")) << "a missing default is written as before";
        }
        if (c.bad_params) {
            EXPECT_EQ(f.settings->get_text("U_initParams"), with_null(params));
        }
    }
}

TEST_F(GeoObjectTest, SwitchingTheRestrictionOffOutsideTheAreaMakesTheLocationValid) {
    // In debug mode, unlocked, outside the area: the object does not stop the experience.
    LBARGlobalSettings::debugMode = true;
    // Without the unlock, the camera 100 units away would stop the experience before the
    // restriction can be switched off.
    f.settings->set_int("unlock-stopped", 1);
    store("V_initParams", record("V"));
    auto& o = object("V");
    camera_at(o, 100);
    ASSERT_EQ(scene_after_frame(), "Start");
    // The precondition of the whole test: the location has to be invalid now, so that the later
    // change to valid is a real one.
    ASSERT_FALSE(o.locationIsValid);

    // The restriction switched off and the unlock cleared, as the setup panel's Save does.
    auto off = record("V");
    off.viewingLocationsRestrictionEnabled = false;
    store("V_initParams", off);
    f.settings->set_int("unlock-stopped", 0);
    // Reads the store again, both the record and the unlock flag, so the two writes above must
    // come first.
    o.ResetValues();
    ASSERT_FALSE(o.unlockRestrictions);
    // The critical frame: the unlock is gone and locationIsValid still dates from outside the
    // area. If that old value decided, the experience would stop here.
    EXPECT_EQ(scene_after_frame(), "Start");
    EXPECT_TRUE(o.locationIsValid);
    // Further frames show that the stop was not merely put off.
    f.frames(5);
    EXPECT_EQ(f.engine->active_scene_name(), "Start");
}

TEST_F(GeoObjectTest, ResetValuesClearsTheLocksSoTheObjectMovesToItsNewPlace) {
    auto p = record("M");
    p.viewingLocationsRestrictionEnabled = false;
    p.displayDirectionLockDistance = 40;
    // Enables the second lock too, so that lockedDistance becomes non-zero and its reset can be
    // seen.
    p.distanceChangeLockDistance = 40;
    store("M_initParams", p);
    auto& o = object("M");
    camera->set_position({1, 1, 1});
    f.frames(1);
    ASSERT_TRUE(o.lockDirection);
    // Copied before the reset, which sets the field to zero.
    const Vec3 old_lock = o.lockedPosition;
    ASSERT_NE(o.lockedDistance, 0);

    // 10 m further east, still within the lock distances.
    auto moved = p;
    moved.targetLongitude = kLon + 0.0001;
    // Stored before ResetValues, which takes the new record from the settings.
    store("M_initParams", moved);
    o.ResetValues();
    // Checked before another frame runs, because the next one locks again and fills both fields.
    EXPECT_EQ(o.lockedPosition, Vec3(0));
    EXPECT_EQ(o.lockedDistance, 0);
    f.frames(1);
    LBARObjectParameters expected = moved;
    const Vec3 target = expected.targetPositionUnity();
    ASSERT_TRUE(o.lockDirection) << "locked again, at the new place";
    // The new target is about 11 units east and 34 north, roughly 35 from the camera and so still
    // within 40. The lock engages at once, and a leftover lock would hold the object at its old
    // place.
    EXPECT_NEAR(o.game_object().position().x, target.x, 1e-3f);
    EXPECT_NEAR(o.game_object().position().z, target.z, 1e-3f);
    // The move is about 11 units, so 5 leaves room for rounding yet rules out the old position.
    EXPECT_GT(glm::length(o.game_object().position() - old_lock), 5.0f);
}

// A scene with a real camera tracker, entered without a start coordinate: objects
// may be placed before the frame has its origin and before the camera has turned.
class TrackedSceneTest : public ::testing::Test {
protected:
    // Sets no start coordinate, unlike GeoObjectTest: here the frame gets its origin from the
    // first location fix.
    TrackedSceneTest() {
        f.engine->activate_scene_now("Start");
        LBARGlobalSettings::runInDemoMode = false;
    }
    // The camera first, then the object, as the tour scenes list them.
    LBARObjectNew& scene_with(const LBARObjectParameters& p) {
        // The record is stored under the uid's key before the object exists, so it is there
        // whenever the component starts.
        f.settings->set_text(p.uid + "_initParams", record_to_json(p));
        camera = &f.engine->create_object("ARCamera");
        camera->set_position({0, 1, 0});
        // The tracker is added before the object, so that within a frame it can set the origin and
        // turn the camera before the object uses either.
        camera->add_component<ARCameraTrackerNew>();
        auto& o = f.engine->create_object("Object " + p.uid);
        auto& c = o.add_component<LBARObjectNew>();
        // The object is active from the beginning and gets its uid only after the component is
        // added, so the component must not read its keys until a frame runs. No frame runs in
        // here; the tests do that.
        c.uid = p.uid;
        return c;
    }
    static LBARObjectParameters record(const std::string& uid) {
        LBARObjectParameters p(uid);
        p.targetLatitude = kLat + 0.0002;
        p.targetLongitude = kLon;
        p.viewingLocationsRestrictionEnabled = true;
        p.viewingLocationLatitude = kLat;
        p.viewingLocationLongitude = kLon;
        p.viewingLocationRadius = 15;
        return p;
    }
    testing::EngineFixture f;
    GameObject* camera = nullptr;
};

TEST_F(TrackedSceneTest, AnObjectPlacedBeforeTheFirstFixStandsInTheFrameTheFixSets) {
    auto& o = scene_with(record("F"));
    // Until there is a fix, the viewing point lies at absolute Mercator coordinates, millions of
    // units from the camera. Checking the radius in these frames would stop the experience.
    f.frames(30);
    EXPECT_EQ(f.engine->active_scene_name(), "Start") << "no fix yet: the camera is not the viewer";
    f.location.set_fix(kLat, kLon);  // at the viewing point
    f.frames(120);
    ASSERT_TRUE(LBARGlobalSettings::startCoordinateSet);
    // Computed after the frames on purpose: the same record gives a different position before the
    // origin is set.
    const Vec3 expected = record("F").targetPositionUnity();
    // Makes sure the expectation itself is in the new frame; in the absolute one its length would
    // be in the millions.
    EXPECT_LT(glm::length(expected), 40.0f) << "about 34 units north of the origin";
    // Exact equality: the object, first placed without an origin, has to be placed again once the
    // fix sets one.
    EXPECT_EQ(o.game_object().position(), expected);
    EXPECT_EQ(f.engine->active_scene_name(), "Start") << "the viewer stands at the viewing point";
}

TEST_F(TrackedSceneTest, AFixAtTheStartSetsTheOriginBeforeObjectsArePlaced) {
    f.location.set_fix(kLat, kLon);
    auto& o = scene_with(record("S"));
    // A single frame must do: the fix is already there, so the tracker sets the origin and the
    // object is placed correctly the first time.
    f.frames(1);
    EXPECT_EQ(o.game_object().position(), record("S").targetPositionUnity());
    // A few more frames confirm that the viewer counts as inside the area from the start.
    f.frames(5);
    EXPECT_EQ(f.engine->active_scene_name(), "Start");
}

TEST_F(TrackedSceneTest, FacingOnceTakesTheCameraAsTheTrackerTurnedIt) {
    f.location.set_fix(kLat, kLon);
    // The phone held upright, facing east: yaw 90 after the declination's 11.3.
    f.device.set_attitude(glm::angleAxis(glm::radians(90.0f), Vec3(1, 0, 0)) *
                          glm::angleAxis(glm::radians(0.0f), Vec3(0, 0, 1)));
    auto p = record("Y");
    p.initialRotationY = 720;
    // Keeps the area check out of this test, which is about rotation alone.
    p.viewingLocationsRestrictionEnabled = false;
    auto& o = scene_with(p);
    // Set after the scene is built but before the first frame, so an object that faced the camera
    // too early would end up at 200.
    camera->set_euler_angles({0, 200, 0});  // the scene's pose, not the phone's
    f.frames(2);
    const float yaw = camera->euler_angles().y;
    // Without a clear difference from 200 the next comparison could not tell the tracker's yaw
    // from the scene's.
    ASSERT_GT(std::abs(yaw - 200), 1.0f);
    EXPECT_NEAR(o.game_object().euler_angles().y, yaw, 1e-3f);
    // Only the yaw is taken over; pitch stays exactly zero, so the object remains upright however
    // the phone is tilted.
    EXPECT_EQ(o.game_object().euler_angles().x, 0);
    // Once: later turns of the phone leave it.
    f.device.set_attitude(glm::angleAxis(glm::radians(60.0f), Vec3(1, 0, 0)));
    // The tracker gets two frames to apply the new attitude, and the object two chances to follow
    // it by mistake.
    f.frames(2);
    EXPECT_NEAR(o.game_object().euler_angles().y, yaw, 1e-3f);
}

}  // namespace
}  // namespace lbar::geo

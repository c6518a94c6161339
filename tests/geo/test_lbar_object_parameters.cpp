// The placement record: its computed values and caches, the captured pose, the text
// form and the JSON form.
#include "geo/lbar_object_parameters.h"

#include <gtest/gtest.h>

#include <string>

#include "geo/builtin_config.h"
#include "geo/lbar_global_settings.h"
#include "platform/json.h"
#include "platform/math.h"
#include "support/engine_fixture.h"

namespace lbar::geo {
namespace {

using G = LBARGlobalSettings;
using P = LBARObjectParameters;

// The tests of computed values and of the captured pose run with this engine alive. The JSON and
// text tests need none and use plain TEST.
class ObjectParametersTest : public ::testing::Test {
protected:
    testing::EngineFixture f;
};

// A record with nearly every field away from its default, so that a field lost on the way out or
// back shows up in a comparison. The three scales differ (8, 8.25 and 80), which also makes a swap
// between them visible. The four caches are left untouched.
P full_record() {
    P p("WhiteTerrace1");
    p.targetLatitude = 48.856509;
    p.targetLongitude = 2.297421;
    p.coordinateY = -40;
    p.initialRotationX = 0.1f;
    p.initialRotationY = 275;
    p.initialRotationZ = 359.5f;
    p.scaleX = 8;
    p.scaleY = 8.25f;
    p.scaleZ = 80;
    p.distanceChangeLockDistance = 12.5f;
    p.displayDirectionLockDistance = 3;
    p.viewingLocationsRestrictionEnabled = true;
    p.viewingTimeRestrictionEnabled = false;
    // These two carry more digits than a float can hold. A writer or reader that passed them
    // through float would change them, and the exact comparison in expect_same_fields would fail.
    p.viewingLocationLatitude = -48.1234567890123;
    p.viewingLocationLongitude = 179.99999999;
    p.viewingLocationRadius = 700;
    p.viewingTimeSeconds = 300;
    p.coordsOnly = true;
    p.photoFocusHeight = 1.7f;
    return p;
}

// Compares without a tolerance, so text that goes out and comes back must give the same numbers,
// not close ones. The cached vectors are left out on purpose and are checked with caches_empty. A
// new field of the record needs a line here, or its loss goes unnoticed by the tests that rely on
// this helper.
void expect_same_fields(const P& a, const P& b) {
    EXPECT_EQ(a.targetLatitude, b.targetLatitude);
    EXPECT_EQ(a.targetLongitude, b.targetLongitude);
    EXPECT_EQ(a.coordinateY, b.coordinateY);
    EXPECT_EQ(a.initialRotationX, b.initialRotationX);
    EXPECT_EQ(a.initialRotationY, b.initialRotationY);
    EXPECT_EQ(a.initialRotationZ, b.initialRotationZ);
    EXPECT_EQ(a.scaleX, b.scaleX);
    EXPECT_EQ(a.scaleY, b.scaleY);
    EXPECT_EQ(a.scaleZ, b.scaleZ);
    EXPECT_EQ(a.distanceChangeLockDistance, b.distanceChangeLockDistance);
    EXPECT_EQ(a.displayDirectionLockDistance, b.displayDirectionLockDistance);
    EXPECT_EQ(a.uid, b.uid);
    EXPECT_EQ(a.viewingLocationsRestrictionEnabled, b.viewingLocationsRestrictionEnabled);
    EXPECT_EQ(a.viewingTimeRestrictionEnabled, b.viewingTimeRestrictionEnabled);
    EXPECT_EQ(a.viewingLocationLatitude, b.viewingLocationLatitude);
    EXPECT_EQ(a.viewingLocationLongitude, b.viewingLocationLongitude);
    EXPECT_EQ(a.viewingLocationRadius, b.viewingLocationRadius);
    EXPECT_EQ(a.viewingTimeSeconds, b.viewingTimeSeconds);
    EXPECT_EQ(a.coordsOnly, b.coordsOnly);
    EXPECT_EQ(a.photoFocusHeight, b.photoFocusHeight);
}

// A zero vector is how a cache says it holds nothing yet, so testing for zero tests for "not
// computed".
bool caches_empty(const P& p) {
    return is_zero(p.rotation) && is_zero(p.scale) && is_zero(p.targetPosition) &&
           is_zero(p.viewingPosition);
}

// ---- JSON

TEST(ObjectParametersJson, WritesEveryFieldInOrderAtItsOwnPrecision) {
    P p("ComparisonChart1");
    p.targetLatitude = 48.857262;
    p.coordinateY = -7;
    // A float must be written in its own short form. Widened to double first, 0.1f would come out
    // as 0.10000000149011612 instead of 0.1.
    p.initialRotationY = 0.1f;
    p.scaleX = 3;
    p.viewingTimeRestrictionEnabled = true;
    p.targetScale();  // caches never appear
    // Comparing the whole text fixes the key order as well as the values. Fields that were never
    // set are written too, and whole numbers keep their ".0", as in -7.0 and 3.0.
    EXPECT_EQ(record_to_json(p),
              R"({"targetLatitude":48.857262,"targetLongitude":0.0,"coordinateY":-7.0,)"
              R"("initialRotationX":0.0,"initialRotationY":0.1,"initialRotationZ":0.0,)"
              R"("scaleX":3.0,"scaleY":0.0,"scaleZ":0.0,"distanceChangeLockDistance":0.0,)"
              R"("displayDirectionLockDistance":0.0,"uid":"ComparisonChart1",)"
              R"("viewingLocationsRestrictionEnabled":false,"viewingTimeRestrictionEnabled":true,)"
              R"("viewingLocationLatitude":0.0,"viewingLocationLongitude":0.0,)"
              R"("viewingLocationRadius":0.0,"viewingTimeSeconds":0.0,"coordsOnly":false,)"
              R"("photoFocusHeight":0.0})");
}

TEST(ObjectParametersJson, RoundTripKeepsAllFieldsAndLeavesTheCachesEmpty) {
    P p = full_record();
    // Fills the rotation and scale caches before writing, so the check at the end shows that
    // computed values do not travel with the record.
    p.targetRotation();
    p.targetScale();
    const P back = record_from_json<P>(record_to_json(p));
    expect_same_fields(back, p);
    EXPECT_TRUE(caches_empty(back));
}

TEST(ObjectParametersJson, MissingKeysStayZeroAndUnknownKeysAreIgnored) {
    struct Case {
        const char* json;
        const char* uid;
    };
    // The rows cover a lone uid, an object with no keys, whose uid stays empty, and a text with
    // keys the record does not have. One of those holds a nested object with an array, which has
    // to be skipped as a whole.
    const Case cases[] = {
        {R"({"uid":"OnlyUid"})", "OnlyUid"},
        {R"({})", ""},
        {R"({"uid":"Old","minnimumDistanceChange":1000.0,"extra":{"nested":[1,2]}})", "Old"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        // Only the uid is set here, so the comparison expects defaults everywhere else. Two
        // records with the same wrong default would still compare equal, which is why a lock
        // distance and coordsOnly are also checked against literal values below.
        P expected(c.uid);
        const P p = record_from_json<P>(c.json);
        expect_same_fields(p, expected);
        EXPECT_EQ(p.distanceChangeLockDistance, 0.0f);
        EXPECT_FALSE(p.coordsOnly);
        EXPECT_TRUE(caches_empty(p));
    }
}

TEST(ObjectParametersJson, BuiltInRowsNeverSetTheLockDistances) {
    for (const auto& row : builtin_default_rows()) {
        SCOPED_TRACE(row.uid);
        const P p = record_from_json<P>(builtin_default_row_json(row));
        EXPECT_EQ(p.uid, row.uid);
        EXPECT_EQ(p.distanceChangeLockDistance, 0.0f);
        EXPECT_EQ(p.displayDirectionLockDistance, 0.0f);
        EXPECT_FALSE(p.coordsOnly);
        EXPECT_EQ(p.photoFocusHeight, 0.0f);
        // Zeros alone would also pass if nothing had been read. These two values come from the row
        // and show that its JSON did reach the record.
        EXPECT_EQ(p.coordinateY, row.coordinateY);
        EXPECT_EQ(p.viewingLocationLatitude, row.viewing.lat);
    }
}

TEST(ObjectParametersJson, BadTextOrWrongKindsThrow) {
    // Covers an empty text, a text that is not JSON, three values of the wrong kind and an array
    // where an object is expected. They all end in JsonError, so a caller has one type to catch.
    for (const char* bad : {"", "not json", R"({"uid":5})", R"({"coordsOnly":"yes"})",
                            R"({"targetLatitude":"48.8"})", "[1,2]"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(record_from_json<P>(bad), JsonError);
    }
    // The check on kinds does not tell whole numbers from fractions: -7 without a decimal point is
    // accepted for a float field.
    EXPECT_EQ(record_from_json<P>(R"({"coordinateY":-7})").coordinateY, -7.0f) << "whole numbers read";
}

// ---- computed values

TEST_F(ObjectParametersTest, ScaleRepeatsScaleYAndRotationIsTheInitialAngles) {
    P p("TaruvaleGeyser1");
    p.scaleX = 8;
    p.scaleY = 8;
    p.scaleZ = 80;
    // scaleZ is 80, yet the third component is 8, so the depth of the result does not come from
    // scaleZ.
    EXPECT_EQ(p.targetScale(), Vec3(8, 8, 8));
    p.scaleY = 2;
    EXPECT_EQ(p.targetScale(), Vec3(8, 8, 8)) << "cached";

    p.initialRotationX = 10;
    // A full turn is kept as 360 and not wrapped to 0; the result below has to show it unchanged.
    p.initialRotationY = 360;
    p.initialRotationZ = 30;
    EXPECT_EQ(p.targetRotation(), Vec3(10, 360, 30));
    // The first call stored a vector that is not zero, so later edits of the angles no longer
    // reach the result.
    p.initialRotationY = 0;
    EXPECT_EQ(p.targetRotation(), Vec3(10, 360, 30)) << "cached";
}

// Because zero means "empty", a record whose rotation really is zero is computed again on each
// call. A later change of its angles therefore still takes effect, unlike in the test above.
TEST_F(ObjectParametersTest, ZeroRotationNeverFillsTheCache) {
    P p("LakeOverlay1");
    for (int i = 0; i < 3; ++i) EXPECT_EQ(p.targetRotation(), Vec3(0, 0, 0));
    EXPECT_TRUE(is_zero(p.rotation));
    p.initialRotationY = 90;
    EXPECT_EQ(p.targetRotation(), Vec3(0, 90, 0)) << "an empty cache is computed again";
}

TEST_F(ObjectParametersTest, PositionsUseTheContentProjection) {
    G::SetStartCoordinate(-10, 20);
    P p = full_record();
    p.targetLatitude = -10.001;
    p.targetLongitude = 20.002;
    p.viewingLocationLatitude = -9.999;
    p.viewingLocationLongitude = 19.998;
    // The mode has to be chosen before the first position is asked for, because that call stores
    // its result and later calls return it.
    G::runInDemoMode = false;
    // The expected values use the same projection functions, so this checks which coordinates go
    // in and not the projection itself. The height is coordinateY for the target and 0 for the
    // viewing point.
    EXPECT_EQ(p.targetPositionUnity(), Vec3(G::GetUnityCoordinateX(-10.001, 20.002), -40.0f,
                                            G::GetUnityCoordinateZ(-10.001, 20.002)));
    EXPECT_EQ(p.viewingPositionUnity(), Vec3(G::GetUnityCoordinateX(-9.999, 19.998), 0.0f,
                                             G::GetUnityCoordinateZ(-9.999, 19.998)));
}

TEST_F(ObjectParametersTest, APlacedRecordKeepsItsDemoPosition) {
    const auto& row = builtin_default_rows()[0];
    G::SetStartCoordinate(-10, 20);
    // The demo start is put on the row's own viewing point, so that point has to come out within 2
    // units of the origin on both horizontal axes.
    G::SetStartCoordinateDemo(row.viewing.lat, row.viewing.lon);
    // The test relies on the fixture starting in demo mode and stops here if it does not, since
    // the positions below would then mean something else.
    ASSERT_TRUE(G::runInDemoMode);
    P placed = record_from_json<P>(builtin_default_row_json(row));
    const Vec3 demo_pos = placed.targetPositionUnity();
    const Vec3 demo_view = placed.viewingPositionUnity();
    EXPECT_LT(std::abs(demo_view.x), 2.0f) << "the viewing point is shown at the start coordinate";
    EXPECT_LT(std::abs(demo_view.z), 2.0f);

    // Leaving demo mode must not move what was already placed: both calls below return the vectors
    // cached in demo mode.
    G::runInDemoMode = false;
    EXPECT_EQ(placed.targetPositionUnity(), demo_pos);
    EXPECT_EQ(placed.viewingPositionUnity(), demo_view);
    P fresh = record_from_json<P>(builtin_default_row_json(row));
    // The same row without a cache lands more than a million units away in z. This proves that the
    // mode does change the computation, so the equality above comes from the cache.
    EXPECT_GT(std::abs(fresh.targetPositionUnity().z - demo_pos.z), 1e6f) << "a fresh record computes anew";
}

// ---- captured pose and text form

TEST_F(ObjectParametersTest, CapturesTheLocalTransform) {
    GameObject& go = f.engine->create_object("Chart");
    go.set_local_position({1, -7.5f, 3});
    go.set_local_euler_angles({0, -90, 0});
    go.set_local_scale({3, 4, 5});
    const P p("ComparisonChart1", go, 48.857262, 2.295673);
    EXPECT_EQ(p.uid, "ComparisonChart1");
    EXPECT_EQ(p.targetLatitude, 48.857262);
    EXPECT_EQ(p.targetLongitude, 2.295673);
    EXPECT_EQ(p.coordinateY, -7.5f);
    EXPECT_NEAR(p.initialRotationX, 0.0f, 1e-3);
    EXPECT_NEAR(p.initialRotationY, 270.0f, 1e-3) << "angles in [0, 360)";
    EXPECT_NEAR(p.initialRotationZ, 0.0f, 1e-3);
    EXPECT_EQ(Vec3(p.scaleX, p.scaleY, p.scaleZ), Vec3(3, 4, 5));
    // Built from the captured values themselves, so the comparison is about the fields the
    // constructor must leave alone. The angles are copied from p because they are only known to
    // within 1e-3.
    P expected("ComparisonChart1");
    expected.targetLatitude = p.targetLatitude;
    expected.targetLongitude = p.targetLongitude;
    expected.coordinateY = p.coordinateY;
    expected.initialRotationX = p.initialRotationX;
    expected.initialRotationY = p.initialRotationY;
    expected.initialRotationZ = p.initialRotationZ;
    expected.scaleX = 3;
    expected.scaleY = 4;
    expected.scaleZ = 5;
    expect_same_fields(p, expected);  // everything else off or zero
    // A captured record has to start with empty caches, or its first computed values would not
    // come from the pose just taken.
    EXPECT_TRUE(caches_empty(p));
}

TEST(ObjectParametersText, ToStringUsesTheDefaultNumberForms) {
    P p = full_record();
    // Whole numbers have no ".0" here, unlike in the JSON form, and the flag is written as True or
    // False.
    EXPECT_EQ(p.ToString(), "WhiteTerrace1,True lat:48.856509 lon:2.297421 coordy:-40");
    p.coordsOnly = false;
    p.coordinateY = -0.1f;
    EXPECT_EQ(p.ToString(), "WhiteTerrace1,False lat:48.856509 lon:2.297421 coordy:-0.1");
    // With a decimal comma the numbers use the same character as the separator after the uid, so
    // this form cannot be split at commas.
    EXPECT_EQ(p.ToString(Culture::from_name("de-DE")), "WhiteTerrace1,False lat:48,856509 lon:2,297421 coordy:-0,1");
    // An empty uid still leaves its separator, so the text starts with a comma.
    EXPECT_EQ(P().ToString(), ",False lat:0 lon:0 coordy:0");
}

}  // namespace
}  // namespace lbar::geo

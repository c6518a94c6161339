// The built-in rows, scene mapping and quest configuration, how they reach the settings
// store, and how demo mode takes its anchor from the stored parameters.
#include "geo/builtin_config.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "geo/lbar_global_settings.h"
#include "geo/lbar_object_parameters.h"
#include "platform/culture.h"
#include "platform/json_record.h"
#include "platform/settings_store.h"
#include "support/engine_fixture.h"

namespace lbar::geo {
namespace {

using G = LBARGlobalSettings;
using Json = nlohmann::ordered_json;

// Checks the built-in tables against each other, then what creating the settings instance writes
// to the store, then how demo mode finds its anchor there. The tables are tied by index: row i,
// object point i and scene mapping i belong together, as do quest i and quest point i. A demo
// lookup goes from scene name to uid, from uid to the edited parameters or else the defaults, and
// from that record to a viewing or target point. GetInstance must run before lookups that need
// stored records, because creating the instance writes them. The demo start fields and captured
// log lines carry over between cases, so loops reset what they compare.
class BuiltinConfigTest : public ::testing::Test {
protected:
    // Returns the Info texts in the order logged. Tests compare the whole list, so one extra Info
    // line fails them; clear f.lines first when earlier steps may have logged.
    std::vector<std::string> info_lines() const {
        std::vector<std::string> out;
        for (const auto& l : f.lines)
            if (l.level == LogLevel::Info) out.push_back(l.text);
        return out;
    }
    // The two lines a demo lookup logs, latitude first, with numbers in the engine's current
    // culture, so the expected text follows the device.
    std::vector<std::string> demo_lines(double lat, double lon) const {
        const Culture& c = f.engine->culture();
        return {"====== LBARGlobalSettings.demoStartLat ===== " + c.format(lat),
                "====== LBARGlobalSettings.demoStartLon ===== " + c.format(lon)};
    }

    testing::EngineFixture f;
};

// ---- the data

TEST(BuiltinRows, FirstRowIsWrittenWithItsOldKeyAndWholeNumbersAsDecimals) {
    const auto& row = builtin_default_rows()[0];
    const auto& site = builtin_object_points()[0];
    // JSON needs a decimal point whatever the device uses. A German culture would write 48,5,
    // which is not a JSON number.
    const Culture c = Culture::invariant();
    EXPECT_EQ(builtin_default_row_json(row),
              R"({"targetLatitude":)" + c.format(site.target.lat) + R"(,"targetLongitude":)" +
                  c.format(site.target.lon) +
                  R"(,"coordinateY":-7.0,"initialRotationX":0.0,"initialRotationY":70.0,)"
                  R"("initialRotationZ":0.0,"scaleX":3.0,"scaleY":3.0,"scaleZ":3.0,)"
                  R"("minnimumDistanceChange":1000.0,"uid":"ComparisonChart1",)"
                  R"("viewingLocationsRestrictionEnabled":true,"viewingTimeRestrictionEnabled":true,)"
                  R"("viewingLocationLatitude":)" +
                  c.format(site.viewing.lat) + R"(,"viewingLocationLongitude":)" + c.format(site.viewing.lon) +
                  R"(,"viewingLocationRadius":15.0,"viewingTimeSeconds":45.0})");
}

TEST(BuiltinRows, EveryRowHasTheStoredKeysInOrderAndItsSitePoints) {
    const std::vector<std::string> keys{
        "targetLatitude", "targetLongitude", "coordinateY", "initialRotationX", "initialRotationY",
        "initialRotationZ", "scaleX", "scaleY", "scaleZ", "minnimumDistanceChange", "uid",
        "viewingLocationsRestrictionEnabled", "viewingTimeRestrictionEnabled",
        "viewingLocationLatitude", "viewingLocationLongitude", "viewingLocationRadius",
        "viewingTimeSeconds"};
    const auto& rows = builtin_default_rows();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(rows[i].uid);
        // The ordered JSON type keeps keys as written; the library's default type would sort them
        // and hide a change of order.
        const Json j = Json::parse(builtin_default_row_json(rows[i]));
        std::vector<std::string> got;
        for (const auto& [k, v] : j.items()) got.push_back(k);
        EXPECT_EQ(got, keys);
        const auto& site = builtin_object_points()[i];
        EXPECT_EQ(j["uid"], site.uid);
        // Exact equality on purpose: the decimal text has to read back as the very same double, so
        // the writer may not shorten coordinates.
        EXPECT_EQ(j["targetLatitude"].get<double>(), site.target.lat);
        EXPECT_EQ(j["targetLongitude"].get<double>(), site.target.lon);
        EXPECT_EQ(j["viewingLocationLatitude"].get<double>(), site.viewing.lat);
        EXPECT_EQ(j["viewingLocationLongitude"].get<double>(), site.viewing.lon);
        EXPECT_EQ(j["initialRotationX"], 0.0);
        EXPECT_EQ(j["initialRotationZ"], 0.0);
    }
}

TEST(BuiltinRows, ColumnsThatOtherPartsDependOn) {
    struct Case {
        std::size_t index;
        const char* uid;
        float coordinateY, rotationY, scaleY, scaleZ, radius, seconds;
        bool restricted;
    };
    // The restricted column stands for both restriction flags. Row 4 is the unrestricted one, with
    // radius 0, and the demo anchor test relies on that same row for its target point.
    const Case cases[] = {
        {3, "TaruvaleGeyser1", -10, 360, 8, 80, 30, 45, true},
        {4, "InfernoCraterVideo1", 0, 0, 1, 1, 0, 30, false},
        {11, "WhiteTerrace1", -40, 275, 8, 8, 700, 300, true},
        {13, "OldLakeEdge1", -100, 0, 15, 15, 100, 300, true},
        {14, "InfernoCraterImage1", -20, 360, 25, 25, 15, 45, true},
    };
    for (const auto& c : cases) {
        const auto& r = builtin_default_rows()[c.index];
        SCOPED_TRACE(c.uid);
        // The uid is a C string, so its characters are compared; a plain equality check would
        // compare pointers.
        EXPECT_STREQ(r.uid, c.uid);
        EXPECT_EQ(r.coordinateY, c.coordinateY);
        EXPECT_EQ(r.initialRotationY, c.rotationY);
        EXPECT_EQ(r.scaleY, c.scaleY);
        EXPECT_EQ(r.scaleZ, c.scaleZ);
        EXPECT_EQ(r.viewingLocationRadius, c.radius);
        EXPECT_EQ(r.viewingTimeSeconds, c.seconds);
        EXPECT_EQ(r.viewingLocationsRestrictionEnabled, c.restricted);
        EXPECT_EQ(r.viewingTimeRestrictionEnabled, c.restricted);
    }
    EXPECT_EQ(builtin_default_rows()[0].minnimumDistanceChange, 1000.0f);
    EXPECT_EQ(builtin_default_rows()[5].minnimumDistanceChange, 1090.0f);
}

TEST(BuiltinSceneMapping, MapsFifteenScenesOntoTheRowsInOrder) {
    const auto& mapping = builtin_scene_object_mapping();
    std::set<std::string> scenes;
    for (std::size_t i = 0; i < mapping.size(); ++i) {
        SCOPED_TRACE(mapping[i].scene);
        EXPECT_STREQ(mapping[i].uid, builtin_default_rows()[i].uid);
        // The set drops repeats, so a scene listed twice would leave fewer than 15 names. It
        // matters because the scene name is itself the store key, and a second entry would
        // overwrite the first.
        scenes.insert(mapping[i].scene);
    }
    EXPECT_EQ(scenes.size(), 15u);
    EXPECT_STREQ(mapping[0].scene, "P03Panorama");
    EXPECT_STREQ(mapping[6].scene, "P07SouthernCrater");
    EXPECT_STREQ(mapping[14].scene, "P24InfernoCraterImage");
}

TEST(BuiltinQuestConfig, TwelvePlainStMarkersKeyedByIdInOrder) {
    const Json j = Json::parse(builtin_default_quest_config());
    const std::vector<std::string> ids{"ghost3", "VideoAR_game", "rock_2_game", "ghost4",
                                       "ghost2", "Marker1_game", "ghost8", "ghost7",
                                       "ghost1", "Moon_game", "ghost5", "ghost6"};
    // Asserted rather than expected, since the loop below uses its counter to index ids and the
    // quest points.
    ASSERT_EQ(j.size(), ids.size());
    std::size_t i = 0;
    for (const auto& [key, rec] : j.items()) {
        SCOPED_TRACE(key);
        ASSERT_EQ(key, ids[i]);
        std::vector<std::string> keys;
        for (const auto& [k, v] : rec.items()) keys.push_back(k);
        EXPECT_EQ(keys, (std::vector<std::string>{"id", "type", "marker_type", "lonLat", "popupHeading"}));
        EXPECT_EQ(rec["id"], key);
        EXPECT_EQ(rec["type"], "st-marker");
        // Searching backwards from position 0 can only match at the start, which makes this a
        // prefix test.
        const bool ghost = key.rfind("ghost", 0) == 0;
        EXPECT_EQ(rec["marker_type"], ghost ? "ghost" : "general");
        // A ghost's heading carries its number over: ghost3 gives "Ghost" plus "3". Of the rest
        // only rock_2_game has a heading, its own id; the others are empty.
        const std::string heading = ghost               ? "Ghost" + key.substr(5)
                                    : key == "rock_2_game" ? "rock_2_game"
                                                           : "";
        EXPECT_EQ(rec["popupHeading"], heading) << "a plain string, not a language map";
        const auto& point = builtin_quest_points()[i].point;
        EXPECT_EQ(rec["lonLat"], Json::array({point.lon, point.lat})) << "longitude first";
        ++i;
    }
}

// ---- written when the instance is created

TEST_F(BuiltinConfigTest, CreatingTheInstanceOverwritesDefaultsAndKeepsEditedParameters) {
    // These four entries go in before the instance exists, because creation does the writing. Two
    // share a key with built-in data and are replaced; the edited parameters and the unrelated key
    // must survive.
    f.settings->set_text("LakeOverlay2_initDefaultParams", R"({"uid":"LakeOverlay2","coordinateY":5.0})");
    f.settings->set_text("LakeOverlay2_initParams", R"({"uid":"LakeOverlay2","coordinateY":6.0})");
    f.settings->set_text("Other_initDefaultParams", "kept");
    f.settings->set_int("P11LakeTemperature", 3);

    G::GetInstance();
    EXPECT_EQ(f.settings->get_text("LakeOverlay2_initDefaultParams"),
              builtin_default_row_json(builtin_default_rows()[8]));
    EXPECT_EQ(f.settings->get_text("LakeOverlay2_initParams"), R"({"uid":"LakeOverlay2","coordinateY":6.0})");
    EXPECT_EQ(f.settings->get_text("Other_initDefaultParams"), "kept");
    EXPECT_EQ(f.settings->get_text("P11LakeTemperature"), "LakeOverlay2") << "the text replaces the int";
    for (const auto& m : builtin_scene_object_mapping()) EXPECT_EQ(f.settings->get_text(m.scene), m.uid);
    for (const auto& r : builtin_default_rows())
        EXPECT_TRUE(f.settings->has(G::InitDeafaultParamsKey(r.uid))) << r.uid;
    // 15 scene keys and 15 default rows, plus the two survivors: LakeOverlay2_initParams and
    // Other_initDefaultParams. The two replaced entries are already among the 30.
    EXPECT_EQ(f.settings->all().size(), 15u + 15u + 2u);
}

TEST(BuiltinConfigKeys, KeyNames) {
    EXPECT_EQ(G::InitParamsKey("WhiteTerrace1"), "WhiteTerrace1_initParams");
    // The function's spelling differs from the suffix it produces. The suffix is what sits in the
    // store, so changing it would leave existing records unfound.
    EXPECT_EQ(G::InitDeafaultParamsKey("WhiteTerrace1"), "WhiteTerrace1_initDefaultParams");
    EXPECT_EQ(G::InitParamsKey(""), "_initParams");
}

// ---- demo anchor

TEST_F(BuiltinConfigTest, DemoAnchorIsTheViewingPointElseTheTargetPoint) {
    G::GetInstance();
    const auto& rows = builtin_default_rows();
    struct Case {
        const char* scene;
        GeoPoint expected;
    };
    // For example, P03Panorama maps to ComparisonChart1, row 0, whose viewing point is used. Row 4
    // has no viewing point, so its target point steps in.
    const Case cases[] = {
        {"P03Panorama", rows[0].viewing},
        {"P24InfernoCraterVideo", rows[4].target},  // viewing point (0, 0)
        {"L10WhiteTerrace", rows[11].viewing},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scene);
        // The value 1 is no expected anchor, so a lookup that changes nothing cannot pass on the
        // previous case's result.
        G::demoStartLat = G::demoStartLon = 1;
        f.lines.clear();
        G::SetARViewingCoordsForDemoMode(c.scene);
        EXPECT_EQ(G::demoStartLat, c.expected.lat);
        EXPECT_EQ(G::demoStartLon, c.expected.lon);
        EXPECT_EQ(info_lines(), demo_lines(c.expected.lat, c.expected.lon));
    }
}

TEST_F(BuiltinConfigTest, TheParameterKeyWinsAndHalfZeroPointsAreNoAnchor) {
    G::GetInstance();
    struct Case {
        const char* stored;
        double lat, lon;
    };
    // A missing coordinate counts as zero, and a point needs both parts non-zero; negative values
    // are fine. With the viewing longitude missing the target 3, 4 is taken. With one part missing
    // from each point, 7, 8 stays. The last record parses but holds no point, and the defaults are
    // not consulted although their row has one: they replace an unreadable record, not an
    // incomplete one.
    const Case cases[] = {
        {R"({"viewingLocationLatitude":-10.5,"viewingLocationLongitude":20.5,"targetLatitude":3.0,"targetLongitude":4.0})",
         -10.5, 20.5},
        {R"({"viewingLocationLatitude":-10.5,"targetLatitude":3.0,"targetLongitude":4.0})", 3, 4},
        {R"({"viewingLocationLongitude":20.5,"targetLatitude":3.0})", 7, 8},
        {R"({"uid":"ComparisonChart1"})", 7, 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        f.settings->set_text("ComparisonChart1_initParams", c.stored);
        G::demoStartLat = 7;
        G::demoStartLon = 8;
        G::SetARViewingCoordsForDemoMode("P03Panorama");
        EXPECT_EQ(G::demoStartLat, c.lat);
        EXPECT_EQ(G::demoStartLon, c.lon);
    }
    // Absent fields are ordinary input here, so none of the four records may log an error.
    EXPECT_TRUE(f.errors().empty());
}

TEST_F(BuiltinConfigTest, WithoutAStoredRecordTheDemoStartStaysAndIsStillLogged) {
    // Nothing in this test assigns the demo start, so the first comparison also pins its initial
    // value.
    const GeoPoint demo = demo_coordinate();
    // Before the instance ever existed on this device: no mapping yet.
    G::SetARViewingCoordsForDemoMode("P03Panorama");
    EXPECT_EQ(G::demoStartLat, demo.lat);
    EXPECT_EQ(G::demoStartLon, demo.lon);
    EXPECT_EQ(info_lines(), demo_lines(demo.lat, demo.lon));

    G::GetInstance();
    f.lines.clear();
    // Now the store is filled but has no entry for this scene, so the lookup ends at its first
    // step, with the same two log lines and no error.
    G::SetARViewingCoordsForDemoMode("NoSuchScene");
    EXPECT_EQ(G::demoStartLat, demo.lat);
    EXPECT_EQ(info_lines(), demo_lines(demo.lat, demo.lon));
    EXPECT_TRUE(f.errors().empty());
}

TEST_F(BuiltinConfigTest, AStoredTextThatDoesNotParseGivesWayToTheDefaultsElseKeepsTheDemoStart) {
    // As the scene's object is placed: an unreadable parameter key gives way to the defaults.
    G::GetInstance();
    const GeoPoint demo = demo_coordinate();
    const GeoPoint defaults = builtin_default_rows()[0].viewing;
    // Four ways to be unreadable: broken syntax, a string where a number belongs, empty text, and
    // null for a number. One bad field rejects the whole record, even scaleX, which the anchor
    // does not use.
    for (const char* bad : {"{not json", R"({"viewingLocationLatitude":"48"})", "", R"({"scaleX":null})"}) {
        SCOPED_TRACE(bad);
        f.lines.clear();
        G::demoStartLat = demo.lat;
        G::demoStartLon = demo.lon;
        f.settings->set_text("ComparisonChart1_initParams", bad);
        G::SetARViewingCoordsForDemoMode("P03Panorama");
        EXPECT_EQ(G::demoStartLat, defaults.lat);
        EXPECT_EQ(G::demoStartLon, defaults.lon);
        // One error for the one record that failed, naming its key; the defaults that replace it
        // are read without a second error.
        ASSERT_EQ(f.errors().size(), 1u);
        EXPECT_NE(f.errors()[0].find("ComparisonChart1_initParams"), std::string::npos) << f.errors()[0];
        EXPECT_EQ(info_lines(), demo_lines(defaults.lat, defaults.lon));

        // Both keys unreadable: no anchor, the demo start stays.
        f.lines.clear();
        G::demoStartLat = demo.lat;
        G::demoStartLon = demo.lon;
        // Holds the good defaults for the restore at the end of the loop body. Without that, the
        // next case would start with both records unreadable and its first half would fail.
        const auto kept = f.settings->get_text("ComparisonChart1_initDefaultParams");
        f.settings->set_text("ComparisonChart1_initDefaultParams", bad);
        G::SetARViewingCoordsForDemoMode("P03Panorama");
        EXPECT_EQ(G::demoStartLat, demo.lat);
        EXPECT_EQ(G::demoStartLon, demo.lon);
        // One error for each key tried: the parameters, then the defaults.
        EXPECT_EQ(f.errors().size(), 2u);
        EXPECT_EQ(info_lines(), demo_lines(demo.lat, demo.lon));
        f.settings->set_text("ComparisonChart1_initDefaultParams", *kept);
    }
}

TEST_F(BuiltinConfigTest, LogLinesUseTheDeviceCulture) {
    // The culture changes only the log text. The instance is never created here and the scene is
    // unknown, so the values set below stay and come out with decimal commas, 48.5 as 48,5.
    f.device.set_culture(Culture::from_name("de-DE"));
    G::demoStartLat = 48.5;
    G::demoStartLon = -2.25;
    G::SetARViewingCoordsForDemoMode("NoSuchScene");
    EXPECT_EQ(info_lines(), (std::vector<std::string>{"====== LBARGlobalSettings.demoStartLat ===== 48,5",
                                                      "====== LBARGlobalSettings.demoStartLon ===== -2,25"}));
}

}  // namespace
}  // namespace lbar::geo

// The geo frame (Web Mercator from a truncated origin, demo offset, camera jump), the
// device position, and the process-wide instance with its state.
#include "geo/lbar_global_settings.h"

#include <gtest/gtest.h>
#include <proj.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "geo/builtin_config.h"
#include "geo/builtin_site.h"
#include "platform/culture.h"
#include "platform/json.h"
#include "support/engine_fixture.h"

namespace lbar::geo {
namespace {

using G = LBARGlobalSettings;

// GoogleTest builds a new fixture object for each test, so f is constructed anew every time. What
// the tests change are mostly static members of G, and they count on process start values at
// entry: the test without a start coordinate would see a shifted frame if the -10, 20 of the test
// before it survived.
class GlobalSettingsTest : public ::testing::Test {
protected:
    testing::EngineFixture f;
};

// ---- projection

struct ProjDeleter {
    // One deleter type serves both handle types; unique_ptr picks the overload by the pointer it
    // holds.
    void operator()(PJ* p) const { proj_destroy(p); }
    void operator()(PJ_CONTEXT* c) const { proj_context_destroy(c); }
};

// Runs without the fixture, since the conversion is plain arithmetic on statics and needs no
// engine.
TEST(WebMercator, AgreesWithProj) {
    // Declared first so that it is destroyed last: locals go in reverse order, and both PJ objects
    // were created in this context.
    std::unique_ptr<PJ_CONTEXT, ProjDeleter> ctx(proj_context_create());
    std::unique_ptr<PJ, ProjDeleter> raw(proj_create_crs_to_crs(ctx.get(), "EPSG:4326", "EPSG:3857", nullptr));
    ASSERT_TRUE(raw) << "PROJ could not build EPSG:4326 -> EPSG:3857";
    // EPSG:4326 is defined with latitude first; the normalised transformation takes longitude
    // first and gives easting, northing. It is a new object beside raw, so each has its own owner.
    std::unique_ptr<PJ, ProjDeleter> p(proj_normalize_for_visualization(ctx.get(), raw.get()));
    ASSERT_TRUE(p);

    struct Point {
        double lat, lon;
    };
    // The points cover the origin, both signs of each axis, and a corner near the edge of the
    // projection, where scale errors are largest.
    const Point points[] = {{0, 0},         {1, 1},           {-10, 20},       {48.857643, 2.295668},
                            {-33.8688, 151.2093}, {64.1466, -21.9426}, {-54.8019, -68.303}, {84, 179.9}};
    for (const auto& pt : points) {
        SCOPED_TRACE(std::to_string(pt.lat) + ", " + std::to_string(pt.lon));
        // Longitude goes first here because of the normalisation above, while ConvertCoordinate
        // takes latitude first.
        const PJ_COORD in = proj_coord(pt.lon, pt.lat, 0, 0);
        const PJ_COORD out = proj_trans(p.get(), PJ_FWD, in);
        const auto ours = G::ConvertCoordinate(pt.lat, pt.lon);
        // Our R is 20037508.34, PROJ's 20037508.342789244: 1.4e-10 relative.
        EXPECT_NEAR(ours[0], out.xy.x, 2e-10 * std::abs(out.xy.x) + 1e-6);
        // The relative part covers the differing constant: near x = 2.0e7 it allows about 0.004,
        // and the constants account for about 0.0028. The absolute 1e-6 keeps the bound above zero
        // for the point 0, 0.
        EXPECT_NEAR(ours[1], out.xy.y, 2e-10 * std::abs(out.xy.y) + 1e-6);
    }
    // ConvertCoordinate records its argument in startCoordinateRaw, and no fixture surrounds this
    // test, so the last point would otherwise stay behind in the statics.
    G::ResetProcessState();
}

TEST_F(GlobalSettingsTest, StartCoordinateIsTheTruncatedMercatorPoint) {
    G::SetStartCoordinate(-10, 20);
    EXPECT_EQ(G::startCoordinateRaw, (std::array<double, 2>{-10, 20}));
    // The raw pair is latitude, longitude, but the projected pair is x, then y, so the axes swap
    // places between the two arrays.
    EXPECT_EQ(G::startCoordinate, (std::array<std::int32_t, 2>{2226389, -1118889}))
        << "both truncated toward zero";
    // What truncation cut off remains as the start point's own position: x is 20 * 111319.4908 =
    // 2226389.8156, less the origin 2226389 leaves 0.8156. For z, -1118889.9747 less -1118889
    // leaves -0.9747.
    EXPECT_NEAR(G::GetUnityCoordinateXDirect(-10, 20), 0.8156f, 1e-4);
    EXPECT_NEAR(G::GetUnityCoordinateZDirect(-10, 20), -0.9747f, 1e-4);

    G::SetStartCoordinateDemo(3, 4);
    EXPECT_EQ(G::startCoordinateDemo, (std::array<double, 2>{3, 4}));
    EXPECT_EQ(G::startCoordinateRaw, (std::array<double, 2>{-10, 20})) << "the demo start is separate";

    // Only the raw pair follows a conversion. The truncated origin stays, so after any
    // ConvertCoordinate call the two need not describe the same point.
    G::ConvertCoordinate(5, 6);
    EXPECT_EQ(G::startCoordinateRaw, (std::array<double, 2>{5, 6})) << "converting records the point";
    EXPECT_EQ(G::startCoordinate, (std::array<std::int32_t, 2>{2226389, -1118889}));
}

TEST_F(GlobalSettingsTest, WithoutStartCoordinateTheFrameIsAbsoluteMercator) {
    // With the origin at zero, one degree of longitude is 20037508.34 / 180 = 111319.49. The z
    // value is slightly larger because Mercator stretches latitude away from the equator.
    EXPECT_FLOAT_EQ(G::GetUnityCoordinateXDirect(1, 1), 111319.49f);
    EXPECT_FLOAT_EQ(G::GetUnityCoordinateZDirect(1, 1), 111325.14f);
    // Exact equality is intended here: the other argument must not enter the calculation at all,
    // not even as a rounding difference.
    EXPECT_EQ(G::GetUnityCoordinateXDirect(0, 1), G::GetUnityCoordinateXDirect(80, 1)) << "X uses only lng";
    EXPECT_EQ(G::GetUnityCoordinateZDirect(1, 0), G::GetUnityCoordinateZDirect(1, 150)) << "Z uses only lat";
}

TEST_F(GlobalSettingsTest, EastIsPlusXAndNorthIsPlusZ) {
    const GeoPoint start = demo_coordinate();
    // Demo mode would add the offset between the two starts to the non-Direct forms used below, so
    // it is switched off first.
    G::runInDemoMode = false;
    G::SetStartCoordinate(start.lat, start.lon);
    struct Case {
        const char* name;
        double dlat, dlon;
        int sign_x, sign_z;
    };
    // A step of 1e-3 degrees is about 111 units along x and at least that along z, far above the
    // threshold of 1 used in the loop.
    const Case cases[] = {{"north", 1e-3, 0, 0, 1},
                          {"south", -1e-3, 0, 0, -1},
                          {"east", 0, 1e-3, 1, 0},
                          {"west", 0, -1e-3, -1, 0}};
    // The origin is truncated, so compare against the start point's own position.
    const float x0 = G::GetUnityCoordinateX(start.lat, start.lon);
    const float z0 = G::GetUnityCoordinateZ(start.lat, start.lon);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const float dx = G::GetUnityCoordinateX(start.lat + c.dlat, start.lon + c.dlon) - x0;
        const float dz = G::GetUnityCoordinateZ(start.lat + c.dlat, start.lon + c.dlon) - z0;
        // Reduces the movement to -1, 0 or 1, with anything within one unit counted as no
        // movement, so rounding on the unmoved axis does not matter.
        EXPECT_EQ(dx > 1 ? 1 : dx < -1 ? -1 : 0, c.sign_x) << dx;
        EXPECT_EQ(dz > 1 ? 1 : dz < -1 ? -1 : 0, c.sign_z) << dz;
    }
}

// ---- demo offset and jump

TEST_F(GlobalSettingsTest, DemoFormsEqualDirectFormsWhenTheDemoStartIsTheStart) {
    G::SetStartCoordinate(-10, 20);
    G::SetStartCoordinateDemo(-10, 20);
    // Must hold for the loop to mean anything: with demo mode off, the plain forms match the
    // Direct forms whatever the demo start is.
    ASSERT_TRUE(G::runInDemoMode);
    for (const auto& p : builtin_object_points()) {
        SCOPED_TRACE(p.uid);
        EXPECT_EQ(G::GetUnityCoordinateX(p.target.lat, p.target.lon),
                  G::GetUnityCoordinateXDirect(p.target.lat, p.target.lon));
        EXPECT_EQ(G::GetUnityCoordinateZ(p.target.lat, p.target.lon),
                  G::GetUnityCoordinateZDirect(p.target.lat, p.target.lon));
    }
}

TEST_F(GlobalSettingsTest, DemoModeShowsTheDemoStartAtTheStartCoordinate) {
    const GeoPoint site = builtin_object_points()[0].viewing;
    G::SetStartCoordinate(-10, 20);
    G::SetStartCoordinateDemo(site.lat, site.lon);

    // The site's point lands where (-10, 20) would be without demo mode.
    EXPECT_NEAR(G::GetUnityCoordinateX(site.lat, site.lon), 0.8156f, 1e-3);
    EXPECT_NEAR(G::GetUnityCoordinateZ(site.lat, site.lon), -0.9747f, 1e-3);
    // The demo shift works in degrees, carrying the demo start onto the start coordinate: site.lat
    // becomes -10. The comparison allows a few units in the last place, as a shift by a difference
    // can round.
    EXPECT_DOUBLE_EQ(G::GetLatTr(site.lat), -10.0);
    EXPECT_DOUBLE_EQ(G::GetLonTr(site.lon), 20.0);

    G::runInDemoMode = false;
    // Exact equality: outside demo mode the coordinate passes through unchanged, although both
    // starts are still set.
    EXPECT_EQ(G::GetLatTr(site.lat), site.lat);
    EXPECT_EQ(G::GetLonTr(site.lon), site.lon);
    EXPECT_EQ(G::GetUnityCoordinateX(site.lat, site.lon), G::GetUnityCoordinateXDirect(site.lat, site.lon));
    EXPECT_GT(G::GetUnityCoordinateZ(site.lat, site.lon), 1e6f) << "the real site, far north of the start";
}

TEST_F(GlobalSettingsTest, CameraFormsIgnoreDemoModeAndFollowTheJump) {
    G::SetStartCoordinate(-10, 20);
    G::SetStartCoordinateDemo(40, 50);  // a large demo offset that the camera must not see
    const double lat = -10.0002, lon = 20.0003;
    // Without a jump the camera forms add nothing, so the results are identical, not merely close.
    EXPECT_EQ(G::GetUnityCoordinateXDirectCameara(lat, lon), G::GetUnityCoordinateXDirect(lat, lon));
    EXPECT_EQ(G::GetUnityCoordinateZDirectCamera(lat, lon), G::GetUnityCoordinateZDirect(lat, lon));

    // Jump from where the device is to a marker: the camera shows there, and keeps
    // following the device from there.
    G::setJump(lat, lon, -9.9, 20.1);
    // setJump takes the device point first and the target second, latitude before longitude in
    // each pair; these two fields sample one of each.
    EXPECT_EQ(G::jumpFromStartLat, lat);
    EXPECT_EQ(G::jumpToStartLon, 20.1);
    EXPECT_NEAR(G::GetUnityCoordinateXDirectCameara(lat, lon), G::GetUnityCoordinateXDirect(-9.9, 20.1), 1e-2);
    EXPECT_NEAR(G::GetUnityCoordinateZDirectCamera(lat, lon), G::GetUnityCoordinateZDirect(-9.9, 20.1), 1e-2);
    // The device moves 1e-4 degrees east, about 11.1 units, and the camera must move as much from
    // the target. A camera pinned to the target would miss the 1e-2 tolerance.
    EXPECT_NEAR(G::GetUnityCoordinateXDirectCameara(lat, lon + 1e-4),
                G::GetUnityCoordinateXDirect(-9.9, 20.1001), 1e-2);
    EXPECT_EQ(G::GetUnityCoordinateX(-9.9, 20.1), G::GetUnityCoordinateXDemo(-9.9, 20.1))
        << "content ignores the jump";
}

// ---- device position

TEST_F(GlobalSettingsTest, DevicePositionComesFromTheProviderOrTheMock) {
    f.location.set_fix(-33.5, 151.25);
    // Reading the position also records it: DeviceLat updates lastKnownLat and DeviceLon updates
    // lastKnownLon, which the following lines rely on.
    EXPECT_EQ(G::DeviceLat(), -33.5);
    EXPECT_EQ(G::DeviceLon(), 151.25);
    EXPECT_EQ(G::lastKnownLat, -33.5);
    EXPECT_EQ(G::lastKnownLon, 151.25);

    G::useMockGPS = true;
    EXPECT_EQ(G::DeviceLat(), demo_coordinate().lat) << "the mock wins over a fix";
    // Longitude was not read between switching the mock on and this change, so the 7.5 found in
    // lastKnownLon comes from the next DeviceLon call.
    G::mockGPSLon = 7.5;
    EXPECT_EQ(G::DeviceLon(), 7.5);
    EXPECT_EQ(G::lastKnownLat, demo_coordinate().lat);
    EXPECT_EQ(G::lastKnownLon, 7.5);

    G::useMockGPS = false;
    f.location.set_fix(1, 2);
    EXPECT_EQ(G::DeviceLat(), 1.0) << "each call reads afresh";
}

TEST_F(GlobalSettingsTest, WithoutAnEngineTheDevicePositionIsTheMockOrZero) {
    // The fix set next goes to the provider of an engine that is no longer attached, so it must
    // not show up.
    G::AttachEngine(nullptr);
    f.location.set_fix(5, 6);
    EXPECT_EQ(G::DeviceLat(), 0.0);
    EXPECT_EQ(G::DeviceLon(), 0.0);
    G::useMockGPS = true;
    EXPECT_EQ(G::DeviceLat(), G::mockGPSLat);
    EXPECT_THROW(G::GetInstance(), std::logic_error);
    EXPECT_EQ(G::PeekInstance(), nullptr);
    // Attaches the fixture's engine again, so that teardown starts from the state the fixture set
    // up.
    G::AttachEngine(f.engine.get());
}

// ---- instance

TEST_F(GlobalSettingsTest, TheInstanceIsCreatedOnceWithTheBuiltInConfiguration) {
    // PeekInstance reports the instance without creating it; GetInstance creates it, and that has
    // the side effects on settings and markersConfig followed below.
    EXPECT_EQ(G::PeekInstance(), nullptr);
    EXPECT_FALSE(f.settings->has("P03Panorama"));
    // A copy, because creating the instance replaces markersConfig with the quest resource.
    const std::string builtin = G::markersConfig;

    LBARGlobalSettings& s = G::GetInstance();
    EXPECT_EQ(G::PeekInstance(), &s);
    EXPECT_FLOAT_EQ(s.magneticDeclination, 11.3f);
    EXPECT_TRUE(s.switchAsynchMode);
    EXPECT_FALSE(s.nextScene.has_value());
    EXPECT_EQ(f.settings->get_text("P03Panorama"), "ComparisonChart1");
    EXPECT_EQ(f.settings->get_text("ComparisonChart1_initDefaultParams"),
              builtin_default_row_json(builtin_default_rows()[0]));
    EXPECT_EQ(G::markersConfig, f.content->text_resource("game_configs/full"));
    EXPECT_NE(G::markersConfig, builtin);

    // Once per process: a later access writes nothing again.
    f.settings->set_text("ComparisonChart1_initDefaultParams", "edited");
    // Both this value and the edited row differ from what creation writes, so a second run of the
    // creation step would show in either.
    G::markersConfig = "from the host";
    EXPECT_EQ(&G::GetInstance(), &s);
    EXPECT_EQ(f.settings->get_text("ComparisonChart1_initDefaultParams"), "edited");
    EXPECT_EQ(G::markersConfig, "from the host");
}

// Uses its own content directory, so the engine fixture is built by hand instead of through
// GlobalSettingsTest.
TEST(GlobalSettingsInstance, WithoutTheQuestResourceNoInstanceIsStored) {
    // Declared before the engine fixture so that the directory outlives it.
    testing::TempDir content;
    std::filesystem::create_directories(content.path() / "scenes");
    testing::EngineFixture f(content.path());
    const std::string builtin = G::markersConfig;
    // A try block instead of EXPECT_THROW, since the message naming the resource matters as well
    // as the type.
    try {
        G::GetInstance();
        FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "resource \"game_configs/full\" is missing");
    }
    // A failed creation leaves neither an instance nor a changed markersConfig, which is what lets
    // a later call start over.
    EXPECT_EQ(G::PeekInstance(), nullptr);
    EXPECT_EQ(G::markersConfig, builtin);

    // Once the resource is there, the next access succeeds.
    std::filesystem::create_directories(content.path() / "resources" / "game_configs");
    // The stream is a temporary, closed at the end of this statement, so the content is on disk
    // before GetInstance reads it.
    std::ofstream(content.path() / "resources" / "game_configs" / "full.json") << "{}";
    EXPECT_EQ(G::GetInstance().magneticDeclination, 11.3f);
    EXPECT_EQ(G::markersConfig, "{}");
}

TEST_F(GlobalSettingsTest, ResetRestoresEveryProcessStartValue) {
    // Taken before anything is changed; the later comparison covers whatever Snapshot reports, so
    // a new static is protected here only once Snapshot includes it.
    const Value fresh = G::Snapshot();
    G::SetStartCoordinate(-10, 20);
    G::SetStartCoordinateDemo(1, 2);
    G::debugMode = G::linearMode = G::runInDemoMode = false;
    G::useMockGPS = true;
    G::lang_code = "fr";
    G::markersConfig = "{}";
    G::inRangeOn = G::inRangeOff = G::gameMarkersVisibleDistance = 1;
    G::gameMarkersData["m1"] = nullptr;
    G::demoStartLat = G::demoStartLon = G::mockGPSLat = G::mockGPSLon = 9;
    G::setJump(1, 2, 3, 4);
    // Called for the side effect: with the mock on and set to 9, these two move lastKnownLat and
    // lastKnownLon off their start values.
    G::DeviceLat();
    G::DeviceLon();
    G::GetInstance().nextScene = "IntroLBARScene";
    // Guards against a hollow pass: were the snapshot blind to the changes, the equality after the
    // reset would hold anyway.
    ASSERT_NE(G::Snapshot(), fresh);

    G::ResetProcessState();
    EXPECT_EQ(G::Snapshot(), fresh);
    EXPECT_EQ(G::PeekInstance(), nullptr);
}

TEST_F(GlobalSettingsTest, SnapshotNamesEveryField) {
    const GeoPoint demo = demo_coordinate();
    G::SetStartCoordinate(-10, 20);
    G::gameMarkersData["ghost1"] = nullptr;
    Value s = G::Snapshot();

    std::vector<std::string> keys;
    for (const auto& m : s.as_object()) keys.push_back(m.first);
    // Order counts as well as names, since the vectors are compared element by element. A field
    // added to Snapshot has to be added here at the same place.
    const std::vector<std::string> expected{
        "startCoordinate", "startCoordinateRaw", "startCoordinateDemo", "startCoordinateSet", "debugMode",
        "linearMode", "lang_code", "markersConfig", "inRangeOn", "inRangeOff", "gameMarkersVisibleDistance",
        "runInDemoMode", "gameMarkersData", "demoStartLat", "demoStartLon", "jumpToStartLat",
        "jumpToStartLon", "jumpFromStartLat", "jumpFromStartLon", "useMockGPS", "mockGPSLat",
        "mockGPSLon", "lastKnownLat", "lastKnownLon", "instance"};
    EXPECT_EQ(keys, expected);

    const std::string text = to_json(s);
    // Number types survive into the text: the integer origin prints without a decimal point, while
    // whole doubles keep theirs, as in -10.0.
    EXPECT_NE(text.find(R"("startCoordinate":[2226389,-1118889],"startCoordinateRaw":[-10.0,20.0])"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find(R"("inRangeOn":20.0,"inRangeOff":30.0,"gameMarkersVisibleDistance":100000.0)"),
              std::string::npos);
    EXPECT_NE(text.find(R"("gameMarkersData":{"ghost1":null})"), std::string::npos);
    EXPECT_EQ(s.find("mockGPSLat")->as_double(), demo.lat);
    EXPECT_EQ(s.find("markersConfig")->as_string(), G::markersConfig);
    // Taking the snapshot must not create the instance, so the member is null until GetInstance
    // has run.
    EXPECT_TRUE(s.find("instance")->is_null());

    // Snapshots are values, so a new one is taken after this change. The float declination must
    // print as 11.3, not as the longer digits it has when widened to double.
    G::GetInstance().nextScene = "IntroLBARScene";
    EXPECT_EQ(to_json(*G::Snapshot().find("instance")),
              R"({"magneticDeclination":11.3,"switchAsynchMode":true,"nextScene":"IntroLBARScene"})");
}

}  // namespace
}  // namespace lbar::geo

// One quest marker record: its local position, distance and in-range hysteresis,
// distance text, texts by language, sprites, photo file and its probe view.
#include "quest/game_nav_marker.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "geo/lbar_global_settings.h"
#include "platform/json.h"
#include "quest/marker_table.h"
#include "support/engine_fixture.h"

namespace lbar::quest {
namespace {

using G = geo::LBARGlobalSettings;

// A fresh EngineFixture is built for each TEST_F below. The sprite checks use plain TEST instead,
// because their engine has to open a content folder that is filled first.
class GameNavMarkerTest : public ::testing::Test {
protected:
    testing::EngineFixture f;
};

// Takes longitude before latitude, the order lonLat stores, while the G:: projection functions
// take latitude first. Swapping two doubles compiles without complaint, so check the order at each
// call.
GameNavMarker marker_at(const std::string& id, double lon, double lat) {
    GameNavMarker m;
    m.id = id;
    m.marker_type = "ghost";
    m.lonLat = {lon, lat};
    return m;
}

// ---- position

TEST_F(GameNavMarkerTest, PositionIsLatitudeThenLongitudeThroughTheContentProjection) {
    G::runInDemoMode = false;
    G::SetStartCoordinate(48.857643, 2.295668);
    GameNavMarker m = marker_at("ghost01", 2.296584, 48.857744);
    EXPECT_EQ(m.lat(), 48.857744);
    EXPECT_EQ(m.lon(), 2.296584);

    // The longitudes differ by 0.000916 degrees; at about 111,320 m per degree, the scale at the
    // equator, that gives 102. The expected value is therefore not shortened for the latitude.
    const float x = G::GetUnityCoordinateX(48.857744, 2.296584);
    const float z = G::GetUnityCoordinateZ(48.857744, 2.296584);
    EXPECT_NEAR(x, 102.0f, 1.0f);  // about 100 m east of the start
    // Compared exactly, not with a tolerance: the record has to go through the same projection
    // with the same argument order, so even the last bit agrees.
    EXPECT_EQ(m.GetUnityCoordinateX(), x);
    EXPECT_EQ(m.GetUnityCoordinateZ(), z);
    EXPECT_EQ(m.getPosition(), glm::vec3(x, 0.0f, z));

    // Fixed by the first call: a later start coordinate does not move the marker.
    G::SetStartCoordinate(48.85, 2.29);
    EXPECT_EQ(m.getPosition(), glm::vec3(x, 0.0f, z));
    // A fresh record computes anew.
    EXPECT_NE(marker_at("ghost01", 2.296584, 48.857744).getPosition(), glm::vec3(x, 0.0f, z));
}

TEST_F(GameNavMarkerTest, DemoModeShiftsThePositionByTheDemoOffset) {
    G::runInDemoMode = true;
    // The ordinary start lies more than 17 degrees of longitude away, so a position measured from
    // it instead of the demo start would miss 102 by a huge margin.
    G::SetStartCoordinate(10.0, 20.0);
    G::SetStartCoordinateDemo(48.857643, 2.295668);
    GameNavMarker m = marker_at("ghost01", 2.296584, 48.857744);
    EXPECT_EQ(m.GetUnityCoordinateX(), G::GetUnityCoordinateXDemo(48.857744, 2.296584));
    EXPECT_NEAR(m.GetUnityCoordinateX(), 102.0f, 1.0f);
}

TEST_F(GameNavMarkerTest, DistanceIsThreeDimensionalAndStored) {
    GameNavMarker m = marker_at("m", 0, 0);
    // Coordinates set by hand are used as they are: the marker's lonLat of 0, 0 plays no part in
    // the distances below.
    m.unityX = 3.0f;
    m.unityZ = 4.0f;
    EXPECT_EQ(m.calculateDistanceTo({0.0f, 0.0f, 0.0f}), 5.0f);
    EXPECT_EQ(m.lastKnownDistanceTo, 5.0f);
    // The height difference counts: the square root of 9 + 144 + 16 is 13, where a flat distance
    // would still be 5.
    EXPECT_EQ(m.calculateDistanceTo({0.0f, 12.0f, 0.0f}), 13.0f);
    EXPECT_EQ(m.lastKnownDistanceTo, 13.0f);
    // The display text measures without storing.
    EXPECT_EQ(m.distanceToDisplayString({0.0f, 0.0f, 0.0f}), "5m");
    // Still 13 although the text was just made for a distance of 5. Range checks read this field,
    // so drawing a label must not disturb it.
    EXPECT_EQ(m.lastKnownDistanceTo, 13.0f);
}

TEST_F(GameNavMarkerTest, InRangeHysteresis) {
    struct Step {
        float distance;
        bool inRange;
    };
    // The defaults enter range below 20 and leave it above 30, with both limits themselves
    // changing nothing. That is why 25 gives false at first and true after 19, and why 20 after 31
    // stays out while 19.99 enters.
    const std::vector<Step> defaults{{25, false}, {19, true}, {25, true}, {30, true}, {31, false},
                                     {20, false}, {19.99f, true}};
    // One marker runs through the whole list, since each result depends on the state the previous
    // step left; the steps cannot be reordered or checked alone.
    GameNavMarker m = marker_at("m", 0, 0);
    for (const auto& s : defaults) {
        m.lastKnownDistanceTo = s.distance;
        m.checkIsInRange();
        EXPECT_EQ(m.inRange, s.inRange) << s.distance;
    }

    // The limits are read from the globals at each check. A new marker is needed because m ended
    // in range; n starts outside, so 6 stays out, 4 enters, 8 is kept and 8.5 leaves.
    G::inRangeOn = 5;
    G::inRangeOff = 8;
    GameNavMarker n = marker_at("n", 0, 0);
    const std::vector<Step> tight{{6, false}, {4, true}, {8, true}, {8.5f, false}};
    for (const auto& s : tight) {
        n.lastKnownDistanceTo = s.distance;
        n.checkIsInRange();
        EXPECT_EQ(n.inRange, s.inRange) << s.distance;
    }
}

TEST_F(GameNavMarkerTest, DistanceText) {
    struct Case {
        float metres;
        const char* text;
    };
    // Ties round to the even digit: 1.5 and 2.5 both give 2, and 1250 gives 1.2km. Metres are kept
    // up to and including 1050; 1051 becomes 1.051 and so 1.1km. A zero decimal is dropped, as in
    // 2km.
    const Case cases[] = {
        {0.0f, "0m"},      {0.5f, "0m"},      {1.5f, "2m"},      {2.5f, "2m"},      {245.4f, "245m"},
        {999.0f, "999m"},  {1050.0f, "1050m"}, {1051.0f, "1.1km"}, {1150.0f, "1.2km"}, {1250.0f, "1.2km"},
        {2000.0f, "2km"},  {12345.0f, "12.3km"}, {100000.0f, "100km"},
    };
    for (const auto& c : cases) {
        GameNavMarker m = marker_at("m", 0, 0);
        // Both coordinates are kept away from zero, even in the 0 m case, where marker and device
        // share x = 1 instead. With z equal on both sides, only x makes up the distance.
        m.unityX = c.metres == 0.0f ? 1.0f : c.metres;
        m.unityZ = 1.0f;
        const glm::vec3 device{c.metres == 0.0f ? 1.0f : 0.0f, 0.0f, 1.0f};
        EXPECT_EQ(m.distanceToDisplayString(device), c.text) << c.metres;
    }
    GameNavMarker m = marker_at("m", 0, 0);
    m.unityX = 1051.0f;
    m.unityZ = 1.0f;
    // The culture changes the decimal sign only; the rounding and the unit stay as above.
    EXPECT_EQ(m.distanceToDisplayString({0.0f, 0.0f, 1.0f}, Culture::from_name("de-DE")), "1,1km");
}

// ---- texts

TEST_F(GameNavMarkerTest, TextsFollowTheLanguageCode) {
    // A missing language, an empty table and no table at all give an empty string. There is no
    // fall back to another language, and the code is matched with its case, so EN does not find
    // en.
    struct Case {
        const char* lang;
        std::optional<LanguageTexts> texts;
        const char* expected;
    };
    const std::vector<Case> cases{
        {"en", LanguageTexts{{"en", "Ghost"}, {"fr", "Fant\xC3\xB4me"}}, "Ghost"},
        {"fr", LanguageTexts{{"en", "Ghost"}, {"fr", "Fant\xC3\xB4me"}}, "Fant\xC3\xB4me"},
        {"en", LanguageTexts{{"fr", "Fant\xC3\xB4me"}}, ""},
        {"de", LanguageTexts{{"en", "Ghost"}}, ""},
        {"en", LanguageTexts{}, ""},
        {"en", std::nullopt, ""},
        {"EN", LanguageTexts{{"en", "Ghost"}}, ""},
    };
    for (const auto& c : cases) {
        G::lang_code = c.lang;
        GameNavMarker m = marker_at("m", 0, 0);
        // Heading and text get the same table, so both accessors are held to one rule.
        m.popupHeading = c.texts;
        m.popupText = c.texts;
        EXPECT_EQ(m.popupHeadingString(), c.expected) << c.lang;
        EXPECT_EQ(m.popupTextString(), c.expected) << c.lang;
    }
}

TEST_F(GameNavMarkerTest, TextFormForTheLog) {
    // Latitude is printed first here, although lonLat stores it second.
    EXPECT_EQ(marker_at("ghost01", 2.296584, 48.857744).ToString(), "ghost01,ghost lat:48.857744 lon:2.296584");
    GameNavMarker g = marker_at("tower", 2.5, 48.0);
    g.marker_type = "general";
    // A French culture turns 2.5 into 2,5, but the comma between id and type is fixed text, and
    // the whole number 48 prints without decimals.
    EXPECT_EQ(g.ToString(Culture::from_name("fr-FR")), "tower,general lat:48 lon:2,5");
}

TEST_F(GameNavMarkerTest, StateCopiesTheFourProgressFields) {
    GameNavMarker m = marker_at("m", 0, 0);
    m.isVisited = true;
    m.photoName = "N";
    m.photoRating = "6";
    m.inRange = true;
    const GameNavMarkerState s = m.getState();
    EXPECT_TRUE(s.isVisited);
    EXPECT_EQ(s.photoName, "N");
    // Never set on m, so the state carries an absent description, which matters when it is applied
    // below.
    EXPECT_FALSE(s.photoDescription);
    EXPECT_EQ(s.photoRating, "6");

    GameNavMarker n = marker_at("n", 0, 0);
    // This text and the cleared isActive are there to show what applyState overwrites and what it
    // leaves alone.
    n.photoDescription = "kept?";
    n.isActive = false;
    n.applyState(s);
    EXPECT_TRUE(n.isVisited);
    EXPECT_EQ(n.photoName, "N");
    EXPECT_FALSE(n.photoDescription);  // the state's none replaces it
    // inRange was true on m but is not part of the state, so n keeps its own value.
    EXPECT_FALSE(n.inRange);
    EXPECT_FALSE(n.isActive);
    EXPECT_EQ(GameNavMarkerState(), GameNavMarkerState(marker_at("x", 0, 0)));
}

// ---- sprites

TEST(GameNavMarkerSprites, LoadedByIdAndEmptyWhenMissing) {
    testing::TempDir content;
    std::filesystem::create_directories(content.path() / "scenes");
    // No unvisited icon is written, so the normal sprite has to come out empty while the other two
    // are found.
    for (const char* file : {"resources/marker_icons_visited/ghost01.png", "resources/hero_images/ghost01.png"}) {
        std::filesystem::create_directories((content.path() / file).parent_path());
        std::ofstream(content.path() / file) << "png";
    }
    testing::EngineFixture f(content.path());

    GameNavMarker m = marker_at("ghost01", 0, 0);
    // A stale path from earlier must be cleared when the file is missing, not merely left in
    // place.
    m.markerSpriteNormal = ResourcePath{"left/over"};
    m.loadSprites(*f.engine);
    EXPECT_TRUE(m.markerSpriteNormal.empty());
    // Sprite paths are relative to the resources folder and carry no extension, unlike the file
    // names written above.
    EXPECT_EQ(m.markerSpriteVisited.path, "marker_icons_visited/ghost01");
    EXPECT_EQ(m.markerSpriteHero.path, "hero_images/ghost01");

    // Joined to either sprite folder, this id leads to hero_images/ghost01.png, which exists. An
    // empty result therefore comes from the id being refused, not from a missing file.
    GameNavMarker outside = marker_at("../hero_images/ghost01", 0, 0);
    outside.loadSprites(*f.engine);
    EXPECT_TRUE(outside.markerSpriteVisited.empty());
    EXPECT_TRUE(outside.markerSpriteHero.empty());

    // Only builds the path: ghost02 has no icon on disk and still gets one.
    EXPECT_EQ(unvisited_sprite_path("ghost02").path, "marker_icons_unvisited/ghost02");
}

// ---- photo file

TEST(GameNavMarkerPhotoId, PlainIdsNameAFileInTheAppDataFolder) {
    // A single dot, a space and non-ASCII letters are allowed; two dots in a row are not, as the
    // next list shows.
    for (const std::string id : {"ghost00", "Marker1_game", "rock_2_game", "ghost.1", "Fant\xC3\xB4me", "a b"}) {
        EXPECT_TRUE(is_photo_file_id(id)) << id;
        EXPECT_EQ(photo_file_name(id), "/" + id + "_best_Image.png");
    }
    // The length 5 is needed for the id with an embedded zero: without it the string would end at
    // gh, which is a valid id.
    for (const std::string& id : {std::string(""), std::string("a/b"), std::string("/abs"), std::string("..\\x"),
                                 std::string("a\\b"), std::string(".."), std::string("../ghost00"),
                                 std::string("ghost..1"), std::string("gh\0st", 5)})
        EXPECT_FALSE(is_photo_file_id(id)) << id;
}

Texture solid(int w, int h, Color32 c) {
    Texture t(w, h, TextureFormat::RGB24);
    t.fill(c);
    return t;
}

TEST_F(GameNavMarkerTest, SavedImageIsTheNewPhotoNotTheCachedOne) {
    GameNavMarker m = marker_at("ghost00", 0, 0);
    const std::string root = f.app_data->root().string();
    EXPECT_EQ(m.SavedFilePath(*f.engine), root + "/ghost00_best_Image.png");
    // This early miss must not be remembered, since the photo saved next has to be found by the
    // same record.
    EXPECT_EQ(m.GetSavedImage(*f.engine), nullptr);

    m.SaveImage(*f.engine, solid(4, 2, {200, 10, 10, 255}));
    EXPECT_TRUE(std::filesystem::is_regular_file(f.app_data->root() / "ghost00_best_Image.png"));
    const auto first = m.GetSavedImage(*f.engine);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->width(), 4);
    EXPECT_EQ(m.GetSavedImage(*f.engine), first);  // cached

    // A different size and colour, so a picture still held from the first save would show up as
    // width 4.
    m.SaveImage(*f.engine, solid(3, 3, {10, 200, 10, 255}));
    const auto second = m.GetSavedImage(*f.engine);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->width(), 3);
    EXPECT_EQ(second->get_pixel(1, 1).g, 200);
    EXPECT_TRUE(f.errors().empty());
}

TEST_F(GameNavMarkerTest, IdThatCouldLeaveTheFolderGetsNoPhotoFile) {
    for (const std::string& id : {std::string("../escape"), std::string("sub/dir"), std::string(""),
                                 std::string("a\0b", 3)}) {
        // Cleared for each id so that the error count below belongs to this id alone.
        f.lines.clear();
        GameNavMarker m = marker_at(id, 0, 0);
        EXPECT_EQ(m.SavedFilePath(*f.engine), "") << id;
        m.SaveImage(*f.engine, solid(2, 2, {1, 2, 3, 255}));
        m.SaveImage(*f.engine, solid(2, 2, {1, 2, 3, 255}));
        EXPECT_EQ(m.GetSavedImage(*f.engine), nullptr);
        // Once for the path, and for each photo that was not kept.
        EXPECT_EQ(f.errors().size(), 3u) << id;
        EXPECT_TRUE(f.logged(LogLevel::Error, "cannot name a photo file")) << id;
    }
    // Searches the fixture's folder and all its subfolders, since a file made from sub/dir would
    // not lie where a plain id puts it.
    std::vector<std::string> files;
    for (const auto& e : std::filesystem::recursive_directory_iterator(f.dir.path()))
        if (e.path().extension() == ".png") files.push_back(e.path().string());
    EXPECT_TRUE(files.empty());
}

// ---- probe

TEST_F(GameNavMarkerTest, GlobalsProbeShowsEachMarkersFields) {
    auto m = std::make_shared<GameNavMarker>(marker_at("ghost1", 2.5, 48.5));
    m->popupHeading = LanguageTexts{{"en", "One"}};
    m->isVisited = true;
    m->photoRating = "7";
    m->config = geo::LBARObjectParameters("ghost1");
    m->unityX = 1.5f;
    m->unityZ = 2.5f;
    // Fills the stored position from the coordinates just set, so the probe has [1.5,0.0,2.5] to
    // show.
    m->getPosition();
    G::gameMarkersData["ghost1"] = m;
    G::gameMarkersData["ghost2"] = nullptr;

    // A copy, so g1 and the other pointers below stay valid however long the result of Snapshot
    // lives.
    const Value markers = *G::Snapshot().find("gameMarkersData");
    const Value* g1 = markers.find("ghost1");
    ASSERT_NE(g1, nullptr);
    std::vector<std::string> keys;
    for (const auto& member : g1->as_object()) keys.push_back(member.first);
    // Names and order are both compared: adding, renaming or moving a probe field means changing
    // this list too.
    const std::vector<std::string> expected{
        "id", "marker_type", "popupHeading", "popupText", "lonLat", "unityX", "unityZ", "isVisited",
        "currentSpriteState", "photoName", "photoDescription", "photoRating", "inRange",
        "lastKnownDistanceTo", "markerSpriteNormal", "markerSpriteVisited", "markerSpriteHero", "isActive",
        "config", "positionSet", "position", "_savedFilePath", "_savedImage"};
    EXPECT_EQ(keys, expected);
    EXPECT_EQ(to_json(*g1->find("popupHeading")), R"({"en":"One"})");
    EXPECT_EQ(to_json(*g1->find("lonLat")), "[2.5,48.5]");
    EXPECT_EQ(to_json(*g1->find("position")), "[1.5,0.0,2.5]");
    EXPECT_EQ(g1->find("photoRating")->as_string(), "7");
    EXPECT_EQ(g1->find("config")->find("uid")->as_string(), "ghost1");
    EXPECT_TRUE(g1->find("_savedImage")->is_null());
    // A null record stays in the probe as a null entry instead of being dropped or followed.
    EXPECT_TRUE(markers.find("ghost2")->is_null());
}

}  // namespace
}  // namespace lbar::quest

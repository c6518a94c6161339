// The built-in site data: how each tour row's viewing point relates to its target, that
// every point lies on the site, and that the bundled quest is a walkable ghost hunt there.
#include "geo/builtin_site.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace {

using lbar::geo::GeoPoint;
using Json = nlohmann::ordered_json;

constexpr double kPi = 3.141592653589793;

// A position on the Web Mercator plane. Its units match ground metres only at the equator; at
// latitude φ they are stretched by 1/cos φ, so at 60° ten metres on the ground measure about
// twenty units.
struct Mercator {
    double x;
    double y;
};

// Projects degrees onto the plane. The latitude must stay strictly inside ±90: at -90 the tangent
// is 0 and its logarithm is minus infinity.
Mercator to_mercator(GeoPoint p) {
    constexpr double r = 20037508.34;
    // Longitude scales linearly, so 180° lands on r. For y the logarithm gives radians; dividing
    // by π/180 turns them into degrees, so y then takes the same scale as x. At latitude 0 the
    // tangent is tan 45° = 1, its logarithm 0, and y is 0.
    return {p.lon * r / 180.0,
            std::log(std::tan((p.lat + 90.0) * kPi / 360.0)) / 0.017453292519943295 * r / 180.0};
}

// Straight-line distance on the projected plane. Away from the equator it is larger than the
// result of ground_metres for the same pair, so a limit meant for one cannot be used with the
// other.
double mercator_distance(GeoPoint a, GeoPoint b) {
    const Mercator ma = to_mercator(a);
    const Mercator mb = to_mercator(b);
    return std::hypot(ma.x - mb.x, ma.y - mb.y);
}

// Great-circle distance by the haversine formula on a sphere of mean earth radius, which stays
// accurate for the short distances compared here. A latitude step of 0.001° gives about 111 m.
double ground_metres(GeoPoint a, GeoPoint b) {
    constexpr double earth_radius = 6371008.8;
    const double to_rad = kPi / 180.0;
    const double dlat = (b.lat - a.lat) * to_rad;
    const double dlon = (b.lon - a.lon) * to_rad;
    const double h = std::sin(dlat / 2) * std::sin(dlat / 2) +
                     std::cos(a.lat * to_rad) * std::cos(b.lat * to_rad) * std::sin(dlon / 2) *
                         std::sin(dlon / 2);
    return 2.0 * earth_radius * std::asin(std::sqrt(h));
}

// Compares exactly, without a tolerance: points that are meant to be shared have to hold identical
// values, and a difference in the last digit already makes them two points.
bool same_point(GeoPoint a, GeoPoint b) { return a.lat == b.lat && a.lon == b.lon; }

// Everything the site carries lies within this walk of the demo coordinate.
constexpr double kSiteReachMetres = 1000.0;

// The relation a row must have to its target or to another row. With as_row both points equal
// those of the other row; with own_with_target_of_row only the target does, and the viewing point
// must differ from it and from the other row's. With none the viewing point is exactly (0, 0).
enum class Viewing { own, as_row, own_with_target_of_row, same_as_target, none };

// What the tests expect of one built-in row. The radius is compared with mercator_distance, so it
// must not be read as ground metres, and it plays no part for rows of kind none or same_as_target.
struct RowRule {
    std::string_view uid;
    double radius;  // raw Web Mercator units
    Viewing viewing;
    std::size_t other_row = 0;  // 0-based, for as_row and own_with_target_of_row
};

// Parallel to builtin_object_points(): the tests use one index for both, so a row inserted or
// moved there needs the same change here, and other_row indices behind it shift too. A row that
// shares points must come after the row it names: SouthernCrater2 at index 6 points back to index
// 5, SouthernCrater1.
constexpr std::array<RowRule, 15> kRules{{
    {"ComparisonChart1", 15, Viewing::own},
    {"EruptionDeposits1", 15, Viewing::own},
    {"TrinityTerraceEruption1", 15, Viewing::as_row, 1},
    {"TaruvaleGeyser1", 30, Viewing::own},
    {"InfernoCraterVideo1", 0, Viewing::none},
    {"SouthernCrater1", 10, Viewing::own},
    {"SouthernCrater2", 10, Viewing::own_with_target_of_row, 5},
    {"LakeOverlay1", 15, Viewing::own},
    {"LakeOverlay2", 15, Viewing::own_with_target_of_row, 7},
    {"Stomatalites1", 10, Viewing::own},
    {"SoilLayers1", 30, Viewing::own},
    {"WhiteTerrace1", 700, Viewing::same_as_target},
    {"PinkTerrace1", 700, Viewing::same_as_target},
    {"OldLakeEdge1", 100, Viewing::same_as_target},
    {"InfernoCraterImage1", 15, Viewing::own},
}};

// The remaining row tests pair data and rules by index alone. When this one fails, their messages
// may name the wrong row, so look here first.
TEST(BuiltinSite, RowsComeInTheOrderOfTheDefaultRows) {
    const auto& rows = lbar::geo::builtin_object_points();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(std::string_view(rows[i].uid), kRules[i].uid) << "row " << i + 1;
    }
}

TEST(BuiltinSite, ViewingPointsRelateToTargetsAsEachRowRequires) {
    const auto& rows = lbar::geo::builtin_object_points();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const auto& row = rows[i];
        const RowRule& rule = kRules[i];
        SCOPED_TRACE(rule.uid);
        switch (rule.viewing) {
            case Viewing::none:
                // Exactly (0, 0) marks a row without a viewing point; the reach test further down
                // recognises it by the same value.
                EXPECT_EQ(row.viewing.lat, 0.0);
                EXPECT_EQ(row.viewing.lon, 0.0);
                // Demo mode falls back to the target, so it must be a real point.
                EXPECT_NE(row.target.lat, 0.0);
                EXPECT_NE(row.target.lon, 0.0);
                break;
            case Viewing::same_as_target:
                EXPECT_TRUE(same_point(row.viewing, row.target));
                break;
            case Viewing::as_row:
                // Both points must be copies of the other row's. The last check in this case keeps
                // the pair from collapsing into one point, which would be the same_as_target kind.
                EXPECT_TRUE(same_point(row.target, rows[rule.other_row].target));
                EXPECT_TRUE(same_point(row.viewing, rows[rule.other_row].viewing));
                EXPECT_FALSE(same_point(row.viewing, row.target));
                break;
            case Viewing::own_with_target_of_row:
                EXPECT_TRUE(same_point(row.target, rows[rule.other_row].target));
                // Two rows look at one target from two places, so equal viewing points here would
                // make this an as_row case.
                EXPECT_FALSE(same_point(row.viewing, rows[rule.other_row].viewing));
                EXPECT_FALSE(same_point(row.viewing, row.target));
                break;
            case Viewing::own:
                // Only the difference is checked here; how far apart the two points may be is the
                // subject of the next test.
                EXPECT_FALSE(same_point(row.viewing, row.target));
                break;
        }
    }
}

TEST(BuiltinSite, OwnViewingPointsSeeTheirTargetWithinTheViewingRadius) {
    const auto& rows = lbar::geo::builtin_object_points();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // Without a viewing point the distance would be measured from (0, 0), and with viewing
        // point and target identical it is 0, so neither kind says anything about the radius.
        if (kRules[i].viewing == Viewing::none || kRules[i].viewing == Viewing::same_as_target) {
            continue;
        }
        SCOPED_TRACE(kRules[i].uid);
        // Raw Mercator units, as the viewing test measures them, not ground metres.
        EXPECT_LT(mercator_distance(rows[i].viewing, rows[i].target), kRules[i].radius);
    }
}

TEST(BuiltinSite, RowsWithoutSharedPointsStandApart) {
    // Only the rows that share on purpose may coincide; the rest are spread over the site.
    const auto& rows = lbar::geo::builtin_object_points();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        for (std::size_t j = i + 1; j < rows.size(); ++j) {
            // The kind has to be tested before other_row, because other_row defaults to 0: the
            // index alone would excuse each row with an unset value from being compared with row
            // 0. Since i is below j, only the later row's rule can name the earlier one.
            const bool shared = (kRules[j].viewing == Viewing::as_row ||
                                 kRules[j].viewing == Viewing::own_with_target_of_row) &&
                                kRules[j].other_row == i;
            if (shared) continue;
            // Targets are compared in ground metres, not Mercator units, so the 20 means the same
            // at any latitude.
            EXPECT_GT(ground_metres(rows[i].target, rows[j].target), 20.0)
                << kRules[i].uid << " and " << kRules[j].uid;
        }
    }
}

TEST(BuiltinSite, ObjectAndQuestPointsLieOnTheSiteOfTheDemoCoordinate) {
    const GeoPoint demo = lbar::geo::demo_coordinate();
    for (const auto& row : lbar::geo::builtin_object_points()) {
        SCOPED_TRACE(row.uid);
        EXPECT_LT(ground_metres(demo, row.target), kSiteReachMetres);
        // A row without a viewing point holds (0, 0), which is a marker and not a place, so its
        // distance is not measured.
        if (!same_point(row.viewing, GeoPoint{0.0, 0.0})) {
            EXPECT_LT(ground_metres(demo, row.viewing), kSiteReachMetres);
        }
    }
    for (const auto& quest : lbar::geo::builtin_quest_points()) {
        SCOPED_TRACE(quest.id);
        EXPECT_LT(ground_metres(demo, quest.point), kSiteReachMetres);
    }
}

TEST(BuiltinSite, QuestPointsComeInTheBuiltInOrderAtDistinctPlaces) {
    constexpr std::array<std::string_view, 12> ids{
        "ghost3", "VideoAR_game", "rock_2_game", "ghost4",  "ghost2", "Marker1_game",
        "ghost8", "ghost7",       "ghost1",      "Moon_game", "ghost5", "ghost6"};
    const auto& points = lbar::geo::builtin_quest_points();
    for (std::size_t i = 0; i < points.size(); ++i) {
        EXPECT_EQ(std::string_view(points[i].id), ids[i]);
        // Comparing with the earlier points only covers each pair once and never compares a point
        // with itself.
        for (std::size_t j = 0; j < i; ++j) {
            EXPECT_GT(ground_metres(points[i].point, points[j].point), 20.0)
                << points[i].id << " and " << points[j].id;
        }
    }
}

// The bundled quest configuration ------------------------------------------------------

constexpr std::array<std::string_view, 20> kConfigKeys{
    "targetLatitude",
    "targetLongitude",
    "coordinateY",
    "initialRotationX",
    "initialRotationY",
    "initialRotationZ",
    "scaleX",
    "scaleY",
    "scaleZ",
    "distanceChangeLockDistance",
    "displayDirectionLockDistance",
    "uid",
    "viewingLocationsRestrictionEnabled",
    "viewingTimeRestrictionEnabled",
    "viewingLocationLatitude",
    "viewingLocationLongitude",
    "viewingLocationRadius",
    "viewingTimeSeconds",
    "coordsOnly",
    "photoFocusHeight"};

// Shares one parsed copy of the bundled quest among its tests. The ordered JSON type matters: it
// keeps members in file order, on which both the walking order of the ghosts and the key order of
// the configs are checked.
class FullGameConfig : public ::testing::Test {
protected:
    // Runs once, before the first test of the suite. If the file cannot be opened the assertion
    // returns early and config_ stays null.
    static void SetUpTestSuite() {
        std::ifstream in(LBAR_CONTENT_DIR "/resources/game_configs/full.json");
        ASSERT_TRUE(in) << "cannot open game_configs/full.json";
        config_ = Json::parse(in);
    }

    // The file stores longitude first while GeoPoint takes latitude first, so the indices are
    // crossed on purpose. A missing lonLat or element throws through at().
    static GeoPoint point_of(const Json& marker) {
        const Json& lon_lat = marker.at("lonLat");
        return {lon_lat.at(1).get<double>(), lon_lat.at(0).get<double>()};
    }

    // Returns pointers into config_, in file order. They stay valid only while config_ is not
    // changed. An entry without marker_type makes at() throw instead of being skipped.
    static std::vector<const Json*> markers_of_type(std::string_view type) {
        std::vector<const Json*> out;
        for (const auto& [name, marker] : config_.items()) {
            if (marker.at("marker_type").get<std::string>() == type) out.push_back(&marker);
        }
        return out;
    }

    // A config as the object-parameter JSON writes it: the 20 fields in order, whole
    // numbers with a fraction (the parser keeps them floats) and the uid of its marker.
    static void expect_object_parameters(const Json& config, const std::string& id) {
        ASSERT_TRUE(config.is_object());
        // The size is asserted before the loop so that kConfigKeys[i] cannot run past its end. A
        // failed assertion leaves only this helper; the calling test goes on.
        ASSERT_EQ(config.size(), kConfigKeys.size());
        std::size_t i = 0;
        for (const auto& [key, value] : config.items()) {
            EXPECT_EQ(key, kConfigKeys[i]) << "position " << i;
            if (key == "uid") {
                EXPECT_EQ(value, id);
            } else if (key == "viewingLocationsRestrictionEnabled" ||
                       key == "viewingTimeRestrictionEnabled" || key == "coordsOnly") {
                EXPECT_TRUE(value.is_boolean()) << key;
            } else {
                // A value written as 2 parses as an integer and fails here, while 2.0 passes.
                EXPECT_TRUE(value.is_number_float()) << key << " = " << value.dump();
            }
            ++i;
        }
    }

    static inline Json config_;
};

TEST_F(FullGameConfig, HoldsFourteenGhostsInWalkingOrderWithEnglishTexts) {
    ASSERT_TRUE(config_.is_object());
    const auto ghosts = markers_of_type("ghost");
    ASSERT_EQ(ghosts.size(), 14U);
    std::set<std::string> headings;
    for (std::size_t i = 0; i < ghosts.size(); ++i) {
        const Json& ghost = *ghosts[i];
        // Pads to two digits: index 7 gives ghost07, index 12 gives ghost12.
        const std::string id = (i < 10 ? "ghost0" : "ghost") + std::to_string(i);
        SCOPED_TRACE(id);
        EXPECT_EQ(ghost.at("id"), id);
        EXPECT_EQ(ghost.at("type"), "st-marker");
        ASSERT_TRUE(config_.contains(id));
        // Compares addresses, not contents: the entry found under the id must be the very one at
        // this place in the order, so a copy stored under another key does not pass.
        EXPECT_EQ(&config_.at(id), &ghost);
        const Json& heading = ghost.at("popupHeading").at("en");
        const Json& text = ghost.at("popupText").at("en");
        ASSERT_TRUE(heading.is_string());
        ASSERT_TRUE(text.is_string());
        EXPECT_FALSE(heading.get<std::string>().empty());
        EXPECT_GT(text.get<std::string>().size(), heading.get<std::string>().size());
        headings.insert(heading.get<std::string>());
        ASSERT_EQ(ghost.at("lonLat").size(), 2U);
    }
    EXPECT_EQ(headings.size(), ghosts.size()) << "every ghost has its own heading";
}

TEST_F(FullGameConfig, GhostsFollowAWalkOfAboutAKilometreOnTheSite) {
    const auto ghosts = markers_of_type("ghost");
    ASSERT_EQ(ghosts.size(), 14U);
    const GeoPoint demo = lbar::geo::demo_coordinate();
    double walk = 0.0;
    for (std::size_t i = 0; i < ghosts.size(); ++i) {
        const GeoPoint here = point_of(*ghosts[i]);
        // lonLat is longitude first: swapped values would land far from the site.
        EXPECT_LT(ground_metres(demo, here), kSiteReachMetres) << "ghost " << i;
        // The first ghost has no predecessor, so fourteen ghosts give thirteen legs.
        if (i == 0) continue;
        const double leg = ground_metres(point_of(*ghosts[i - 1]), here);
        EXPECT_GE(leg, 30.0) << "leg to ghost " << i;
        EXPECT_LE(leg, 150.0) << "leg to ghost " << i;
        walk += leg;
    }
    // Bounds the sum as well as the single legs: thirteen legs of 30 m would pass one by one but
    // add up to only 390 m.
    EXPECT_GE(walk, 800.0);
    EXPECT_LE(walk, 1300.0);
}

TEST_F(FullGameConfig, GeneralEntriesCarryObjectParametersOnTheSite) {
    const auto generals = markers_of_type("general");
    EXPECT_GE(generals.size(), 3U);
    EXPECT_LE(generals.size(), 4U);
    const GeoPoint demo = lbar::geo::demo_coordinate();
    for (const Json* general : generals) {
        const std::string id = general->at("id").get<std::string>();
        SCOPED_TRACE(id);
        EXPECT_EQ(general->at("type"), "st-marker");
        ASSERT_TRUE(general->contains("config"));
        const Json& config = general->at("config");
        expect_object_parameters(config, id);
        const GeoPoint target{config.at("targetLatitude").get<double>(),
                              config.at("targetLongitude").get<double>()};
        // Exact equality works because both places hold the same decimal text, which parses to the
        // same double.
        EXPECT_TRUE(same_point(target, point_of(*general))) << "config stands at its marker";
        const GeoPoint viewing{config.at("viewingLocationLatitude").get<double>(),
                               config.at("viewingLocationLongitude").get<double>()};
        // Unlike the built-in rows, these entries get no exception for a (0, 0) viewing point.
        EXPECT_LT(ground_metres(demo, viewing), kSiteReachMetres);
    }
}

TEST_F(FullGameConfig, GhostConfigsAreObjectParametersWithAPhotoFocus) {
    std::size_t with_config = 0;
    for (const Json* ghost : markers_of_type("ghost")) {
        // A ghost may come without a config; the counter keeps the test from passing when none has
        // one.
        if (!ghost->contains("config")) continue;
        ++with_config;
        const std::string id = ghost->at("id").get<std::string>();
        SCOPED_TRACE(id);
        const Json& config = ghost->at("config");
        expect_object_parameters(config, id);
        EXPECT_GT(config.at("photoFocusHeight").get<double>(), 0.0);
        const GeoPoint target{config.at("targetLatitude").get<double>(),
                              config.at("targetLongitude").get<double>()};
        EXPECT_TRUE(same_point(target, point_of(*ghost)));
    }
    EXPECT_GT(with_config, 0U);
}

}  // namespace

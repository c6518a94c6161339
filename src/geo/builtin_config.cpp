/*
 * Joins constant tables into the built-in configuration: object rows take their coordinates from
 * the site data, and quest records take their points from it. Both joins go by index and compare
 * the ids on the two sides first, so tables that drift apart end in std::logic_error. The object
 * rows are built once and shared, while the quest JSON is built anew on each call.
 */
#include "geo/builtin_config.h"

#include <cstddef>
#include <stdexcept>
#include <string_view>

#include "platform/json.h"

namespace lbar::geo {

namespace {

// The site columns of each row; coordinates come from the site data, row by row.
struct RowColumns {
    // The join key: make_rows compares its text with the uid at the same index of the site points.
    const char* uid;
    float coordinateY;
    float initialRotationY;
    float scaleX, scaleY, scaleZ;
    float minnimumDistanceChange;
    bool locationRestriction;
    bool timeRestriction;
    // In Web Mercator units, not ground metres: at the site's latitude 15 is about 10 metres.
    float radius;
    float seconds;
};

// Values are read by position. WhiteTerrace1, for example, gets height -40, Y rotation 275, scale
// 8 on each axis, distance change 0, both restrictions on, radius 700 and 300 seconds.
// InfernoCraterVideo1 is the one row with both restrictions off, which goes with its missing
// viewing point in the site data.
constexpr std::array<RowColumns, 15> kRowColumns{{
    {"ComparisonChart1", -7, 70, 3, 3, 3, 1000, true, true, 15, 45},
    {"EruptionDeposits1", -20, 360, 7, 7, 7, 100, true, true, 15, 45},
    {"TrinityTerraceEruption1", -20, 360, 7, 7, 7, 100, true, true, 15, 45},
    {"TaruvaleGeyser1", -10, 360, 8, 8, 80, 0, true, true, 30, 45},
    {"InfernoCraterVideo1", 0, 0, 1, 1, 1, 0, false, false, 0, 30},
    {"SouthernCrater1", -50, 360, 30, 30, 30, 1090, true, true, 10, 45},
    {"SouthernCrater2", -50, 360, 20, 20, 20, 1090, true, true, 10, 45},
    {"LakeOverlay1", -30, 0, 1, 1, 1, 0, true, true, 15, 45},
    {"LakeOverlay2", -20, 0, 1, 1, 1, 0, true, true, 15, 45},
    {"Stomatalites1", -5, 360, 8, 8, 8, 100, true, true, 10, 45},
    {"SoilLayers1", -3, 360, 6, 6, 6, 100, true, true, 30, 45},
    {"WhiteTerrace1", -40, 275, 8, 8, 8, 0, true, true, 700, 300},
    {"PinkTerrace1", -30, 170, 10, 10, 10, 0, true, true, 700, 300},
    {"OldLakeEdge1", -100, 0, 15, 15, 15, 0, true, true, 100, 300},
    {"InfernoCraterImage1", -20, 360, 25, 25, 25, 0, true, true, 15, 45},
}};

// The uids are those of kRowColumns, in the same order, but only the name links the two tables.
// The number in a uid cannot be told from the scene name: P07SouthernCrater shows SouthernCrater2.
constexpr std::array<SceneObjectMapping, 15> kSceneMapping{{
    {"P03Panorama", "ComparisonChart1"},
    {"P08EruptionDeposits", "EruptionDeposits1"},
    {"P12TrinityTerraceEruption", "TrinityTerraceEruption1"},
    {"P16TaruvaleGeyser", "TaruvaleGeyser1"},
    {"P24InfernoCraterVideo", "InfernoCraterVideo1"},
    {"P05P07SouthernCrater", "SouthernCrater1"},
    {"P07SouthernCrater", "SouthernCrater2"},
    {"P10P11LakeTemperature", "LakeOverlay1"},
    {"P11LakeTemperature", "LakeOverlay2"},
    {"P13Stomatalites", "Stomatalites1"},
    {"P32SoilLayers", "SoilLayers1"},
    {"L10WhiteTerrace", "WhiteTerrace1"},
    {"L12PinkTerrace", "PinkTerrace1"},
    {"L01OldLakeEdge", "OldLakeEdge1"},
    {"P24InfernoCraterImage", "InfernoCraterImage1"},
}};

// An empty popupHeading is still written, as an empty string, so each record has the same five
// keys.
struct QuestRecordText {
    const char* id;
    const char* marker_type;
    const char* popupHeading;
};

// Same order as the site's quest points.
constexpr std::array<QuestRecordText, 12> kQuestRecords{{
    {"ghost3", "ghost", "Ghost3"},
    {"VideoAR_game", "general", ""},
    {"rock_2_game", "general", "rock_2_game"},
    {"ghost4", "ghost", "Ghost4"},
    {"ghost2", "ghost", "Ghost2"},
    {"Marker1_game", "general", ""},
    {"ghost8", "ghost", "Ghost8"},
    {"ghost7", "ghost", "Ghost7"},
    {"ghost1", "ghost", "Ghost1"},
    {"Moon_game", "general", ""},
    {"ghost5", "ghost", "Ghost5"},
    {"ghost6", "ghost", "Ghost6"},
}};

// Both source tables and the result have 15 elements by type, so one index is in range for all
// three. A new object needs a row in both tables and a larger size in each array type.
std::array<BuiltinDefaultRow, 15> make_rows() {
    const auto& points = builtin_object_points();
    std::array<BuiltinDefaultRow, 15> rows{};
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const RowColumns& c = kRowColumns[i];
        // The two tables are kept in one order; a mismatch would pair a row with
        // another object's coordinates.
        if (std::string_view(points[i].uid) != c.uid)
            throw std::logic_error(std::string("site points out of order at ") + c.uid);
        // Initialised by position, so the order must be that of BuiltinDefaultRow's fields. Target
        // and viewing share a type, as do the neighbouring floats, so a swap would compile
        // unnoticed.
        rows[i] = BuiltinDefaultRow{c.uid,          points[i].target, points[i].viewing,
                                    c.coordinateY,  c.initialRotationY, c.scaleX,
                                    c.scaleY,       c.scaleZ,         c.minnimumDistanceChange,
                                    c.locationRestriction, c.timeRestriction, c.radius,
                                    c.seconds};
    }
    return rows;
}

}  // namespace

const std::array<BuiltinDefaultRow, 15>& builtin_default_rows() {
    // Initialised on the first call, once even with several threads. If make_rows throws, the
    // caller gets the exception and the next call tries again.
    static const std::array<BuiltinDefaultRow, 15> rows = make_rows();
    return rows;
}

Value builtin_default_row_value(const BuiltinDefaultRow& row) {
    Value o = Value::object();
    o.set("targetLatitude", row.target.lat);
    o.set("targetLongitude", row.target.lon);
    o.set("coordinateY", row.coordinateY);
    // The row carries only a Y rotation, so X and Z are written as zero.
    o.set("initialRotationX", 0.0f);
    o.set("initialRotationY", row.initialRotationY);
    o.set("initialRotationZ", 0.0f);
    o.set("scaleX", row.scaleX);
    o.set("scaleY", row.scaleY);
    o.set("scaleZ", row.scaleZ);
    o.set("minnimumDistanceChange", row.minnimumDistanceChange);
    o.set("uid", row.uid);
    o.set("viewingLocationsRestrictionEnabled", row.viewingLocationsRestrictionEnabled);
    o.set("viewingTimeRestrictionEnabled", row.viewingTimeRestrictionEnabled);
    // Written even with the location restriction off: InfernoCraterVideo1 gets 0 and 0 here.
    o.set("viewingLocationLatitude", row.viewing.lat);
    o.set("viewingLocationLongitude", row.viewing.lon);
    o.set("viewingLocationRadius", row.viewingLocationRadius);
    o.set("viewingTimeSeconds", row.viewingTimeSeconds);
    return o;
}

std::string builtin_default_row_json(const BuiltinDefaultRow& row) {
    return to_json(builtin_default_row_value(row));
}

const std::array<SceneObjectMapping, 15>& builtin_scene_object_mapping() { return kSceneMapping; }

std::string builtin_default_quest_config() {
    const auto& points = builtin_quest_points();
    Value config = Value::object();
    for (std::size_t i = 0; i < kQuestRecords.size(); ++i) {
        const QuestRecordText& r = kQuestRecords[i];
        // Through string_view the characters are compared; two plain pointers would be compared by
        // address.
        if (std::string_view(points[i].id) != r.id)
            throw std::logic_error(std::string("quest points out of order at ") + r.id);
        // Longitude comes first, the reverse of GeoPoint: ghost3 becomes [2.297186, 48.855967].
        Value lon_lat = Value::array();
        lon_lat.push_back(points[i].point.lon);
        lon_lat.push_back(points[i].point.lat);
        Value rec = Value::object();
        rec.set("id", r.id);
        rec.set("type", "st-marker");
        rec.set("marker_type", r.marker_type);
        rec.set("lonLat", std::move(lon_lat));
        rec.set("popupHeading", r.popupHeading);
        config.set(r.id, std::move(rec));
    }
    return to_json(config);
}

}  // namespace lbar::geo

#pragma once
// Where the content's geo-anchored objects and quest markers stand and where they may
// be viewed: for `lbar site` (GeoJSON of a content folder) and for the map of a run.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/value.h"
#include "sim/geodesic.h"

namespace lbar {
class Content;
class SettingsStore;
}  // namespace lbar

namespace lbar::sim {

struct GeoPlace {
    enum class Kind { Object, QuestMarker, GeoEntry };  // a quest record of another type than "ghost"
    Kind kind = Kind::Object;
    std::string id;
    std::string source;  // the settings key or resource it was read from
    LatLon target;
    // Objects: the viewing point and radius (local-frame units); quest markers: none,
    // their areas are the in-range distances around the target.
    std::optional<LatLon> viewing;
    float radius = 0;
    bool restricted = false;  // leaving the viewing area stops the experience
    float in_range_on = 0;
    float in_range_off = 0;
};

const char* place_kind_name(GeoPlace::Kind kind);  // "object", "quest_marker", "geo_entry"

// The Web Mercator scale factor at a latitude: local-frame units per metre on the
// ground there (1 / cos latitude).
double mercator_scale_factor(double lat);

// The objects whose parameters the store holds (the parameter key wins over the
// default key); records that cannot be read are named in `problems`.
std::vector<GeoPlace> stored_object_places(const SettingsStore& store, std::vector<std::string>& problems);
// The built-in default parameters, as a fresh install writes them.
std::vector<GeoPlace> builtin_object_places();
// The records of a quest configuration; throws JsonError when it cannot be read.
std::vector<GeoPlace> quest_places(std::string_view config_text, std::string_view source, float in_range_on,
                                   float in_range_off);

// The content's geography: built-in objects, then the records of "game_configs/full"
// with the default in-range distances. Throws ScenarioError naming the resource when
// it is missing or cannot be read.
std::vector<GeoPlace> content_places(const Content& content);

// RFC 7946 FeatureCollection: per place a Point at its target, and for objects a
// Point at the viewing point and a Polygon of the viewing area; for quest markers a
// Polygon of the in-range area. Positions are [longitude, latitude].
Value places_geojson(const std::vector<GeoPlace>& places);

// The map of a run, read at its end from the store and the process-wide settings:
// the local frame's origin, every place with its local position as the module shows
// it (demo offset included), and why the last experience stopped.
Value run_map(const SettingsStore& store);

}  // namespace lbar::sim

/*
 * Gathers geographic places into GeoPlace records and turns them into JSON values. The records
 * come from object parameters in the settings store, from the built-in defaults and from a quest
 * configuration. content_places joins the last two and throws when the quest part cannot be read;
 * run_map joins stored and quest places with the module's static settings, and lists such failures
 * in its result. places_geojson turns a list of places into map features. Radii are in local
 * units, stretched against metres by a factor that depends on latitude.
 */
#include "sim/geography.h"

#include <cmath>
#include <map>

#include "geo/builtin_config.h"
#include "geo/lbar_global_settings.h"
#include "geo/lbar_object_parameters.h"
#include "geo/stop_screen.h"
#include "platform/content.h"
#include "platform/json.h"
#include "platform/json_record.h"
#include "platform/settings_store.h"
#include "quest/marker_table.h"
#include "sim/scenario.h"

namespace lbar::sim {

namespace {

constexpr double kPi = 3.141592653589793;
constexpr int kCircleSegments = 64;
// Neither suffix is the ending of the other, so a key matches at most one of them.
constexpr std::string_view kParamsSuffix = "_initParams";
constexpr std::string_view kDefaultParamsSuffix = "_initDefaultParams";

// The viewing point is filled in even when the restriction is off; `restricted` carries that
// setting. quest_places instead leaves the viewing point out in that case.
GeoPlace object_place(const geo::LBARObjectParameters& p, std::string source) {
    GeoPlace g;
    g.kind = GeoPlace::Kind::Object;
    g.id = p.uid;
    g.source = std::move(source);
    g.target = {p.targetLatitude, p.targetLongitude};
    g.viewing = LatLon{p.viewingLocationLatitude, p.viewingLocationLongitude};
    g.radius = p.viewingLocationRadius;
    g.restricted = p.viewingLocationsRestrictionEnabled;
    return g;
}

// Longitude first, the order GeoJSON requires.
Value lon_lat(LatLon p) {
    Value v = Value::array();
    v.push_back(p.lon);
    v.push_back(p.lat);
    return v;
}

// Latitude first, for run_map. A pair such as 48.86 and 2.30 is a valid point either way round, so
// mixing up the two helpers raises no error.
Value lat_lon(double lat, double lon) {
    Value v = Value::array();
    v.push_back(lat);
    v.push_back(lon);
    return v;
}

// A circle of `radius` local-frame units: a circle in Web Mercator, as the module
// measures it. Counter-clockwise and closed, as RFC 7946 asks of an exterior ring.
Value circle_polygon(LatLon centre, double radius) {
    const auto c = geo::web_mercator(centre.lat, centre.lon);
    Value ring = Value::array();
    for (int i = 0; i <= kCircleSegments; ++i) {
        // The ring has 65 points. The modulo gives the last one angle 0 again, so it equals the
        // first exactly; the cosine and sine of a full turn could differ from it by rounding.
        const double a = 2.0 * kPi * (i % kCircleSegments) / kCircleSegments;
        const auto ll = geo::web_mercator_inverse(c[0] + radius * std::cos(a), c[1] + radius * std::sin(a));
        ring.push_back(lon_lat({ll[0], ll[1]}));
    }
    Value rings = Value::array();
    rings.push_back(std::move(ring));
    return rings;
}

Value feature(Value geometry, Value properties) {
    Value f = Value::object();
    f.set("type", "Feature");
    f.set("geometry", std::move(geometry));
    f.set("properties", std::move(properties));
    return f;
}

Value geometry(const char* type, Value coordinates) {
    Value g = Value::object();
    g.set("type", type);
    g.set("coordinates", std::move(coordinates));
    return g;
}

// Features made from one place share its id and are told apart by `role`. `lat` must be the
// latitude of the feature itself, since the scale there may differ from the scale at the target.
Value properties(const GeoPlace& p, const char* role, double lat) {
    Value o = Value::object();
    o.set("id", p.id);
    o.set("kind", place_kind_name(p.kind));
    o.set("role", role);
    o.set("source", p.source);
    const double k = mercator_scale_factor(lat);
    o.set("scale_factor", k);
    o.set("metres_per_unit", 1.0 / k);
    return o;
}

}  // namespace

const char* place_kind_name(GeoPlace::Kind kind) {
    switch (kind) {
        case GeoPlace::Kind::Object: return "object";
        case GeoPlace::Kind::QuestMarker: return "quest_marker";
        case GeoPlace::Kind::GeoEntry: return "geo_entry";
    }
    return "object";
}

// Local units per metre on the ground: 1 at the equator, 2 at 60 degrees, and growing without
// limit towards the poles.
double mercator_scale_factor(double lat) { return 1.0 / std::cos(lat * kPi / 180.0); }

// Problems are appended to the caller's list, and one unreadable record does not cost the others.
std::vector<GeoPlace> stored_object_places(const SettingsStore& store, std::vector<std::string>& problems) {
    // uid -> (key, JSON text); the parameter key wins over the default key.
    std::map<std::string, std::pair<std::string, std::string>> chosen;
    for (const auto& [key, entry] : store.all()) {
        const auto* text = std::get_if<std::string>(&entry);
        if (!text) continue;
        const bool params = key.ends_with(kParamsSuffix);
        const bool defaults = key.ends_with(kDefaultParamsSuffix);
        if (!params && !defaults) continue;
        // Cuts the matched suffix off: "abc_initParams" and "abc_initDefaultParams" both give
        // "abc".
        const std::string uid = key.substr(0, key.size() - (params ? kParamsSuffix : kDefaultParamsSuffix).size());
        // The outcome does not depend on the order of the keys. A parameter record that comes
        // second replaces the default one; a default record that comes second finds the place
        // taken and is dropped.
        auto [at, fresh] = chosen.try_emplace(uid, key, *text);
        if (!fresh && params) at->second = {key, *text};
    }
    std::vector<GeoPlace> out;
    // The map is sorted, so places come out in order of uid.
    for (const auto& [uid, kt] : chosen) {
        try {
            out.push_back(object_place(record_from_json<geo::LBARObjectParameters>(kt.second), "settings:" + kt.first));
        } catch (const JsonError& e) {
            problems.push_back("settings key \"" + kt.first + "\": not an object-parameter record: " + e.what());
        }
    }
    return out;
}

// Unlike a stored record, a row that cannot be read here throws JsonError to the caller.
std::vector<GeoPlace> builtin_object_places() {
    std::vector<GeoPlace> out;
    for (const auto& row : geo::builtin_default_rows())
        out.push_back(object_place(record_from_json<geo::LBARObjectParameters>(geo::builtin_default_row_json(row)),
                                   "built-in defaults"));
    return out;
}

// JsonError passes through to the callers, which handle it differently: content_places turns it
// into a ScenarioError, run_map into an entry in its problem list.
std::vector<GeoPlace> quest_places(std::string_view config_text, std::string_view source, float in_range_on,
                                   float in_range_off) {
    std::vector<GeoPlace> out;
    for (const auto& [member, marker] : quest::read_game_config(config_text)) {
        if (!marker) continue;
        GeoPlace g;
        g.id = marker->id;
        g.source = std::string(source);
        g.target = {marker->lat(), marker->lon()};
        // The two ranges are set for "ghost" markers alone; markers of other types become geo
        // entries, for which no range is written out.
        if (marker->marker_type == "ghost") {
            g.kind = GeoPlace::Kind::QuestMarker;
            g.in_range_on = in_range_on;
            g.in_range_off = in_range_off;
        } else {
            g.kind = GeoPlace::Kind::GeoEntry;
        }
        if (marker->config && marker->config->viewingLocationsRestrictionEnabled) {
            g.viewing = LatLon{marker->config->viewingLocationLatitude, marker->config->viewingLocationLongitude};
            g.radius = marker->config->viewingLocationRadius;
            g.restricted = true;
        }
        out.push_back(std::move(g));
    }
    return out;
}

std::vector<GeoPlace> content_places(const Content& content) {
    auto out = builtin_object_places();
    const auto text = content.text_resource("game_configs/full");
    if (!text) throw ScenarioError(content.root().string() + ": resource \"game_configs/full\" is missing");
    try {
        // No module settings are read here, so the ranges are given as numbers; run_map takes them
        // from LBARGlobalSettings.
        for (auto& p : quest_places(*text, "game_configs/full", 20.0f, 30.0f)) out.push_back(std::move(p));
    } catch (const JsonError& e) {
        const auto file = content.resource_file("game_configs/full");
        throw ScenarioError((file ? file->string() : std::string("game_configs/full")) +
                            ": the quest configuration cannot be read: " + e.what());
    }
    return out;
}

// A place gives one to four features. An object with a viewing radius above zero gives its target,
// viewing point and viewing area; a quest marker adds the area in which it comes into range.
Value places_geojson(const std::vector<GeoPlace>& places) {
    Value features = Value::array();
    for (const auto& p : places) {
        Value target = properties(p, "target", p.target.lat);
        if (p.kind == GeoPlace::Kind::QuestMarker) {
            target.set("in_range_on", p.in_range_on);
            target.set("in_range_off", p.in_range_off);
        }
        features.push_back(feature(geometry("Point", lon_lat(p.target)), std::move(target)));
        if (p.viewing) {
            features.push_back(
                feature(geometry("Point", lon_lat(*p.viewing)), properties(p, "viewing_point", p.viewing->lat)));
        }
        // A zero radius is no area: only its point is shown.
        if (p.viewing && p.radius > 0) {
            Value area = properties(p, "viewing_area", p.viewing->lat);
            area.set("radius_units", p.radius);
            // At latitude 60 the factor is 2, so a radius of 30 units is 15 metres.
            area.set("radius_metres", p.radius / mercator_scale_factor(p.viewing->lat));
            area.set("restricted", p.restricted);
            features.push_back(feature(geometry("Polygon", circle_polygon(*p.viewing, p.radius)), std::move(area)));
        }
        if (p.kind == GeoPlace::Kind::QuestMarker) {
            // The area is drawn with the in_range_on radius; in_range_off appears only as a
            // property of the target point.
            Value area = properties(p, "in_range_area", p.target.lat);
            area.set("radius_units", p.in_range_on);
            area.set("radius_metres", p.in_range_on / mercator_scale_factor(p.target.lat));
            features.push_back(feature(geometry("Polygon", circle_polygon(p.target, p.in_range_on)), std::move(area)));
        }
    }
    Value fc = Value::object();
    fc.set("type", "FeatureCollection");
    fc.set("features", std::move(features));
    return fc;
}

// The quest configuration, ranges, origin and demo flag are read from static settings, so the map
// shows their state at the moment of the call.
Value run_map(const SettingsStore& store) {
    using G = geo::LBARGlobalSettings;
    std::vector<std::string> problems;
    auto places = stored_object_places(store, problems);
    if (!G::markersConfig.empty()) {
        try {
            // Read in full before the stored list is changed: if this throws, the stored places
            // are all still there and only the quest markers are left out.
            auto markers = quest_places(G::markersConfig, "markersConfig", G::inRangeOn, G::inRangeOff);
            // A quest marker's own record in the store is the marker, not a second object.
            std::erase_if(places, [&](const GeoPlace& o) {
                return std::any_of(markers.begin(), markers.end(), [&](const GeoPlace& m) { return m.id == o.id; });
            });
            for (auto& m : markers) places.push_back(std::move(m));
        } catch (const JsonError& e) {
            problems.push_back("the quest configuration cannot be read: " + std::string(e.what()));
        }
    }
    // X and then Z, the two horizontal axes in Unity; the height, Y, is left out.
    auto local = [](LatLon p) {
        Value v = Value::array();
        v.push_back(G::GetUnityCoordinateX(p.lat, p.lon));
        v.push_back(G::GetUnityCoordinateZ(p.lat, p.lon));
        return v;
    };
    Value list = Value::array();
    for (const auto& p : places) {
        Value o = Value::object();
        o.set("id", p.id);
        o.set("kind", place_kind_name(p.kind));
        o.set("source", p.source);
        o.set("target", lat_lon(p.target.lat, p.target.lon));
        o.set("position", local(p.target));
        // These four keys are absent, not null or zero, for a place without a viewing point.
        if (p.viewing) {
            o.set("viewing", lat_lon(p.viewing->lat, p.viewing->lon));
            o.set("viewing_position", local(*p.viewing));
            o.set("radius", p.radius);
            o.set("restricted", p.restricted);
        }
        if (p.kind == GeoPlace::Kind::QuestMarker) {
            o.set("in_range_on", p.in_range_on);
            o.set("in_range_off", p.in_range_off);
        }
        list.push_back(std::move(o));
    }
    Value map = Value::object();
    Value origin = Value::array();
    origin.push_back(G::startCoordinate[0]);
    origin.push_back(G::startCoordinate[1]);
    map.set("origin", std::move(origin));
    map.set("origin_set", G::startCoordinateSet);
    map.set("start", lat_lon(G::startCoordinateRaw[0], G::startCoordinateRaw[1]));
    map.set("demo", G::runInDemoMode);
    map.set("places", std::move(list));
    // 0 under a key means that reason stopped the last experience.
    Value stop = Value::object();
    // Compared as an optional, so a key that was never set gives false; reading a missing key as 0
    // would report a stop that did not happen.
    stop.set("location", store.get_int(geo::kStoppedLocationKey) == std::optional<std::int64_t>(0));
    stop.set("time", store.get_int(geo::kStoppedTimeKey) == std::optional<std::int64_t>(0));
    map.set("stopped", std::move(stop));
    Value probs = Value::array();
    for (auto& p : problems) probs.push_back(std::move(p));
    map.set("problems", std::move(probs));
    return map;
}

}  // namespace lbar::sim

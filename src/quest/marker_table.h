#pragma once
// The quest's texts: the game configuration a quest author writes and the saved
// progress kept under "GameMarkersState", and the marker table they fill.
//
// Both readers throw JsonError naming the member and what is wrong, and return
// nothing on any fault: a caller never holds part of a configuration or of a saved
// state, so it cannot save a half table over good progress.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "quest/game_nav_marker.h"

namespace lbar {
class SettingsStore;
}

namespace lbar::quest {

// The settings key of the saved progress.
inline constexpr const char* kSavedStateKey = "GameMarkersState";

// Quest markers keyed by id, in ascending id order.
using MarkerTable = std::map<std::string, std::shared_ptr<GameNavMarker>>;

// The configuration's records in the order of its text, each with its member name.
using GameConfig = std::vector<std::pair<std::string, std::shared_ptr<GameNavMarker>>>;

// A record of another type than "ghost" only gives the geo-anchored object of its id
// its default placement: one made from the id (coordsOnly) when it has none, and in
// every case standing at the record's own "lonLat".
void set_geo_object_defaults(GameNavMarker& entry);

// Saved progress by marker id.
using SavedState = std::map<std::string, GameNavMarkerState>;

// One JSON object whose member values are marker records. Each record needs a
// non-empty "id" and a "lonLat" of [longitude, latitude]; "popupHeading" and
// "popupText" are language objects, null or "" (none). Unknown keys are ignored.
GameConfig read_game_config(std::string_view text);

// The quest ("ghost") records under their ids; a later record with an id replaces an
// earlier one.
MarkerTable quest_markers(const GameConfig& config);

SavedState collect_state(const MarkerTable& table);
// Compact: {"<id>":{"isVisited":..,"photoName":..,"photoDescription":..,"photoRating":..},...}
// in ascending id order, absent texts as null.
std::string write_saved_state(const SavedState& state);
std::string write_saved_state(const MarkerTable& table);
// Members for any id are kept; keys a member lacks read as false or none.
SavedState read_saved_state(std::string_view text);
// Each marker with an entry takes it; the others keep their values, and entries for
// ids not in the table change nothing.
void apply_saved_state(MarkerTable& table, const SavedState& state);
// The progress stored under kSavedStateKey, or none when there is none; throws
// JsonError when the key holds a number or a text that cannot be read.
std::optional<SavedState> stored_state(const SettingsStore& store);

// The probe's view: id -> record.
Value to_value(const MarkerTable& table);

}  // namespace lbar::quest

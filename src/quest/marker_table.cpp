/*
 * Reads quest configurations and saved progress from JSON, and writes progress back. A
 * configuration becomes a list of records, from which the quest markers are picked into a table by
 * id; saved states are then applied to that table or collected from it. Readers fill a local
 * result and return it only when the whole text was good, and they rethrow a record's error with
 * its member name in front. The table and the list share the same marker objects, so progress
 * applied through one is seen through the other.
 */
#include "quest/marker_table.h"

#include "platform/json.h"
#include "platform/settings_store.h"

namespace lbar::quest {

namespace {

// "popupHeading" and "popupText": null and "" both mean none; a non-empty plain text
// is not a text by language and makes the record unreadable.
void normalise_language_texts(Value& record, const char* key) {
    // Only texts are touched: null, absent and language-object values go on to the schema as they
    // are.
    Value* v = record.find(key);
    if (!v || !v->is_string()) return;
    if (!v->as_string().empty())
        throw JsonError(std::string("field \"") + key +
                        "\": a plain text; give it by language, as {\"en\": \"...\"}");
    *v = Value();
}

std::shared_ptr<GameNavMarker> read_marker(const Value& value) {
    if (!value.is_object()) throw_kind_mismatch("marker object", value);
    // A copy, since normalising rewrites fields and the parsed input is const.
    Value record = value;
    normalise_language_texts(record, "popupHeading");
    normalise_language_texts(record, "popupText");

    const Value* id = record.find("id");
    if (!id) throw JsonError("no \"id\"");
    if (id->is_string() && id->as_string().empty()) throw JsonError("empty \"id\"");
    if (!record.find("lonLat")) throw JsonError("no \"lonLat\"");

    auto marker = std::make_shared<GameNavMarker>();
    RecordTraits<GameNavMarker>::schema().read(record, *marker);
    // Further elements after the first two are accepted.
    if (marker->lonLat.size() < 2)
        throw JsonError("field \"lonLat\": needs [longitude, latitude]");
    return marker;
}

}  // namespace

GameConfig read_game_config(std::string_view text) {
    const Value root = parse_json(text);
    if (!root.is_object()) throw_kind_mismatch("object of marker records", root);
    GameConfig config;
    for (const auto& [member, value] : root.as_object()) {
        try {
            config.emplace_back(member, read_marker(value));
        } catch (const JsonError& e) {
            throw JsonError("marker \"" + member + "\": " + e.what());
        }
    }
    return config;
}

MarkerTable quest_markers(const GameConfig& config) {
    MarkerTable table;
    for (const auto& entry : config)
        if (entry.second->marker_type == "ghost") table[entry.second->id] = entry.second;
    return table;
}

void set_geo_object_defaults(GameNavMarker& entry) {
    if (!entry.config) {
        // The default placement is made only once, but the target below is set on each call, so
        // coordinates in an existing config are overwritten by the record's own.
        geo::LBARObjectParameters p(entry.id);
        p.coordsOnly = true;
        entry.config = std::move(p);
    }
    entry.config->targetLatitude = entry.lat();
    entry.config->targetLongitude = entry.lon();
}

SavedState collect_state(const MarkerTable& table) {
    SavedState state;
    // A null marker is left out of the state, whereas to_value() lists it as null.
    for (const auto& [id, marker] : table)
        if (marker) state.emplace(id, marker->getState());
    return state;
}

std::string write_saved_state(const SavedState& state) {
    return to_json(ValueCodec<SavedState>::write(state));
}

std::string write_saved_state(const MarkerTable& table) { return write_saved_state(collect_state(table)); }

SavedState read_saved_state(std::string_view text) {
    const Value root = parse_json(text);
    if (!root.is_object()) throw_kind_mismatch("object of marker states", root);
    SavedState state;
    for (const auto& [id, value] : root.as_object()) {
        // A fresh entry for each member, so keys it lacks keep their defaults and take nothing
        // from the member before.
        GameNavMarkerState entry;
        try {
            RecordTraits<GameNavMarkerState>::schema().read(value, entry);
        } catch (const JsonError& e) {
            throw JsonError("marker \"" + id + "\": " + e.what());
        }
        state[id] = std::move(entry);
    }
    return state;
}

void apply_saved_state(MarkerTable& table, const SavedState& state) {
    for (auto& [id, marker] : table) {
        if (!marker) continue;
        if (auto it = state.find(id); it != state.end()) marker->applyState(it->second);
    }
}

std::optional<SavedState> stored_state(const SettingsStore& store) {
    // An absent key means no progress yet and is no error. A key that is present but yields no
    // text is one, so a caller can tell a new game from unreadable progress.
    if (!store.has(kSavedStateKey)) return std::nullopt;
    const auto text = store.get_text(kSavedStateKey);
    if (!text) throw JsonError("it holds a number, not a text");
    return read_saved_state(*text);
}

Value to_value(const MarkerTable& table) {
    Value v = Value::object();
    for (const auto& [id, marker] : table) v.set(id, marker ? marker->to_value() : Value());
    return v;
}

}  // namespace lbar::quest

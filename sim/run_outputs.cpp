/*
 * Builds the two report sections that need the whole run: the photos the recorder saw written and
 * the map taken from the settings store. Each photo is joined to the quest's saved marker state by
 * file name, so this belongs after the last frame, when both are final.
 */
#include "sim/run_outputs.h"

#include <filesystem>

#include "platform/json.h"
#include "platform/settings_store.h"
#include "quest/game_nav_marker.h"
#include "quest/marker_table.h"
#include "sim/geography.h"

namespace lbar::sim {

namespace {

// Absent text becomes a default Value, not an empty string, so a matched photo has its three text
// keys either way.
Value optional_text(const std::optional<std::string>& s) { return s ? Value(*s) : Value(); }

}  // namespace

void add_run_sections(Value& report, const Recorder& rec, const SettingsStore& store) {
    std::optional<quest::SavedState> state;
    try {
        state = quest::stored_state(store);
    } catch (const JsonError&) {
        // The quest has logged it; the photos are listed without captions.
    }
    Value photos = Value::array();
    for (const auto& p : rec.photos()) {
        Value o = Value::object();
        o.set("file", p.name);
        o.set("path", p.path);
        o.set("bytes", p.bytes);
        o.set("frame", p.frame);
        o.set("time", p.time);
        // A quest photo is named by its marker, whose saved state holds its caption.
        const std::string file_name = std::filesystem::path(p.name).filename().string();
        if (state) {
            for (const auto& [id, s] : *state) {
                // Only the last path component counts on both sides: "photos/a.png" is compared as
                // "a.png". A photo that matches no marker is still listed, without these keys.
                if (std::filesystem::path(quest::photo_file_name(id)).filename().string() != file_name) continue;
                o.set("marker", id);
                o.set("caption", optional_text(s.photoName));
                o.set("description", optional_text(s.photoDescription));
                o.set("rating", optional_text(s.photoRating));
            }
        }
        photos.push_back(std::move(o));
    }
    report.set("photos", std::move(photos));
    report.set("map", run_map(store));
}

}  // namespace lbar::sim

/*
 * On start, loads the default configuration, binds and hides the character objects, builds the
 * marker table and then applies the stored progress to it. The order matters: the object fields
 * must be bound before loadState shows a character, and markerData must be filled before loadState
 * walks it. The shared gameMarkersData receives the table only after the progress has been read,
 * and a JsonError on the way clears it instead.
 */
#include "quest/release_animals.h"

#include <exception>

#include "geo/lbar_global_settings.h"
#include "platform/engine.h"
#include "platform/json.h"

namespace lbar::quest {

using geo::LBARGlobalSettings;

namespace {

const char* flag_text(bool b) { return b ? "True" : "False"; }

}  // namespace

// Each name serves both as the scene object's name and as the marker id, so the two must match for
// a character to be shown. The array size is fixed: with fewer than 14 entries the rest would hold
// null names and null member pointers.
const std::array<ReleaseAnimals::Character, 14> ReleaseAnimals::kCharacters{{
    {"ghost00", &ReleaseAnimals::ghost00}, {"ghost01", &ReleaseAnimals::ghost01},
    {"ghost02", &ReleaseAnimals::ghost02}, {"ghost03", &ReleaseAnimals::ghost03},
    {"ghost04", &ReleaseAnimals::ghost04}, {"ghost05", &ReleaseAnimals::ghost05},
    {"ghost06", &ReleaseAnimals::ghost06}, {"ghost07", &ReleaseAnimals::ghost07},
    {"ghost08", &ReleaseAnimals::ghost08}, {"ghost09", &ReleaseAnimals::ghost09},
    {"ghost10", &ReleaseAnimals::ghost10}, {"ghost11", &ReleaseAnimals::ghost11},
    {"ghost12", &ReleaseAnimals::ghost12}, {"ghost13", &ReleaseAnimals::ghost13},
}};

void ReleaseAnimals::start() {
    // The release always shows the site's own quest, whatever configuration the host
    // gave the quest before.
    try {
        LBARGlobalSettings::loadDefaultGameConfig();
    } catch (const std::exception& e) {
        // Binding and hiding still happen on failure; otherwise characters that the scene starts
        // visible would stay on show.
        InitGameCharacters();
        log().error(std::string("ReleaseAnimals: ") + e.what() + "; no character is released");
        return;
    }
    InitGameCharacters();
    LoadMarkers();
}

void ReleaseAnimals::InitGameCharacters() {
    const Engine& e = engine();
    for (const auto& [name, field] : kCharacters) {
        // Hidden ones too: a scene may keep its characters hidden from the start.
        GameObject* o = e.find_any(name);
        // An object missing from the scene leaves an empty reference, so the field never keeps an
        // earlier binding.
        this->*field = o ? o->ref() : ObjectRef();
        set_active(this->*field, false);
    }
}

void ReleaseAnimals::LoadMarkers() {
    markerData.clear();
    try {
        const GameConfig config = read_game_config(LBARGlobalSettings::markersConfig);
        markerData = quest_markers(config);
        for (const auto& [member, entry] : config)
            if (entry->marker_type != "ghost") set_geo_object_defaults(*entry);
    } catch (const JsonError& err) {
        log().error(std::string("ReleaseAnimals: the quest configuration (game_configs/full) cannot be read: ") +
                    err.what() + "; no character is released");
        LBARGlobalSettings::gameMarkersData.clear();
        return;
    }
    for (const auto& [id, marker] : markerData) marker->loadSprites(engine());

    try {
        loadState();
    } catch (const JsonError& err) {
        log().error(std::string("ReleaseAnimals: the stored progress \"") + kSavedStateKey +
                    "\" cannot be read: " + err.what() + "; no character is released and the progress is kept");
        LBARGlobalSettings::gameMarkersData.clear();
        return;
    }
    LBARGlobalSettings::gameMarkersData = markerData;
    if (const auto it = markerData.find("ghost01"); it != markerData.end())
        log().info(std::string("ghost 1 is found: ") + flag_text(it->second->isVisited));
}

void ReleaseAnimals::loadState() {
    // Read whole before anything is shown, so that a bad text releases no one.
    const auto state = stored_state(engine().settings());
    // Having no stored progress is not an error: the characters stay hidden and LoadMarkers goes
    // on to publish the table.
    if (!state) return;
    for (const auto& [id, marker] : markerData) {
        const auto entry = state->find(id);
        if (entry == state->end()) continue;
        // The state goes in first because EnableActiveGameCharacters reads isVisited from this
        // same marker.
        marker->applyState(entry->second);
        EnableActiveGameCharacters(id);
    }
}

// Only ever shows a character, relying on InitGameCharacters to have hidden them all. For example,
// a visited "ghost03" matches the fourth table entry and activates that field's object, while a
// visited marker whose id is not in kCharacters is logged and shows nothing.
void ReleaseAnimals::EnableActiveGameCharacters(const std::string& id) {
    const auto it = markerData.find(id);
    if (it == markerData.end()) return;
    const bool visited = it->second->isVisited;
    log().info("character found: " + id);
    log().info(id + " is found: " + flag_text(visited));
    if (!visited) return;
    for (const auto& [name, field] : kCharacters)
        if (id == name) set_active(this->*field, true);
}

}  // namespace lbar::quest

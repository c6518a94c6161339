#include "quest/game_map_manager.h"

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "geo/ar_camera_tracker.h"
#include "geo/lbar_global_settings.h"
#include "platform/engine.h"
#include "platform/json.h"
#include "platform/settings_store.h"
#include "platform/ui/widgets.h"
#include "quest/game_nav_marker_manager.h"

namespace lbar::quest {

using geo::LBARGlobalSettings;

namespace {

constexpr const char* kStateKey = kSavedStateKey;
constexpr const char* kResetKey = "ResetGame";
constexpr const char* kMarkerTemplate = "MarkerTemplate";
constexpr const char* kKeptProgress =
    "; the quest shows no markers and the stored progress \"GameMarkersState\" is kept as it is";

// The named object, hidden ones included (panels start hidden); a scene without it
// leaves the field as configured.
void find_into(const Engine& e, const char* name, ObjectRef& field) {
    if (GameObject* o = e.find_any(name)) field = o->ref();
}

// Milliseconds of the simulated steady clock: unscaled, so a module paused by the host
// keeps its rhythm and does not make up for the pause with extra passes.
double clock_milliseconds(const Engine& e) { return e.time().unscaled_time * 1000.0; }

}  // namespace

GameMapManager::GameMapManager() : markersVisibleDistance(LBARGlobalSettings::gameMarkersVisibleDistance) {}

// ---- start-up

void GameMapManager::start() {
    Engine& e = engine();
    find_into(e, "ARCamera", arCamera);
    set_active(journal, false);
    find_into(e, "DebugText", debugText);
    find_into(e, "ProgressText", progressText);
    find_into(e, "ARMapMarkers", ARMapMarkers);
    find_into(e, "ARGameCharacters", ARGameCharacters);
    find_into(e, "ARNavigationPath", ARNavigationPath);
    find_into(e, "ARMarkerDetailsPanel", ARMarkerDetailsPanel);
    find_into(e, "ARGameToolbarPanel", ARGameToolbarPanel);
    find_into(e, "ARGameNavPanel", ARGameNavPanel);
    find_into(e, "ARCharacterInteractionPanel", ARCharacterInteractionPanel);
    set_active(ARMarkerDetailsPanel, false);
    set_active(ARCharacterInteractionPanel, false);
    set_active(targetMeter, false);

    // The quest is read from the configuration that creating the settings instance
    // loads; in a scene opened directly the camera tracker would create it only in its
    // first frame, after this start, and the quest would read the built-in stand-in.
    LBARGlobalSettings::GetInstance();
    LoadMarkers();
    if (!markersLoaded) {
        // The scenes after this one must not show an earlier table as this quest's.
        LBARGlobalSettings::gameMarkersData.clear();
        return;
    }
    LBARGlobalSettings::gameMarkersData = markerData;
    if (e.settings().get_int(kResetKey) == 1) {
        resetGame();
        e.settings().set_int(kResetKey, 0);
    }
    resumeGame();
}

void GameMapManager::LoadMarkers() {
    Engine& e = engine();
    markersLoaded = false;
    markerData.clear();

    GameConfig config;
    try {
        config = read_game_config(LBARGlobalSettings::markersConfig);
    } catch (const JsonError& err) {
        log().error(std::string("GameMapManager: the quest configuration (markersConfig) cannot be read: ") +
                    err.what() + kKeptProgress);
        return;
    }

    MarkerTable table;
    std::vector<std::pair<std::string, std::string>> defaults;
    for (const auto& [member, m] : config) {
        if (m->marker_type == "ghost") {
            m->loadSprites(e);
            table[m->id] = m;
            if (m->config) {
                log().info(m->config->ToString(e.culture()));
            } else {
                geo::LBARObjectParameters p(m->id);
                p.targetLatitude = m->lat();
                p.targetLongitude = m->lon();
                p.coordsOnly = true;
                m->config = std::move(p);
            }
        } else {
            // Only default parameters for the geo-anchored object of that id; the
            // entry's own coordinates win over what its record says.
            set_geo_object_defaults(*m);
        }
        defaults.emplace_back(LBARGlobalSettings::InitDeafaultParamsKey(m->id), record_to_json(*m->config));
    }
    std::vector<std::pair<std::string_view, std::string_view>> entries(defaults.begin(), defaults.end());
    e.settings().set_texts(entries);

    markerData = std::move(table);
    try {
        loadState();
    } catch (const JsonError& err) {
        log().error(std::string("GameMapManager: the stored progress \"GameMarkersState\" cannot be read: ") +
                    err.what() + kKeptProgress);
        markerData.clear();
        return;
    }
    markersLoaded = true;
    updateProgressDisplay();

    GameObject* parent = ARMapMarkers.get();
    for (const auto& [id, m] : markerData) {
        GameObject* view = e.instantiate(kMarkerTemplate, parent);
        if (!view) continue;  // the engine has logged the missing template
        view->set_name(id + "_marker");
        auto* manager = view->get_component<GameNavMarkerManager>();
        if (!manager) manager = &view->add_component<GameNavMarkerManager>();
        manager->InitWithData(m, *this);
    }
}

// ---- the frame

void GameMapManager::update() {
    if (!markersLoaded) return;
    currentCheckMilliseconds = clock_milliseconds(engine());
    if (!passRun_ || currentCheckMilliseconds - lastCheckMilliseconds > minTime) {
        passRun_ = true;
        CheckProximityAndUpdateState();
        lastCheckMilliseconds = clock_milliseconds(engine());
    }
    detectHit();
}

void GameMapManager::detectHit() {
    // Nothing to cast here: the engine already sends the tap notice to the object
    // under every touch that the UI does not take (send_tap_notice). Casting again
    // would select a tapped marker twice.
}

void GameMapManager::on_app_pause(bool paused) {
    if (paused) {
        mWasPaused = true;
        return;
    }
    if (!mWasPaused) return;
    mWasPaused = false;
    // Back from the background: the AR session is stale, so the scene chain starts
    // again and the quest comes back from its saved state.
    engine().load_scene("IntroLBARScene");
}

// ---- map mode and proximity

void GameMapManager::resumeGame() {
    isInCharacterInteractionMode = false;
    set_active(ARMapMarkers, true);
    DeactivateAllCharacters();
    set_active(ARGameNavPanel, true);
    set_active(ARMarkerDetailsPanel, false);
    DeactivateInteractionPanel();
    CheckAndUpdateActiveMarkers();
}

void GameMapManager::CheckAndUpdateActiveMarkers() {
    if (!LBARGlobalSettings::linearMode) return;
    bool current = false;
    for (const auto& [id, m] : markerData) {
        if (!m) continue;
        m->isActive = !current && !m->isVisited;
        if (m->isActive) current = true;
        const std::string name = id + "_marker";
        GameObject* view = ARMapMarkers ? ARMapMarkers->find_child(name) : nullptr;
        if (!view) view = engine().find_any(name);
        if (auto* v = view ? view->get_component<GameNavMarkerManager>() : nullptr) v->showMarker = m->isActive;
    }
}

void GameMapManager::CheckProximityAndUpdateState() {
    newInRangeMarker.reset();
    hasUnvisitedMarker = false;
    const GameObject* cam = arCamera.get();
    for (const auto& [id, m] : markerData) {
        if (!m || !m->isActive || m->isVisited) continue;
        hasUnvisitedMarker = true;
        if (!cam)
            throw std::runtime_error("GameMapManager: no \"ARCamera\" in the scene to measure the markers from");
        m->calculateDistanceTo(cam->position());
        m->checkIsInRange();
        if (m->inRange) newInRangeMarker = m;  // the last in id order wins
    }
    if (!hasUnvisitedMarker) finishGame();
    if (newInRangeMarker) {
        if (!isInCharacterInteractionMode || newInRangeMarker != selectedInRangeMarker)
            activateCharacterInteractionMode(newInRangeMarker);
    } else if (isInCharacterInteractionMode) {
        resumeGame();
    }
}

void GameMapManager::CheckIfFinished() {
    if (!hasUnvisitedMarker) finishGame();
}

// ---- visits and progress

void GameMapManager::MarkAsVisited() {
    if (!selectedInRangeMarker) {
        log().warning("GameMapManager: MarkAsVisited without a marker in range");
        return;
    }
    selectedInRangeMarker->isVisited = true;
    updateProgressDisplay();
    saveState();
    markerIDToDelete = selectedInRangeMarker->id;
    resumeGame();
}

void GameMapManager::MarkAsUnvisited(const std::string& id) {
    const Marker m = marker(id);
    if (!m) {
        log().warning("GameMapManager: MarkAsUnvisited: no marker \"" + id + "\"");
        return;
    }
    m->isVisited = false;
    updateProgressDisplay();
    saveState();
}

void GameMapManager::updateProgressDisplay() {
    int visited = 0;
    for (const auto& [id, m] : markerData)
        if (m && m->isVisited) ++visited;
    GameObject* o = progressText.get();
    if (!o) return;
    Text* label = o->get_component<Text>();
    if (!label) label = o->get_component_in_children<Text>(true);
    if (label) label->text = std::to_string(visited) + "/" + std::to_string(markerData.size());
}

GameMapManager::Marker GameMapManager::marker(const std::string& id) const {
    const auto it = markerData.find(id);
    return it == markerData.end() ? Marker() : it->second;
}

// ---- saved state

void GameMapManager::saveState() {
    if (!markersLoaded) {
        log().warning("GameMapManager: the quest is not loaded; \"GameMarkersState\" is not written");
        return;
    }
    engine().settings().set_text(kStateKey, write_saved_state(markerData));
}

void GameMapManager::loadState() {
    if (const auto state = stored_state(engine().settings())) apply_saved_state(markerData, *state);
}

void GameMapManager::clearState() {
    if (!markersLoaded) {
        log().warning("GameMapManager: the quest is not loaded; \"GameMarkersState\" is kept");
        return;
    }
    engine().settings().remove(kStateKey);
}

// ---- reset, finish, exit, jump

void GameMapManager::resetGame() {
    for (const auto& [id, m] : markerData) {
        if (!m) continue;
        m->isVisited = false;
        m->inRange = false;
    }
    isInCharacterInteractionMode = false;
    set_active(ARMapMarkers, true);
    DeactivateAllCharacters();
    set_active(ARGameNavPanel, true);
    set_active(ARMarkerDetailsPanel, false);
    set_active(ARCharacterInteractionPanel, false);
    clearState();
    updateProgressDisplay();
    previousPosition = Vec3(0, 0, 0);
    // In linear mode the quest starts again at its first marker, not at the one that
    // was current before the reset.
    CheckAndUpdateActiveMarkers();
}

void GameMapManager::finishGame() {
    isInCharacterInteractionMode = false;
    selectedInRangeMarker.reset();
    gameCompleted = true;
    engine().load_scene("EndGame");
    log().info("completed!");
}

void GameMapManager::exitGame() { engine().load_scene("Start"); }

void GameMapManager::jumpHere() {
    if (!tappedNavMarker) {
        log().warning("GameMapManager: jumpHere without a tapped marker");
        return;
    }
    LBARGlobalSettings::setJump(LBARGlobalSettings::DeviceLat(), LBARGlobalSettings::DeviceLon(),
                                LBARGlobalSettings::GetLatTr(tappedNavMarker->lat()),
                                LBARGlobalSettings::GetLonTr(tappedNavMarker->lon()));
    if (GameObject* cam = arCamera.get())
        if (auto* tracker = cam->get_component<geo::ARCameraTrackerNew>()) tracker->forceUpdate = true;
    set_active(journal, false);
    resumeGame();
}

}  // namespace lbar::quest

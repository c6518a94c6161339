#pragma once
// The quest map controller: reads the quest into the marker table, puts one marker
// view per marker on the map, measures the player's distance to the markers in play
// every two seconds, switches between the map and the encounter with a marker's
// character, records visits and saves the progress; it also drives the journal, the
// marker details, the delete prompt and the share captions.
//
// One class, three files: game_map_manager.cpp (start-up, map mode, proximity,
// visits, progress, saved state, reset, finish, taps, jump, pause),
// game_map_encounter.cpp (the encounter operations) and game_map_journal.cpp (the
// journal, details, delete and share operations).
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/component.h"
#include "platform/math.h"
#include "quest/game_nav_marker.h"
#include "quest/marker_table.h"

namespace lbar::quest {

class GameMapManager : public Component {
public:
    using Marker = std::shared_ptr<GameNavMarker>;  // empty: none

    // ---- scene objects ("found": looked up by name at start; "configured": set in the scene)
    ObjectRef arCamera;                     // found: "ARCamera"
    ObjectRef ARMapMarkers;                 // found: parent of the marker views
    ObjectRef ARGameCharacters;             // found: one child per marker id
    ObjectRef ARGameToolbarPanel;           // found
    ObjectRef ARNavigationPath;             // found
    ObjectRef ARMarkerDetailsPanel;         // found: the marker details panel
    ObjectRef ARGameNavPanel;               // found: the map-mode navigation panel
    ObjectRef ARCharacterInteractionPanel;  // found: the encounter panel
    ObjectRef detailPhoto;                  // configured: photo card of the details panel
    ObjectRef progressText;                 // found: "ProgressText"
    ObjectRef debugText;                    // found: "DebugText"
    ObjectRef targetMeter;                  // configured, optional: the detector meter
    std::string appName = "App Name";       // used in share captions
    MarkerTable markerData;                 // quest markers by id, sorted
    ObjectRef journal;                      // configured: the journal panel
    float markersVisibleDistance = 100000;  // copied from the global settings at creation

    // ---- state
    Marker selectedInRangeMarker;  // the marker of the current encounter
    Marker newInRangeMarker;       // result of the latest proximity pass
    bool gameCompleted = false;
    bool hasUnvisitedMarker = false;  // the latest pass met an active, unvisited marker
    bool isInCharacterInteractionMode = false;
    ObjectRef activeCharacter;  // the character shown in the encounter
    Vec3 previousPosition{0, 0, 0};
    float minDistanceChange = 5;
    // Milliseconds of the simulated steady clock (unscaled time), so that a module
    // paused by the host does not run two passes when it resumes.
    double minTime = 2000;
    double lastCheckMilliseconds = 0;
    double currentCheckMilliseconds = 0;
    Marker tappedNavMarker;      // the marker whose details are open
    ObjectRef deletePromptPanel;  // configured
    std::string markerIDToDelete;
    ObjectRef deletePhoto;  // configured: photo card of the delete prompt
    bool mWasPaused = false;
    // The configuration and the saved progress were both read. While not, the quest
    // shows no markers, runs no passes and never writes "GameMarkersState".
    bool markersLoaded = false;

    GameMapManager();

    // ---- engine hooks (game_map_manager.cpp)
    void start() override;
    void update() override;
    void on_app_pause(bool paused) override;

    // ---- map, proximity, visits, progress (game_map_manager.cpp)
    float getMarkersVisibleDistance() const { return markersVisibleDistance; }
    void updateProgressDisplay();
    void resetGame();
    void finishGame();
    void exitGame();
    void MarkAsVisited();
    void MarkAsUnvisited(const std::string& id);
    void resumeGame();
    void CheckIfFinished();
    void jumpHere();

    // ---- encounter (game_map_encounter.cpp)
    void activateCharacterInteractionMode(const Marker& newMarker);
    void ActivateCharacter(const std::string& id);
    void DeactivateAllCharacters();
    void ActivateInteractionPanel();
    void DeactivateInteractionPanel();

    // ---- journal, details, delete, share (game_map_journal.cpp)
    void ShowJournal();
    void HideJournal();
    void handleMarkerSelection(const Marker& marker);
    void SetDetailsPhoto(const std::string& id);
    void HideDetailsPhoto();
    void closeDetailPanel(const std::string& markerID);
    void PromptDelete();
    void SetDeletePhoto(const std::string& id);
    void HideDeletePrompt();
    void DeletePhoto();
    void ShareSelectedMarkerImage();
    void ShareImage(const Marker& navMarker);

    // The marker of that id in the table, or none.
    Marker marker(const std::string& id) const;

private:
    void LoadMarkers();
    void CheckAndUpdateActiveMarkers();
    void CheckProximityAndUpdateState();
    void saveState();
    void loadState();
    void clearState();
    void detectHit();

    bool passRun_ = false;  // a proximity pass has run in this scene
};

}  // namespace lbar::quest

// The journal, the marker details, the delete prompt and the share caption of the
// quest map.
#include <stdexcept>

#include "platform/engine.h"
#include "platform/ui/widgets.h"
#include "quest/game_map_manager.h"
#include "quest/journal_view.h"

namespace lbar::quest {

namespace {

constexpr std::string_view kWho = "GameMapManager";

}  // namespace

void GameMapManager::ShowJournal() {
    build_journal(engine(), required(journal, kWho, "journal panel"), markerData, kMapJournalLayout,
                  select_on<GameMapManager>(game_object()));
}

void GameMapManager::HideJournal() { set_active(journal, false); }

void GameMapManager::handleMarkerSelection(const Marker& marker) {
    if (!marker) throw std::runtime_error(std::string(kWho) + ".handleMarkerSelection: no marker");
    GameObject& panel = required(ARMarkerDetailsPanel, kWho, "details panel \"ARMarkerDetailsPanel\"");
    const DetailsPanel details = details_panel(panel, true);
    set_active(ARMapMarkers, false);
    set_active(ARGameNavPanel, false);
    // Set before the photo step, because SetDetailsPhoto passes tappedNavMarker to
    // fill_photo_card. The delete prompt, sharing and jumpHere also work on this marker later.
    tappedNavMarker = marker;
    panel.set_active(true);
    if (marker->isVisited)
        SetDetailsPhoto(marker->id);
    else
        HideDetailsPhoto();
    // The texts do not depend on the camera. The distance below is measured once, at opening, and
    // this method does not refresh it while the player walks.
    show_marker_details(details, *marker);
    GameObject& camera = required(arCamera, kWho, "\"ARCamera\" to measure the distance from");
    details.distance->text = marker->distanceToDisplayString(camera.position(), engine().culture());
}

void GameMapManager::SetDetailsPhoto(const std::string& id) {
    const GameNavMarker& rated = marker_by_id(markerData, id, "GameMapManager.SetDetailsPhoto");
    GameObject& card = required(detailPhoto, kWho, "photo card (detailPhoto)");
    card.set_active(true);
    fill_photo_card(engine(), card, rated, tappedNavMarker);
}

void GameMapManager::HideDetailsPhoto() { set_active(detailPhoto, false); }

// The id is ignored. resumeGame restores the whole map mode, so closing the details also ends an
// encounter that is running.
void GameMapManager::closeDetailPanel(const std::string& /*markerID*/) { resumeGame(); }

void GameMapManager::PromptDelete() {
    if (!tappedNavMarker) throw std::runtime_error(std::string(kWho) + ".PromptDelete: no marker's details are open");
    // The id is copied because DeletePhoto works from markerIDToDelete alone. MarkAsVisited writes
    // the same field, so the prompt has to set it again for the marker in the details.
    markerIDToDelete = tappedNavMarker->id;
    set_active(deletePromptPanel, true);
    SetDeletePhoto(markerIDToDelete);
}

void GameMapManager::SetDeletePhoto(const std::string& id) {
    const GameNavMarker& rated = marker_by_id(markerData, id, "GameMapManager.SetDeletePhoto");
    fill_photo_card(engine(), required(deletePhoto, kWho, "photo card (deletePhoto)"), rated, tappedNavMarker);
}

void GameMapManager::HideDeletePrompt() { set_active(deletePromptPanel, false); }

// MarkAsUnvisited clears the visit, refreshes the progress text and saves the state. For an id
// that is not in the table it only logs a warning, and the panels are still updated below.
void GameMapManager::DeletePhoto() {
    MarkAsUnvisited(markerIDToDelete);
    set_active(deletePromptPanel, false);
    set_active(journal, false);
    // The details panel is not closed here, so the parts that belong to a visited marker, the
    // share and remove controls and the photo card, are hidden one by one.
    if (GameObject* panel = ARMarkerDetailsPanel.get()) {
        const DetailsPanel details = details_panel(*panel, true);
        details.share->set_active(false);
        details.remove->set_active(false);
    }
    HideDetailsPhoto();
}

// Before the first marker selection tappedNavMarker is empty, and ShareImage then throws.
void GameMapManager::ShareSelectedMarkerImage() { ShareImage(tappedNavMarker); }

void GameMapManager::ShareImage(const Marker& navMarker) {
    if (!navMarker) throw std::runtime_error(std::string(kWho) + ".ShareImage: no marker to share the photo of");
    share_marker_photo(engine(), appName, *navMarker);
}

}  // namespace lbar::quest

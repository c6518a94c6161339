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

void set_active(const ObjectRef& o, bool on) {
    if (GameObject* g = o.get()) g->set_active(on);
}

GameObject& required(const ObjectRef& o, std::string_view field) {
    GameObject* g = o.get();
    if (!g) throw std::runtime_error(std::string(kWho) + ": no " + std::string(field));
    return *g;
}

// The controller behind a journal entry, found again at each click: the entry may
// outlive neither it nor its scene, and holds no pointer to it.
SelectMarker select_on(GameObject& owner) {
    return [ref = owner.ref()](const MarkerRef& marker) {
        if (GameObject* o = ref.get())
            if (auto* manager = o->get_component<GameMapManager>()) manager->handleMarkerSelection(marker);
    };
}

}  // namespace

void GameMapManager::ShowJournal() {
    build_journal(engine(), required(journal, "journal panel"), markerData, kMapJournalLayout,
                  select_on(game_object()));
}

void GameMapManager::HideJournal() { set_active(journal, false); }

void GameMapManager::handleMarkerSelection(const Marker& marker) {
    if (!marker) throw std::runtime_error(std::string(kWho) + ".handleMarkerSelection: no marker");
    GameObject& panel = required(ARMarkerDetailsPanel, "details panel \"ARMarkerDetailsPanel\"");
    const DetailsPanel details = details_panel(panel, true);
    set_active(ARMapMarkers, false);
    set_active(ARGameNavPanel, false);
    tappedNavMarker = marker;
    panel.set_active(true);
    if (marker->isVisited)
        SetDetailsPhoto(marker->id);
    else
        HideDetailsPhoto();
    show_marker_details(details, *marker);
    GameObject& camera = required(arCamera, "\"ARCamera\" to measure the distance from");
    details.distance->text = marker->distanceToDisplayString(camera.position(), engine().culture());
}

void GameMapManager::SetDetailsPhoto(const std::string& id) {
    const GameNavMarker& rated = marker_by_id(markerData, id, "GameMapManager.SetDetailsPhoto");
    GameObject& card = required(detailPhoto, "photo card (detailPhoto)");
    card.set_active(true);
    fill_photo_card(engine(), card, rated, tappedNavMarker);
}

void GameMapManager::HideDetailsPhoto() { set_active(detailPhoto, false); }

void GameMapManager::closeDetailPanel(const std::string& /*markerID*/) { resumeGame(); }

void GameMapManager::PromptDelete() {
    if (!tappedNavMarker) throw std::runtime_error(std::string(kWho) + ".PromptDelete: no marker's details are open");
    markerIDToDelete = tappedNavMarker->id;
    set_active(deletePromptPanel, true);
    SetDeletePhoto(markerIDToDelete);
}

void GameMapManager::SetDeletePhoto(const std::string& id) {
    const GameNavMarker& rated = marker_by_id(markerData, id, "GameMapManager.SetDeletePhoto");
    fill_photo_card(engine(), required(deletePhoto, "photo card (deletePhoto)"), rated, tappedNavMarker);
}

void GameMapManager::HideDeletePrompt() { set_active(deletePromptPanel, false); }

void GameMapManager::DeletePhoto() {
    MarkAsUnvisited(markerIDToDelete);
    set_active(deletePromptPanel, false);
    set_active(journal, false);
    if (GameObject* panel = ARMarkerDetailsPanel.get()) {
        const DetailsPanel details = details_panel(*panel, true);
        details.share->set_active(false);
        details.remove->set_active(false);
    }
    HideDetailsPhoto();
}

void GameMapManager::ShareSelectedMarkerImage() { ShareImage(tappedNavMarker); }

void GameMapManager::ShareImage(const Marker& navMarker) {
    if (!navMarker) throw std::runtime_error(std::string(kWho) + ".ShareImage: no marker to share the photo of");
    share_marker_photo(engine(), appName, *navMarker);
}

}  // namespace lbar::quest

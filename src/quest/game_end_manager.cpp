#include "quest/game_end_manager.h"

#include <exception>
#include <stdexcept>

#include "geo/lbar_global_settings.h"
#include "platform/engine.h"
#include "platform/settings_store.h"
#include "platform/ui/widgets.h"
#include "quest/journal_view.h"

namespace lbar::quest {

namespace {

constexpr std::string_view kWho = "GameEndManager";

}  // namespace

void GameEndManager::start() {
    // As in the quest scene: a review opened directly must read the configuration that
    // creating the settings instance loads, not the built-in stand-in.
    geo::LBARGlobalSettings::GetInstance();
    LoadMarkers();
    set_active(ARMarkerDetailsPanel, false);
    ShowJournal();
    log().info("Score = " + std::to_string(score));
    GameObject& label = required(ScoreText, kWho, "score text (ScoreText)");
    auto* text = label.get_component<Text>();
    if (!text) throw std::runtime_error("GameEndManager: \"" + label.path() + "\" has no text element");
    text->text = std::to_string(score) + " / 100";
}

void GameEndManager::LoadMarkers() {
    using geo::LBARGlobalSettings;
    // The review only reads: whatever cannot be read shows less, and stored progress
    // is never written here.
    try {
        markerData = quest_markers(read_game_config(LBARGlobalSettings::markersConfig));
    } catch (const std::exception& e) {
        log().error(std::string("GameEndManager: the quest configuration cannot be read, the review shows no markers: ") +
                    e.what());
        markerData.clear();
        return;
    }
    // Entries of other types only give geo objects their default parameters, which the
    // review neither stores nor shows.
    for (auto& [id, marker] : markerData) marker->loadSprites(engine());
    if (auto saved = engine().settings().get_text("GameMarkersState")) {
        try {
            apply_saved_state(markerData, read_saved_state(*saved));
        } catch (const std::exception& e) {
            log().error(std::string("GameEndManager: the saved progress \"GameMarkersState\" cannot be read, "
                                    "the review shows every marker unvisited: ") +
                        e.what());
        }
    }
    LBARGlobalSettings::gameMarkersData = markerData;
}

void GameEndManager::ShowJournal() {
    build_journal(engine(), required(reviewFrame, kWho, "review journal (reviewFrame)"), markerData, kReviewJournalLayout,
                  select_on<GameEndManager>(game_object()));
    // Summed afresh, so that a rebuilt journal does not count a photo twice.
    score = 0;
    for (const auto& [id, marker] : markerData)
        if (marker && marker->isVisited && marker->photoRating)
            if (auto rating = engine().culture().parse_int(*marker->photoRating)) score += *rating;
}

void GameEndManager::handleMarkerSelection(const Marker& marker) {
    if (!marker) throw std::runtime_error("GameEndManager.handleMarkerSelection: no marker");
    GameObject& panel = required(ARMarkerDetailsPanel, kWho, "details panel (ARMarkerDetailsPanel)");
    const DetailsPanel details = details_panel(panel, false);
    tappedNavMarker = marker;
    panel.set_active(true);
    if (marker->isVisited)
        SetDetailsPhoto(marker->id);
    else
        HideDetailsPhoto();
    show_marker_details(details, *marker);
}

void GameEndManager::SetDetailsPhoto(const std::string& id) {
    const GameNavMarker& rated = marker_by_id(markerData, id, "GameEndManager.SetDetailsPhoto");
    GameObject& card = required(detailPhoto, kWho, "photo card (detailPhoto)");
    card.set_active(true);
    fill_photo_card(engine(), card, rated, tappedNavMarker);
}

void GameEndManager::HideDetailsPhoto() { set_active(detailPhoto, false); }

void GameEndManager::ShareImage(const Marker& navMarker) {
    if (!navMarker) throw std::runtime_error("GameEndManager.ShareImage: no marker to share the photo of");
    share_marker_photo(engine(), appName, *navMarker);
}

void GameEndManager::resumeGame() { set_active(ARMarkerDetailsPanel, false); }

}  // namespace lbar::quest

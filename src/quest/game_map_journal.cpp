#include "quest/game_map_manager.h"

namespace lbar::quest {

void GameMapManager::ShowJournal() {}
void GameMapManager::HideJournal() {}
void GameMapManager::handleMarkerSelection(const Marker& /*marker*/) {}
void GameMapManager::SetDetailsPhoto(const std::string& /*id*/) {}
void GameMapManager::HideDetailsPhoto() {}
void GameMapManager::closeDetailPanel(const std::string& /*markerID*/) {}
void GameMapManager::PromptDelete() {}
void GameMapManager::SetDeletePhoto(const std::string& /*id*/) {}
void GameMapManager::HideDeletePrompt() {}
void GameMapManager::DeletePhoto() {}
void GameMapManager::ShareSelectedMarkerImage() {}
void GameMapManager::ShareImage(const Marker& /*navMarker*/) {}

}  // namespace lbar::quest

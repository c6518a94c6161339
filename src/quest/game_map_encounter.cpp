#include "quest/game_map_manager.h"

namespace lbar::quest {

void GameMapManager::activateCharacterInteractionMode(const Marker& /*newMarker*/) {}
void GameMapManager::ActivateCharacter(const std::string& /*id*/) {}
void GameMapManager::DeactivateAllCharacters() {}
void GameMapManager::ActivateInteractionPanel() {}
void GameMapManager::DeactivateInteractionPanel() {}

}  // namespace lbar::quest

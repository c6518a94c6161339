#include "quest/game_map_manager.h"

namespace lbar::quest {

GameMapManager::GameMapManager() = default;

void GameMapManager::start() {}
void GameMapManager::update() {}
void GameMapManager::on_app_pause(bool /*paused*/) {}
void GameMapManager::updateProgressDisplay() {}
void GameMapManager::resetGame() {}
void GameMapManager::finishGame() {}
void GameMapManager::exitGame() {}
void GameMapManager::MarkAsVisited() {}
void GameMapManager::MarkAsUnvisited(const std::string& /*id*/) {}
void GameMapManager::resumeGame() {}
void GameMapManager::CheckIfFinished() {}
void GameMapManager::jumpHere() {}
GameMapManager::Marker GameMapManager::marker(const std::string& /*id*/) const { return {}; }
void GameMapManager::LoadMarkers() {}
void GameMapManager::CheckAndUpdateActiveMarkers() {}
void GameMapManager::CheckProximityAndUpdateState() {}
void GameMapManager::saveState() {}
void GameMapManager::loadState() {}
void GameMapManager::clearState() {}
void GameMapManager::detectHit() {}

}  // namespace lbar::quest

/*
 * Looks up the quest controller at start and tells it to finish the game.
 */
#include "quest/end_game_on_enter_marker.h"

#include <stdexcept>
#include <string>

#include "quest/game_map_manager.h"
#include "quest/journal_view.h"

namespace lbar::quest {

void EndGameOnEnterMarker::start() {
    GameObject& o = required(GameManager, "EndGameOnEnterMarker", "quest controller object (GameManager)");
    auto* manager = o.get_component<GameMapManager>();
    // Throws with the object's path, so a wrongly configured reference can be traced in the scene.
    if (!manager)
        throw std::runtime_error("EndGameOnEnterMarker: \"" + o.path() + "\" has no GameMapManager to finish");
    manager->finishGame();
}

}  // namespace lbar::quest

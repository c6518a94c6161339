/*
 * Moves the quest from the map into the encounter with one marker's character and clears the
 * encounter away again. activateCharacterInteractionMode hides the map objects, shows the
 * character named after the marker's id and then opens the interaction panel. The way back is
 * resumeGame, which calls DeactivateAllCharacters and DeactivateInteractionPanel.
 */
#include "quest/game_map_manager.h"

#include "platform/engine.h"
#include "quest/interaction_panel.h"

namespace lbar::quest {

namespace {

void hide_children(const ObjectRef& parent) {
    if (GameObject* p = parent.get())
        for (const auto& child : p->children()) child->set_active(false);
}

}  // namespace

void GameMapManager::activateCharacterInteractionMode(const Marker& newMarker) {
    isInCharacterInteractionMode = true;
    set_active(ARMapMarkers, false);
    // The proximity pass compares the marker in range with this one. While they are the same it
    // does not enter the encounter again, so the panel's Detected() is not repeated on each pass.
    selectedInRangeMarker = newMarker;
    if (newMarker) ActivateCharacter(newMarker->id);
    set_active(ARGameNavPanel, false);
    set_active(ARMarkerDetailsPanel, false);
    ActivateInteractionPanel();
}

void GameMapManager::ActivateCharacter(const std::string& id) {
    // Hiding all the children first leaves at most one character shown when encounters follow each
    // other directly.
    hide_children(ARGameCharacters);
    GameObject* characters = ARGameCharacters.get();
    GameObject* character = characters ? characters->find_child(id) : nullptr;
    if (!character) {
        // The previous character stays the one aimed at, though none is shown.
        log().warning("GameMapManager: no character \"" + id + "\" under \"ARGameCharacters\"");
        return;
    }
    character->set_active(true);
    activeCharacter = character->ref();
}

void GameMapManager::DeactivateAllCharacters() {
    hide_children(ARGameCharacters);
    activeCharacter = ObjectRef();
}

void GameMapManager::ActivateInteractionPanel() {
    set_active(targetMeter, true);
    GameObject* panel = ARCharacterInteractionPanel.get();
    if (!panel) return;
    panel->set_active(true);
    auto* interaction = panel->get_component<InteractionPanel>();
    if (!interaction) interaction = panel->get_component_in_children<InteractionPanel>(true);
    if (interaction) interaction->Detected();
}

void GameMapManager::DeactivateInteractionPanel() {
    set_active(targetMeter, false);
    set_active(ARCharacterInteractionPanel, false);
}

}  // namespace lbar::quest

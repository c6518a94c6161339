#include "quest/game_map_manager.h"

#include "platform/engine.h"
#include "quest/interaction_panel.h"

namespace lbar::quest {

namespace {

void show(const ObjectRef& ref, bool on) {
    if (GameObject* o = ref.get()) o->set_active(on);
}

void hide_children(const ObjectRef& parent) {
    if (GameObject* p = parent.get())
        for (const auto& child : p->children()) child->set_active(false);
}

}  // namespace

void GameMapManager::activateCharacterInteractionMode(const Marker& newMarker) {
    isInCharacterInteractionMode = true;
    show(ARMapMarkers, false);
    selectedInRangeMarker = newMarker;
    if (newMarker) ActivateCharacter(newMarker->id);
    show(ARGameNavPanel, false);
    show(ARMarkerDetailsPanel, false);
    ActivateInteractionPanel();
}

void GameMapManager::ActivateCharacter(const std::string& id) {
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
    show(targetMeter, true);
    GameObject* panel = ARCharacterInteractionPanel.get();
    if (!panel) return;
    panel->set_active(true);
    auto* interaction = panel->get_component<InteractionPanel>();
    if (!interaction) interaction = panel->get_component_in_children<InteractionPanel>(true);
    if (interaction) interaction->Detected();
}

void GameMapManager::DeactivateInteractionPanel() {
    show(targetMeter, false);
    show(ARCharacterInteractionPanel, false);
}

}  // namespace lbar::quest

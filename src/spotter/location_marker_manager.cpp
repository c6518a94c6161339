/*
 * Plays the pop and fills in the fun-fact texts when a record's image becomes the game's current
 * one. On each update a record compares its ActivationMarkerName with the current image name, and
 * its MarkerActivated flag latches once they match. The record that fires clears the flag on the
 * records of other images, so those can fire again when their image returns.
 */
#include "spotter/location_marker_manager.h"

#include "platform/audio/audio_components.h"
#include "platform/engine.h"
#include "platform/ui/widgets.h"
#include "spotter/spotter_game_system.h"

namespace lbar::spotter {

namespace {

// Every record, found through the activation objects' common tag.
template <class F>
void for_each_record(Engine& engine, F&& fn) {
    for (GameObject* o : engine.find_all_with_tag("Respawn"))
        if (auto* record = o->get_component<LocationMarkerManager>()) fn(*record);
}

void set_text_of(const ObjectRef& ref, const std::string& text) {
    if (GameObject* o = ref.get())
        if (auto* widget = o->get_component<Text>()) widget->text = text;
}

}  // namespace

void LocationMarkerManager::Init() {
    log().info(TAG + ": Initialising");
    GameObject* pop = engine().find("ActivationPop_" + ActivationMarkerName);
    activationPop = pop ? pop->ref() : ObjectRef();
    // Components are never taken off an object, so these live as long as this one.
    particleSystem = game_object().get_component<ParticleSystem>();
    audioSource = game_object().get_component<AudioSource>();
}

void LocationMarkerManager::CheckToActivate() {
    // Without this latch the pop would play again on every frame the image stays current.
    if (MarkerActivated) return;
    SpotterGameSystem* game = SpotterGameSystem::Instance(engine());
    if (!game || !game->IsMarkerFound()) return;
    if (game->current_image_name() != ActivationMarkerName) return;
    log().info(TAG + ": " + CharacterName + " found!");
    MarkerActivated = true;
    if (GameObject* pop = activationPop.get())
        if (GameObject* front = InFrontOfCameraGameObject.get()) pop->set_position(front->position());
    MakePop();
    MarkOtherMarkersUnactivated();
    // The texts come through the game's current activation object, not from this record's own
    // fields.
    set_text_of(game->FunFactTitle, game->GetFunFactTitle());
    set_text_of(game->FunFactText, game->GetFunFact());
}

void LocationMarkerManager::MakePop() {
    if (particleSystem) particleSystem->Play();
    if (audioSource) audioSource->Play();
}

void LocationMarkerManager::MarkOtherMarkersUnactivated() {
    for_each_record(engine(), [&](LocationMarkerManager& record) {
        // Compared by name, so this record and any other for the same image keep their flag.
        if (record.ActivationMarkerName != ActivationMarkerName) record.MarkerActivated = false;
    });
}

void LocationMarkerManager::MarkAllMarkersUnactivated(Engine& engine) {
    for_each_record(engine, [](LocationMarkerManager& record) { record.MarkerActivated = false; });
}

}  // namespace lbar::spotter

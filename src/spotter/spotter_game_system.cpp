/*
 * Holds the spotter game's state and moves it from one tracked image to the next. A report of a
 * new image replaces the current one, destroys what was placed for the old one and looks up the
 * activation object by name; the getters then read the record on that object. Placing, texts and
 * the fun-fact step all follow from these shared handles, so the current image must be set before
 * the record is looked up. Continuing clears the image, the records' flags and the placed objects
 * and resets the AR session.
 */
#include "spotter/spotter_game_system.h"

#include "photo/take_photo.h"
#include "platform/ar/ar_components.h"
#include "platform/engine.h"
#include "platform/host_messenger.h"
#include "spotter/location_marker_manager.h"

namespace lbar::spotter {

ObjectRef SpotterGameSystem::_instance;

SpotterGameSystem* SpotterGameSystem::Instance(Engine& engine) {
    // The stored handle counts only while its object belongs to this engine and its component is
    // not destroyed. Otherwise the search result replaces it; when nothing is found the empty
    // handle makes the next call search again.
    if (GameObject* o = _instance.get(); o && &o->engine() == &engine)
        if (auto* s = o->get_component<SpotterGameSystem>(); s && !s->destroyed()) return s;
    auto* found = engine.find_object_of_type<SpotterGameSystem>();
    _instance = found ? found->game_object().ref() : ObjectRef();
    return found;
}

HostMessenger* SpotterGameSystem::Manager() const { return game_object().get_component<HostMessenger>(); }

void SpotterGameSystem::start() {
    // A new scene's instance replaces whatever the last one left behind.
    _instance = ObjectRef();
    UpdateMarkerVariables();
}

void SpotterGameSystem::UpdateCurrentMarker(ARTrackedImage& trackedMarker) {
    // The session reports a followed image every frame: only a change of image counts.
    if (GameObject* current = CurrentTrackedMarker.get();
        current && current->name() == trackedMarker.game_object().name()) {
        // Looked up again even though the image is the same, so an activation object that appears
        // or goes away later is noticed.
        UpdateMarkerVariables();
        return;
    }
    log().info(TAG + "UpdateCurrentMarker() called");
    HostMessenger* bridge = Manager();
    log().info(TAG + (bridge ? game_object().name() + " (HostMessenger)" : std::string("no HostMessenger")));
    if (bridge) bridge->SendToHost("UNITY MESSAGE RECEIVED!");
    log().info(TAG + "CurrentMarker and NEW marker are NOT the same");
    CurrentTrackedMarker = trackedMarker.game_object().ref();
    DestroyPlacedObjects();
    // Must follow the assignment above, because the activation object's name is built from the
    // current image.
    UpdateMarkerVariables();
    if (!currentActivationPop)
        log().warning(TAG + "no active object \"ActivationPop_" + trackedMarker.referenceImageName +
                      "\" for the image \"" + trackedMarker.referenceImageName + "\"");
}

// Without a marker this leaves currentActivationPop as it was, so the getters still answer from
// the last record; callers that need a current image test IsMarkerFound() first.
void SpotterGameSystem::UpdateMarkerVariables() {
    if (!IsMarkerFound()) return;
    GameObject* pop = engine().find("ActivationPop_" + current_image_name());
    currentActivationPop = pop ? pop->ref() : ObjectRef();
}

bool SpotterGameSystem::IsMarkerFound() const { return static_cast<bool>(CurrentTrackedMarker); }

void SpotterGameSystem::DestroyPlacedObjects() {
    while (!PlacedPrefabList.empty()) {
        // A handle whose object is already gone is simply dropped from the list.
        if (GameObject* o = PlacedPrefabList.front().get()) engine().destroy(*o);
        PlacedPrefabList.erase(PlacedPrefabList.begin());
    }
}

std::string SpotterGameSystem::GetPlacingText() const {
    if (!IsMarkerFound()) return {};
    const int most = GetMaxSpawnable();
    // A limit below 2 needs no counter. With the instruction "Place", a limit of 3 and one object
    // placed, the line reads "Place(1/3)".
    if (most < 2) return GetPlacementInstruction();
    return GetPlacementInstruction() + "(" + std::to_string(PlacedPrefabList.size()) + "/" + std::to_string(most) +
           ")";
}

std::string SpotterGameSystem::GetRemoveText() const { return "Tap to remove " + GetCharacterName(); }

// Without a record (an image whose activation object is missing) the getters answer
// as a record with its defaults would.
std::string SpotterGameSystem::GetCharacterName() const {
    const auto* m = current_marker();
    return m ? m->CharacterName : std::string();
}
int SpotterGameSystem::GetMaxSpawnable() const {
    const auto* m = current_marker();
    return m ? m->MaxSpawnable : 1;
}
std::string SpotterGameSystem::GetPlacementInstruction() const {
    const auto* m = current_marker();
    return m ? m->PlacementInstruction : std::string();
}
std::string SpotterGameSystem::GetPhotoSubject() const {
    const auto* m = current_marker();
    return m ? m->PhotoSubject : std::string();
}
std::string SpotterGameSystem::GetPhotoTitle() const {
    const auto* m = current_marker();
    return m ? m->PhotoTitle : std::string();
}
std::string SpotterGameSystem::GetPhotoText() const {
    const auto* m = current_marker();
    return m ? m->PhotoText : std::string();
}
std::string SpotterGameSystem::GetFunFactTitle() const {
    const auto* m = current_marker();
    return m ? m->FunFactTitle : std::string();
}
std::string SpotterGameSystem::GetFunFact() const {
    const auto* m = current_marker();
    return m ? m->FunFact : std::string();
}
std::string SpotterGameSystem::GetPlaceableObject() const {
    const auto* m = current_marker();
    return m ? m->PlaceableObject : std::string();
}
bool SpotterGameSystem::GetAttachToMarker() const {
    const auto* m = current_marker();
    return m && m->AttachToMarker;
}
bool SpotterGameSystem::GetClearWhenTrackingLost() const {
    const auto* m = current_marker();
    return m && m->ClearWhenTrackingLost;
}

bool SpotterGameSystem::ActivityComplete() const {
    const int most = GetMaxSpawnable();
    // The limit is tested for zero or less before the cast, since a negative number would become a
    // huge unsigned one. With a limit of 3, two placed objects are not enough and the third
    // completes the activity.
    if (most <= 0 || PlacedPrefabList.size() >= static_cast<std::size_t>(most)) return true;
    // An attached marker counts as complete with nothing placed, because tap placement is refused
    // for it.
    return GetAttachToMarker();
}

void SpotterGameSystem::reset_session() {
    GameObject* o = arsession.get();
    auto* session = o ? o->get_component<ARSessionControl>() : nullptr;
    // A missing session is logged and the callers carry on with their remaining steps.
    if (!session) {
        log().error(TAG + "arsession is not set to an object with an ARSession: the session is not reset");
        return;
    }
    session->Reset();
}

void SpotterGameSystem::ShowFunFact() {
    UpdateMarkerVariables();
    reset_session();
    // The photo controls are optional: without them the fun-fact panel is still shown.
    if (GameObject* o = takePhotoExtinction.get())
        if (auto* photo = o->get_component<photo::TakePhotoExtinction>()) {
            photo->showButtons(false);
            photo->showPhotoButton(true);
            set_active(photo->hideShowCanvas, false);
        }
    set_active(FunFactUI, true);
}

void SpotterGameSystem::HideFunFact() { set_active(FunFactUI, false); }

void SpotterGameSystem::ContinueToNextMarker() {
    // With no current image, the next report counts as a change even if it is the same image
    // again, and the cleared flags let its record play its pop once more.
    CurrentTrackedMarker = ObjectRef();
    LocationMarkerManager::MarkAllMarkersUnactivated(engine());
    DestroyPlacedObjects();
    reset_session();
    HideFunFact();
}

LocationMarkerManager* SpotterGameSystem::current_marker() const {
    GameObject* o = currentActivationPop.get();
    return o ? o->get_component<LocationMarkerManager>() : nullptr;
}

std::string SpotterGameSystem::current_image_name() const {
    GameObject* o = CurrentTrackedMarker.get();
    const auto* image = o ? o->get_component<ARTrackedImage>() : nullptr;
    return image ? image->referenceImageName : std::string();
}

}  // namespace lbar::spotter

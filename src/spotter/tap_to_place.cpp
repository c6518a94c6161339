/*
 * Lets the player place copies of the current marker's object on detected surfaces. While a marker
 * is found, each update casts a ray from the middle of the view, moves the indicator to the hit
 * and places a copy when a finger touches down off the UI. The flag placementPoseIsValid joins
 * these steps: it is worked out first, and both the indicator and the tap obey it. The object
 * limit and the placed list live in the game object, and the text line and photo controls are
 * refreshed from there at the end of each update.
 */
#include "spotter/tap_to_place.h"

#include "photo/take_photo.h"
#include "platform/ar/ar_components.h"
#include "platform/engine.h"
#include "platform/render/render_components.h"
#include "platform/ui/ui_system.h"
#include "platform/ui/widgets.h"
#include "spotter/spotter_game_system.h"

namespace lbar::spotter {

namespace {

photo::TakePhotoExtinction* photo_of(const ObjectRef& ref) {
    GameObject* o = ref.get();
    return o ? o->get_component<photo::TakePhotoExtinction>() : nullptr;
}

}  // namespace

void ARTapToPlaceObject::start() {
    auto* rays = engine().find_object_of_type<ARRaycastManager>();
    rayManager = rays ? rays->game_object().ref() : ObjectRef();
    if (!rays) log().warning("ARTapToPlaceObject: no ARRaycastManager in the scene: nothing can be placed");
    updateUIText();
}

void ARTapToPlaceObject::update() {
    SpotterGameSystem* game = SpotterGameSystem::Instance(engine());
    if (game && game->IsMarkerFound()) {
        UpdatePlacementPose();
        UpdatePlacementIndicator();
        // Only the first finger, and only in the frame it touches down: a held or
        // sliding finger places once.
        const auto& touches = engine().device().touches();
        if (!touches.empty()) {
            const Touch& touch = touches.front();
            if (!is_touch_over_ui(engine(), touch) && touch.phase == TouchPhase::Began && placementPoseIsValid)
                PlaceObject();
        }
    }
    // Runs after a possible placement, so the count and the photo controls reflect the new object
    // in the same frame.
    updateUIText();
}

void ARTapToPlaceObject::UpdatePlacementPose() {
    const Camera* camera = Camera::main(engine());
    if (!camera) {
        if (!camera_missing_) log().warning("ARTapToPlaceObject: Camera is null");
        camera_missing_ = true;
        return;
    }
    // Cleared once a camera is back, so that losing it again is logged again.
    camera_missing_ = false;
    SpotterGameSystem* game = SpotterGameSystem::Instance(engine());
    if (!game || !game->IsMarkerFound()) return;

    const CameraView view = camera->view();
    const Vec2 centre = viewport_to_screen(view, Vec2(0.5f, 0.5f));
    std::vector<ArRaycastHit> hits;
    if (GameObject* o = rayManager.get())
        if (auto* rays = o->get_component<ARRaycastManager>()) hits = rays->Raycast(*camera, centre, ArHitKind::AllPlanes);

    const int most = game->GetMaxSpawnable();
    // Validity also carries the game's rules, not just the surface. With a limit of 3 the pose
    // stays valid at two placed objects and turns invalid at three, which hides the indicator and
    // stops taps. The test for a positive limit comes before the cast to unsigned, and attached
    // markers are never placed by tap.
    placementPoseIsValid = !hits.empty() && most > 0 && game->PlacedPrefabList.size() < static_cast<std::size_t>(most) &&
                           !game->GetAttachToMarker();
    if (placementPoseIsValid) {
        placementPose.position = hits.front().pose.position;
        placementPose.rotation = flat_facing(camera->game_object().forward());
    }
}

void ARTapToPlaceObject::UpdatePlacementIndicator() {
    GameObject* indicator = PlacementIndicator.get();
    if (!indicator) return;
    indicator->set_active(placementPoseIsValid);
    if (placementPoseIsValid) {
        indicator->set_position(placementPose.position);
        indicator->set_rotation(placementPose.rotation);
    }
}

// Does not check the limit or the pose itself: the caller must have seen placementPoseIsValid in
// this frame.
void ARTapToPlaceObject::PlaceObject() {
    SpotterGameSystem* game = SpotterGameSystem::Instance(engine());
    if (!game) return;
    const std::string path = game->GetPlaceableObject();
    if (path.empty()) {
        log().warning("ARTapToPlaceObject: the marker \"" + game->current_image_name() +
                      "\" has no PlaceableObject: nothing is placed");
        return;
    }
    GameObject* copy = engine().instantiate(path);
    if (!copy) return;
    // The position is set first because the turn toward the player below is measured from it.
    copy->set_position(placementPose.position);
    copy->set_rotation(placementPose.rotation);
    // Turned to face the player, upright.
    if (const Camera* camera = Camera::main(engine()))
        copy->set_rotation(flat_facing(camera->game_object().position() - copy->position()));
    // The game owns the copy from here on: the list gives the count for the limit and is what
    // DestroyPlacedObjects() empties.
    game->PlacedPrefabList.push_back(copy->ref());
}

void ARTapToPlaceObject::updateUIText() {
    SpotterGameSystem* game = SpotterGameSystem::Instance(engine());
    GameObject* line_object = PlacingText.get();
    Text* line = line_object ? line_object->get_component<Text>() : nullptr;
    if (!game || !game->IsMarkerFound()) {
        if (line) line->text = game ? game->NoMarkerHint : std::string();
        showFunFactButton(false);
        return;
    }
    showFunFactButton(game->ActivityComplete());
    if (auto* photo = photo_of(takePhotoExtinction)) {
        photo->photoName = game->GetCharacterName();
        photo->photoSubject = game->GetFunFact();
    }
    if (line) line->text = game->GetPlacingText();
}

void ARTapToPlaceObject::showFunFactButton(bool show) {
    // The placing line and the photo canvas take turns: showing one hides the other.
    set_active(PlacingText, !show);
    if (auto* photo = photo_of(takePhotoExtinction)) set_active(photo->hideShowCanvas, show);
}

Quat flat_facing(const Vec3& forward) {
    const Vec3 flat(forward.x, 0, forward.z);
    const float length = glm::length(flat);
    // Guards the division below against a direction with no level part. A forward of (0.6, -0.8,
    // 0) flattens to (0.6, 0, 0) with length 0.6, and dividing gives (1, 0, 0).
    if (length <= 0.00001f) return Quat(1, 0, 0, 0);
    return look_rotation(flat / length);
}

}  // namespace lbar::spotter

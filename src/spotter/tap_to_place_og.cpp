/*
 * Places a single object where the player taps, and hides the start canvas once AR is tracking.
 * Each update first refreshes the pose from a ray through the middle of the screen; until the
 * object is placed, that pose drives the indicator, the hint text and the tap. The flags
 * objectPlaced and gameStarted each latch once, and surfaceFound records which hint is showing.
 */
#include "platform/ar/ar_components.h"
#include "platform/engine.h"
#include "platform/render/render_components.h"
#include "platform/ui/ui_system.h"
#include "platform/ui/widgets.h"
#include "spotter/tap_to_place.h"

namespace lbar::spotter {

namespace {

constexpr const char* kSearching = "Searching for surface to place object...";
constexpr const char* kTapToPlace = "Tap to place the AR experience on the anchor point";
constexpr const char* kPlaced = "AR placed!";

void show_text(const ObjectRef& ref, const char* text) {
    if (GameObject* o = ref.get())
        if (auto* label = o->get_component<Text>()) label->text = text;
}

}  // namespace

void ARTapToPlaceOG::start() {
    show_text(UIText, kSearching);
    // When the search finds no manager, a configured rayManager is kept.
    if (auto* rays = engine().find_object_of_type<ARRaycastManager>()) rayManager = rays->game_object().ref();
    set_active(hideShowCanvas, false);
    set_active(gameStartCanvas, true);
}

void ARTapToPlaceOG::update() {
    // The pose: the nearest surface under the middle of the screen, turned the way
    // the camera looks.
    if (const Camera* camera = Camera::main(engine())) {
        const ARRaycastManager* rays = rayManager ? rayManager->get_component<ARRaycastManager>() : nullptr;
        const Screen& screen = engine().device().screen();
        const Vec2 middle(static_cast<float>(screen.width) * 0.5f, static_cast<float>(screen.height) * 0.5f);
        // Without a ray manager the hit list is empty, so the pose becomes invalid and nothing can
        // be placed.
        const auto hits = rays ? rays->Raycast(*camera, middle, ArHitKind::AllPlanes) : std::vector<ArRaycastHit>{};
        placementPoseIsValid = !hits.empty();
        if (placementPoseIsValid) {
            placementPose.position = hits.front().pose.position;
            placementPose.rotation = flat_facing(camera->game_object().forward());
        }
    }

    // The pose above is still refreshed after placement, but the indicator, the hint and taps are
    // finished with.
    if (!objectPlaced) {
        if (placementPoseIsValid) {
            if (GameObject* indicator = placementIndicator.get()) {
                indicator->set_active(true);
                indicator->set_position(placementPose.position);
                indicator->set_rotation(placementPose.rotation);
            }
            // The flag makes the hint change only when a surface is found or lost, not on every
            // frame.
            if (!surfaceFound) {
                surfaceFound = true;
                show_text(UIText, kTapToPlace);
            }
        } else {
            set_active(placementIndicator, false);
            if (surfaceFound) {
                surfaceFound = false;
                show_text(UIText, kSearching);
            }
        }

        const auto& touches = engine().device().touches();
        if (placementPoseIsValid && !touches.empty() && touches.front().phase == TouchPhase::Began) {
            // A tap on a control is the control's; this frame does nothing more.
            if (is_touch_over_ui(engine(), touches.front())) return;
            // Set whether or not the template yields a copy, so a later tap does not try again.
            objectPlaced = true;
            show_text(UIText, kPlaced);
            set_active(placementIndicator, false);
            set_active(hideShowCanvas, true);
            if (GameObject* placed = engine().instantiate(objectToPlace)) {
                placed->set_position(placementPose.position);
                placed->set_rotation(placementPose.rotation);
            }
        }
    }

    // Independent of placement: with aREnabled off the canvas goes on the first update that gets
    // here, otherwise it waits for the session to reach tracking.
    if (!gameStarted && (!aREnabled || engine().device().ar_session().state() == ArSessionState::SessionTracking)) {
        gameStarted = true;
        set_active(gameStartCanvas, false);
    }
}

}  // namespace lbar::spotter

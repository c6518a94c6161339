#include "spotter/image_tracking.h"

#include <vector>

#include "platform/ar/ar_components.h"
#include "platform/engine.h"
#include "platform/culture.h"
#include "platform/ui/widgets.h"
#include "spotter/spotter_game_system.h"

namespace lbar::spotter {

namespace {

Text* text_of(const ObjectRef& ref) {
    GameObject* o = ref.get();
    return o ? o->get_component<Text>() : nullptr;
}

}  // namespace

void ImageTracking::awake() {
    auto* manager = engine().find_object_of_type<ARTrackedImageManager>();
    if (!manager) {
        log().warning("ImageTracking: no ARTrackedImageManager in the scene: tracked images are not followed");
        return;
    }
    trackedImageManager = manager->game_object().ref();
    // The manager calls only while this component is active and enabled, and forgets
    // it when it is destroyed.
    manager->subscribe(*this, [this](const ARTrackedImagesChangedEventArgs& args) { OnTrackedImagesChanged(args); });
}

void ImageTracking::on_destroy() {
    if (GameObject* o = trackedImageManager.get())
        if (auto* manager = o->get_component<ARTrackedImageManager>()) manager->unsubscribe(*this);
}

void ImageTracking::update() {
    TrackingTimoutTimer += static_cast<float>(engine().time().delta_time);
    if (TrackingTimoutTimer > TrackingTimout)
        if (Text* line = text_of(debugText)) line->text = "tracking timed out";
}

void ImageTracking::OnTrackedImagesChanged(const ARTrackedImagesChangedEventArgs& eventArgs) {
    std::string tracked = "none";
    // Images only added are left for the next report, which lists them as updated.
    for (ARTrackedImage* image : eventArgs.updated) {
        if (!image || image->destroyed()) continue;
        SpotterGameSystem* game = SpotterGameSystem::Instance(engine());
        if (image->trackingState == ArTrackingState::Tracking) {
            TrackingTimoutTimer = 0;
            tracked = image->referenceImageName;
            if (!game) {
                // Said once per image, not once a frame while it stays in view.
                if (trackedMarkerName != tracked)
                    log().error("ImageTracking: no active SpotterGameSystem in the scene: the image \"" + tracked +
                                "\" selects nothing");
                continue;
            }
            game->UpdateCurrentMarker(*image);
            const GameObject& pose = image->game_object();
            if (game->GetAttachToMarker()) {
                // An anchored copy that something else destroyed is made again.
                std::erase_if(game->PlacedPrefabList, [](const ObjectRef& placed) { return !placed; });
                const std::string placeable = game->GetPlaceableObject();
                if (game->PlacedPrefabList.empty()) {
                    // A missing template is said once in the log: the content will not
                    // grow it while it runs.
                    if (placeable != missing_template_) {
                        if (GameObject* copy = engine().instantiate(placeable)) {
                            copy->set_position(pose.position());
                            copy->set_rotation(pose.rotation());
                            game->PlacedPrefabList.push_back(copy->ref());
                        } else {
                            missing_template_ = placeable;
                        }
                    }
                } else if (GameObject* first = game->PlacedPrefabList.front().get()) {
                    first->set_position(pose.position());
                    first->set_rotation(pose.rotation());
                }
            }
            if (Text* line = text_of(debugText)) {
                const Vec3 p = pose.position();
                // The default text of a number, as the device's culture writes it.
                const Culture& c = engine().culture();
                line->text = "Tracked item = " + tracked + "\nTracked Position = X: " + c.format(p.x) +
                             ", Y: " + c.format(p.y) + ", Z: " + c.format(p.z);
            }
        } else if (game && game->IsMarkerFound() && game->GetAttachToMarker() && game->GetClearWhenTrackingLost()) {
            // Any image that drops out of full tracking clears, not only the current one.
            game->DestroyPlacedObjects();
        }
    }
    trackedMarkerName = tracked;
}

}  // namespace lbar::spotter

#pragma once
// The AR layer as scene objects: the session a scene resets, the manager that turns
// the session's tracked images into scene objects and reports their changes once a
// frame, and the ray-cast manager that casts screen points against detected planes.
// Put the managers early in a scene: they hand this frame's report to the components
// that come after them in the same frame.
#include <functional>
#include <string>
#include <vector>

#include "platform/ar/ar_session.h"
#include "platform/component.h"

namespace lbar {

class Camera;
class TypeRegistry;

// The session as a scene sees it: it starts the session once the device is found
// ready for AR; its state; and a reset that drops at once what the session tracked
// (the tracked image objects included).
class ARSessionControl : public Component {
public:
    void update() override;
    void Reset();
    ArSessionState state() const;
    bool tracking() const { return state() == ArSessionState::SessionTracking; }
};

// One reference image the session follows, as an object: its transform is the image's
// pose. The manager makes it when the image is found afresh and destroys it when the
// session loses it for good or is reset; a reference to it then counts as none.
class ARTrackedImage : public Component {
public:
    int trackableId = 0;
    std::string referenceImageName;
    ArTrackingState trackingState = ArTrackingState::None;
    Vec2 size{0, 0};
};

struct ARTrackedImagesChangedEventArgs {
    std::vector<ARTrackedImage*> added;
    std::vector<ARTrackedImage*> updated;
    std::vector<ARTrackedImage*> removed;
};

class ARTrackedImageManager : public Component {
public:
    using Listener = std::function<void(const ARTrackedImagesChangedEventArgs&)>;

    // The listener hears each report while `owner` is active and enabled, until the
    // owner is destroyed or unsubscribes; one subscription per owner.
    void subscribe(const Component& owner, Listener listener);
    void unsubscribe(const Component& owner);

    // Applies the session's report of this frame: new objects for added images, poses
    // and states for updated ones, then the listeners, then the removed ones go.
    void update() override;
    // Destroys the objects of images the session no longer follows (after a reset).
    void drop_lost();
    // The tracked image objects, oldest first.
    std::vector<ARTrackedImage*> trackables() const;
    // The object's name for an image: "Trackable <name> <id>", new each time it is
    // found afresh.
    static std::string trackable_name(const ArTrackedImage& image);

private:
    struct Subscription {
        ObjectRef object;
        const Component* owner;
        Listener listener;
    };
    void drop_lost_except(const std::vector<ArTrackedImage>& reported_removed);
    ARTrackedImage* find(int id) const;
    ARTrackedImage& make(const ArTrackedImage& image);
    std::vector<Subscription> subscriptions_;
    std::vector<ObjectRef> objects_;
};

// Ray casts from a screen point against the planes the session has found.
class ARRaycastManager : public Component {
public:
    // From the main camera; no hits without one.
    std::vector<ArRaycastHit> Raycast(Vec2 screen_point, ArHitKind kinds) const;
    std::vector<ArRaycastHit> Raycast(const Camera& camera, Vec2 screen_point, ArHitKind kinds) const;
};

void register_ar_types(TypeRegistry& types);

}  // namespace lbar

/*
 * Mirrors the images the AR session follows as scene objects, and passes session control and ray
 * casts on to the device's session. Each frame the manager first destroys objects whose image is
 * gone, then matches the session's report to its objects by id, hands pointers to the listeners,
 * and last destroys the removed ones. The session owns the image data; the manager holds only
 * references to its objects, which turn empty when an object is destroyed elsewhere. The
 * registration at the end exposes the types by name.
 */
#include "platform/ar/ar_components.h"

#include <algorithm>

#include "platform/engine.h"
#include "platform/registry.h"
#include "platform/render/render_components.h"

namespace lbar {

void ARSessionControl::update() {
    // The availability check belongs to the scene's AR check; a session runs once it
    // has found the device ready.
    ArSession& session = engine().device().ar_session();
    // Tested every frame, so a session that comes back to Ready later is started again.
    if (session.state() == ArSessionState::Ready) session.start_session();
}

void ARSessionControl::Reset() {
    // The session is reset first: drop_lost() compares with its list of followed images, and in
    // the other order the objects would still be found there and stay.
    engine().device().ar_session().reset();
    // The session has dropped its images; their objects go now, not at the next
    // report, so that nothing acts on an image the session no longer has.
    engine().visit_objects([](GameObject& o) {
        if (auto* m = o.get_component<ARTrackedImageManager>()) m->drop_lost();
    });
}

ArSessionState ARSessionControl::state() const { return engine().device().ar_session().state(); }

void ARTrackedImageManager::subscribe(const Component& owner, Listener listener) {
    // Dropping an earlier entry keeps one per owner; subscribing again also moves the owner to the
    // end of the calling order.
    unsubscribe(owner);
    subscriptions_.push_back(Subscription{owner.game_object().ref(), &owner, std::move(listener)});
}

void ARTrackedImageManager::unsubscribe(const Component& owner) {
    std::erase_if(subscriptions_, [&](const Subscription& s) { return s.owner == &owner; });
}

// An image "kiwi" with id 3 gives "Trackable kiwi 3".
std::string ARTrackedImageManager::trackable_name(const ArTrackedImage& image) {
    return "Trackable " + image.name + " " + std::to_string(image.id);
}

// Null when no live object carries the id; references whose object is gone are passed over.
ARTrackedImage* ARTrackedImageManager::find(int id) const {
    for (const auto& ref : objects_)
        if (GameObject* o = ref.get())
            if (auto* t = o->get_component<ARTrackedImage>(); t && t->trackableId == id) return t;
    return nullptr;
}

std::vector<ARTrackedImage*> ARTrackedImageManager::trackables() const {
    std::vector<ARTrackedImage*> out;
    for (const auto& ref : objects_)
        if (GameObject* o = ref.get())
            if (auto* t = o->get_component<ARTrackedImage>()) out.push_back(t);
    return out;
}

ARTrackedImage& ARTrackedImageManager::make(const ArTrackedImage& image) {
    // The object becomes a child of the manager's own and gets only its id and name here; callers
    // must follow with apply() for pose, size and state.
    GameObject& o = engine().create_object(trackable_name(image), &game_object());
    auto& t = o.add_component<ARTrackedImage>();
    t.trackableId = image.id;
    t.referenceImageName = image.name;
    objects_.push_back(o.ref());
    return t;
}

namespace {
void apply(ARTrackedImage& t, const ArTrackedImage& image) {
    t.trackingState = image.state;
    t.size = image.size;
    t.game_object().set_position(image.pose.position);
    t.game_object().set_rotation(image.pose.rotation);
}
}  // namespace

// With nothing reported as removed, only images the session still follows keep their objects.
void ARTrackedImageManager::drop_lost() { drop_lost_except({}); }

void ARTrackedImageManager::drop_lost_except(const std::vector<ArTrackedImage>& reported_removed) {
    const auto& followed = engine().device().ar_session().tracked_images();
    auto listed = [](const std::vector<ArTrackedImage>& list, int id) {
        return std::any_of(list.begin(), list.end(), [&](const ArTrackedImage& i) { return i.id == id; });
    };
    for (const auto& ref : objects_) {
        GameObject* o = ref.get();
        if (!o) continue;
        const auto* t = o->get_component<ARTrackedImage>();
        // With objects for ids 1, 2 and 3, 2 followed and 1 reported removed, only 3 is destroyed:
        // 1 must last until the listeners have heard of it. An object that has lost its
        // ARTrackedImage goes too.
        if (!t || !(listed(followed, t->trackableId) || listed(reported_removed, t->trackableId)))
            engine().destroy_immediate(*o);
    }
    // Empty references are erased after the loop, since erasing inside it would invalidate the
    // iteration.
    std::erase_if(objects_, [](const ObjectRef& r) { return !r; });
}

void ARTrackedImageManager::update() {
    const ArTrackedImagesChanged& report = engine().device().ar_session().tracked_images_changed();
    // The removed ones go after their report has been heard.
    drop_lost_except(report.removed);
    // The lost objects are dropped before this return because a session reset drops images without
    // a report.
    if (report.empty()) return;
    ARTrackedImagesChangedEventArgs args;
    for (const auto& image : report.added) {
        ARTrackedImage& t = find(image.id) ? *find(image.id) : make(image);
        apply(t, image);
        args.added.push_back(&t);
    }
    for (const auto& image : report.updated) {
        ARTrackedImage* t = find(image.id);
        if (!t) t = &make(image);  // reported before this manager was there
        apply(*t, image);
        // Listeners hear an object made just above as updated, not as added.
        args.updated.push_back(t);
    }
    // A removed image that never had an object here is left out of what the listeners get.
    for (const auto& image : report.removed)
        if (ARTrackedImage* t = find(image.id)) args.removed.push_back(t);

    // A listener may subscribe, unsubscribe or destroy objects while it hears.
    const auto subscriptions = subscriptions_;
    // Walking the copy keeps the loop valid while subscriptions_ changes; an owner added meanwhile
    // first hears the next report.
    for (const auto& s : subscriptions) {
        // The object reference is tested first, so that the raw owner pointer is read only while
        // that object exists.
        if (!s.object || s.owner->destroyed() || !s.owner->is_active_and_enabled()) continue;
        // The current list decides whether the owner is still subscribed. An owner that replaced
        // its listener during this loop still matches, and the copied, earlier listener is called
        // for this report.
        const bool still = std::any_of(subscriptions_.begin(), subscriptions_.end(),
                                       [&](const Subscription& now) { return now.owner == s.owner; });
        if (!still) continue;
        // Objects a listener destroyed are gone for the ones after it.
        ARTrackedImagesChangedEventArgs live;
        auto keep = [](const std::vector<ARTrackedImage*>& from, std::vector<ARTrackedImage*>& to) {
            for (auto* t : from)
                if (!t->destroyed()) to.push_back(t);
        };
        keep(args.added, live.added);
        keep(args.updated, live.updated);
        keep(args.removed, live.removed);
        // The listener is called even if all three lists have become empty.
        engine().guarded("ARTrackedImageManager: tracked images listener", [&] { s.listener(live); });
    }
    // Destroying waits until every listener has run, so that they can still read the removed
    // images' names and poses.
    for (auto* t : args.removed)
        if (!t->destroyed()) engine().destroy_immediate(t->game_object());
    std::erase_if(objects_, [](const ObjectRef& r) { return !r; });
}

std::vector<ArRaycastHit> ARRaycastManager::Raycast(Vec2 screen_point, ArHitKind kinds) const {
    const Camera* cam = Camera::main(engine());
    if (!cam) return {};
    return Raycast(*cam, screen_point, kinds);
}

std::vector<ArRaycastHit> ARRaycastManager::Raycast(const Camera& camera, Vec2 screen_point, ArHitKind kinds) const {
    return engine().device().ar_session().raycast(camera.view(), screen_point, kinds);
}

void register_ar_types(TypeRegistry& types) {
    types.add<ARSessionControl>("ARSession")
        .computed("state", [](const ARSessionControl& s) { return Value(std::string(ar_state_name(s.state()))); })
        .op("Reset", &ARSessionControl::Reset);
    types.add<ARTrackedImage>("ARTrackedImage")
        .field("trackableId", &ARTrackedImage::trackableId)
        .field("referenceImageName", &ARTrackedImage::referenceImageName)
        .computed("trackingState",
                  [](const ARTrackedImage& t) { return Value(std::string(ar_tracking_state_name(t.trackingState))); })
        .computed("size", [](const ARTrackedImage& t) { return Value(Value::Array{Value(t.size.x), Value(t.size.y)}); });
    types.add<ARTrackedImageManager>("ARTrackedImageManager")
        .computed("trackables", [](const ARTrackedImageManager& m) {
            // Scripts and probes get object names here, not the component pointers that
            // trackables() returns.
            Value::Array names;
            for (const auto* t : m.trackables()) names.emplace_back(t->game_object().name());
            return Value(std::move(names));
        });
    types.add<ARRaycastManager>("ARRaycastManager");
}

}  // namespace lbar

// The AR layer's scene objects: the tracked-image manager makes an object per image
// the session follows, reports added, updated and removed ones to its listeners once
// a frame, and drops them when the session loses them or is reset.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ar/ar_components.h"
#include "platform/render/render_components.h"
#include "support/engine_fixture.h"

namespace lbar {
namespace {

// A listener that writes each report as "added | updated | removed" of image names.
class ReportLog : public Component {
public:
    std::vector<std::string> reports;
    // Copies the names into a string during the call, so a report stays readable after a removed
    // image's object is gone. Names in one list are joined by commas and an empty list leaves
    // nothing between its bars: one added kiwi gives "kiwi |  | ".
    void hear(ARTrackedImagesChangedEventArgs const& args) {
        auto names = [](const std::vector<ARTrackedImage*>& list) {
            std::string out;
            for (const auto* t : list) out += (out.empty() ? "" : ",") + t->referenceImageName;
            return out;
        };
        reports.push_back(names(args.added) + " | " + names(args.updated) + " | " + names(args.removed));
    }
};

// A tracked-image manager and one listener already subscribed to it, in a fresh engine. Both
// pointers are to components the engine's objects hold, so a test that destroys the listener must
// not use its pointer afterwards.
struct ArScene {
    testing::EngineFixture f;
    ARTrackedImageManager* manager;
    ReportLog* listener;
    ArScene() {
        // The type exists only in this test, so it is registered before the first object gets one.
        f.engine->types().add<ReportLog>("ReportLog");
        manager = &f.engine->create_object("AR Session Origin").add_component<ARTrackedImageManager>();
        listener = &f.engine->create_object("Listener").add_component<ReportLog>();
        // The callback captures a plain pointer, which does not keep the listener alive. The
        // component is passed alongside it so that the manager can tell whose callback this is,
        // and stop calling it when that component is disabled or destroyed.
        manager->subscribe(*listener, [l = listener](const auto& args) { l->hear(args); });
    }
    SimulatedArSession& ar() { return f.device.simulated_ar(); }
};

TEST(ARTrackedImageManager, ImagesBecomeObjectsThatFollowTheirPoseUntilLost) {
    ArScene s;
    // The pose is a position and then a rotation with w first, so {1, 0, 0, 0} means no turn.
    s.ar().show_image("kiwi", ArTrackingState::Tracking, {{0, 0, 1.5f}, {1, 0, 0, 0}});
    s.f.frames(1);
    ASSERT_EQ(s.manager->trackables().size(), 1u);
    ARTrackedImage* kiwi = s.manager->trackables()[0];
    EXPECT_EQ(kiwi->game_object().name(), "Trackable kiwi 1");
    EXPECT_EQ(kiwi->game_object().parent(), &s.manager->game_object());
    // Taken while the object lives: the plain kiwi pointer would dangle after the loss, whereas a
    // reference can still be asked and turns false.
    const ObjectRef kiwi_ref = kiwi->game_object().ref();

    s.ar().show_image("kiwi", ArTrackingState::Limited, {{1, 0, 2}, {1, 0, 0, 0}});
    s.f.frames(1);
    // Read through the pointer from the first frame, since an update changes the existing object
    // and does not make a new one.
    EXPECT_EQ(kiwi->trackingState, ArTrackingState::Limited);
    EXPECT_NEAR(kiwi->game_object().position().x, 1.0f, 1e-6);

    s.ar().hide_image("kiwi");
    // Two frames for one loss: four frames have run by now but only three reports are expected, so
    // one of them must have stayed silent.
    s.f.frames(2);
    EXPECT_FALSE(kiwi_ref) << "a lost image's object is gone";
    EXPECT_TRUE(s.manager->trackables().empty());
    EXPECT_EQ(s.listener->reports, (std::vector<std::string>{"kiwi |  | ", " | kiwi | ", " |  | kiwi"}))
        << "a frame without changes reports nothing";
}

TEST(ARTrackedImageManager, AResetDropsTheObjectsAtOnceAndTheImageIsFoundAgainAsNew) {
    ArScene s;
    auto& session = s.f.engine->create_object("AR Session").add_component<ARSessionControl>();
    s.ar().show_image("tui", ArTrackingState::Tracking, {});
    s.f.frames(2);
    const ObjectRef before = s.manager->trackables().at(0)->game_object().ref();
    session.Reset();
    // No frame has run since the reset, so the object cannot be waiting for the manager's next
    // update to be removed.
    EXPECT_FALSE(before) << "gone in the same frame as the reset";
    s.f.frames(1);
    ASSERT_EQ(s.manager->trackables().size(), 1u);
    // The number in the name goes on counting across a reset, so the image found again is 2 and
    // not 1.
    EXPECT_EQ(s.manager->trackables()[0]->game_object().name(), "Trackable tui 2");
    EXPECT_EQ(s.listener->reports.back(), "tui |  | ");
}

TEST(ARTrackedImageManager, OnlyActiveEnabledListenersHearAndADestroyedOneIsForgotten) {
    ArScene s;
    s.ar().show_image("weta", ArTrackingState::Tracking, {});
    // Disabled before the first frame, so the frame in which the image is found passes without a
    // call to this listener.
    s.listener->set_enabled(false);
    s.f.frames(1);
    EXPECT_TRUE(s.listener->reports.empty());
    s.listener->set_enabled(true);
    s.f.frames(1);
    EXPECT_EQ(s.listener->reports.size(), 1u);
    s.f.engine->destroy(s.listener->game_object());
    s.f.frames(2);  // the manager must not call the destroyed listener
    EXPECT_TRUE(s.f.errors().empty());
}

TEST(ARRaycastManager, CastsFromTheMainCameraAgainstTheFoundPlanes) {
    testing::EngineFixture f;
    auto& rays = f.engine->create_object("AR Session Origin").add_component<ARRaycastManager>();
    // The centre of the 1080 x 2340 screen, where the ray runs straight along the camera's view.
    const Vec2 middle(540, 1170);
    EXPECT_TRUE(rays.Raycast(middle, ArHitKind::AllPlanes).empty()) << "no camera";
    auto& cam = f.engine->create_object("ARCamera");
    cam.set_tag("MainCamera");
    cam.add_component<Camera>();
    cam.set_position({0, 1.5f, 0});
    // From 1.5 m up, this direction leads to (0, 0, 2), the centre of the floor added below, 2.5 m
    // away.
    cam.set_rotation(look_rotation(normalized(Vec3(0, -1.5f, 2))));
    f.device.simulated_ar().add_plane(ArPlane{"floor", {0, 0, 2}, {4, 4}, {0, 1, 0}, {}, false});
    // An added plane is found only in the session's next step, so a frame must pass before the
    // cast.
    f.frames(1);
    const auto hits = rays.Raycast(middle, ArHitKind::AllPlanes);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].plane_id, "floor");
}

}  // namespace
}  // namespace lbar

namespace lbar {
namespace {

TEST(ARSession, ASceneSessionStartsOnceTheDeviceIsFoundReady) {
    testing::EngineFixture f;
    f.device.simulated_ar().configure(SimulatedArSetup{ArSessionState::Ready, 1, true, 3, 3, 2});
    f.engine->create_object("AR Session").add_component<ARSessionControl>();
    // Several frames pass with the session object in the scene, so the state stays None for want
    // of a check and not for want of time.
    f.frames(3);
    EXPECT_EQ(f.device.simulated_ar().state(), ArSessionState::None) << "no check yet: nothing starts";
    f.device.simulated_ar().check_availability();
    f.frames(2);
    EXPECT_EQ(f.device.simulated_ar().state(), ArSessionState::SessionInitializing);
    // Starting and tracking are separate steps: the session is still initializing two frames after
    // the check and needs further frames to track.
    f.frames(2);
    EXPECT_EQ(f.device.simulated_ar().state(), ArSessionState::SessionTracking);
}

}  // namespace
}  // namespace lbar

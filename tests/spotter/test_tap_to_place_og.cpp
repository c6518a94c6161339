// The one-object tap-to-place: the line it shows while it searches, finds and loses a
// surface, the single placement, taps on the UI, and the start canvas that waits for
// AR tracking.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/widgets.h"
#include "spotter/tap_to_place.h"
#include "support/engine_fixture.h"

namespace lbar::spotter {
namespace {

// A floor ahead of the camera, a covering button in the middle of the screen (hidden
// until a test shows it) and the component with its canvases.
const char* kScene = R"({"objects": [
  {"name": "EventSystem", "components": [{"type": "EventSystem"}]},
  {"name": "AR Session Origin", "components": [{"type": "ARRaycastManager"}]},
  {"name": "ARCamera", "tag": "MainCamera", "position": [0, 1.5, 0], "components": [{"type": "Camera"}]},
  {"name": "Indicator", "active": false},
  {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"name": "StartCanvas"},
    {"name": "Line", "components": [{"type": "Text", "fields": {"raycastTarget": false}}]},
    {"name": "Done", "active": false},
    {"name": "Cover", "active": false, "components": [
      {"type": "RectTransform", "fields": {"sizeDelta": [600, 600]}}, {"type": "Image"}, {"type": "Button"}]}
  ]},
  {"name": "TapToPlace", "components": [{"type": "ARTapToPlaceOG", "fields": {
    "objectToPlace": "Thing", "placementIndicator": "Indicator", "gameStartCanvas": "Canvas/StartCanvas",
    "hideShowCanvas": "Canvas/Done", "UIText": "Canvas/Line", "aREnabled": AR_ENABLED}}]}
]})";

// Both texts are compared for exact equality, so a change of wording or punctuation in the
// component has to be repeated here.
constexpr const char* kSearching = "Searching for surface to place object...";
constexpr const char* kTapToPlace = "Tap to place the AR experience on the anchor point";

// Each test must call load() before any other helper, because f is null until then.
class TapToPlaceOGTest : public ::testing::Test {
protected:
    // The scene and template are on disk before the fixture is built on their folder. A second
    // call overwrites both files, so one test can load the scene with AR on and then off.
    void load(bool ar_enabled = true) {
        std::filesystem::create_directories(dir.path() / "scenes");
        std::filesystem::create_directories(dir.path() / "templates");
        std::string scene = kScene;
        // AR_ENABLED stands unquoted in the scene text and is 10 characters long; swapping it for
        // true or false is what makes the text valid JSON.
        scene.replace(scene.find("AR_ENABLED"), 10, ar_enabled ? "true" : "false");
        // The temporary stream closes at the end of its statement, so the text is fully written
        // before the engine reads it.
        std::ofstream(dir.path() / "scenes" / "Place.json") << scene;
        std::ofstream(dir.path() / "templates" / "Thing.json")
            << R"({"name": "Thing", "components": [{"type": "MeshFilter"}, {"type": "MeshRenderer"}]})";
        f = std::make_unique<testing::EngineFixture>(dir.path());
        f->engine->activate_scene_now("Place");
        f->device.simulated_ar().add_plane(ArPlane{"floor", {0, 0, 2}, {4, 4}, {0, 1, 0}, {}, false});
    }
    ARTapToPlaceOG& og() { return f->component<ARTapToPlaceOG>("TapToPlace"); }
    std::string line() { return f->component<Text>("Canvas/Line").text; }
    bool shown(const std::string& path) { return f->object(path).active_in_hierarchy(); }
    // Looking ahead and down at the floor, or level over it.
    void look_down() { f->object("ARCamera").set_rotation(look_rotation(normalized(Vec3(0.5f, -1.5f, 2)))); }
    // The identity looks along +Z, parallel to the floor, so the ray through the middle of the
    // screen never meets it.
    void look_level() { f->object("ARCamera").set_rotation(Quat(1, 0, 0, 0)); }
    // Runs two frames, one for Began and one for Ended, then lifts the finger without a further
    // frame. The default point lies under Cover when that is shown. The touch's last field stays
    // false even there, so the hit on the button has to come from the scene's UI.
    void tap(Vec2 at = {540, 1170}) {
        f->device.mutable_touches() = {Touch{0, at, TouchPhase::Began, false}};
        f->frames(1);
        f->device.mutable_touches() = {Touch{0, at, TouchPhase::Ended, false}};
        f->frames(1);
        f->device.mutable_touches().clear();
    }
    // Matches the exact name, so a copy given a changed name would not be counted.
    int things() {
        int n = 0;
        f->engine->visit_objects([&](GameObject& o) { n += o.name() == "Thing"; });
        return n;
    }

    // Declared before f so that it is destroyed after it: the engine is gone before its content
    // folder is removed.
    testing::TempDir dir;
    std::unique_ptr<testing::EngineFixture> f;
};

// Walks one scene through searching, found, lost, found again and placed; each stage relies on the
// state left by the last.
TEST_F(TapToPlaceOGTest, TheLineFollowsTheSearchAndOneTapPlacesTheOneObject) {
    load();
    look_level();
    f->frames(2);
    EXPECT_EQ(line(), kSearching);
    EXPECT_FALSE(shown("Indicator"));
    EXPECT_FALSE(shown("Canvas/Done")) << "hidden at start";
    EXPECT_TRUE(shown("Canvas/StartCanvas"));

    look_down();
    f->frames(1);
    EXPECT_EQ(line(), kTapToPlace);
    ASSERT_TRUE(shown("Indicator"));
    // Position and facing are kept from the first sighting, since the placed object is compared
    // with them after the indicator has been hidden.
    const Vec3 at = f->object("Indicator").position();
    EXPECT_NEAR(at.y, 0, 1e-4);
    // The camera is at (0, 1.5, 0) and looks along (0.5, -1.5, 2), so the ray reaches y = 0 at
    // (0.5, 0, 2), and 2 / 0.5 = 4. The facing below, with y dropped, has the same ratio.
    EXPECT_NEAR(at.z / at.x, 4, 1e-3) << "under the middle of the screen";
    const Vec3 facing = f->object("Indicator").forward();
    EXPECT_NEAR(facing.y, 0, 1e-4) << "turned as the camera looks, laid flat";
    EXPECT_NEAR(facing.z / facing.x, 4, 1e-3);

    look_level();
    f->frames(1);
    EXPECT_EQ(line(), kSearching) << "the surface is lost";
    EXPECT_FALSE(shown("Indicator"));
    EXPECT_FALSE(og().surfaceFound);

    tap();
    EXPECT_EQ(things(), 0) << "no surface, no placing";

    look_down();
    f->frames(1);
    EXPECT_EQ(line(), kTapToPlace) << "found again";
    tap();
    EXPECT_EQ(line(), "AR placed!");
    EXPECT_TRUE(og().objectPlaced);
    EXPECT_TRUE(shown("Canvas/Done"));
    EXPECT_FALSE(shown("Indicator")) << "hidden for good once placed";
    ASSERT_EQ(things(), 1);
    GameObject* thing = f->engine->find("Thing");
    EXPECT_NEAR(glm::distance(thing->position(), at), 0, 1e-4) << "at the pose";
    EXPECT_NEAR(glm::distance(thing->forward(), facing), 0, 1e-4) << "with the pose's turn, not toward the camera";

    // Tries both things that could undo the placed state: another tap while the surface is in
    // view, and then losing the surface.
    tap();
    look_level();
    f->frames(1);
    EXPECT_EQ(things(), 1) << "never a second object";
    EXPECT_EQ(line(), "AR placed!") << "the line stays once placed";
    EXPECT_FALSE(shown("Indicator"));
    EXPECT_TRUE(f->errors().empty()) << f->errors().front();
}

TEST_F(TapToPlaceOGTest, OnlyATouchThatBeginsAwayFromTheUiPlaces) {
    load();
    look_down();
    f->frames(1);
    // Cover appears after the pose has been found, so the button is the one reason left for the
    // tap to place nothing.
    f->object("Cover").set_active(true);
    tap();
    EXPECT_EQ(things(), 0) << "a tap over a button";
    EXPECT_EQ(line(), kTapToPlace);

    f->object("Cover").set_active(false);
    // The finger is first seen as Moved and then Stationary, with no Began, as if it had landed
    // before the component was watching.
    f->device.mutable_touches() = {Touch{0, {540, 1170}, TouchPhase::Moved, false}};
    f->frames(1);
    f->device.mutable_touches() = {Touch{0, {540, 1170}, TouchPhase::Stationary, false}};
    f->frames(1);
    EXPECT_EQ(things(), 0) << "a touch that goes on";
    // This point is clear of the middle of the screen. Its success also shows that the zeros above
    // did not come from a missing surface.
    tap({100, 100});
    EXPECT_EQ(things(), 1) << "anywhere on the screen but the UI: at the pose of the middle";
}

// With tracking already running, the start canvas would normally hide in the first frame. Its
// staying visible for that frame shows that the tap over the button ended the update before the
// canvas was handled.
TEST_F(TapToPlaceOGTest, ATapOverTheUiSkipsTheRestOfThatFrame) {
    load();
    // Zero frames for both phases lets check_availability() reach tracking without an engine step,
    // so the settings must be in place before that call.
    f->device.simulated_ar().configure(
        {.availability = ArSessionState::SessionInitializing, .check_frames = 0, .initialising_frames = 0});
    f->device.simulated_ar().check_availability();
    ASSERT_EQ(f->device.ar_session().state(), ArSessionState::SessionTracking) << "from the first frame on";
    look_down();
    f->object("Cover").set_active(true);
    // The touch is set by hand because tap() would run a second frame, in which the canvas could
    // already hide.
    f->device.mutable_touches() = {Touch{0, {540, 1170}, TouchPhase::Began, false}};
    f->frames(1);
    EXPECT_TRUE(shown("Canvas/StartCanvas")) << "the frame ended at the tap";
    f->device.mutable_touches().clear();
    f->frames(1);
    EXPECT_FALSE(shown("Canvas/StartCanvas"));
}

TEST_F(TapToPlaceOGTest, TheStartCanvasWaitsForTrackingUnlessArIsOff) {
    load();
    f->device.simulated_ar().configure({.availability = ArSessionState::SessionInitializing, .initialising_frames = 3});
    f->device.simulated_ar().check_availability();
    // Two frames are fewer than the three spent initialising, so the canvas must still wait; the
    // three further frames below make five, enough to reach tracking.
    f->frames(2);
    EXPECT_TRUE(shown("Canvas/StartCanvas")) << "initialising";
    EXPECT_FALSE(og().gameStarted);
    f->frames(3);
    EXPECT_FALSE(shown("Canvas/StartCanvas")) << "tracking";
    EXPECT_TRUE(og().gameStarted);

    // The old engine is destroyed first; assigning the new fixture inside load() would otherwise
    // build the second while the first still existed.
    f.reset();
    load(false);
    // No availability check is started this time, so the canvas can't be hiding because tracking
    // was reached.
    f->frames(1);
    EXPECT_FALSE(shown("Canvas/StartCanvas")) << "AR off: hidden in the first frame";
    EXPECT_TRUE(og().gameStarted);
}

}  // namespace
}  // namespace lbar::spotter

// Tap-to-place in the spotter game: the indicator on the floor at the middle of the
// screen, one copy per new touch up to the marker's limit, facing the player, and the
// placing line and photo canvas in step with the game.
#include <gtest/gtest.h>

#include <cmath>

#include "photo/take_photo.h"
#include "spotter/tap_to_place.h"
#include "spotter_scene.h"

namespace lbar::spotter {
namespace {

using testing::SpotterScene;

// Follows one marker with a limit of three from detection to its last copy. Each stage starts from
// the state the one before it left, so the steps can't be reordered.
TEST(ARTapToPlaceObject, ThreeTapsPlaceThreeCopiesCountingTheLineAndThenTheIndicatorHides) {
    SpotterScene s;
    EXPECT_FALSE(s.shown("Indicator")) << "no marker yet";
    s.find("kiwi");
    ASSERT_TRUE(s.shown("Indicator"));
    EXPECT_NEAR(glm::length(s.f.object("Indicator").position() - Vec3(0, 0, 2)), 0.0f, 1e-3);
    // A quaternion and its negation describe the same rotation, so the dot product may be 1 or -1;
    // the absolute value accepts both.
    EXPECT_NEAR(std::abs(glm::dot(s.f.object("Indicator").rotation(), Quat(1, 0, 0, 0))), 1.0f, 1e-5)
        << "turned as the camera looks, laid flat";
    auto& photo = s.f.component<photo::TakePhotoExtinction>("Photo");
    EXPECT_EQ(photo.photoName, "Kiwi");
    EXPECT_EQ(photo.photoSubject, "Kiwi lay big eggs");

    // The line is read before the tap, so the number shown is the count already placed: 0, 1, then
    // 2. The third tap fills the limit, which is why no "(3/3)" is expected.
    for (const char* line : {"Tap to place a kiwi(0/3)", "Tap to place a kiwi(1/3)", "Tap to place a kiwi(2/3)"}) {
        EXPECT_EQ(s.text("Canvas/PlacingText"), line);
        EXPECT_TRUE(s.shown("Canvas/PlacingText"));
        EXPECT_FALSE(s.shown("Canvas/PhotoCanvas"));
        s.tap(s.middle());
    }
    const auto bugs = s.tops("Bug");
    ASSERT_EQ(bugs.size(), 3u);
    // All three taps hit the same screen point with a still camera, so the copies share one
    // position and only their identity tells them apart.
    for (std::size_t i = 0; i < bugs.size(); ++i) {
        EXPECT_EQ(s.game().PlacedPrefabList[i].get(), bugs[i]) << "in the order of placing";
        EXPECT_NEAR(glm::length(bugs[i]->position() - Vec3(0, 0, 2)), 0.0f, 1e-3);
        // Facing the camera behind it: turned half round.
        EXPECT_NEAR(glm::length(bugs[i]->forward() - Vec3(0, 0, -1)), 0.0f, 1e-4);
    }
    EXPECT_FALSE(s.shown("Canvas/PlacingText"));
    EXPECT_TRUE(s.shown("Canvas/PhotoCanvas")) << "in the frame of the last tap";
    s.f.frames(1);  // the pose is worked out before the tap, so the indicator goes next frame
    EXPECT_FALSE(s.shown("Indicator"));
    EXPECT_FALSE(s.f.component<ARTapToPlaceObject>("Placer").placementPoseIsValid);
    EXPECT_FALSE(s.shown("Canvas/PlacingText"));
    EXPECT_TRUE(s.shown("Canvas/PhotoCanvas"));

    s.tap(s.middle());
    EXPECT_EQ(s.tops("Bug").size(), 3u) << "the limit is reached";
    EXPECT_TRUE(s.f.errors().empty());
}

// Each row after the first changes one condition of the plain tap, so a wrong count points to the
// condition that broke.
TEST(ARTapToPlaceObject, OnlyAFreshTouchOffTheUIOverAFoundSurfacePlaces) {
    struct Case {
        const char* name;
        std::vector<TouchPhase> frames;  // the first finger's phase, frame by frame
        bool over_button;
        bool floor;
        std::size_t placed;
    };
    // The held case has one Began followed by three later phases and still places 1, so the touch
    // counts in its first frame alone. The sliding case has no Began and places 0.
    const Case cases[] = {
        {"a tap", {TouchPhase::Began}, false, true, 1},
        {"a tap over a button", {TouchPhase::Began}, true, true, 0},
        {"held", {TouchPhase::Began, TouchPhase::Stationary, TouchPhase::Stationary, TouchPhase::Moved}, false, true, 1},
        {"sliding in from elsewhere", {TouchPhase::Moved, TouchPhase::Moved}, false, true, 0},
        {"no surface found", {TouchPhase::Began}, false, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SpotterScene s;
        // The floor goes before the marker is found, so no valid pose from an earlier frame can be
        // left over for the tap.
        if (!c.floor) s.ar().remove_plane("floor");
        s.find("kiwi");
        const float top = static_cast<float>(s.f.device.screen().height) * 0.95f;
        const Vec2 at = c.over_button ? Vec2(s.middle().x, top) : s.middle();
        for (TouchPhase phase : c.frames) {
            // The list is replaced in each frame under the same finger id 0, which makes the
            // phases one continuing touch rather than several.
            s.f.device.mutable_touches().assign({Touch{0, at, phase, c.over_button}});
            s.f.frames(1);
        }
        // One more frame without a finger lets a late or repeated placement show up in the counts.
        s.f.device.mutable_touches().clear();
        s.f.frames(1);
        // The component's own list and the scene are counted separately, so a copy that is made
        // but not recorded, or the reverse, fails.
        EXPECT_EQ(s.game().PlacedPrefabList.size(), c.placed);
        EXPECT_EQ(s.tops("Bug").size(), c.placed);
    }
}

TEST(ARTapToPlaceObject, OneToPlaceShowsTheInstructionAloneAndANewMarkerCountsFromZero) {
    SpotterScene s;
    s.find("weta");
    EXPECT_EQ(s.text("Canvas/PlacingText"), "Tap to place a weta");
    s.tap(s.middle());
    EXPECT_EQ(s.tops("Bug").size(), 1u);
    EXPECT_TRUE(s.shown("Canvas/PhotoCanvas"));
    s.f.frames(1);
    EXPECT_FALSE(s.shown("Indicator"));

    // The old marker is hidden first, leaving the kiwi as the one in view.
    s.ar().hide_image("weta");
    s.find("kiwi");
    EXPECT_EQ(s.text("Canvas/PlacingText"), "Tap to place a kiwi(0/3)");
    EXPECT_TRUE(s.shown("Indicator"));
    EXPECT_FALSE(s.shown("Canvas/PhotoCanvas"));
    // The line, indicator and canvas must have switched already; the old marker's copy is given
    // one more frame to disappear.
    s.f.frames(1);
    EXPECT_TRUE(s.tops("Bug").empty());
}

// The floor is removed along with the camera, so a recomputed pose would turn invalid. A pose that
// stays valid and unchanged shows that the update was skipped.
TEST(ARTapToPlaceObject, WithoutACameraThePoseStaysAndTheLogSaysSoOnce) {
    SpotterScene s;
    s.find("kiwi");
    auto& placer = s.f.component<ARTapToPlaceObject>("Placer");
    ASSERT_TRUE(placer.placementPoseIsValid);
    const ArPose before = placer.placementPose;
    s.f.engine->destroy_immediate(s.f.object("ARCamera"));
    s.ar().remove_plane("floor");
    s.f.frames(5);
    EXPECT_TRUE(placer.placementPoseIsValid);
    EXPECT_EQ(placer.placementPose, before);
    int said = 0;
    // Each comparison adds 0 or 1. Five frames run without a camera, so a message repeated per
    // frame would give more than 1.
    for (const auto& line : s.f.lines) said += line.text == "ARTapToPlaceObject: Camera is null";
    EXPECT_EQ(said, 1);
}

TEST(FlatFacing, LooksAlongTheForwardDirectionLaidFlat) {
    struct Case {
        Vec3 forward;
        Vec3 looks;
    };
    // Dropping y from (0, -1.5, 2) leaves (0, 0, 2), which normalises to (0, 0, 1). In the last
    // row the flat part is just 1e-6 long; normalising it would give (1, 0, 0), so such short
    // remainders must count as vertical.
    const Case cases[] = {
        {{0, -1.5f, 2}, {0, 0, 1}},
        {{3, 5, 0}, {1, 0, 0}},
        {{0, -1, 0}, {0, 0, 1}},       // straight down: the identity
        {{1e-6f, 1, 0}, {0, 0, 1}},  // all but straight up
    };
    for (const auto& c : cases) {
        // Comparing the turned +Z axis instead of the quaternion keeps the check independent of
        // the quaternion's sign.
        const Vec3 got = flat_facing(c.forward) * Vec3(0, 0, 1);
        EXPECT_NEAR(glm::length(got - c.looks), 0.0f, 1e-5) << c.forward.x << "," << c.forward.y << "," << c.forward.z;
    }
}

}  // namespace
}  // namespace lbar::spotter

// The photo card: the developing fade, the zoom glide and the resting pose.
#include <gtest/gtest.h>

#include "photo/polaroid_script.h"
#include "shell/display_utilities.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/widgets.h"
#include "support/engine_fixture.h"

namespace lbar::photo {
namespace {

// Builds a card with an opaque black overlay and an enlarged pose to glide to. The card is
// activated only after its references are set, and one frame then lets the script start with the
// resting pose (50, -20, 0).
class PolaroidTest : public ::testing::Test {
protected:
    PolaroidTest() {
        f.engine->activate_scene_now("Start");
        auto& canvas = f.engine->create_object("Canvas");
        canvas.add_component<Canvas>();
        f.engine->create_object("Before", &canvas);
        auto& enlarged = f.engine->create_object("Enlarged", &canvas);
        enlarged.set_local_position({0, 100, 0});
        enlarged.set_local_scale({2, 2, 2});
        enlarged.set_local_euler_angles({0, 0, 10});
        auto& card = f.engine->create_object("Card", &canvas);
        card.set_active(false);
        card.set_local_position({50, -20, 0});
        auto& overlay = f.engine->create_object("Overlay", &card);
        overlay.add_component<Image>().color = Color{0, 0, 0, 1};
        // The canvas children are Before 0, Enlarged 1, Card 2 and After 3. A card brought to the
        // front therefore has index 3, and a card put back has index 2.
        f.engine->create_object("After", &canvas);
        polaroid = &card.add_component<PolaroidScript>();
        polaroid->photoEnlargedTransform = enlarged.ref();
        polaroid->blackFadeOverlay = overlay.ref();
        card.set_active(true);
        f.frames(1);
    }
    GameObject& card() { return polaroid->game_object(); }
    float overlay_alpha() { return polaroid->blackFadeOverlay->get_component<Image>()->color.a; }
    // Frames until `seconds` of game time have passed since the fade reset.
    void run_to(float seconds) {
        while (polaroid->timer + 1e-4f < seconds) f.frames(1);
    }

    testing::EngineFixture f;
    PolaroidScript* polaroid = nullptr;
};

TEST_F(PolaroidTest, TheCoverStaysThenFadesAndHides) {
    polaroid->ResetFade();
    EXPECT_TRUE(f.logged(LogLevel::Info, "RESET FADE! COME ON!!!"));
    run_to(0.2f);
    EXPECT_FLOAT_EQ(overlay_alpha(), 1);
    // 0.7 lies halfway between 0.2, where the cover is still full, and 1.2, where it is gone,
    // hence an alpha of 0.5. The tolerance is less than one frame of 1/60 s changes.
    run_to(0.7f);
    EXPECT_NEAR(overlay_alpha(), 0.5f, 0.01f);
    // A reset during the fade starts again from full cover.
    polaroid->ResetFade();
    EXPECT_FLOAT_EQ(overlay_alpha(), 1);
    // The wait counts from the second reset, since run_to reads the script's own timer and
    // ResetFade starts that again.
    run_to(1.2f);
    f.frames(1);
    EXPECT_FLOAT_EQ(overlay_alpha(), 0);
    EXPECT_FALSE(polaroid->fadeImage);
    EXPECT_FALSE(polaroid->blackFadeOverlay->active_self()) << "hidden once clear";
    EXPECT_EQ(polaroid->blackFadeOverlay->get_component<Image>()->color.r, 0) << "the colour is kept";
}

TEST_F(PolaroidTest, FastZoomJumpsToThePoseAndComesToTheFront) {
    // Checked first because the index is what the card must return to on zooming out.
    ASSERT_EQ(polaroid->photoIndex, 2);
    // The argument true means fast: the pose is reached inside the call, so no frame runs before
    // the checks.
    polaroid->ToggleZoom(true);
    EXPECT_TRUE(polaroid->zoomed);
    EXPECT_EQ(card().local_position(), Vec3(0, 100, 0));
    EXPECT_EQ(card().local_scale(), Vec3(2, 2, 2));
    EXPECT_EQ(card().sibling_index(), 3);
    polaroid->ToggleZoom(true);
    EXPECT_EQ(card().local_position(), Vec3(50, -20, 0));
    EXPECT_EQ(card().sibling_index(), 2);
}

TEST_F(PolaroidTest, AGlideSlowsTowardsItsTargetAndCanBeReversed) {
    polaroid->ToggleZoom(false);
    // Without the fast flag the card still comes to the front inside the call. Only its pose waits
    // for frames.
    EXPECT_EQ(card().sibling_index(), 3);
    f.frames(1);
    const float first_step = glm::length(card().local_position() - Vec3(50, -20, 0));
    // The way from (50, -20) to (0, 100) is (-50, 120), 130 units long, so the first frame moves
    // the card about 2.17 units.
    EXPECT_NEAR(first_step, glm::length(Vec3(-50, 120, 0)) / 60, 0.01f) << "1/60 of the way at speed 1";
    f.frames(30);
    const Vec3 mid = card().local_position();
    EXPECT_GT(mid.y, -20);
    EXPECT_LT(mid.y, 100);
    // Reversing: the sibling index returns at once while the card glides home.
    polaroid->ToggleZoom(false);
    EXPECT_FALSE(polaroid->zoomed);
    EXPECT_EQ(card().sibling_index(), 2);
    // Reversing gives the glide its full five seconds again instead of what was left of the first
    // one.
    EXPECT_FLOAT_EQ(polaroid->timeoutCounter, 5);
    f.frames(60 * 5);
    EXPECT_LE(polaroid->timeoutCounter, 0);
    const Vec3 end = card().local_position();
    // Only asks that the card came closer to its resting place. A glide that slows as it nears the
    // target need not have arrived when its time is up.
    EXPECT_LT(glm::length(end - Vec3(50, -20, 0)), glm::length(mid - Vec3(50, -20, 0)));
    const Vec3 after = end;
    f.frames(10);
    EXPECT_EQ(card().local_position(), after) << "the glide stops after its time, wherever it is";
}

TEST_F(PolaroidTest, ResetPhotoFastRestsTheCardButKeepsItInFront) {
    polaroid->ToggleZoom(true);
    polaroid->ResetPhoto(true);
    EXPECT_FALSE(polaroid->zoomed);
    EXPECT_EQ(card().local_position(), Vec3(50, -20, 0));
    EXPECT_EQ(card().local_scale(), Vec3(1, 1, 1));
    // Unlike a second ToggleZoom, ResetPhoto does not give the card its old sibling index back.
    EXPECT_EQ(card().sibling_index(), 3);
}

// A card that bounces in when it is shown, as the photo components show it: the
// resting pose is the one the bounce-in ends on, whichever component runs first.
TEST(PolaroidWithBounce, ZoomingInAndOutReturnsToTheSizeTheBounceEndsOn) {
    // Both orders are tried, because the order in which the components were added may decide which
    // one touches the scale first.
    for (const bool bounce_first : {true, false}) {
        SCOPED_TRACE(bounce_first ? "bounce before polaroid" : "polaroid before bounce");
        testing::EngineFixture f;
        f.engine->activate_scene_now("Start");
        auto& canvas = f.engine->create_object("Canvas");
        canvas.add_component<Canvas>();
        auto& enlarged = f.engine->create_object("Enlarged", &canvas);
        enlarged.set_local_scale({1.3f, 1.3f, 1.3f});
        auto& card = f.engine->create_object("Card", &canvas);
        card.set_active(false);
        // A resting size other than 1, so that a script that took the default scale, or one from
        // the middle of the bounce, would fail the checks below.
        card.set_local_scale({0.8f, 0.8f, 0.8f});
        shell::AnimateObject* bounce = nullptr;
        PolaroidScript* polaroid = nullptr;
        if (bounce_first) bounce = &card.add_component<shell::AnimateObject>();
        polaroid = &card.add_component<PolaroidScript>();
        if (!bounce_first) bounce = &card.add_component<shell::AnimateObject>();
        bounce->animSpeed = 2;
        polaroid->photoEnlargedTransform = enlarged.ref();
        f.frames(1);
        card.set_active(true);
        // The bounce is asked for before the card's first active frame, so the script starts in
        // the same frame in which the bounce begins to shrink the card.
        bounce->Animate("bounce-in");
        f.frames(1);
        EXPECT_LT(card.local_scale().x, 0.2f) << "the bounce has begun";
        EXPECT_EQ(polaroid->startScale, Vec3(0.8f, 0.8f, 0.8f));
        f.frames(40);
        ASSERT_EQ(card.local_scale(), Vec3(0.8f, 0.8f, 0.8f)) << "the bounce has ended";
        polaroid->ToggleZoom(true);
        EXPECT_EQ(card.local_scale(), Vec3(1.3f, 1.3f, 1.3f));
        polaroid->ToggleZoom(true);
        EXPECT_EQ(card.local_scale(), Vec3(0.8f, 0.8f, 0.8f));
        // The glide back aims at the same size; a second bounce keeps it.
        polaroid->ToggleZoom(false);
        polaroid->ToggleZoom(false);
        // Zooming in and out again with no frame between leaves the resting size as the glide's
        // target, not the size the card happened to have.
        EXPECT_EQ(polaroid->transformToScale, Vec3(0.8f, 0.8f, 0.8f));
        bounce->Animate("bounce-in");
        f.frames(60 * 5);
        // For a while the glide and the second bounce both work on the scale, so the result is
        // compared with a tolerance. The fast reset after it must restore the size exactly.
        EXPECT_NEAR(card.local_scale().x, 0.8f, 1e-4f);
        polaroid->ResetPhoto(true);
        EXPECT_EQ(card.local_scale(), Vec3(0.8f, 0.8f, 0.8f));
    }
}

}  // namespace
}  // namespace lbar::photo

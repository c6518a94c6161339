// The map marker view: where it stands for a marker's distance, how it faces, its
// texts and sprites, and when it is shown.
#include "quest/game_nav_marker_manager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/physics/colliders.h"
#include "platform/render/render_components.h"
#include "platform/ui/widgets.h"
#include "quest/game_map_manager.h"
#include "support/engine_fixture.h"

namespace lbar::quest {
namespace {

TEST(MarkerViewPlacement, DistanceAndHeightByTrueDistance) {
    struct Case {
        float d, e, height;
    };
    // Up to and including 300, the view distance is 20 + d/50 and the height -6 + d/50. Up to and
    // including 2000 the distance rule stays but the height is -6 + d/100, so 300.5 drops to
    // -2.995. Beyond that they are 60 + d/20000 and 14 + d/10000: 2500 gives 60.125 and 14.25.
    const std::vector<Case> cases = {
        {0, 20, -6},         {100, 22, -4},           {300, 26, 0},         {300.5f, 26.01f, -2.995f},
        {1000, 40, 4},       {2000, 60, 14},          {2000.5f, 60.1f, 14.2f}, {2500, 60.125f, 14.25f},
        {20000, 61, 16},     {100000, 65, 24},
    };
    for (const auto& c : cases) {
        const auto at = marker_view_placement(c.d);
        EXPECT_NEAR(at.e, c.e, 1e-3) << c.d;
        EXPECT_NEAR(at.height, c.height, 1e-3) << c.d;
    }
}

class MarkerViewTest : public ::testing::Test {
protected:
    MarkerViewTest() {
        f.engine->activate_scene_now("Start");
        camera = &f.engine->create_object("ARCamera");
        // Neither the height nor z is zero, so a view placed relative to the wrong origin, or
        // above the camera instead of at an absolute height, is noticed.
        camera->set_position({0, 1.5f, 7});
        // The controller is only the owner of the visible distance here: it never starts.
        auto& quest = f.engine->create_object("Quest");
        manager = &quest.add_component<GameMapManager>();
        manager->set_enabled(false);
        marker->id = "ghost1";
        marker->marker_type = "ghost";
        marker->popupHeading = LanguageTexts{{"en", "The Engineer"}};
        marker->markerSpriteNormal = ResourcePath{"marker_icons_unvisited/ghost1"};
        marker->markerSpriteVisited = ResourcePath{"marker_icons_visited/ghost1"};
    }

    // The template's shape: a sprite, a collider, a title and a distance text.
    GameNavMarkerManager& make_view(float x, float z) {
        marker->unityX = x;
        marker->unityZ = z;
        auto& o = f.engine->create_object("ghost1_marker");
        // A scale other than 1 shows whether the view restores the template's scale or just a
        // default.
        o.set_local_scale({2, 2, 2});
        o.add_component<SpriteRenderer>();
        o.add_component<BoxCollider>();
        f.engine->create_object("Title", &o).add_component<Text>();
        f.engine->create_object("Distance", &o).add_component<Text>();
        auto& v = o.add_component<GameNavMarkerManager>();
        // Called before a frame runs, so the view has its marker and owner by its first update.
        v.InitWithData(marker, *manager);
        return v;
    }
    std::string distance_text(const GameNavMarkerManager& v) const {
        return v.game_object().find_child("Distance")->get_component<Text>()->text;
    }

    testing::EngineFixture f;
    GameObject* camera = nullptr;
    GameMapManager* manager = nullptr;
    // Shared with each view made, so a test can change the record afterwards and see the view
    // react. Its initialiser runs before the constructor body, which already fills it.
    std::shared_ptr<GameNavMarker> marker = std::make_shared<GameNavMarker>();
};

TEST_F(MarkerViewTest, StandsTowardsTheMarkerAtTheCompressedDistance) {
    struct Case {
        const char* what;
        float x, z;
        Vec3 at;  // relative to the camera's ground point, absolute height
        const char* text;
    };
    // The camera stands at z = 7, so z = 7 means straight east or west and 307 means 300 north. At
    // 1000 the view is 40 away and 4 high; the text still gives the true distance, in metres until
    // it passes 1050.
    const std::vector<Case> cases = {
        {"1000 east", 1000, 7, {40, 4, 0}, "1000m"},
        {"300 north", 0.001f, 307, {0, 0, 26}, "300m"},
        {"2500 west", -2500, 7, {-60.125f, 14.25f, 0}, "2.5km"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto& v = make_view(c.x, c.z);
        f.frames(1);
        const Vec3 p = v.game_object().position();
        EXPECT_NEAR(p.x, c.at.x, 1e-3);
        EXPECT_NEAR(p.y, c.at.y, 1e-3) << "absolute, not above the camera";
        EXPECT_NEAR(p.z - 7, c.at.z, 1e-3);
        EXPECT_EQ(distance_text(v), c.text);
        EXPECT_EQ(v.game_object().find_child("Title")->get_component<Text>()->text, "The Engineer");
        // Removed before the next case, which makes another view under the same name.
        f.engine->destroy_immediate(v.game_object());
    }
}

TEST_F(MarkerViewTest, ACameraStandingStillOnlyTurnsTheView) {
    auto& v = make_view(1000, 7);
    f.frames(1);
    const Vec3 placed = v.game_object().position();
    marker->unityX = 500;  // would move the view if it were placed again
    // Pitch and yaw both change while the position does not; the view should follow the yaw of 90
    // and ignore the pitch of 10.
    camera->set_euler_angles({10, 90, 0});
    f.frames(1);
    EXPECT_EQ(v.game_object().position(), placed);
    EXPECT_EQ(distance_text(v), "1000m") << "not refreshed";
    EXPECT_NEAR(v.game_object().euler_angles().y, 90, 1e-3);
    EXPECT_NEAR(v.game_object().euler_angles().x, 0, 1e-3) << "only the camera's yaw";

    // One unit of movement is enough to place the view again, and only now does the marker's new x
    // of 500 take effect.
    camera->set_position({0, 1.5f, 8});
    f.frames(1);
    EXPECT_EQ(distance_text(v), "500m");
}

TEST_F(MarkerViewTest, HiddenByTheControllerItShrinksAndComesBackAtItsAuthoredScale) {
    auto& v = make_view(1000, 7);
    f.frames(1);
    v.showMarker = false;
    f.frames(1);
    EXPECT_EQ(v.game_object().local_scale(), Vec3(0, 0, 0));
    v.showMarker = true;
    f.frames(1);
    EXPECT_EQ(v.game_object().local_scale(), Vec3(2, 2, 2));
}

TEST_F(MarkerViewTest, AVisitedMarkerShowsItsVisitedSpriteAtTheNextShownFrame) {
    auto& v = make_view(1000, 7);
    auto* sprite = v.game_object().get_component<SpriteRenderer>();
    f.frames(1);
    EXPECT_EQ(sprite->sprite.path, "marker_icons_unvisited/ghost1");
    EXPECT_EQ(sprite->sortingOrder, 100);
    // 1 stands for the unvisited sprite and 2 for the visited one, as the checks below show.
    EXPECT_EQ(v.loadedSpriteState, 1);

    v.showMarker = false;
    // The camera does not move in this test, so the sprite has to be refreshed even in frames that
    // leave the view where it is.
    marker->isVisited = true;
    f.frames(1);
    EXPECT_EQ(v.loadedSpriteState, 1) << "not while hidden";
    v.showMarker = true;
    f.frames(1);
    EXPECT_EQ(sprite->sprite.path, "marker_icons_visited/ghost1");
    EXPECT_EQ(v.loadedSpriteState, 2);
    EXPECT_TRUE(marker->currentSpriteState);
}

TEST_F(MarkerViewTest, BeyondTheVisibleDistanceItIsNotDrawnNorTapped) {
    manager->markersVisibleDistance = 900;
    auto& v = make_view(1000, 7);
    f.frames(1);
    EXPECT_TRUE(v.hidden());
    // Sprite and collider are disabled one by one and the texts deactivated, so each has to be
    // switched back when the marker comes into reach again.
    EXPECT_FALSE(v.game_object().get_component<SpriteRenderer>()->enabled());
    EXPECT_FALSE(v.game_object().get_component<BoxCollider>()->enabled());
    EXPECT_FALSE(v.game_object().find_child("Title")->active_self());

    camera->set_position({200, 1.5f, 7});  // 800 away
    f.frames(1);
    EXPECT_FALSE(v.hidden());
    EXPECT_TRUE(v.game_object().get_component<SpriteRenderer>()->enabled());
    EXPECT_TRUE(v.game_object().get_component<BoxCollider>()->enabled());
    EXPECT_TRUE(v.game_object().find_child("Distance")->active_self());
    EXPECT_EQ(distance_text(v), "800m");
}

TEST_F(MarkerViewTest, StandingOnTheMarkerShowsItStraightAhead) {
    auto& v = make_view(0.001f, 7);
    // Camera and marker share x and z, so there is no horizontal direction to follow and the
    // camera's heading has to stand in for it.
    camera->set_position({0.001f, 1.5f, 7});
    camera->set_euler_angles({0, 90, 0});
    f.frames(1);
    const Vec3 p = v.game_object().position();
    EXPECT_NEAR(p.x, 20.001f, 1e-3) << "20 units along the camera's heading, east";
    // The placement uses the horizontal distance of 0, hence 20 and -6; the true 1.5 would give
    // 20.03 and -5.97. The text does use 1.5, which rounds to 2m.
    EXPECT_NEAR(p.y, -6, 1e-3);
    EXPECT_NEAR(p.z, 7, 1e-3);
    EXPECT_EQ(distance_text(v), "2m") << "the straight-line distance counts the camera's height";
}

}  // namespace
}  // namespace lbar::quest

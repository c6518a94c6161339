// The world box around what an object and its children draw: what the simulator aims
// at, since a tour object's pivot is usually underground.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/render/render_components.h"
#include "sim/view_attitude.h"
#include "support/engine_fixture.h"

namespace lbar {
namespace {

void expect_near(const Vec3& a, const Vec3& b, float tol = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

class DrawnBoundsTest : public ::testing::Test {
protected:
    DrawnBoundsTest() { f.engine->activate_scene_now("Start"); }
    // A cube child at a local position and scale.
    GameObject& cube(GameObject& parent, const std::string& name, Vec3 local, Vec3 scale) {
        auto& o = f.engine->create_object(name, &parent);
        o.set_local_position(local);
        o.set_local_scale(scale);
        o.add_component<MeshFilter>();
        o.add_component<MeshRenderer>();
        return o;
    }
    // Like a tour object: the pivot 7 below the ground, scaled 3, a post and a board
    // above it under "Model".
    GameObject& signpost() {
        auto& root = f.engine->create_object("Sign");
        root.set_position({10, -7, 20});
        root.set_local_scale({3, 3, 3});
        auto& model = f.engine->create_object("Model", &root);
        cube(model, "Post", {0, 2.5f, 0}, {0.1f, 1, 0.1f});
        cube(model, "Board", {0, 3.5f, 0}, {1.6f, 1, 0.05f});
        return root;
    }
    testing::EngineFixture f;
};

TEST_F(DrawnBoundsTest, TheBoxCoversEveryActiveChildThatDrawsInWorldSpace) {
    GameObject& root = signpost();
    EXPECT_FALSE(drawn_bounds(root)) << "the root itself draws nothing";
    const auto b = drawn_bounds_in_children(root);
    ASSERT_TRUE(b);
    // Post from y 2 to 3, board from 3 to 4 (local), times 3 above -7.
    expect_near(b->min, {10 - 2.4f, -7 + 6, 20 - 0.15f});
    expect_near(b->max, {10 + 2.4f, -7 + 12, 20 + 0.15f});
    expect_near(b->center(), {10, 2, 20});

    // A turned object: the board's width now runs along z.
    root.set_euler_angles({0, 90, 0});
    const auto turned = drawn_bounds_in_children(root);
    ASSERT_TRUE(turned);
    EXPECT_NEAR(turned->max.z - turned->min.z, 4.8f, 1e-4f);
    EXPECT_NEAR(turned->max.x - turned->min.x, 0.3f, 1e-4f);
}

TEST_F(DrawnBoundsTest, HiddenChildrenAndRenderersThatAreOffDoNotCount) {
    GameObject& root = signpost();
    f.engine->find_any("Sign/Model/Board")->set_active(false);
    auto b = drawn_bounds_in_children(root);
    ASSERT_TRUE(b);
    EXPECT_NEAR(b->max.y, -7 + 9, 1e-4f) << "only the post";
    f.engine->find_any("Sign/Model/Post")->get_component<MeshRenderer>()->set_enabled(false);
    EXPECT_FALSE(drawn_bounds_in_children(root)) << "nothing drawn";
    root.set_active(false);
    f.engine->find_any("Sign/Model/Board")->set_active(true);
    EXPECT_FALSE(drawn_bounds_in_children(root)) << "an inactive root hides its children";
}

TEST_F(DrawnBoundsTest, AimingLooksAtWhatIsDrawnAndAtThePivotWhenNothingIs) {
    auto& camera = f.engine->create_object("ARCamera");
    camera.set_position({10, 1, 10});
    signpost();
    std::string why;
    const auto view = sim::view_towards(*f.engine, "Sign", why);
    ASSERT_TRUE(view) << why;
    EXPECT_NEAR(view->x, 0, 1e-3f) << "due north";
    // From height 1 to the centre at height 2, 10 units away: slightly up, not down at the pivot.
    EXPECT_NEAR(view->y, std::atan2(1.0f, 10.0f) * 57.29578f, 1e-3f);

    auto& bare = f.engine->create_object("Bare");
    bare.set_position({20, -9, 10});
    const auto at_pivot = sim::view_towards(*f.engine, "Bare", why);
    ASSERT_TRUE(at_pivot) << why;
    EXPECT_NEAR(at_pivot->x, 90, 1e-3f);
    EXPECT_NEAR(at_pivot->y, -45, 1e-3f);
}

}  // namespace
}  // namespace lbar

// A screen point's ray from the main camera against the AR session's planes: the
// camera's pose and the screen size decide what it hits.
#include <gtest/gtest.h>

#include "platform/render/render_components.h"
#include "support/engine_fixture.h"

namespace lbar {
namespace {

TEST(ArRaycastFromMainCamera, TheMainCamerasViewAimsTheRay) {
    testing::EngineFixture f;
    EXPECT_TRUE(ar_raycast_from_main_camera(*f.engine, {540, 1170}, ArHitKind::AllPlanes).empty()) << "no camera";
    auto& cam = f.engine->create_object("ARCamera");
    cam.add_component<Camera>();
    cam.set_position({0, 1.5f, 0});
    f.device.simulated_ar().add_plane(ArPlane{"floor", {0, 0, 2}, {4, 4}, {0, 1, 0}, {}, false});
    f.device.simulated_ar().advance_frame(1);
    const Vec2 middle(static_cast<float>(f.device.screen().width) / 2, static_cast<float>(f.device.screen().height) / 2);
    EXPECT_TRUE(ar_raycast_from_main_camera(*f.engine, middle, ArHitKind::AllPlanes).empty())
        << "looking level, over the floor";
    cam.set_rotation(look_rotation(normalized(Vec3(0, -1.5f, 2))));
    const auto hits = ar_raycast_from_main_camera(*f.engine, middle, ArHitKind::PlaneWithinPolygon);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].plane_id, "floor");
    EXPECT_NEAR(hits[0].distance, 2.5f, 1e-3);
}

}  // namespace
}  // namespace lbar

// Taps that the UI does not take: the main camera's ray finds the object under them.
#include <gtest/gtest.h>

#include "platform/physics/colliders.h"
#include "platform/render/render_components.h"
#include "support/engine_fixture.h"

namespace lbar {
namespace {

// Counts its calls, so the test can tell the listener being told from the object merely being
// returned as hit.
class TapCounter : public Component {
public:
    int taps = 0;
    void OnMouseDown() { ++taps; }
};

TEST(TapNotice, TheObjectUnderTheTapHearsOfIt) {
    testing::EngineFixture f;
    // The handler is registered as an operation under its own name, which ties the name
    // OnMouseDown to the member function.
    f.engine->types().add<TapCounter>("TapCounter").op("OnMouseDown", &TapCounter::OnMouseDown);
    f.engine->activate_scene_now("Start");
    auto& cam = f.engine->create_object("Main Camera");
    cam.set_tag("MainCamera");
    cam.add_component<Camera>();
    auto& target = f.engine->create_object("Target");
    target.set_position({0, 0, 5});
    target.add_component<BoxCollider>();
    auto& counter = target.add_component<TapCounter>();
    auto& scenery = f.engine->create_object("Scenery");
    scenery.set_position({3, 0, 5});
    scenery.add_component<BoxCollider>();

    // The target stands straight ahead of the camera, so the tap goes to the middle of the screen.
    const Vec2 centre(540, 1170);
    EXPECT_EQ(send_tap_notice(*f.engine, centre), &target);
    EXPECT_EQ(counter.taps, 1);
    // The second tap point is projected from the scenery's world position, so it does not depend
    // on the camera's field of view.
    const auto on_scenery = f.engine->find("Main Camera")->get_component<Camera>()->WorldToScreenPoint({3, 0, 5});
    ASSERT_TRUE(on_scenery);
    EXPECT_EQ(send_tap_notice(*f.engine, Vec2(on_scenery->x, on_scenery->y)), &scenery);
    EXPECT_TRUE(f.errors().empty()) << "an object without a listener is no error";
    EXPECT_EQ(send_tap_notice(*f.engine, Vec2(540, 2300)), nullptr) << "sky";
    // Still 1: neither the scenery tap nor the miss reached the target's listener.
    EXPECT_EQ(counter.taps, 1);
}

}  // namespace
}  // namespace lbar

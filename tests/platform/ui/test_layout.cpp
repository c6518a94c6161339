// Rectangles from anchors, pivot, position, size and the objects' own position and
// scale, up the parent chain to the canvas.
#include <gtest/gtest.h>

#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_test_support.h"

namespace lbar::ui_testing {
namespace {

std::string layout_scene() {
    return R"({"objects": [{"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
      {"name": "Centre", "components": [)" + centred(0, 0, 200, 100) + R"(]},
      {"name": "Stretch", "components": [)" + rt(0, 0, 1, 1, .5f, .5f, 0, 0, -20, -40) + R"(]},
      {"name": "Corner", "components": [)" + rt(0, 0, 0, 0, 0, 0, 10, 20, 100, 50) + R"(]},
      {"name": "TopRight", "components": [)" + rt(1, 1, 1, 1, 1, 1, -10, -10, 100, 100) + R"(]},
      {"name": "Bottom", "components": [)" + rt(0, 0, 1, .5f, .5f, .5f, 0, 0, 0, 0) + R"(], "children": [
        {"name": "Inner", "components": [)" + centred(100, 0, 100, 100) + R"(]},
        {"name": "Sub", "components": [{"type": "Canvas"}, )" + centred(0, 0, 10, 10) + R"(]}]},
      {"name": "Grown", "scale": [2, 2, 1], "components": [)" + rt(.5f, .5f, .5f, .5f, 0, 0, 0, 0, 200, 100) + R"(],
       "children": [
        {"name": "Fill", "components": [)" + stretch() + R"(]},
        {"name": "Dot", "components": [)" + rt(0, 0, 0, 0, 0, 0, 10, 0, 10, 10) + R"(]}]},
      {"name": "Middle", "scale": [0.5, 0.5, 1], "components": [)" + centred(0, 0, 200, 100) + R"(]},
      {"name": "Mirror", "scale": [-1, 1, 1], "components": [)" + centred(0, 0, 200, 100) + R"(]},
      {"name": "Slid", "position": [800, 0, 0], "components": [)" + stretch() + R"(]},
      {"name": "Group", "children": [{"name": "InGroup", "components": [)" + centred(0, 0, 10, 10) + R"(]}]}
    ]}]})";
}

class LayoutTest : public UiTest {};

TEST_F(LayoutTest, RectsFollowAnchorsPivotAndScale) {
    load(layout_scene());
    struct Case {
        const char* path;
        Rect want;
    };
    const Case cases[] = {
        {"Canvas", {0, 0, 1000, 2000}},
        {"Canvas/Centre", {400, 950, 200, 100}},                 // point anchor, centred pivot
        {"Canvas/Stretch", {10, 20, 980, 1960}},                 // stretched, inset by the size delta
        {"Canvas/Corner", {10, 20, 100, 50}},                    // lower-left anchor and pivot
        {"Canvas/TopRight", {890, 1890, 100, 100}},              // upper-right anchor and pivot
        {"Canvas/Bottom", {0, 0, 1000, 1000}},                   // stretched over the lower half
        {"Canvas/Bottom/Inner", {550, 450, 100, 100}},           // placed in its parent's rect
        {"Canvas/Bottom/Sub", {0, 0, 1000, 2000}},               // a canvas is the screen
        {"Canvas/Grown", {500, 1000, 400, 200}},                 // scaled about its lower-left pivot
        {"Canvas/Grown/Fill", {500, 1000, 400, 200}},            // children are scaled too
        {"Canvas/Grown/Dot", {520, 1000, 20, 20}},               // offsets in the parent's units scale
        {"Canvas/Middle", {450, 975, 100, 50}},                  // scaled about its centre
        {"Canvas/Mirror", {400, 950, 200, 100}},                 // a flip keeps the area
        {"Canvas/Slid", {800, 0, 1000, 2000}},                   // the local position moves the pivot
        {"Canvas/Group", {0, 0, 1000, 2000}},                    // no RectTransform: fills its parent
        {"Canvas/Group/InGroup", {495, 995, 10, 10}},
    };
    for (const auto& c : cases) EXPECT_TRUE(rect_eq(world_rect(obj(c.path)), c.want)) << c.path;
}

TEST_F(LayoutTest, OffsetsMoveOneCornerAndCanvasFollowsTheScreen) {
    load(layout_scene());
    auto& r = comp<RectTransform>("Canvas/Stretch");
    EXPECT_EQ(r.offset_min(), Vec2(10, 20));
    EXPECT_EQ(r.offset_max(), Vec2(-10, -20));
    r.set_offset_min(Vec2(100, 200));
    EXPECT_TRUE(rect_eq(r.world_rect(), {100, 200, 890, 1780}));
    r.set_offset_max(Vec2(0, 0));
    EXPECT_TRUE(rect_eq(r.world_rect(), {100, 200, 900, 1800}));
    EXPECT_EQ(r.offset_min(), Vec2(100, 200));

    fx->device.screen().width = 500;
    EXPECT_TRUE(rect_eq(world_rect(obj("Canvas/Centre")), {150, 950, 200, 100}));
}

TEST_F(LayoutTest, ScrollViewPlacesItsContentByNormalizedPosition) {
    load(R"({"objects": [{"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
      {"name": "View", "components": [)" + centred(0, 0, 400, 400) +
         R"(, {"type": "ScrollRect", "fields": {"content": "Canvas/View/Content", "horizontal": false}}],
       "children": [{"name": "Content", "scale": [2, 2, 1], "components": [)" + centred(30, 0, 200, 500) + R"(]}]}
    ]}]})");
    // View: (300, 800, 400, 400); the content is 400 x 1000 on the screen.
    auto& view = comp<ScrollRect>("Canvas/View");
    fx->frames(1);
    EXPECT_TRUE(rect_eq(world_rect(obj("Canvas/View/Content")), {330, 200, 400, 1000}));  // top aligned
    view.normalized_position = Vec2(0, 0);
    view.apply_layout();
    EXPECT_TRUE(rect_eq(world_rect(obj("Canvas/View/Content")), {330, 800, 400, 1000}));  // bottom aligned
    view.normalized_position = Vec2(0, 0.5f);
    fx->frames(1);
    EXPECT_TRUE(rect_eq(world_rect(obj("Canvas/View/Content")), {330, 500, 400, 1000}));
    // Horizontal scrolling is off: x stays.
    EXPECT_FLOAT_EQ(comp<RectTransform>("Canvas/View/Content").anchored_position.x, 30);
}

}  // namespace
}  // namespace lbar::ui_testing

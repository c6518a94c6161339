// What the UI draws, in which order and where, and which graphic a point hits.
#include <gtest/gtest.h>

#include <cstdio>

#include "platform/ui/ui_test_support.h"

namespace lbar::ui_testing {
namespace {

// %g drops trailing zeros, so 1000.0 becomes "1000" and 0.5 stays "0.5". This keeps the expected
// lines below short and exact.
std::string fmt(const Rect& r) {
    char b[96];
    std::snprintf(b, sizeof b, "%g,%g,%g,%g", r.x, r.y, r.width, r.height);
    return b;
}
std::string fmt(const Color& c) {
    char b[96];
    std::snprintf(b, sizeof b, "%g,%g,%g,%g", c.r, c.g, c.b, c.a);
    return b;
}

// Turns each painter call into one line of text, so that order, positions and colours can be
// compared as a plain list.
class RecordingPainter : public Painter {
public:
    std::vector<std::string> ops;
    void fill_rect(const Rect& r, Color c) override { ops.push_back("fill " + fmt(r) + " " + fmt(c)); }
    void draw_texture(const Rect& d, const Texture& t, const Rect& uv, Color tint) override {
        // The texture is known by its size alone, so the tests give their textures different sizes
        // to tell them apart.
        ops.push_back("texture " + fmt(d) + " " + std::to_string(t.width()) + "x" + std::to_string(t.height()) +
                      " uv " + fmt(uv) + " " + fmt(tint));
    }
    void draw_text(const Rect& r, std::string_view s, const TextStyle& st) override {
        // The cast drops any fraction of the font size. The alignment is used as an index into the
        // name table, so the two must keep the same order.
        ops.push_back("text " + fmt(r) + " '" + std::string(s) + "' " + std::to_string(static_cast<int>(st.font_size)) +
                      " " + fmt(st.color) + " " + std::string(kTextAnchorNames[static_cast<std::size_t>(st.alignment)]));
    }
    void push_clip(const Rect& r) override { ops.push_back("clip " + fmt(r)); }
    void pop_clip() override { ops.push_back("unclip"); }
};

const std::string kImage = R"({"type": "Image"})";

// Top stands first in the scene but has the higher sorting order, so it must be drawn last. Gone
// is inactive and Off has its image disabled; neither may leave a line. List clips its child, Row.
std::string draw_scene() {
    return R"({"objects": [
    {"name": "Top", "components": [{"type": "Canvas", "fields": {"sortingOrder": 2}}], "children": [
      {"name": "Badge", "components": [)" + centred(0, 0, 100, 100) +
           R"(, {"type": "Image", "fields": {"color": [1, 0, 0, 1]}}]}]},
    {"name": "Main", "components": [{"type": "Canvas", "fields": {"sortingOrder": 1}}], "children": [
      {"name": "Bg", "components": [)" + stretch() +
           R"(, {"type": "Image", "fields": {"color": [0, 0, 0, 1], "sprite": "ui/bg"}}]},
      {"name": "Photo", "components": [)" + rt(0, 0, 0, 0, 0, 0, 10, 10, 200, 100) +
           R"(, {"type": "RawImage", "fields": {"uvRect": [0, 0, 0.5, 1], "color": [1, 1, 1, 0.5]}}]},
      {"name": "Name", "components": [)" + rt(0, 1, 0, 1, 0, 1, 0, 0, 300, 50) +
           R"(, {"type": "Image"}, {"type": "InputField", "fields": {"placeholder": "Your name"}}],
       "children": [{"name": "Label", "components": [)" + stretch() +
           R"(, {"type": "Text", "fields": {"fontSize": 20, "alignment": "MiddleLeft"}}]}]},
      {"name": "Gone", "active": false, "components": [)" + stretch() + "," + kImage + R"(]},
      {"name": "Off", "components": [)" + stretch() + R"(, {"type": "Image", "enabled": false}]},
      {"name": "List", "components": [)" + centred(0, 0, 400, 400) + "," + kImage + R"(, {"type": "ScrollRect"}],
       "children": [{"name": "Row", "components": [)" + centred(0, 0, 400, 100) +
           R"(, {"type": "Text", "fields": {"text": "row", "color": [0, 0, 1]}}]}]}
    ]}]})";
}

class DrawTest : public UiTest {};

TEST_F(DrawTest, CanvasesBySortingOrderThenHierarchyWithClips) {
    load(draw_scene());
    // The scene data gives Photo no picture, so it is set here. Its 4x2 size tells it from the 2x2
    // sprite.
    comp<RawImage>("Main/Photo").texture = std::make_shared<Texture>(4, 2);
    std::vector<std::string> asked;
    const auto bg = std::make_shared<const Texture>(2, 2);
    // Notes each path asked for, so the test can also check which sprites were looked up and how
    // often.
    SpriteResolver sprites = [&](const ResourcePath& p) {
        asked.push_back(p.path);
        return bg;
    };
    RecordingPainter painter;
    draw_ui(engine(), painter, sprites);
    // The canvas is 1000 by 2000 with y pointing up. Name hangs from the top edge, so its y is
    // 2000 - 50 = 1950. List is centred: 500 - 200 = 300 and 1000 - 200 = 800. Its own background
    // is drawn before the clip, and the clip is removed before Badge on the next canvas.
    const std::vector<std::string> want = {
        "texture 0,0,1000,2000 2x2 uv 0,0,1,1 0,0,0,1",
        "texture 10,10,200,100 4x2 uv 0,0,0.5,1 1,1,1,0.5",
        "fill 0,1950,300,50 1,1,1,1",
        "text 0,1950,300,50 'Your name' 20 0,0,0,0.5 MiddleLeft",  // placeholder, faded
        "fill 300,800,400,400 1,1,1,1",
        "clip 300,800,400,400",
        "text 300,950,400,100 'row' 14 0,0,1,1 UpperLeft",
        "unclip",
        "fill 450,950,100,100 1,0,0,1",
    };
    EXPECT_EQ(painter.ops, want);
    // One lookup: images without a sprite do not reach the resolver.
    EXPECT_EQ(asked, std::vector<std::string>{"ui/bg"});

    // Without a resolver the sprite's colour is drawn; typed text replaces the placeholder.
    comp<InputField>("Main/Name").set_text("Kiwi");
    EXPECT_EQ(comp<Text>("Main/Name/Label").text, "Kiwi");
    RecordingPainter plain;
    draw_ui(engine(), plain);
    // Photo keeps its own texture and needs no resolver, so the list has the same length and only
    // the entries at 0 and 3 change.
    ASSERT_EQ(plain.ops.size(), want.size());
    EXPECT_EQ(plain.ops[0], "fill 0,0,1000,2000 0,0,0,1");
    EXPECT_EQ(plain.ops[3], "text 0,1950,300,50 'Kiwi' 20 0,0,0,1 MiddleLeft");
}

class HitTest : public UiTest {
protected:
    void SetUp() override {
        // Over comes first in the scene but sorts above Main. Front, Label and Off share one
        // rectangle, so what a point there hits depends on which of them take part. Item sits 150
        // above the bottom of its 100-high view, entirely outside it.
        load(R"({"objects": [
        {"name": "Over", "components": [{"type": "Canvas", "fields": {"sortingOrder": 1}}], "children": [
          {"name": "Popup", "components": [)" + centred(0, 0, 200, 200) + "," + kImage + R"(]}]},
        {"name": "Main", "components": [{"type": "Canvas"}], "children": [
          {"name": "Back", "components": [)" + stretch() + "," + kImage + R"(]},
          {"name": "Front", "components": [)" + centred(0, 0, 400, 400) + "," + kImage + R"(]},
          {"name": "Label", "components": [)" + centred(0, 0, 400, 400) + R"(, {"type": "Text"}]},
          {"name": "Off", "components": [)" + centred(0, 0, 400, 400) + R"(, {"type": "Image", "enabled": false}]},
          {"name": "Check", "components": [)" + rt(0, 0, 0, 0, 0, 0, 0, 0, 100, 100) + "," + kImage +
             R"(, {"type": "Toggle", "fields": {"isOn": false, "graphic": "Main/Check/Mark"}}],
           "children": [{"name": "Mark", "components": [)" + stretch() + "," + kImage + R"(]}]},
          {"name": "View", "components": [)" + rt(0, 0, 0, 0, 0, 0, 0, 1000, 100, 100) + R"(, {"type": "ScrollRect"}],
           "children": [{"name": "Item", "components": [)" + rt(0, 0, 0, 0, 0, 0, 0, 150, 100, 100) + "," + kImage +
             R"(]}]}
        ]}]})");
    }
    // Gives "none" where nothing is hit, so hits and misses can be compared in the same way.
    std::string hit_name(Vec2 p) {
        auto h = ui_raycast(engine(), p);
        return h ? h->object->name() : "none";
    }
};

TEST_F(HitTest, TopmostTargetWins) {
    struct Case {
        Vec2 point;
        const char* want;
    };
    // Popup covers x 400 to 600 and y 900 to 1100, while Front reaches from 300 to 700 and from
    // 800 to 1200, so (350, 850) lies on Front but outside Popup. View spans y 1000 to 1100 and
    // Item 1150 to 1250: (50, 1170) is within Item's rectangle but is clipped away.
    const Case cases[] = {
        {{500, 1000}, "Popup"},  // higher sorting order, though earlier in the scene
        {{350, 850}, "Front"},   // later sibling; the text and the disabled image let it through
        {{150, 150}, "Back"},
        {{50, 50}, "Check"},     // the check mark of a toggle that is off is not there
        {{50, 1170}, "Back"},    // the item lies outside its scroll view
        {{50, 1050}, "Back"},    // the scroll view itself draws nothing
    };
    for (const auto& c : cases) EXPECT_EQ(hit_name(c.point), c.want) << c.point.x << "," << c.point.y;
    auto h = ui_raycast(engine(), {350, 850});
    ASSERT_TRUE(h);
    // A hit names the graphic as well as the object, which matters where an object has several
    // components.
    EXPECT_EQ(h->widget, obj("Main/Front").get_component<Image>());
}

// The steps build on each other: each change stays in force for the checks that follow.
TEST_F(HitTest, StateChangesWhatIsHit) {
    ASSERT_TRUE(set_toggle(engine(), obj("Main/Check"), true));
    // Turning the toggle on makes its mark present, and as the child it lies above Check.
    EXPECT_EQ(hit_name({50, 50}), "Mark");
    comp<Image>("Main/Front").raycast_target = false;
    EXPECT_EQ(hit_name({350, 850}), "Back");
    // Texts let points through unless they ask for them. With this set, Label takes the point, as
    // it comes later than Back.
    comp<Text>("Main/Label").raycast_target = true;
    EXPECT_EQ(hit_name({350, 850}), "Label");
    obj("Over").set_active(false);
    // With Popup gone, the centre point falls through to the canvas below, where Label now covers
    // it.
    EXPECT_EQ(hit_name({500, 1000}), "Label");
    comp<Canvas>("Main").set_enabled(false);
    // A disabled canvas takes no hits, although its children are unchanged. Enabling it again is
    // enough to bring them back.
    EXPECT_EQ(hit_name({350, 850}), "none");
    EXPECT_FALSE(is_pointer_over_ui(engine(), {350, 850}));
    comp<Canvas>("Main").set_enabled(true);
    EXPECT_TRUE(is_pointer_over_ui(engine(), {350, 850}));
}

TEST_F(DrawTest, AnImagesOwnTextureWinsOverItsSprite) {
    load(draw_scene());
    auto& bg = comp<Image>("Main/Bg");
    // The scene gives Bg the sprite "ui/bg" as well, so both sources are present. The 6x3 size
    // shows which one was drawn.
    bg.texture = std::make_shared<const Texture>(6, 3);
    std::vector<std::string> asked;
    const auto sprite = std::make_shared<const Texture>(2, 2);
    SpriteResolver sprites = [&](const ResourcePath& p) {
        asked.push_back(p.path);
        return sprite;
    };
    RecordingPainter painter;
    draw_ui(engine(), painter, sprites);
    ASSERT_FALSE(painter.ops.empty());
    EXPECT_EQ(painter.ops[0], "texture 0,0,1000,2000 6x3 uv 0,0,1,1 0,0,0,1") << "the whole picture, tinted";
    // Must be checked before the second drawing, which does look up the sprite.
    EXPECT_TRUE(asked.empty()) << "the sprite is not looked up";

    // Clearing the texture is enough to return to the sprite; the path was kept all along.
    bg.texture.reset();
    RecordingPainter again;
    draw_ui(engine(), again, sprites);
    EXPECT_EQ(again.ops[0], "texture 0,0,1000,2000 2x2 uv 0,0,1,1 0,0,0,1") << "back to the sprite";
}

}  // namespace
}  // namespace lbar::ui_testing

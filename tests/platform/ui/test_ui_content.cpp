// The widgets' fields as content writes them and probes read them back.
#include <gtest/gtest.h>

#include "platform/json.h"
#include "platform/ui/ui_test_support.h"

namespace lbar::ui_testing {
namespace {

// Adds a reader that goes through the registered type's field table, so a test can compare what a
// probe gets with the C++ member that the scene set.
class UiContentTest : public UiTest {
protected:
    // Looks the component up by its type name and the field by its content name, then returns the
    // getter's Value. A missing component or field throws with its name in the message, so the
    // test fails there instead of following a null pointer.
    Value field(const std::string& path, const std::string& type, const std::string& name) {
        Component* c = obj(path).get_component(type);
        if (!c) throw std::runtime_error("no " + type + " on " + path);
        const FieldInfo* f = c->type().find_field(name);
        if (!f) throw std::runtime_error("no field " + name);
        return f->get(*c);
    }
};

// Both loading tests share this scene. "Broken" carries one bad value in each of its widgets: an
// alignment that is no known name, a call to an object that does not exist, and a call with no
// operation. Its valid fontSize comes after the bad alignment, to show that one bad field does not
// stop the next.
const char* kScene = R"({"objects": [
  {"name": "Target", "components": [{"type": "UiTestRecorder"}]},
  {"name": "Canvas", "components": [{"type": "Canvas", "fields": {"sortingOrder": 3}}], "children": [
    {"name": "Title", "components": [
      {"type": "RectTransform", "fields": {"anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1],
                                           "anchoredPosition": [0, -20], "sizeDelta": [-40, 80]}},
      {"type": "Text", "fields": {"text": "Kiwi", "fontSize": 30, "color": [1, 0, 0], "alignment": "MiddleCenter"}}]},
    {"name": "Picture", "components": [
      {"type": "RawImage", "fields": {"uvRect": [0.25, 0, 0.5, 1], "raycastTarget": false}}]},
    {"name": "Icon", "components": [
      {"type": "Image", "enabled": false, "fields": {"sprite": "hero_images/ghost00", "color": [0, 0.5, 1, 0.25]}}]},
    {"name": "Save", "components": [{"type": "Image"},
      {"type": "Button", "fields": {"onClick": [
        {"target": "Target", "operation": "Say", "argument": "saved"},
        {"target": "Canvas/Title", "operation": "Nothing"}]}}]},
    {"name": "Broken", "components": [
      {"type": "Text", "fields": {"alignment": "Middle", "fontSize": 22}},
      {"type": "Button", "fields": {"onClick": [{"target": "Nowhere", "operation": "Ping"}]}},
      {"type": "Toggle", "fields": {"onValueChanged": [{"target": "Target"}]}}]}
  ]}]})";

TEST_F(UiContentTest, FieldsLoadFromTheSceneAndReadBack) {
    load(kScene);
    EXPECT_EQ(comp<Canvas>("Canvas").sorting_order, 3);
    auto& rt = comp<RectTransform>("Canvas/Title");
    EXPECT_EQ(rt.anchor_min, Vec2(0, 1));
    EXPECT_EQ(rt.size_delta, Vec2(-40, 80));
    // The anchors span the top edge, so the width is 1000 - 40 = 960 and the height 0 + 80. The
    // pivot sits at (500, 2000 - 20), half way along the top side, which puts the lower-left
    // corner at (500 - 480, 1980 - 80) = (20, 1900).
    EXPECT_TRUE(rect_eq(rt.world_rect(), {20, 1900, 960, 80}));

    auto& title = comp<Text>("Canvas/Title");
    EXPECT_EQ(title.text, "Kiwi");
    EXPECT_EQ(title.font_size, 30);
    // The scene gives three numbers; the alpha left out becomes 1.
    EXPECT_EQ(title.color, (Color{1, 0, 0, 1}));
    EXPECT_EQ(title.alignment, TextAnchor::MiddleCenter);
    // The scene sets no raycastTarget here or on the Icon: a Text defaults to false, an Image to
    // true.
    EXPECT_FALSE(title.raycast_target);
    EXPECT_EQ(to_json(field("Canvas/Title", "Text", "color")), "[1.0,0.0,0.0,1.0]");
    EXPECT_EQ(field("Canvas/Title", "Text", "alignment"), Value("MiddleCenter"));

    EXPECT_EQ(comp<RawImage>("Canvas/Picture").uv_rect, (Rect{0.25f, 0, 0.5f, 1}));
    EXPECT_FALSE(comp<RawImage>("Canvas/Picture").raycast_target);
    EXPECT_TRUE(field("Canvas/Picture", "RawImage", "texture").is_null());
    // A texture reads as null until one is set, then as its width and height.
    comp<RawImage>("Canvas/Picture").texture = std::make_shared<Texture>(8, 4);
    EXPECT_EQ(to_json(field("Canvas/Picture", "RawImage", "texture")), "[8,4]");

    auto& icon = comp<Image>("Canvas/Icon");
    EXPECT_FALSE(icon.enabled());
    EXPECT_EQ(icon.sprite.path, "hero_images/ghost00");
    EXPECT_EQ(icon.color, (Color{0, 0.5f, 1, 0.25f}));
    EXPECT_TRUE(icon.raycast_target);

    const auto& calls = comp<Button>("Canvas/Save").on_click;
    ASSERT_EQ(calls.size(), 2u);
    // Comparing addresses proves that the path was resolved to the very object in the scene.
    EXPECT_EQ(calls[0].target.get(), &obj("Target"));
    EXPECT_EQ(calls[1].target.get(), &obj("Canvas/Title"));
    EXPECT_TRUE(calls[1].argument.is_null());
    // Targets read back as the object's own name, "Title" and not "Canvas/Title", and an argument
    // that was never given is left out.
    EXPECT_EQ(to_json(field("Canvas/Save", "Button", "onClick")),
              R"([{"target":"Target","operation":"Say","argument":"saved"},{"target":"Title","operation":"Nothing"}])");
}

TEST_F(UiContentTest, BadValuesAreReportedAndKeepTheDefaults) {
    load(kScene);
    const auto errors = fx->errors();
    auto reported = [&](const std::string& needle) {
        for (const auto& e : errors)
            if (e.find(needle) != std::string::npos) return true;
        return false;
    };
    EXPECT_TRUE(reported("Text.alignment")) << ::testing::PrintToString(errors);
    EXPECT_TRUE(reported("Button.onClick"));
    EXPECT_TRUE(reported("Toggle.onValueChanged"));
    EXPECT_EQ(comp<Text>("Canvas/Broken").alignment, TextAnchor::UpperLeft);
    EXPECT_EQ(comp<Text>("Canvas/Broken").font_size, 22);
    // The list's one call has no target to be found, so no call is kept.
    EXPECT_TRUE(comp<Button>("Canvas/Broken").on_click.empty());
}

TEST_F(UiContentTest, CopiesKeepTheirCalls) {
    load(kScene);
    // The call's target lies outside the copied subtree, so the copy has to point at the same
    // "Target" as the original does.
    GameObject& copy = engine().instantiate(obj("Canvas/Save"), &obj("Canvas"));
    auto* button = copy.get_component<Button>();
    ASSERT_NE(button, nullptr);
    const auto& calls = button->on_click;
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].target.get(), &obj("Target"));
    EXPECT_EQ(calls[0].argument, Value("saved"));
}

}  // namespace
}  // namespace lbar::ui_testing

// World-space canvases: drawn in the 3D scene where their transform puts them, behind
// nearer meshes, not behind the camera, never hit by screen taps, and painted again
// only when what they show changes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/render/frame_renderer.h"
#include "platform/render/render_components.h"
#include "platform/render/world_canvas.h"
#include "platform/ui/ui_test_support.h"

namespace lbar::ui_testing {
namespace {

// Opaque, unlike the clear colour get_pixel() gives outside a texture. A sample point that falls
// off the screen therefore fails a sky check instead of passing it.
constexpr Color32 kSky{0, 0, 0, 255};

// A camera at the origin looking along +Z on a black background, and a world-space
// canvas "Sign" 200 x 50 canvas units at `at`, 0.01 world units a canvas unit (2 x 0.5
// in the world), turned by `euler`, showing `graphics` and the children `children`.
std::string sign_scene(const std::string& at, const std::string& euler, const std::string& graphics,
                       const std::string& children = "", const std::string& more_objects = "") {
    // The pieces are pasted in as JSON text. Empty `graphics` or `more_objects` also leave out
    // their comma, which keeps the document valid, and several entries in one argument must bring
    // their own commas between them.
    return R"({"objects": [
      {"name": "Main Camera", "tag": "MainCamera", "components": [
        {"type": "Camera", "fields": {"clearFlags": "SolidColor", "backgroundColor": [0, 0, 0, 1]}}]},
      {"name": "Sign", "position": )" + at + R"(, "rotation": )" + euler + R"(, "scale": [0.01, 0.01, 0.01],
       "components": [)" + rt(.5f, .5f, .5f, .5f, .5f, .5f, 0, 0, 200, 50) +
           R"(, {"type": "Canvas", "fields": {"renderMode": "WorldSpace", "pixelsPerUnit": 2}})" +
           (graphics.empty() ? "" : ", " + graphics) + R"(], "children": [)" + children + R"(]})" +
           (more_objects.empty() ? "" : ", " + more_objects) + "]}";
}

// These are single component entries, so a test can put both on one canvas by joining them with ",
// ".
const std::string kRed = R"({"type": "Image", "fields": {"color": [1, 0, 0, 1]}})";
const std::string kWhiteText =
    R"({"type": "Text", "fields": {"text": "HELLO", "fontSize": 40, "color": [1, 1, 1, 1], "alignment": "MiddleCenter"}})";

// Tests load a scene, draw a frame with render() and look at pixels where on_screen() says points
// of the sign should appear. The expected place comes from the camera's projection, independently
// of the code that draws the canvas.
class WorldCanvasTest : public UiTest {
protected:
    // Returns a reference to the engine's own screen buffer, not a copy, so read the pixels wanted
    // before drawing another frame.
    const Texture& render() {
        engine().renderer().render();
        return engine().screen_buffer();
    }
    // The screen point of a point of the sign given in canvas units from its
    // rectangle's lower left; none behind the camera.
    std::optional<Vec2> on_screen(Vec2 canvas_point) {
        const GameObject& sign = obj("Sign");
        // The pivot is the middle of the 200 x 50 rectangle, so (100, 25) maps to the local origin
        // and (190, 45) to (0.9, 0.2). The 0.01 repeats the scale in sign_scene() and must change
        // along with it; the object's current scale is not read.
        const Vec3 local((canvas_point.x - 100) * 0.01f, (canvas_point.y - 25) * 0.01f, 0);
        const Vec3 world = sign.position() + sign.rotation() * local;
        const auto p = obj("Main Camera").get_component<Camera>()->WorldToScreenPoint(world);
        if (!p) return std::nullopt;
        return Vec2(p->x, p->y);
    }
    static Color32 pixel(const Texture& t, Vec2 p) {
        // The cast drops the fraction, so a point at 540.7 reads column 540.
        return t.get_pixel(static_cast<int>(p.x), static_cast<int>(p.y));
    }
    // Counts every pixel that differs from the background at all, so a result of 0 means that
    // nothing whatever was drawn.
    static int count_not_sky(const Texture& t) {
        int n = 0;
        for (int y = 0; y < t.height(); ++y)
            for (int x = 0; x < t.width(); ++x) n += t.get_pixel(x, y) == kSky ? 0 : 1;
        return n;
    }
};

TEST_F(WorldCanvasTest, DrawnWhereItsTransformPutsIt) {
    // Straight ahead, turned towards the right and seen from behind (both sides show).
    for (const std::string euler : {"[0, 0, 0]", "[0, 60, 0]", "[0, 180, 0]", "[0, 0, 30]"}) {
        SCOPED_TRACE(euler);
        // Placed off the camera's axis, so an error in the position shows as well as one in the
        // rotation.
        load(sign_scene("[0.5, -1, 10]", euler, kRed));
        const Texture& screen = render();
        // Three of these points lie close to the edges, so a picture drawn too small fails here;
        // the points outside catch one drawn too large.
        for (const Vec2 inside : {Vec2(10, 5), Vec2(190, 45), Vec2(100, 25), Vec2(15, 40)}) {
            const auto p = on_screen(inside);
            ASSERT_TRUE(p);
            EXPECT_EQ(pixel(screen, *p), (Color32{255, 0, 0, 255})) << inside.x << "," << inside.y;
        }
        // One point past each edge, 8 or 10 canvas units out, which is 0.08 or 0.1 in the world.
        for (const Vec2 outside : {Vec2(-10, 25), Vec2(210, 25), Vec2(100, -8), Vec2(100, 58)}) {
            const auto p = on_screen(outside);
            ASSERT_TRUE(p);
            EXPECT_EQ(pixel(screen, *p), kSky) << outside.x << "," << outside.y;
        }
    }
}

TEST_F(WorldCanvasTest, TextIsDrawnInsideTheSignsPlaceOnly) {
    load(sign_scene("[0, 0, 10]", "[0, 0, 0]", kWhiteText));
    const Texture& screen = render();
    // The sign faces the camera squarely, so its outline on screen is an upright rectangle and two
    // opposite corners describe it.
    const Vec2 lo = *on_screen({0, 0});
    const Vec2 hi = *on_screen({200, 50});
    int inside = 0, outside = 0, white = 0;
    for (int y = 0; y < screen.height(); ++y)
        for (int x = 0; x < screen.width(); ++x) {
            const Color32 c = screen.get_pixel(x, y);
            if (c == kSky) continue;
            // One pixel of slack on each side allows for rounding at the outline.
            const bool in = x >= lo.x - 1 && x <= hi.x + 1 && y >= lo.y - 1 && y <= hi.y + 1;
            (in ? inside : outside) += 1;
            // Anti-aliased edges keep the text's colour: grey, never tinted.
            EXPECT_TRUE(c.r == c.g && c.g == c.b) << x << "," << y;
            // Counts only nearly full white, so faint edge pixels alone can't satisfy the check
            // for readable letters.
            white += c.r > 240 ? 1 : 0;
        }
    EXPECT_GT(white, 200) << "the letters are drawn, large enough to read";
    EXPECT_GT(inside, 0);
    EXPECT_EQ(outside, 0);
}

TEST_F(WorldCanvasTest, PartlyOpaqueGraphicsBlendOnceOverTheScene) {
    // Half-opaque red over the black sky: half red, not a quarter (the picture keeps
    // straight alpha, so it is not blended twice).
    load(sign_scene("[0, 0, 10]", "[0, 0, 0]", R"({"type": "Image", "fields": {"color": [1, 0, 0, 0.5]}})"));
    const Color32 c = pixel(render(), *on_screen({100, 25}));
    // Half of 255 is about 128. Blending twice would give about 64, far outside the tolerance of
    // 2.
    EXPECT_NEAR(c.r, 128, 2);
    EXPECT_EQ(c.g, 0);
}

TEST_F(WorldCanvasTest, ANearerMeshHidesItAndAFartherOneDoesNot) {
    // Z stands for the depth and is replaced before loading; it is the only capital Z in the text.
    // The cube is unlit, so its pixels keep exactly the colour given and can be compared for
    // equality.
    const std::string cube = R"({"name": "Cube", "position": [0, 0, Z], "components": [{"type": "MeshFilter"},
        {"type": "MeshRenderer", "fields": {"color": [0, 1, 0, 1], "unlit": true}}]})";
    struct Case {
        const char* z;
        Color32 centre;
    };
    // The sign stands at depth 10, so a cube at 5 is in front of it and one at 14 is behind it.
    for (const Case& c : {Case{"5", {0, 255, 0, 255}}, Case{"14", {255, 0, 0, 255}}}) {
        SCOPED_TRACE(c.z);
        std::string obj_json = cube;
        obj_json.replace(obj_json.find('Z'), 1, c.z);
        load(sign_scene("[0, 0, 10]", "[0, 0, 0]", kRed, "", obj_json));
        EXPECT_EQ(pixel(render(), *on_screen({100, 25})), c.centre);
    }
    // Text behind a nearer cube that covers the whole sign: no letter shows.
    std::string near_cube = cube;
    near_cube.replace(near_cube.find('Z'), 1, "5");
    load(sign_scene("[0, 0, 10]", "[0, 0, 0]", kWhiteText, "", near_cube));
    const Texture& screen = render();
    for (int y = 0; y < screen.height(); ++y)
        for (int x = 0; x < screen.width(); ++x) {
            const Color32 px = screen.get_pixel(x, y);
            // Exact equality with the sky or the cube also rules out blended letter edges, not
            // just full white.
            ASSERT_TRUE(px == kSky || px == (Color32{0, 255, 0, 255})) << x << "," << y;
        }
}

TEST_F(WorldCanvasTest, NotDrawnBehindTheCameraOrWhenHidden) {
    load(sign_scene("[0, 0, -10]", "[0, 0, 0]", kRed + ", " + kWhiteText));
    EXPECT_EQ(count_not_sky(render()), 0) << "behind the camera";

    load(sign_scene("[0, 0, 10]", "[0, 0, 0]", kRed));
    // Shows that this scene does draw, so the zero counts that follow are due to the changes made
    // and not to an empty scene.
    ASSERT_GT(count_not_sky(render()), 0);
    obj("Sign").set_local_scale({0, 0, 0});
    EXPECT_EQ(count_not_sky(render()), 0) << "scaled to nothing";
    // Each way of hiding the sign is undone before the next is tried, so every check has a single
    // cause.
    obj("Sign").set_local_scale({0.01f, 0.01f, 0.01f});
    comp<Canvas>("Sign").set_enabled(false);
    EXPECT_EQ(count_not_sky(render()), 0) << "canvas disabled";
    comp<Canvas>("Sign").set_enabled(true);
    obj("Sign").set_active(false);
    EXPECT_EQ(count_not_sky(render()), 0) << "inactive";
}

TEST_F(WorldCanvasTest, ChildrenAndRawImagesDrawOnIt) {
    // A child in the right half, in canvas units, showing a blue picture.
    load(sign_scene("[0, 0, 10]", "[0, 0, 0]", kRed,
                    R"({"name": "Pic", "components": [)" + rt(.5f, 0, 1, 1, .5f, .5f, 0, 0, 0, 0) +
                        R"(, {"type": "RawImage"}]})"));
    auto blue = std::make_shared<Texture>(2, 2);
    // Opaque blue over the red parent: the right half turns blue only if children are drawn after
    // the canvas's own image.
    blue->fill({0, 0, 255, 255});
    comp<RawImage>("Sign/Pic").texture = blue;
    const Texture& screen = render();
    EXPECT_EQ(pixel(screen, *on_screen({50, 25})), (Color32{255, 0, 0, 255}));
    EXPECT_EQ(pixel(screen, *on_screen({150, 25})), (Color32{0, 0, 255, 255}));
    // The child is anchored from half to full width with no extra size, so it starts at 200 * 0.5
    // = 100 and is 100 wide. The canvas's scale of 0.01 does not enter into it.
    EXPECT_TRUE(rect_eq(world_rect(obj("Sign/Pic")), Rect{100, 0, 100, 50})) << "in canvas units";
}

TEST_F(WorldCanvasTest, APictureTurnedByQuarterTurnsDrawsTurned) {
    // A square child over the middle, turned a quarter, showing a picture whose top row
    // is blue and bottom row green: turned, the colours lie side by side.
    load(sign_scene("[0, 0, 10]", "[0, 0, 0]", kRed,
                    R"({"name": "Pic", "rotation": [0, 0, 90], "components": [)" +
                        rt(.5f, .5f, .5f, .5f, .5f, .5f, 0, 0, 40, 40) + R"(, {"type": "RawImage"}]})"));
    auto picture = std::make_shared<Texture>(2, 2);
    // Row 0 is the lower row of a texture, so before the turn blue lies below green.
    picture->set_pixel(0, 0, {0, 0, 255, 255});
    picture->set_pixel(1, 0, {0, 0, 255, 255});
    picture->set_pixel(0, 1, {0, 255, 0, 255});
    picture->set_pixel(1, 1, {0, 255, 0, 255});
    comp<RawImage>("Sign/Pic").texture = picture;
    const Texture& screen = render();
    // The child covers 80 to 120 across, so these points lie 10 units either side of its middle at
    // equal height. Unturned, both would fall in the same row of the picture and show one colour.
    // Which colour ends up on which side is not checked.
    const Color32 left = pixel(screen, *on_screen({90, 25}));
    const Color32 right = pixel(screen, *on_screen({110, 25}));
    EXPECT_NE(left, right) << "the rows stand side by side";
    for (const Color32 c : {left, right}) {
        // The canvas picture is sampled onto the screen, so a colour may be off by a step.
        const bool blue = c.b > 240 && c.g < 15 && c.r < 15, green = c.g > 240 && c.b < 15 && c.r < 15;
        EXPECT_TRUE(blue || green) << int(c.r) << "," << int(c.g) << "," << int(c.b);
    }
}

TEST_F(WorldCanvasTest, ScreenTapsAndClicksPassItBy) {
    // The button stretches over the whole sign, so a tap at the sign's centre would meet it if
    // world-space canvases took part in screen input.
    const std::string button = R"({"name": "Go", "components": [)" + stretch() +
                               R"(, {"type": "Image"}, {"type": "Button", "fields": {"onClick": [
        {"target": "Target", "operation": "Ping"}]}}]})";
    load(sign_scene("[0, 0, 10]", "[0, 0, 0]", kRed, button,
                    R"({"name": "Target", "components": [{"type": "UiTestRecorder"}]})"));
    const Vec2 centre = *on_screen({100, 25});
    EXPECT_FALSE(ui_raycast(engine(), centre).has_value());
    EXPECT_FALSE(is_pointer_over_ui(engine(), centre));
    EXPECT_FALSE(tap(engine(), centre));
    // click() is given the object rather than a point, so this covers the route that does not
    // start from a screen position.
    EXPECT_EQ(click(engine(), obj("Sign/Go")), ClickResult::Hidden);
    EXPECT_TRUE(recorded().empty());

    // The same canvas on the screen takes them.
    comp<Canvas>("Sign").render_mode = "ScreenSpaceOverlay";
    // The mode was changed on the live component without loading again, so input must go by its
    // current value.
    EXPECT_TRUE(ui_raycast(engine(), {500, 1000}).has_value());
    EXPECT_EQ(click(engine(), obj("Sign/Go")), ClickResult::Clicked);
    // Exactly one entry: the refused tap and click before it left nothing behind.
    EXPECT_EQ(recorded(), std::vector<std::string>{"Ping"});
}

TEST_F(WorldCanvasTest, ScreenDrawingLeavesItOut) {
    load(sign_scene("[0, 0, 10]", "[0, 0, 0]", kRed + ", " + kWhiteText));
    // Counts drawing calls and ignores clipping, so the total depends only on how many graphics
    // are painted.
    class Counting : public Painter {
    public:
        int calls = 0;
        void fill_rect(const Rect&, Color) override { ++calls; }
        void draw_texture(const Rect&, const Texture&, const Rect&, Color) override { ++calls; }
        void draw_text(const Rect&, std::string_view, const TextStyle&) override { ++calls; }
        void push_clip(const Rect&) override {}
        void pop_clip() override {}
    } painter;
    draw_ui(engine(), painter);
    EXPECT_EQ(painter.calls, 0);
    // World-space canvases are collected separately from what draw_ui() paints, and each is then
    // drawn by naming its object.
    const WorldCanvases world(engine());
    ASSERT_EQ(world.canvases().size(), 1u);
    world.draw(obj("Sign"), painter);
    // The counter is not reset in between, so this total relies on draw_ui() having added nothing.
    EXPECT_EQ(painter.calls, 2) << "the image and the text";
}

TEST_F(WorldCanvasTest, PicturesFollowTheSizeAndArePaintedAgainOnlyOnChange) {
    load(sign_scene("[0, 0, 10]", "[0, 0, 0]", kWhiteText));
    FontRenderer fonts;
    // Lives outside the lambda because the painted pictures must carry over from one call to the
    // next; the canvas list is built afresh each time.
    WorldCanvasPictures pictures;
    // Plays one frame: ask for the picture, then end the frame. The pointer is used after both
    // end_frame() and the end of `list`, so a picture requested in a frame has to outlive them.
    auto picture = [&] {
        const WorldCanvases list(engine());
        const Texture* t = pictures.picture(list, obj("Sign"), fonts, {});
        pictures.end_frame();
        return t;
    };
    const Texture* t = picture();
    ASSERT_TRUE(t);
    EXPECT_EQ(t->width(), 400) << "200 canvas units at 2 pixels each";
    // 50 canvas units at 2 pixels each.
    EXPECT_EQ(t->height(), 100);
    EXPECT_EQ(pictures.paint_count(), 1);
    picture();
    EXPECT_EQ(pictures.paint_count(), 1) << "nothing changed";
    comp<Text>("Sign").text = "WORLD";
    picture();
    EXPECT_EQ(pictures.paint_count(), 2) << "the text changed";
    obj("Sign").set_position({1, 0, 10});
    picture();
    EXPECT_EQ(pictures.paint_count(), 2) << "moving the canvas changes only its quad";

    comp<Canvas>("Sign").pixels_per_unit = 100;
    t = picture();
    EXPECT_EQ(t->width(), kMaxCanvasPicture) << "kept to the largest picture";
    // Unlimited, the picture would be 20000 x 5000. Both sides shrink by the same factor, which
    // keeps the sign's 4 to 1 shape.
    EXPECT_EQ(t->height(), kMaxCanvasPicture / 4);
    comp<Canvas>("Sign").pixels_per_unit = -3;
    // A negative density falls back to 1, so the width equals the 200 canvas units.
    EXPECT_EQ(picture()->width(), 200) << "a pixel a unit";
    comp<RectTransform>("Sign").size_delta = {0, 50};
    // A canvas of zero width yields no picture at all, not an empty texture, so callers must check
    // for null.
    EXPECT_EQ(picture(), nullptr) << "no area";
}

TEST_F(WorldCanvasTest, TheContentCheckTakesItsFields) {
    load(sign_scene("[0, 0, 10]", "[0, 0, 0]", kRed));
    // validate() returns its complaints as a list, so an empty one means renderMode and
    // pixelsPerUnit were both accepted.
    EXPECT_EQ(engine().content().validate(engine().types()), std::vector<std::string>{});
    EXPECT_EQ(comp<Canvas>("Sign").render_mode, "WorldSpace");
    EXPECT_EQ(comp<Canvas>("Sign").pixels_per_unit, 2.0f);
}

TEST_F(WorldCanvasTest, AnUnknownRenderModeIsAnErrorAndLeavesTheOverlay) {
    std::string scene = sign_scene("[0, 0, 10]", "[0, 0, 0]", kRed);
    // The 12 characters are the ten letters and both quotes. Only the case of one letter changes,
    // so this also shows that mode names are case-sensitive.
    scene.replace(scene.find("\"WorldSpace\""), 12, "\"Worldspace\"");
    load(scene);
    // The bad value does not stop the load: the canvas still exists and can be inspected.
    EXPECT_EQ(comp<Canvas>("Sign").render_mode, "ScreenSpaceOverlay");
    const auto errors = fx->errors();
    // Reported once only, and the message must name both the field and the rejected value so that
    // the scene's author can find it.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("Canvas.renderMode"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("unknown render mode \"Worldspace\""), std::string::npos) << errors[0];
}

}  // namespace
}  // namespace lbar::ui_testing

// Frame rate, resolution and the small animation components, stepped frame by frame.
#include <gtest/gtest.h>

#include "platform/ui/event_system.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_system.h"
#include "platform/ui/widgets.h"
#include "shell/display_utilities.h"
#include "support/engine_fixture.h"

namespace lbar::shell {
namespace {

class DisplayUtilitiesTest : public ::testing::Test {
protected:
    DisplayUtilitiesTest() { f.engine->activate_scene_now("Start"); }
    // Puts the component on a new object and hands back a reference. Tests whose component reads
    // its fields on activation do not use this: they build the object inactive, fill in the fields
    // and then activate it.
    template <class T>
    T& add(const std::string& name = "Thing") {
        return f.engine->create_object(name).add_component<T>();
    }
    testing::EngineFixture f;
};

TEST_F(DisplayUtilitiesTest, FrameRateFollowsTheDeviceKind) {
    auto& fr = add<SetTargetFramerate>();
    f.frames(1);
    EXPECT_EQ(f.engine->time().target_frame_rate, 60);
    // The setter applies the rate at once; no frame has to pass.
    fr.set_targetFrameRate(30);
    EXPECT_EQ(f.engine->time().target_frame_rate, 30);
    EXPECT_TRUE(f.logged(LogLevel::Info, "Running on non-iPhone, setting framerate to 30"));

    // Changing the device does not touch the rate by itself. The next call of the setter reads the
    // device kind and chooses which of the two rates to apply.
    f.device.set_info(DeviceInfo{"iPhone15,2", "IPhonePlayer"});
    fr.set_targetFrameRate(25);
    EXPECT_EQ(fr.m_TargetFrameRate, 25) << "stored";
    EXPECT_EQ(f.engine->time().target_frame_rate, 60) << "but an iPhone takes its own rate";
    EXPECT_TRUE(f.logged(LogLevel::Info, "Running on iPhone, setting framerate to 60"));
    // Through the registry, as content and probes reach it.
    const FieldInfo* prop = fr.type().find_field("targetiOSFrameRate");
    ASSERT_NE(prop, nullptr);
    // Writing through the field's registry entry must run the setter's logic as well, since the
    // engine's rate changes to 50 without a frame.
    prop->set(fr, Value(50), FieldContext{});
    EXPECT_EQ(f.engine->time().target_frame_rate, 50);
}

TEST_F(DisplayUtilitiesTest, ResolutionIsSetWhenCreatedAndNotFullScreen) {
    auto& o = f.engine->create_object("R");
    // Inactive while the size is filled in, because the component applies its values at the moment
    // the object becomes active. No frame runs before the checks.
    o.set_active(false);
    auto& r = o.add_component<ResolutionSet>();
    r.TargetWidth = 720;
    r.TargetHeight = 1560;
    o.set_active(true);
    EXPECT_EQ(f.device.screen().width, 720);
    EXPECT_EQ(f.device.screen().height, 1560);
    EXPECT_FALSE(f.device.screen().full_screen);
}

TEST_F(DisplayUtilitiesTest, BounceInGrowsPastItsSizeAndSettlesExactly) {
    auto& a = add<AnimateObject>();
    // A rest scale other than 1 shows that the animation multiplies the object's own size instead
    // of setting absolute values.
    a.game_object().set_local_scale({2, 2, 2});
    f.frames(1);  // start takes the rest scale
    a.Animate("bounce-in");
    float peak = 0;
    int peak_frame = 0;
    // The animation lasts one second, which is 60 frames; the other ten leave room for it to
    // settle.
    for (int i = 1; i <= 70; ++i) {
        f.frames(1);
        if (a.game_object().local_scale().x > peak) {
            peak = a.game_object().local_scale().x;
            peak_frame = i;
        }
    }
    // The overshoot is 10 % of the rest scale, so 2 grows to about 2.2, and it is reached near
    // frame 43 (43 / 60 = 0.72).
    EXPECT_NEAR(peak, 2 * 1.1f, 0.02f);
    EXPECT_NEAR(peak_frame / 60.0f, 0.72f, 0.03f);
    // An exact comparison: the end must restore the stored scale itself, not a value interpolated
    // close to it. animTime runs from 1 down to 0, and 0 means that nothing is playing.
    EXPECT_EQ(a.game_object().local_scale(), Vec3(2, 2, 2));
    EXPECT_EQ(a.animTime, 0);
}

TEST_F(DisplayUtilitiesTest, BounceOutEndsAtZeroAndARestartBeginsAgain) {
    auto& a = add<AnimateObject>();
    a.animSpeed = 2;  // half a second
    f.frames(1);
    a.Animate("bounce-out");
    // At speed 2 each frame uses 2/60 of the animation, so ten frames take a third of it before
    // the restart.
    f.frames(10);
    a.Animate("bounce-out");  // restart from the beginning
    EXPECT_EQ(a.animTime, 1);
    // 29 frames use 58/60, leaving the scale just above zero. The two that follow pass the end.
    f.frames(29);
    EXPECT_GT(a.game_object().local_scale().x, 0);
    f.frames(2);
    EXPECT_EQ(a.game_object().local_scale(), Vec3(0, 0, 0));
    // An unknown name still starts the timer but leaves the scale alone. 40 frames are more than
    // the 30 needed to run it out.
    a.Animate("default");
    f.frames(40);
    EXPECT_EQ(a.game_object().local_scale(), Vec3(0, 0, 0)) << "other names let the time run out";
    EXPECT_EQ(a.animTime, 0);
}

TEST_F(DisplayUtilitiesTest, PlayOnStartAndSpinningIcons) {
    auto& a = add<AnimateObject>("A");
    a.playOnStart = true;
    a.animName = "bounce-in";
    auto& spin = add<SpinIcon>("S");
    spin.rotationSpeed = 60;
    auto& flare = add<flareScript>("F");
    flare.fangle = 359;
    flare.speed = 120;  // 2 degrees a frame at 60 fps
    f.frames(1);
    // Below 1 after a single frame, so playOnStart began the animation without a call to Animate.
    EXPECT_LT(a.animTime, 1);
    // 60 degrees a second is one degree a frame, turned in the negative direction: 0 - 1 reads
    // back as 359.
    EXPECT_NEAR(spin.game_object().euler_angles().z, 359, 0.01f);
    EXPECT_NEAR(flare.fangle, 1, 1e-3f) << "359 + 2 wraps to 1";
    // The object is turned by the negated angle, so an fangle of 1 appears as 359.
    EXPECT_NEAR(flare.game_object().local_euler_angles().z, 359, 1e-3f);
    f.frames(29);
    // 30 frames in total, so 30 degrees back from 360.
    EXPECT_NEAR(spin.game_object().euler_angles().z, 330, 0.05f);
}

TEST_F(DisplayUtilitiesTest, SafeAreaSetsThePanelAnchorsOnce) {
    struct Case {
        const char* name;
        float x, y, w, h;
        Vec2 min, max;
    };
    // Each anchor is an edge of the safe area divided by the screen size of 1080 by 2340. For the
    // notch case the top edge is 102 + 2106 = 2208; for the landscape case the sides are 54 / 1080
    // = 0.05 and 1026 / 1080 = 0.95.
    const Case cases[] = {{"whole screen", 0, 0, 1080, 2340, {0, 0}, {1, 1}},
                          {"notch and home bar", 0, 102, 1080, 2106, {0, 102.0f / 2340}, {1, 2208.0f / 2340}},
                          {"landscape cut-outs", 54, 0, 972, 2340, {0.05f, 0}, {0.95f, 1}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Screen& s = f.device.screen();
        s.safe_x = c.x;
        s.safe_y = c.y;
        s.safe_width = c.w;
        s.safe_height = c.h;
        // A new panel for each case, because the fitter works when its object is activated and not
        // when the screen changes later.
        auto& panel = f.engine->create_object(c.name);
        // Held inactive until the RectTransform and the fitter are both in place. Activation then
        // sets the anchors without a frame.
        panel.set_active(false);
        auto& rt = panel.add_component<RectTransform>();
        panel.add_component<SafeAreaFitter>();
        panel.set_active(true);
        EXPECT_NEAR(rt.anchor_min.x, c.min.x, 1e-6f);
        EXPECT_NEAR(rt.anchor_min.y, c.min.y, 1e-6f);
        EXPECT_NEAR(rt.anchor_max.x, c.max.x, 1e-6f);
        EXPECT_NEAR(rt.anchor_max.y, c.max.y, 1e-6f);
    }
}

TEST_F(DisplayUtilitiesTest, KeyboardFixShowsTheKeyboardWhileTheFieldHasTheFocus) {
    auto& canvas = f.engine->create_object("Canvas");
    canvas.add_component<Canvas>();
    auto& field_object = f.engine->create_object("Field", &canvas);
    field_object.add_component<RectTransform>();
    // The Image on the field's own object is the one that gets recoloured, so it serves as the
    // visible sign of the state.
    auto& background = field_object.add_component<Image>();
    auto& field = field_object.add_component<InputField>();
    auto& fix = field_object.add_component<KeyboardFix>();
    f.frames(1);
    EXPECT_FALSE(fix.isOpen);
    EXPECT_EQ(background.color, (Color{1, 1, 1, 1}));
    field.activate_input_field();
    // The component notices the focus during a frame, so the state is checked only after one has
    // run.
    f.frames(1);
    EXPECT_TRUE(fix.isOpen);
    ASSERT_TRUE(fix.keyboard);
    EXPECT_TRUE(fix.keyboard->open);
    // Gaining the focus also overwrites the field's text and turns the background green. Losing it
    // brings back white.
    EXPECT_EQ(field.text, "Visible");
    EXPECT_EQ(background.color, (Color{0, 1, 0, 1}));
    field.deactivate_input_field();
    f.frames(1);
    EXPECT_FALSE(fix.isOpen);
    EXPECT_EQ(background.color, (Color{1, 1, 1, 1}));
}

TEST_F(DisplayUtilitiesTest, NativeKeyboardCanBeSwitchedOffForAField) {
    auto& o = f.engine->create_object("Field");
    auto& field = o.add_component<InputField>();
    o.add_component<DisableNativeKeyboardOnInput>();
    f.frames(1);
    // The component finds the InputField on its own object and has set the type to -1 by the end
    // of the first frame.
    EXPECT_EQ(field.keyboard_type, -1);
}

TEST_F(DisplayUtilitiesTest, UiBounceOutHidesItsImageAtTheEnd) {
    auto& o = f.engine->create_object("Panel");
    auto& image = o.add_component<Image>();
    auto& a = o.add_component<AnimateObject>();
    a.isUI = true;
    f.frames(1);
    a.Animate("bounce-out");
    f.frames(30);
    EXPECT_TRUE(image.enabled());
    // 61 frames in total, one past the one-second animation. The image has to stay enabled until
    // then, or the shrinking could not be seen.
    f.frames(31);
    EXPECT_EQ(o.local_scale(), Vec3(0, 0, 0));
    EXPECT_FALSE(image.enabled());
    a.Animate("bounce-in");
    f.frames(1);
    EXPECT_TRUE(image.enabled()) << "bounce-in shows the image again";
}

}  // namespace
}  // namespace lbar::shell

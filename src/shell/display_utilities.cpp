/*
 * Applies display settings and moves interface objects through the engine's component callbacks.
 * The frame rate, resolution and safe area are set when their callbacks run, while the animations
 * advance in update by the frame's delta time, so their speed does not depend on the frame rate.
 * The components share no state with one another.
 */
#include "shell/display_utilities.h"

#include <algorithm>
#include <cmath>

#include "platform/engine.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/widgets.h"

namespace lbar::shell {

void SetTargetFramerate::SetFrameRate() {
    Engine& e = engine();
    // The setters in the header also come through here, so changing the rate for the other kind of
    // device just reapplies the current one.
    if (e.device().info().is_iphone()) {
        log().info("Running on iPhone, setting framerate to " + std::to_string(iOSFramerate));
        e.set_target_frame_rate(iOSFramerate);
    } else {
        log().info("Running on non-iPhone, setting framerate to " + std::to_string(m_TargetFrameRate));
        e.set_target_frame_rate(m_TargetFrameRate);
    }
}

void ResolutionSet::awake() { engine().device().screen().set_resolution(TargetWidth, TargetHeight, false); }

void AnimateObject::start() {
    if (playOnStart) animTime = 1;
    // A UI panel's layout rectangle scales with its object, so one scale serves both.
    initScale = game_object().local_scale();
}

void AnimateObject::Animate(const std::string& animation) {
    animName = animation;
    animTime = 1;
}

void AnimateObject::show_image(bool on) {
    if (Component* image = game_object().get_component("Image")) image->set_enabled(on);
}

void AnimateObject::update() {
    if (animTime <= 0) return;
    // animTime counts down from 1 to 0, taking 1 / animSpeed seconds. The clamp makes the last
    // step exactly 0, which the comparisons below depend on.
    animTime = std::max(0.0f, animTime - static_cast<float>(engine().time().delta_time) * animSpeed);
    const float p = 1 - animTime;
    constexpr float kPi = 3.14159265f;
    if (animName == "bounce-in") {
        // The last step lands on the rest scale exactly, not on a rounding of it.
        const float s = animTime == 0 ? 1.0f : p + 0.5f * std::sin(kPi * p);
        game_object().set_local_scale(initScale * s);
        if (isUI) show_image(true);
    } else if (animName == "bounce-out") {
        // Swells before shrinking: at animTime = 0.75 the factor is about 0.354 + 0.75 = 1.10, and
        // the last step is exactly 0.
        const float s = animTime == 0 ? 0.0f : 0.5f * std::sin(kPi * p) + animTime;
        game_object().set_local_scale(initScale * s);
        if (isUI) show_image(animTime != 0);
    }
}

void SafeAreaFitter::awake() {
    auto* rt = game_object().get_component<RectTransform>();
    if (!rt) return;
    const Screen& s = engine().device().screen();
    const float w = static_cast<float>(s.width);
    const float h = static_cast<float>(s.height);
    // Anchors are fractions of the screen. On a 1000 by 2000 screen with a safe area 1800 high
    // starting at y = 100, the vertical anchors become 0.05 and 0.95.
    rt->anchor_min = Vec2(s.safe_x / w, s.safe_y / h);
    rt->anchor_max = Vec2((s.safe_x + s.safe_width) / w, (s.safe_y + s.safe_height) / h);
}

void KeyboardFix::update() {
    GameObject* o = m_InputField.get();
    auto* field = o ? o->get_component<InputField>() : nullptr;
    if (!field) return;
    auto* background = o->get_component<Image>();
    if (field->is_focused()) {
        keyboard = open_keyboard(engine(), "", 0);
        isOpen = true;
        field->set_text(std::string(keyboard_status_name(keyboard->status)));
        if (background) background->color = Color{0, 1, 0, 1};
    } else {
        isOpen = false;
        if (background) background->color = Color{1, 1, 1, 1};
    }
}

void DisableNativeKeyboardOnInput::start() {
    m_InputField = game_object().ref();
    if (auto* field = game_object().get_component<InputField>()) field->keyboard_type = InputField::kNoKeyboard;
}

void SpinIcon::update() {
    const Vec3 e = game_object().euler_angles();
    game_object().set_euler_angles({e.x, e.y, e.z - rotationSpeed * static_cast<float>(engine().time().delta_time)});
}

void flareScript::update() {
    game_object().set_local_euler_angles({0, 0, fangle});
    fangle += static_cast<float>(engine().time().delta_time) * speed;
    // Keeps the angle from growing without bound, which would cost float precision. One
    // subtraction is enough while a frame adds less than 360 degrees, which at the default speed
    // means a frame under 3.6 seconds.
    if (fangle >= 360) fangle -= 360;
}

}  // namespace lbar::shell

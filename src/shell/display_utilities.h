#pragma once
// Small components that set the frame rate and the resolution and animate icons and
// panels. Each works alone on its own scene object.
#include <memory>
#include <string>

#include "platform/component.h"
#include "platform/math.h"
#include "platform/ui/event_system.h"

namespace lbar::shell {

class SetTargetFramerate : public Component {
public:
    int m_TargetFrameRate = 60;
    int iOSFramerate = 60;

    int targetFrameRate() const { return m_TargetFrameRate; }
    void set_targetFrameRate(int v) {
        m_TargetFrameRate = v;
        SetFrameRate();
    }
    int targetiOSFrameRate() const { return iOSFramerate; }
    void set_targetiOSFrameRate(int v) {
        iOSFramerate = v;
        SetFrameRate();
    }

    void start() override { SetFrameRate(); }
    void SetFrameRate();
};

class ResolutionSet : public Component {
public:
    int TargetWidth = 0;
    int TargetHeight = 0;
    void awake() override;
};

class AnimateObject : public Component {
public:
    std::string animName = "default";
    float animTime = 0;
    float animSpeed = 1;
    bool isUI = false;
    bool playOnStart = false;
    Vec3 initScale{1, 1, 1};

    void start() override;
    void update() override;
    void Animate(const std::string& animation);

private:
    void show_image(bool on);
};

// Fits its panel's anchors to the screen's safe area, once.
class SafeAreaFitter : public Component {
public:
    void awake() override;
};

// Opens the on-screen keyboard while its text field has the focus and shows the
// keyboard's status in the field, tinted green; white otherwise.
class KeyboardFix : public Component {
public:
    ObjectRef m_InputField;  // this object, taken before the first frame
    std::shared_ptr<KeyboardState> keyboard;
    bool isOpen = false;

    void start() override { m_InputField = game_object().ref(); }
    void update() override;
};

// Keeps the system keyboard from opening for its text field.
class DisableNativeKeyboardOnInput : public Component {
public:
    ObjectRef m_InputField;
    void start() override;
};

class SpinIcon : public Component {
public:
    float rotationSpeed = 10;
    void update() override;
};

class flareScript : public Component {
public:
    float fangle = 0;
    float speed = 100;
    void update() override;
};

}  // namespace lbar::shell

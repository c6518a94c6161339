#pragma once
// A photo card in the style of an instant print: a black cover over a new photo
// fades out like a developing print; a tap enlarges the card to a prepared pose and
// shrinks it back, at once or with a glide.
#include <string>

#include "platform/component.h"
#include "platform/math.h"

namespace lbar::photo {

class PolaroidScript : public Component {
public:
    ObjectRef title, details, rating;  // text widgets
    ObjectRef picture;                 // image widget
    ObjectRef photoEnlargedTransform;
    ObjectRef blackFadeOverlay;  // carries an Image
    float transformSpeed = 1;
    float LerpTimeout = 5;
    bool fadeImage = false;
    float fadeDelay = 0.2f;
    float fadeSpeed = 1;
    float timeoutCounter = 0;
    Vec3 transformToPosition{0, 0, 0};
    Quat transformToRotation{0, 0, 0, 0};
    Vec3 transformToScale{0, 0, 0};
    Vec3 startPosition{0, 0, 0};
    Quat startRotation{0, 0, 0, 0};
    Vec3 startScale{0, 0, 0};
    bool zoomed = false;
    bool initSet = false;
    int photoIndex = 1;
    float timer = 0;
    ObjectRef completedScreen;
    bool isCompletedScreen = true;
    std::string photoID = "marker1";

    void start() override;
    void update() override;
    void InitTransforms();
    void ResetFade();
    void ToggleZoom(bool fast);
    void ResetPhoto(bool fast);
    void CheckAndSetShareDetails() {}

private:
    void set_overlay_alpha(float a);
    void take_pose(const Vec3& position, const Quat& rotation, const Vec3& scale);
};

}  // namespace lbar::photo

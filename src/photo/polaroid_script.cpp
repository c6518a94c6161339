/*
 * Animates a photo card with two independent effects that update() advances: a glide towards a
 * target pose and the fade of a black overlay. ToggleZoom() and ResetPhoto() either set a pose at
 * once or store it as the target and start the timeoutCounter countdown, while ResetFade()
 * restarts the overlay's timer. Shrinking and resetting go back to the resting pose that
 * InitTransforms() recorded.
 */
#include "photo/polaroid_script.h"

#include <algorithm>

#include "platform/engine.h"
#include "platform/ui/widgets.h"
#include "shell/display_utilities.h"

namespace lbar::photo {

namespace {

// The normalised linear blend, along the shorter way round.
Quat nlerp(const Quat& from, const Quat& to, float t) {
    // A quaternion and its negative are the same rotation, but blending towards the one with a
    // negative dot product would turn the long way round.
    const Quat target = glm::dot(from, to) < 0 ? -to : to;
    const Quat q = from * (1 - t) + target * t;
    const float len = glm::length(q);
    // A blend of length zero, as from two zero quaternions, cannot be normalised; the target is
    // returned instead.
    return len > 0 ? q / len : to;
}

}  // namespace

void PolaroidScript::start() {
    photoIndex = game_object().sibling_index();
    InitTransforms();
}

void PolaroidScript::InitTransforms() {
    GameObject& card = game_object();
    startPosition = card.local_position();
    startRotation = card.local_rotation();
    // A card that bounces in is still mid-bounce in its first frame when its bounce
    // runs first; its resting size is the one the bounce ends on.
    const auto* bounce = card.get_component<shell::AnimateObject>();
    startScale = bounce && bounce->started() ? bounce->initScale : card.local_scale();
}

void PolaroidScript::take_pose(const Vec3& position, const Quat& rotation, const Vec3& scale) {
    GameObject& card = game_object();
    card.set_local_position(position);
    card.set_local_rotation(rotation);
    card.set_local_scale(scale);
}

void PolaroidScript::set_overlay_alpha(float a) {
    if (GameObject* overlay = blackFadeOverlay.get())
        if (auto* image = overlay->get_component<Image>()) image->color.a = a;
}

void PolaroidScript::update() {
    const float dt = static_cast<float>(engine().time().delta_time);
    timer += dt;
    // The resting pose is taken again in the first update, to include what moved the card after
    // start(). It must come before the glide below, which would otherwise shift the pose being
    // recorded.
    if (!initSet) {
        InitTransforms();
        initSet = true;
    }
    if (timeoutCounter > 0) {
        timeoutCounter -= dt;
        // Covers a share of the remaining way in each frame, so the card slows down as it nears
        // the target. At speed 1 and 0.02 s a frame that is 2%, and after the default 5 seconds
        // less than 1% is left. The clamp keeps a long frame from overshooting.
        const float t = std::clamp(dt * transformSpeed, 0.0f, 1.0f);
        GameObject& card = game_object();
        take_pose(card.local_position() + (transformToPosition - card.local_position()) * t,
                  nlerp(card.local_rotation(), transformToRotation, t),
                  card.local_scale() + (transformToScale - card.local_scale()) * t);
    }
    if (fadeImage && timer > fadeDelay) {
        // With the default delay of 0.2 and speed of 1, the cover is at 0.5 when the timer reads
        // 0.7 and gone at 1.2. The clamp yields an exact 0, which the test below relies on.
        const float opacity = std::clamp(1 - (timer - fadeDelay) * fadeSpeed, 0.0f, 1.0f);
        set_overlay_alpha(opacity);
        if (opacity == 0) {
            fadeImage = false;
            if (GameObject* overlay = blackFadeOverlay.get()) overlay->set_active(false);
        }
    }
}

void PolaroidScript::ResetFade() {
    log().info("RESET FADE! COME ON!!!");
    set_overlay_alpha(1);
    if (GameObject* overlay = blackFadeOverlay.get()) overlay->set_active(true);
    // The timer runs on between fades, so without this the delay would already be over and the
    // cover could vanish at once.
    timer = 0;
    fadeImage = true;
}

void PolaroidScript::ToggleZoom(bool fast) {
    GameObject& card = game_object();
    GameObject* enlarged = photoEnlargedTransform.get();
    const int last = static_cast<int>(card.parent() ? card.parent()->child_count() : engine().roots().size()) - 1;
    // Cancels a glide still under way, which would pull the card out of the pose set below.
    if (fast) timeoutCounter = 0;
    if (!zoomed) {
        zoomed = true;
        if (enlarged) {
            if (fast) {
                take_pose(enlarged->local_position(), enlarged->local_rotation(), enlarged->local_scale());
            } else {
                transformToPosition = enlarged->local_position();
                transformToRotation = enlarged->local_rotation();
                transformToScale = enlarged->local_scale();
            }
        }
        card.set_sibling_index(last);  // drawn in front of its siblings
    } else {
        zoomed = false;
        if (fast) {
            take_pose(startPosition, startRotation, startScale);
        } else {
            transformToPosition = startPosition;
            transformToRotation = startRotation;
            transformToScale = startScale;
        }
        // Back to the place among its siblings that start() noted.
        card.set_sibling_index(photoIndex);
    }
    if (!fast) timeoutCounter = LerpTimeout;
}

void PolaroidScript::ResetPhoto(bool fast) {
    // Before the first update the resting pose may not have been recorded yet. Setting initSet
    // also keeps that update from recording it again.
    if (!initSet) {
        InitTransforms();
        initSet = true;
    }
    zoomed = false;
    if (fast) {
        timeoutCounter = 0;
        take_pose(startPosition, startRotation, startScale);
    } else {
        timeoutCounter = LerpTimeout;
        transformToPosition = startPosition;
        transformToRotation = startRotation;
        transformToScale = startScale;
    }
}

}  // namespace lbar::photo

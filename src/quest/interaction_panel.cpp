/*
 * Puts up the found banner and takes it down by countdown: a find sets the remaining seconds,
 * update() subtracts frame time while any remain, and the banner goes on the first update that
 * starts at zero or below.
 */
#include "quest/interaction_panel.h"

#include "platform/engine.h"
#include "shell/display_utilities.h"

namespace lbar::quest {

void InteractionPanel::Detected() {
    set_active(successTitle, false);
    set_active(tryAgainTitle, false);
    if (GameObject* banner = targetFound.get()) {
        banner->set_active(true);
        if (auto* anim = banner->get_component<shell::AnimateObject>()) anim->Animate("bounce-in");
    }
    ghostFoundTimeOut = timoutTime;
}

void InteractionPanel::HideDetectedFast() {
    set_active(targetFound, false);
    ghostFoundTimeOut = 0;
}

void InteractionPanel::update() {
    if (ghostFoundTimeOut > 0) {
        set_active(targetFound, true);
        ghostFoundTimeOut -= static_cast<float>(engine().time().delta_time);
    } else {
        set_active(targetFound, false);
    }
}

}  // namespace lbar::quest

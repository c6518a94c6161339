#include "quest/interaction_panel.h"

#include "platform/engine.h"
#include "shell/display_utilities.h"

namespace lbar::quest {

namespace {

void show(const ObjectRef& ref, bool on) {
    if (GameObject* o = ref.get()) o->set_active(on);
}

}  // namespace

void InteractionPanel::Detected() {
    show(successTitle, false);
    show(tryAgainTitle, false);
    if (GameObject* banner = targetFound.get()) {
        banner->set_active(true);
        if (auto* anim = banner->get_component<shell::AnimateObject>()) anim->Animate("bounce-in");
    }
    ghostFoundTimeOut = timoutTime;
}

void InteractionPanel::HideDetectedFast() {
    show(targetFound, false);
    ghostFoundTimeOut = 0;
}

void InteractionPanel::update() {
    if (ghostFoundTimeOut > 0) {
        show(targetFound, true);
        ghostFoundTimeOut -= static_cast<float>(engine().time().delta_time);
    } else {
        show(targetFound, false);
    }
}

}  // namespace lbar::quest

/*
 * Taps only raise the counter; update decides each frame whether the series is complete, still
 * running or too slow.
 */
#include "quest/enable_toolbar_button.h"

#include <string>

#include "platform/engine.h"

namespace lbar::quest {

void EnableToolbarButton::AddToCounter() {
    ++counter;
    log().info("add to counter: " + std::to_string(counter));
}

void EnableToolbarButton::update() {
    // Tested before the timeout, so a completing tap counts even if this frame would exceed the
    // limit.
    if (counter >= numberOfTapsToHide) {
        timer = 0;
        counter = 0;
        if (GameObject* o = elementToHide.get()) o->set_active(true);
        return;
    }
    if (counter > 0) {
        timer += static_cast<float>(engine().time().delta_time);
        // Too slow: the series starts again from nothing.
        if (timer > secondsToTimeout) {
            timer = 0;
            counter = 0;
        }
    }
}

}  // namespace lbar::quest

#pragma once
// A hidden control revealed by a quick series of taps on a tap target of the scene.
#include "platform/component.h"

namespace lbar::quest {

class EnableToolbarButton : public Component {
public:
    ObjectRef elementToHide;  // the element this component shows
    int numberOfTapsToHide = 5;
    float secondsToTimeout = 5;
    float timer = 0;  // seconds since the first tap of the series
    int counter = 0;  // taps in the series

    void update() override;
    void AddToCounter();
};

}  // namespace lbar::quest

#pragma once
// Ends the quest as soon as the object carrying it starts: a scene ends the game by
// showing an object created hidden.
#include "platform/component.h"

namespace lbar::quest {

class EndGameOnEnterMarker : public Component {
public:
    ObjectRef GameManager;  // configured: the object of the quest controller

    void start() override;
};

}  // namespace lbar::quest

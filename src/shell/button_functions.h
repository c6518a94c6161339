#pragma once
// Go-to-scene and restart operations for buttons in the scenes.
#include <string>

#include "platform/component.h"

namespace lbar::shell {

class ButtonFunctions : public Component {
public:
    void StartAnyScene(const std::string& scene_name);
    void RestartScene();
};

}  // namespace lbar::shell

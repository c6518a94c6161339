#pragma once
// The AR check on the way into an AR scene: asks the device's AR session whether it
// can run, installs the AR provider when the device needs it, gives a session that is
// still initialising a bounded number of frames, and then either lets the scene go on
// or sends the player to "DeviceUnsupported". Progress shows in a status line.
#include <optional>
#include <string>

#include "platform/component.h"
#include "platform/routine.h"

namespace lbar::shell {

class CheckArAvailability : public Component {
public:
    ObjectRef statusUI;  // a Text: the status line
    ObjectRef myCanvas;  // the panel that carries it
    std::optional<std::string> nextSceneName;  // none: the current scene stays
    int initialisingCount = 0;
    int initialisingMax = 20;
    bool hideUIAfterCheck = false;

    void start() override;
    void continueWithAR();
    void handleUnsupported();

private:
    Routine check();
    void set_status(const std::string& text) const;
};

}  // namespace lbar::shell

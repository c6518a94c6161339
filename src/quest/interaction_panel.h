#pragma once
// The encounter panel: announces a find with a banner for a few seconds; the photo
// scoring shows its success and try-again titles.
#include "platform/component.h"

namespace lbar::quest {

class InteractionPanel : public Component {
public:
    ObjectRef targetFound;    // the "found" banner
    ObjectRef successTitle;   // shown after a good photo
    ObjectRef tryAgainTitle;  // shown after a failed photo
    ObjectRef photoButton;
    float timoutTime = 3;     // seconds the banner stays after a find
    float ghostFoundTimeOut = 0;

    void update() override;

    void Detected();
    // A photo is being taken: the banner goes at once.
    void HideDetectedFast();
    void ShowForGameView() {}
    void HideForNormalView() {}
};

}  // namespace lbar::quest

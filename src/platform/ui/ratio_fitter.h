#pragma once
// Keeps a UI rectangle at an aspect ratio (width / height) by resizing it.
#include <string>

#include "platform/component.h"

namespace lbar {

class AspectRatioFitter : public Component {
public:
    // "None", "WidthControlsHeight", "HeightControlsWidth", "FitInParent", "EnvelopeParent".
    std::string aspectMode = "None";
    float aspectRatio = 1;

    void late_update() override { apply(); }
    void apply();
};

}  // namespace lbar

#pragma once
// Starts the experience that the host or the start screens chose for the intro to
// lead into (the settings text "LBARScene"): a tour scene by name, the first tour
// scene for "ARTour", the quest for "ARGame", or an experience the content lists as
// a scene of its own.
#include <optional>
#include <string>
#include <vector>

#include "platform/component.h"

namespace lbar::geo {

class LBARSceneLauncher : public Component {
public:
    std::string tourScene = "P03Panorama";
    std::string gameScene = "ARGame";
    // Experiences that are scenes of their own, entered by their name (the start
    // screen's AR experiences).
    std::vector<std::string> experienceScenes;
    // The scene last launched, none before the first launch or after a bad choice.
    std::optional<std::string> launchedScene;

    void start() override { Launch(); }
    // Loads the chosen experience's scene; an unknown or missing choice is logged and
    // the current scene stays.
    void Launch();

    // The scene for an experience name, none when the name is no experience.
    std::optional<std::string> scene_for(const std::string& experience) const;
};

}  // namespace lbar::geo

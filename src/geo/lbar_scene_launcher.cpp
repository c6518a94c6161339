#include "geo/lbar_scene_launcher.h"

#include "geo/builtin_config.h"
#include "geo/lbar_global_settings.h"
#include "platform/engine.h"
#include "platform/settings_store.h"

namespace lbar::geo {

std::optional<std::string> LBARSceneLauncher::scene_for(const std::string& experience) const {
    if (experience == "ARTour") return tourScene;
    if (experience == "ARGame") return gameScene;
    for (const SceneObjectMapping& m : builtin_scene_object_mapping())
        if (experience == m.scene) return experience;
    for (const std::string& scene : experienceScenes)
        if (experience == scene) return experience;
    return std::nullopt;
}

void LBARSceneLauncher::Launch() {
    launchedScene.reset();
    auto choice = engine().settings().get_text("LBARScene");
    if (!choice) {
        // Nothing chosen yet (a first run from the launcher): the tour is the default.
        log().warning("LBARSceneLauncher: no experience chosen (settings text \"LBARScene\"); starting the tour");
        choice = "ARTour";
    }
    auto scene = scene_for(*choice);
    if (!scene) {
        log().error("LBARSceneLauncher: unknown experience \"" + *choice + "\" in \"LBARScene\"");
        return;
    }
    launchedScene = scene;
    if (LBARGlobalSettings::runInDemoMode) {
        // The demo start follows the scene actually opened: "ARTour", or no choice at
        // all, names no scene of its own. The instance writes the scene mapping first.
        LBARGlobalSettings::GetInstance();
        LBARGlobalSettings::SetARViewingCoordsForDemoMode(*scene);
    }
    engine().load_scene(*scene);
}

}  // namespace lbar::geo

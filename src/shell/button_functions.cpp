/*
 * Both operations load a scene outright; restarting simply loads the active scene by name.
 */
#include "shell/button_functions.h"

#include "platform/engine.h"

namespace lbar::shell {

void ButtonFunctions::StartAnyScene(const std::string& scene_name) { engine().load_scene(scene_name); }

void ButtonFunctions::RestartScene() { engine().load_scene(engine().active_scene_name()); }

}  // namespace lbar::shell

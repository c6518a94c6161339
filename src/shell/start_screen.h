#pragma once
// The launcher inside the module: asks for the permissions, starts the location
// provider, shows the run-mode switches and the magnetic declination, and offers a
// game configuration for the quest and a list of AR experiences to enter.
#include <string>

#include "platform/component.h"

namespace lbar {
class Dropdown;
}

namespace lbar::shell {

class StartScript : public Component {
public:
    // The declination's text field and the two choice lists, found when the screen starts.
    ObjectRef MD;
    ObjectRef GameConfigDropdown;
    ObjectRef ARConfigDropdown;

    void start() override;

    void SetMD();
    void ReturnToStart();
    void OpenSceneList();
    void StartHybridScene();
    void StartScene(const std::string& scene_name);
    void StartLBAR(const std::string& scene_name);
    void StartAnyScene(const std::string& scene_name);
    void StartAR(const std::string& scene_name);
    void SetMode(const std::string& debug);
    void SetupToggleOnChange(bool debug);
    void DemoModeToggleOnChange(bool demoMode);
    void MockGPSToggleOnChange(bool useMockGPS);
    void StartGame(const std::string& scene_name);
    void StartARFromDropdown();
    void PopulateDropdown();
    void PopulateARDropdown();

private:
    // The list on the object of that name, kept in `ref`; an error when there is none.
    Dropdown& find_list(ObjectRef& ref, const char* name);
    // The list kept in `ref` since the screen started, and its chosen entry's text.
    std::string chosen_text(const ObjectRef& ref, const char* name) const;
};

}  // namespace lbar::shell

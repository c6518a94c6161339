#pragma once
// Receives the host app's messages: starts experiences, switches run modes, takes
// configuration texts, and loads scenes at once or in the background.
#include <string>

#include "platform/component.h"

namespace lbar::shell {

class ARManager : public Component {
public:
    void StartAR(const std::string& scene_name);
    void StartAnyScene(const std::string& scene_name);
    void ReturnFromARScene(const std::string& a);
    void SetDemoMode(const std::string& flag);
    void SetLinearMode(const std::string& flag);
    void SetDebugMode(const std::string& debug);
    void SetUseAsynch(const std::string& asynchMode);
    void SetInRangeOn(const std::string& inRangeOn);
    void SetInRangeOff(const std::string& inRangeOff);
    void SetLBARCcnfig(const std::string& configString);
    void SetGameCcnfig(const std::string& configString);
    Routine LoadSceneAsynch();

private:
    void LoadIntroScene();
};

}  // namespace lbar::shell

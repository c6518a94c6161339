#include "shell/register_shell_types.h"

#include "shell/ar_manager.h"
#include "shell/button_functions.h"
#include "shell/host_control_receiver.h"

namespace lbar::shell {

void register_shell_types(TypeRegistry& types) {
    types.add<ARManager>("ARManager")
        .op("StartAR", &ARManager::StartAR)
        .op("StartAnyScene", &ARManager::StartAnyScene)
        .op("ReturnFromARScene", &ARManager::ReturnFromARScene)
        .op("SetDemoMode", &ARManager::SetDemoMode)
        .op("SetLinearMode", &ARManager::SetLinearMode)
        .op("SetDebugMode", &ARManager::SetDebugMode)
        .op("SetUseAsynch", &ARManager::SetUseAsynch)
        .op("SetInRangeOn", &ARManager::SetInRangeOn)
        .op("SetInRangeOff", &ARManager::SetInRangeOff)
        .op("SetLBARCcnfig", &ARManager::SetLBARCcnfig)
        .op("SetGameCcnfig", &ARManager::SetGameCcnfig)
        .routine("LoadSceneAsynch", &ARManager::LoadSceneAsynch);
    types.add<ButtonFunctions>("ButtonFunctions")
        .op("StartAnyScene", &ButtonFunctions::StartAnyScene)
        .op("RestartScene", &ButtonFunctions::RestartScene);
    types.add<HostControlReceiver>("HostControlReceiver").op("HandleControl", &HostControlReceiver::HandleControl);
}

}  // namespace lbar::shell

#pragma once
// The module as a whole: its component types and its process-wide state.
#include "platform/engine.h"
#include "platform/registry.h"

namespace lbar {

// Every component type of the module and of the engine layer, in one list.
void register_module_types(TypeRegistry& types);

// One run of the module on an engine: a fresh process as far as the module's
// process-wide state is concerned. The process-wide settings reach the engine's
// services while the session lives.
class ModuleSession {
public:
    explicit ModuleSession(Engine& engine);
    ~ModuleSession();
    ModuleSession(const ModuleSession&) = delete;
    ModuleSession& operator=(const ModuleSession&) = delete;
};

}  // namespace lbar

#pragma once
// The module as a whole: its component types and its process-wide state.
#include <string>
#include <vector>

#include "platform/content.h"
#include "platform/engine.h"
#include "platform/registry.h"

namespace lbar {

// Every component type of the module and of the engine layer, in one list.
void register_module_types(TypeRegistry& types);

// What the module needs of a content folder beyond the shape of its scenes and
// templates (Content::validate): the resources it cannot run without. Each problem
// names the file and what is wrong.
std::vector<std::string> module_content_problems(const Content& content);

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

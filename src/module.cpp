#include "module.h"

#include "geo/lbar_global_settings.h"
#include "geo/register_geo_types.h"
#include "photo/register_photo_types.h"
#include "platform/physics/rigidbody.h"
#include "platform/platform_types.h"
#include "quest/register_quest_types.h"
#include "shell/register_shell_types.h"

namespace lbar {

void register_module_types(TypeRegistry& types) {
    register_platform_types(types);
    geo::register_geo_types(types);
    shell::register_shell_types(types);
    photo::register_photo_types(types);
    quest::register_quest_types(types);
}

ModuleSession::ModuleSession(Engine& engine) {
    geo::LBARGlobalSettings::ResetProcessState();
    geo::LBARGlobalSettings::AttachEngine(&engine);
    register_physics(engine);
}

ModuleSession::~ModuleSession() {
    geo::LBARGlobalSettings::AttachEngine(nullptr);
    geo::LBARGlobalSettings::ResetProcessState();
}

}  // namespace lbar

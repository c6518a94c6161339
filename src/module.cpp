/*
 * Registers the component types, checks a content folder for what the module cannot run without,
 * and brackets one run with a reset of the process-wide settings. The content check gathers its
 * findings in a list and leaves the decision to the caller. The session's constructor hands the
 * engine to the settings and its destructor takes it away again, so the engine must outlive the
 * session.
 */
#include "module.h"

#include "creatures/register_creature_types.h"
#include "geo/lbar_global_settings.h"
#include "geo/register_geo_types.h"
#include "photo/register_photo_types.h"
#include "platform/ar/reference_images.h"
#include "platform/content.h"
#include "platform/physics/rigidbody.h"
#include "platform/platform_types.h"
#include "quest/register_quest_types.h"
#include "shell/register_shell_types.h"
#include "spotter/register_spotter_types.h"

namespace lbar {

namespace {

struct RequiredResource {
    const char* path;
    const char* what;
};

// The module's settings read the quest configuration when they are first used, and
// nothing of the module works without them.
constexpr RequiredResource kRequiredResources[] = {
    {"game_configs/full", "the quest configuration, a JSON text read when the module's settings are first used"},
};

}  // namespace

void register_module_types(TypeRegistry& types) {
    register_platform_types(types);
    geo::register_geo_types(types);
    shell::register_shell_types(types);
    photo::register_photo_types(types);
    quest::register_quest_types(types);
    spotter::register_spotter_types(types);
    creatures::register_creature_types(types);
}

std::vector<std::string> module_content_problems(const Content& content) {
    std::vector<std::string> problems;
    for (const auto& r : kRequiredResources) {
        const std::string need = std::string("; the module needs it: ") + r.what;
        const std::string name = std::string("the resource \"") + r.path + "\"";
        // A missing file is reported by the path it was expected at, an unreadable one by the path
        // where it was found.
        const auto file = content.resource_file(r.path);
        if (!file)
            problems.push_back((content.root() / "resources" / r.path).string() + ".json: " + name + " is missing" +
                               need);
        else if (!content.text_resource(r.path))
            problems.push_back(file->string() + ": " + name + " cannot be read" + need);
    }
    // The reference-image library is optional; a broken one is not.
    try {
        // Called for its checks alone: the result is dropped. A ContentError becomes one more
        // entry in the list, while another kind of exception leaves this function.
        read_reference_images(content);
    } catch (const ContentError& e) {
        problems.push_back(e.what());
    }
    return problems;
}

ModuleSession::ModuleSession(Engine& engine) {
    geo::LBARGlobalSettings::ResetProcessState();
    geo::LBARGlobalSettings::AttachEngine(&engine);
    register_physics(engine);
}

// Reverses the constructor: the engine pointer goes first, then the state. Sessions must not
// overlap, because the first to end would detach the engine of the other.
ModuleSession::~ModuleSession() {
    geo::LBARGlobalSettings::AttachEngine(nullptr);
    geo::LBARGlobalSettings::ResetProcessState();
}

}  // namespace lbar

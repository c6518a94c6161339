/*
 * Opens the folder first, then checks the opened content against a type registry that lives only
 * for the constructor, so just the content and its problem texts stay.
 */
#include "sim/checked_content.h"

#include "module.h"
#include "platform/registry.h"
#include "sim/checks.h"
#include "sim/scenario.h"

namespace lbar::sim {

namespace {

Content open_folder(const std::filesystem::path& dir) {
    try {
        return Content(dir);
    } catch (const ContentError& e) {
        throw ScenarioError(e.what());
    }
}

}  // namespace

CheckedContent::CheckedContent(const std::filesystem::path& dir) : content_(open_folder(dir)) {
    TypeRegistry types;
    register_module_types(types);
    problems_ = content_problems(content_, types);
}

}  // namespace lbar::sim

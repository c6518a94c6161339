// The C API's life cycle: version, options, create, destroy, the last error. Every
// entry point runs its body guarded: nothing lets an exception out.
#include <filesystem>
#include <memory>

#include "api/api_error.h"
#include "api/api_module.h"
#include "api/api_options.h"
#include "lbar/lbar.h"
#include "sim/checked_content.h"

using namespace lbar::api;

lbar_module* lbar::api::create(const lbar_options* options, std::shared_ptr<const sim::CheckedContent> content) {
    return guarded("lbar_create", static_cast<lbar_module*>(nullptr), [&] {
        CreateSetup setup = read_options(options);
        std::error_code ec;
        if (content && std::filesystem::equivalent(setup.options.content_dir, content->content().root(), ec))
            setup.options.content = std::move(content);
        // The host owns the module from here until lbar_destroy.
        return std::make_unique<lbar_module>(std::move(setup)).release();
    });
}

extern "C" {

LBAR_API const char* lbar_version(void) { return LBAR_VERSION; }

LBAR_API void lbar_options_init(lbar_options* options) {
    if (!options) {
        set_last_error("lbar_options_init", "options is NULL");
        return;
    }
    *options = default_options();
}

LBAR_API lbar_module* lbar_create(const lbar_options* options) { return create(options, nullptr); }

LBAR_API void lbar_destroy(lbar_module* module) {
    if (!module) return;
    guarded_void("lbar_destroy", [&] {
        if (module->in_step())
            fail(LBAR_ERROR_STATE,
                 "called from a callback during a step; ignored: destroy the module after the step returns");
        const std::unique_ptr<lbar_module> owned(module);
    });
}

LBAR_API const char* lbar_last_error(void) { return last_error(); }

}

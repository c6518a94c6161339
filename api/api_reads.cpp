// Reading the module: the settings store and probes, as JSON texts kept in the module.
#include <string>

#include "api/api_error.h"
#include "api/api_module.h"
#include "lbar/lbar.h"
#include "platform/json.h"
#include "platform/settings_store.h"
#include "sim/probes.h"

using namespace lbar::api;
using lbar::SettingsStore;

namespace {

// The entry under `key` when it holds that type; NOT_FOUND naming the key otherwise.
SettingsStore::Entry entry_of(lbar_module& m, const std::string& key, SettingsStore::Type type) {
    // A missing key and a key of another type both end as LBAR_ERROR_NOT_FOUND; only the text
    // tells them apart.
    const auto entry = m.live().settings().get(key);
    if (!entry) fail(LBAR_ERROR_NOT_FOUND, "key \"" + key + "\" is not in the settings store");
    const auto held = SettingsStore::type_of(*entry);
    // No conversion is made: an integer asked for as a float is refused, even where the value
    // would fit. The callers rely on this test, as their std::get on the result would otherwise
    // throw and be reported as an internal error.
    if (held != type)
        fail(LBAR_ERROR_NOT_FOUND, "key \"" + key + "\" holds " + (held == SettingsStore::Type::Int ? "an " : "a ") +
                                       SettingsStore::type_name(held) + ", not " +
                                       (type == SettingsStore::Type::Int ? "an " : "a ") +
                                       SettingsStore::type_name(type));
    return *entry;
}

template <class T>
T* out_argument(T* value) {
    if (!value) fail(LBAR_ERROR_ARGUMENT, "value is NULL");
    return value;
}

}  // namespace

extern "C" {

LBAR_API int lbar_get_int(lbar_module* module, const char* key, int64_t* value) {
    return guarded_code("lbar_get_int", [&] {
        lbar_module& m = module_argument(module);
        const std::string k = text_argument(key, "key");
        // Checked before the lookup, so a NULL value is an argument error even when the key is
        // missing too. On any failure *value is left as it was, because the entry is fetched
        // before the assignment.
        int64_t* out = out_argument(value);
        *out = std::get<std::int64_t>(entry_of(m, k, SettingsStore::Type::Int));
        return LBAR_OK;
    });
}

LBAR_API int lbar_get_float(lbar_module* module, const char* key, float* value) {
    return guarded_code("lbar_get_float", [&] {
        lbar_module& m = module_argument(module);
        const std::string k = text_argument(key, "key");
        float* out = out_argument(value);
        *out = std::get<float>(entry_of(m, k, SettingsStore::Type::Float));
        return LBAR_OK;
    });
}

// The text handed back lives in one slot of the module, whatever the key. The next successful call
// replaces it, so a host that compares two keys must copy the first text before asking for the
// second.
LBAR_API int lbar_get_text(lbar_module* module, const char* key, const char** value) {
    return guarded_code("lbar_get_text", [&] {
        lbar_module& m = module_argument(module);
        const std::string k = text_argument(key, "key");
        const char** out = out_argument(value);
        *out = m.keep_value(std::get<std::string>(entry_of(m, k, SettingsStore::Type::Text)));
        return LBAR_OK;
    });
}

// NULL means failure, with the reason in lbar_last_error(). The JSON has its own slot, so
// lbar_get_text and lbar_probe leave it alone.
LBAR_API const char* lbar_settings_json(lbar_module* module) {
    return guarded("lbar_settings_json", static_cast<const char*>(nullptr), [&] {
        lbar_module& m = module_argument(module);
        return m.keep_settings(lbar::to_json(lbar::sim::settings_snapshot(m.live().settings())));
    });
}

LBAR_API const char* lbar_probe(lbar_module* module, const char* target) {
    return guarded("lbar_probe", static_cast<const char*>(nullptr), [&] {
        lbar_module& m = module_argument(module);
        const std::string t = text_argument(target, "target");
        // Filled by probe_value with the reason when there is no value, and passed on as the
        // error's text.
        std::string why;
        const auto value = m.live().probe_value(t, why);
        if (!value) fail(LBAR_ERROR_NOT_FOUND, why);
        return m.keep_probe(lbar::to_json(*value));
    });
}

}

// The host's SetLBARCcnfig text: a JSON object of texts, stored whole in the settings
// or not at all.
#include <map>
#include <string>

#include "fuzz/fuzz_support.h"
#include "platform/content.h"
#include "platform/engine.h"
#include "platform/json.h"
#include "platform/object.h"
#include "platform/settings_store.h"
#include "shell/ar_manager.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace lbar;
    // The content, engine and manager are built once and serve every input, so the settings store
    // carries over from one input to the next.
    static const fuzz::ScratchDir dir("lbar-config");
    static const Content content(fuzz::builtin_content());
    static fuzz::ModuleEngine module(content, dir.path() / "appdata");
    static shell::ARManager& manager = module.engine().create_object("ARManager").add_component<shell::ARManager>();
    SettingsStore& store = module.settings();
    // Entries of the previous input must go first, or they would count as members of this
    // configuration.
    for (const auto& [key, entry] : store.all()) store.remove(key);

    const std::string text(fuzz::as_text(data, size));
    bool stored = true;
    try {
        manager.SetLBARCcnfig(text);
    } catch (const JsonError&) {
        // Only a JsonError counts as a refusal. The expected map then stays empty, so a single
        // entry left in the store is reported.
        stored = false;
    }
    // What the store should hold: every member's text, a repeated key its last one.
    std::map<std::string, std::string> expected;
    if (stored) {
        const Value config = parse_json(text);
        for (const auto& [key, value] : config.as_object()) expected[key] = value.as_string();
    }
    const auto entries = store.all();
    // Equal counts, together with each stored key being found below, mean that nothing is missing
    // or extra. For {"a":"1","b":"2"} the store must hold exactly two entries.
    if (entries.size() != expected.size())
        fuzz::property_failed(stored ? "the store lacks members of the configuration" : "a refused configuration left entries",
                              std::to_string(expected.size()) + " entries", std::to_string(entries.size()));
    for (const auto& [key, entry] : entries) {
        const auto it = expected.find(key);
        const auto* got = std::get_if<std::string>(&entry);
        // get_if gives null when the entry holds another type, so a number stored in place of a
        // text fails as well.
        if (it == expected.end() || !got || *got != it->second)
            fuzz::property_failed("a stored member differs from the configuration", key,
                                  got ? *got : std::string("not a text"));
    }
    return 0;
}

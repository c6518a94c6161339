// The saved quest progress kept in the settings store: what reads writes back the
// same, and applies to the built-in content's quest.
#include "fuzz/fuzz_support.h"
#include "platform/content.h"
#include "platform/json.h"
#include "quest/marker_table.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace lbar;
    // The built-in content's quest, as a run reads it.
    static const quest::GameConfig config =
        quest::read_game_config(*Content(fuzz::builtin_content()).text_resource("game_configs/full"));
    quest::SavedState state;
    try {
        state = quest::read_saved_state(fuzz::as_text(data, size));
    } catch (const JsonError&) {
        return 0;
    }
    const std::string written = quest::write_saved_state(state);
    quest::SavedState again;
    try {
        again = quest::read_saved_state(written);
    } catch (const JsonError& e) {
        fuzz::property_failed("written progress does not read back", written, e.what());
    }
    if (again != state) fuzz::property_failed("written progress reads back otherwise", written, quest::write_saved_state(again));
    quest::MarkerTable table = quest::quest_markers(config);
    quest::apply_saved_state(table, state);
    const quest::SavedState applied = quest::collect_state(table);
    for (const auto& [id, entry] : applied) {
        const auto it = state.find(id);
        if (it != state.end() && !(it->second == entry))
            fuzz::property_failed("a marker did not take its saved progress", id, quest::write_saved_state(applied));
    }
    return 0;
}

// The quest configuration a quest author writes: read whole or not at all, then made
// into the quest's marker table and saved progress.
#include "fuzz/fuzz_support.h"
#include "platform/json.h"
#include "quest/marker_table.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace lbar;
    try {
        const quest::GameConfig config = quest::read_game_config(fuzz::as_text(data, size));
        for (const auto& [name, marker] : config) {
            if (!marker) fuzz::property_failed("a record without its marker", "a marker", name);
            quest::GameNavMarker copy = *marker;
            quest::set_geo_object_defaults(copy);
        }
        quest::MarkerTable table = quest::quest_markers(config);
        (void)to_json(quest::to_value(table));
        // The progress of any configuration reads back as written.
        const std::string saved = quest::write_saved_state(table);
        const quest::SavedState state = quest::read_saved_state(saved);
        if (quest::write_saved_state(state) != saved)
            fuzz::property_failed("saved progress reads back otherwise", saved, quest::write_saved_state(state));
        quest::apply_saved_state(table, state);
    } catch (const JsonError&) {
    }
    return 0;
}

// The scenario file: read whole as a run does, and checked problem by problem as
// `lbar check` does.
#include "fuzz/fuzz_support.h"
#include "sim/scenario.h"

#include <algorithm>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace lbar;
    static const fuzz::ScratchDir dir("scenario");
    const std::string text(fuzz::as_text(data, size));
    bool read = false;
    try {
        const sim::Scenario s = sim::read_scenario_text(text, "fuzz.json");
        (void)s.time_limit();
        // GPX files are found from another folder in the two forms.
        read = std::none_of(s.events.begin(), s.events.end(),
                            [](const sim::ScenarioEvent& e) { return e.kind == sim::ScenarioEvent::Kind::Gpx; });
    } catch (const sim::ScenarioError&) {
    }
    const auto file = dir.path() / "scenario.json";
    fuzz::write_bytes(file, text);
    std::vector<std::string> problems;
    try {
        (void)sim::check_scenario_file(file, problems);
    } catch (const sim::ScenarioError&) {
        problems.emplace_back("thrown");
    }
    // The check reads no less than a run: what runs has no problem to report.
    if (read && !problems.empty()) fuzz::property_failed("a readable scenario has problems", "none", problems.front());
    return 0;
}

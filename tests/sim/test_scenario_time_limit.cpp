#include <gtest/gtest.h>

#include "sim/scenario.h"

namespace lbar::sim {
namespace {

TEST(ScenarioTimeLimit, EveryRunEndsAndAtTheLatestAfterADay) {
    const struct {
        const char* scenario;
        double limit;
    } cases[] = {
        {R"({"duration": 12.5, "until_scene": "End"})", 12.5},
        // Waiting for a scene that never comes once ran for ever.
        {R"({"until_scene": "End"})", kMaxSimulatedSeconds},
        {R"({"events": [{"at": 3, "probe": "@time"}, {"at": 86400, "probe": "@time"}]})", 86401},
        {R"({})", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scenario);
        EXPECT_EQ(read_scenario_text(c.scenario, "t.json").time_limit(), c.limit);
    }
}

}  // namespace
}  // namespace lbar::sim

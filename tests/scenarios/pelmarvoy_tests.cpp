// The quest object selection as a player goes through it: the host opens the animal
// selection, a button picks one, the AR scene finds the floor and places that animal
// with a tap, and its badge is collected; a choice the scene has no record for places
// the scene's own object and collects nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "scenarios/scenario_harness.h"

namespace lbar::scenario_test {
namespace {

constexpr const char* kSearching = "Searching for surface to place object...";
constexpr const char* kTapToPlace = "Tap to place the AR experience on the anchor point";

// How many top objects of the active scene have that name, as @scene lists them.
int top_objects_named(const Json& scene_probe, const std::string& name) {
    const auto& objects = scene_probe["value"]["objects"];
    return static_cast<int>(std::count_if(objects.begin(), objects.end(),
                                          [&](const Json& o) { return o["name"] == name; }));
}

TEST(Pelmarvoy, TheHostOpensTheSelectionAndThePickedAnimalIsPlacedOnceAndItsBadgeCollected) {
    Workspace ws;
    const auto r = run_in(ws, scenario("pelmarvoy_road.json"));
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.scene_names(), (std::vector<std::string>{"Start", "IntroLBARScene", "InitLBARScene",
                                                         "PelmarvoySelect", "AR-pelmarvoy"}));
    EXPECT_EQ(r.report["settings"]["pelvoyid"]["value"], "tui");
    EXPECT_TRUE(r.logged("info", "FOUND match: tui"));

    // Searching, found, lost, found again, placed.
    std::vector<std::string> lines;
    for (const auto& p : r.probes("Canvas/UIText")) lines.push_back(p["value"]["text"]);
    EXPECT_EQ(lines, (std::vector<std::string>{kSearching, kTapToPlace, kSearching, kTapToPlace, "AR placed!"}));
    std::vector<bool> indicator;
    for (const auto& p : r.probes("PlacementIndicator")) indicator.push_back(p["value"]["activeInHierarchy"]);
    EXPECT_EQ(indicator, (std::vector<bool>{false, true, false, true, false}));

    // The tui stands where the indicator last stood, turned as it was.
    const auto tui = r.probes("tui");
    ASSERT_EQ(tui.size(), 1u);
    EXPECT_EQ(tui[0]["value"]["position"], r.probes("PlacementIndicator").at(3)["value"]["position"]);
    EXPECT_EQ(tui[0]["value"]["rotation"], r.probes("PlacementIndicator").at(3)["value"]["rotation"]);
    const auto scenes = r.probes("@scene");
    ASSERT_EQ(scenes.size(), 2u);
    EXPECT_EQ(top_objects_named(scenes[1], "tui"), 1) << "the second tap placed nothing";
    EXPECT_EQ(top_objects_named(scenes[1], "kiwi"), 0) << "the scene's own object gave way to the choice";

    // Its badge, and the host told once.
    EXPECT_EQ(r.probes("BadgeCanvas/BadgeImage").at(0)["value"]["sprite"], "pelmarvoy/badges/tui");
    EXPECT_EQ(r.report["host_messages"], Json::parse(R"(["BadgeCollected:tui"])"));
    EXPECT_EQ(r.probes("BadgeCanvas").at(0)["value"]["activeInHierarchy"], false) << "closed";

    // The start canvas stays until the session tracks, however the placing goes.
    const auto start = r.probes("GameStartCanvas");
    ASSERT_EQ(start.size(), 3u);
    EXPECT_EQ(start[0]["value"]["activeInHierarchy"], true);
    EXPECT_EQ(start[1]["value"]["activeInHierarchy"], true) << "placed, still initialising";
    EXPECT_EQ(start[2]["value"]["activeInHierarchy"], false);
    EXPECT_EQ(r.probes("@ar").at(0)["value"]["state"], "tracking");
    EXPECT_TRUE(r.report["errors"].empty()) << r.report["errors"].dump();
}

TEST(Pelmarvoy, AChoiceWithoutARecordPlacesTheScenesOwnObjectAndCollectsNoBadge) {
    Workspace ws;
    const auto r = run_in(ws, scenario("pelmarvoy_no_entry.json"));
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_TRUE(r.logged("info", "did NOT find any matching to player prefs: moa"));
    EXPECT_EQ(top_objects_named(r.probes("@scene").at(0), "kiwi"), 1);
    EXPECT_EQ(r.probes("#CheckForBadge").at(0)["value"]["activeInHierarchy"], true) << "the placed screen shows";
    EXPECT_EQ(r.probes("BadgeCanvas").at(0)["value"]["activeInHierarchy"], false);
    EXPECT_TRUE(r.report["host_messages"].empty());
    const auto og = r.probes("#ARTapToPlaceOG:ARTapToPlaceOG").at(0)["value"];
    EXPECT_EQ(og["objectToPlace"], "pelmarvoy/kiwi");
    EXPECT_EQ(og["objectPlaced"], true);
    EXPECT_TRUE(r.report["errors"].empty()) << r.report["errors"].dump();
}

}  // namespace
}  // namespace lbar::scenario_test

// The spotter game through the real binary, as a visitor plays it: a printed picture
// found, its marker popping, taps on the floor, the photo, fun-fact and continue
// buttons, and an anchoring marker.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "scenarios/scenario_harness.h"

namespace lbar::scenario_test {
namespace {

TEST(SpotterRoad, APictureFoundPopsTapsPlaceToTheLimitAndTheButtonsLeadToTheNextPicture) {
    Workspace ws;
    const auto content = std::string(LBAR_SCENARIO_DIR) + "/content/spotter";
    const auto r = run_in(ws, scenario("spotter_road.json"), {"--content", content});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_TRUE(r.report["errors"].empty()) << r.report["errors"].dump();
    EXPECT_TRUE(r.error_texts().empty());

    const auto game = r.probes("Game:SpotterGameSystem");
    ASSERT_EQ(game.size(), 6u);
    const auto g = [&](std::size_t i) { return game[i]["value"]; };
    // Found and popped in front of the camera; the line counts what may be placed.
    EXPECT_EQ(g(0)["CurrentTrackedMarker"], "Trackable kiwi 1");
    EXPECT_EQ(g(0)["currentActivationPop"], "ActivationPop_kiwi");
    EXPECT_EQ(g(0)["placingText"], "Tap to place a kiwi(0/3)");
    EXPECT_EQ(r.probes("Canvas/PlacingText")[0]["value"]["text"], "Tap to place a kiwi(0/3)");
    EXPECT_EQ(r.probes("Indicator")[0]["value"]["active"], true);
    const auto effects = r.of_type("effect");
    const auto sounds = r.of_type("sound");
    ASSERT_EQ(sounds.size(), 2u) << "once when found, once more after Continue";
    EXPECT_EQ(sounds[0]["clip"], "pop");
    ASSERT_EQ(effects.size(), 2u);
    EXPECT_EQ(effects[0]["name"], "sparkle");

    // A tap and a held finger place one copy each.
    EXPECT_EQ(g(1)["PlacedPrefabList"], Json::parse(R"(["Bug", "Bug"])"));
    // Two more taps: the third copy reaches the limit and the fourth tap places nothing.
    EXPECT_EQ(g(2)["PlacedPrefabList"], Json::parse(R"(["Bug", "Bug", "Bug"])"));
    EXPECT_EQ(g(2)["activityComplete"], true);
    EXPECT_EQ(r.probes("Canvas/PhotoCanvas")[0]["value"]["active"], true);
    EXPECT_EQ(r.probes("Indicator")[1]["value"]["active"], false);

    // The photo, then the fun fact: the session is reset, so the picture still in view
    // is found afresh (the host hears again) and its copies go; it does not pop again.
    EXPECT_TRUE(std::filesystem::exists(r.out_dir / "appdata" / "spotter_photo.png"));
    EXPECT_EQ(r.probes("Canvas/FunFact/Title")[0]["value"]["text"], "Kiwi fact");
    EXPECT_EQ(r.probes("Canvas/FunFact/Title")[0]["value"]["activeInHierarchy"], true);
    EXPECT_EQ(g(3)["CurrentTrackedMarker"], "Trackable kiwi 2");
    EXPECT_TRUE(g(3)["PlacedPrefabList"].empty());
    EXPECT_GT(sounds[1]["frame"].get<int>(), r.probes("Canvas/FunFact/Title")[0]["frame"].get<int>())
        << "the second pop comes only after Continue";

    // Continue: the same picture counts as a new one and pops again.
    EXPECT_EQ(g(4)["CurrentTrackedMarker"], "Trackable kiwi 3");
    // The tui anchors its bird on the picture: nothing to tap, the activity complete.
    EXPECT_EQ(g(5)["currentActivationPop"], "ActivationPop_tui");
    EXPECT_EQ(g(5)["PlacedPrefabList"], Json::parse(R"(["Bird"])"));
    EXPECT_EQ(g(5)["activityComplete"], true);
    EXPECT_EQ(r.probes("#ARTapToPlaceObject:ARTapToPlaceObject")[0]["value"]["placementPoseIsValid"], false);

    const std::vector<std::string> messages(4, "UNITY MESSAGE RECEIVED!");
    EXPECT_EQ(r.report["host_messages"].get<std::vector<std::string>>(), messages)
        << "found, found afresh after the fun fact, after Continue, the tui";
}

}  // namespace
}  // namespace lbar::scenario_test

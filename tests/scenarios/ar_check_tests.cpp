// End-to-end: the AR check on the way into the AR scenes, and the scenes it leads to.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "scenarios/scenario_harness.h"

namespace lbar::scenario_test {
namespace {

// The AR check's log lines, without their tag, with the frames they came in.
struct CheckLine {
    long long frame;
    std::string text;
};
std::vector<CheckLine> check_lines(const RunResult& r) {
    const std::string tag = "CheckArAvailability: ";
    std::vector<CheckLine> out;
    for (const auto& e : r.of_type("log")) {
        const auto text = e["text"].get<std::string>();
        if (text.starts_with(tag)) out.push_back({e["frame"].get<long long>(), text.substr(tag.size())});
    }
    return out;
}

long long first_frame_of_scene(const RunResult& r, const std::string& name) {
    for (const auto& e : r.of_type("scene"))
        if (e["name"] == name) return e["frame"].get<long long>();
    return -1;
}

TEST(ArCheck, OnTheWayIntoATourSceneAReadyPhoneIsToldOnceAndThePanelGoes) {
    Workspace ws;
    const auto r = run_in(ws, scenario("ar_check_tour.json"));
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.scene_names(), (std::vector<std::string>{"Start", "IntroLBARScene", "InitLBARScene", "P16TaruvaleGeyser"}));

    const auto lines = check_lines(r);
    std::vector<std::string> texts;
    for (const auto& l : lines) texts.push_back(l.text);
    EXPECT_EQ(texts, (std::vector<std::string>{"Availability check finished, state: ready",
                                               "AR supported on this device", "Continue with AR"}));
    // The scene becomes active at the end of a frame; its components start in the next,
    // and the phone's availability check takes one frame (the default check_frames).
    const long long entered = first_frame_of_scene(r, "P16TaruvaleGeyser");
    for (const auto& l : lines) EXPECT_EQ(l.frame, entered + 2) << "the check decides once its one frame is over";

    const Json panel = r.probes("ARCheck/ARCheckPanel").at(0)["value"];
    EXPECT_EQ(panel["active"], false) << "hideUIAfterCheck hides the panel";
    EXPECT_EQ(r.probes("ARCheck/ARCheckPanel/Banner/StatusText").at(0)["value"]["text"], "AR supported");
    const Json check = r.probes("#CheckArAvailability:CheckArAvailability").at(0)["value"];
    EXPECT_EQ(check["nextSceneName"], nullptr) << "the tour scene stays";
    EXPECT_EQ(check["hideUIAfterCheck"], true);
    EXPECT_EQ(check["initialisingCount"], 0);
    EXPECT_EQ(r.probes("@scene").at(0)["value"]["name"], "P16TaruvaleGeyser");
    EXPECT_TRUE(r.report["errors"].empty()) << r.report["errors"].dump();
}

TEST(ArCheck, AnARExperienceOfTheListLoadsItsSceneAndDeviceUnsupportedLeadsBackToStart) {
    Workspace ws;
    const auto r = run_in(ws, scenario("ar_check_experiences.json"));
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.scene_names(), (std::vector<std::string>{"Start", "IntroLBARScene", "InitLBARScene",
                                                         "ReleaseTheAnimals", "DeviceUnsupported", "Start"}));
    EXPECT_EQ(r.probes("Canvas/Title").at(0)["value"]["text"], "Release the animals");
    EXPECT_EQ(r.probes("ARCheck/ARCheckPanel").at(0)["value"]["active"], false);
    EXPECT_EQ(check_lines(r).back().text, "Continue with AR");
    EXPECT_NE(r.probes("Canvas/Message").at(0)["value"]["text"].get<std::string>().find("cannot run augmented reality"),
              std::string::npos);
    EXPECT_TRUE(r.report["errors"].empty()) << r.report["errors"].dump();
}

TEST(ArCheck, APhoneWithoutARIsSentToDeviceUnsupported) {
    GTEST_SKIP() << "needs the scenario's device.ar to describe a phone without AR; the simulated "
                    "device can run AR at once until then (the unit tests cover this road)";
}

}  // namespace
}  // namespace lbar::scenario_test

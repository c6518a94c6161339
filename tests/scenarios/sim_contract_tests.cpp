// End-to-end: the simulator's contract with the person writing scenarios: object
// paths, event timing, errors in the report and what the scenario reader refuses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scenarios/scenario_harness.h"

namespace lbar::scenario_test {
namespace {



// Case-sensitive substring test, so an expected message may name only the parts that matter and
// the wording around them can change. An empty needle matches everything.
bool contains(const std::string& text, const std::string& needle) { return text.find(needle) != std::string::npos; }

// Exercises paths whose first segment is `#` plus a component type. The probes below use three
// forms: the type path alone, a child below it (`/Top`), and a single component of the object
// (`:TakePhotoNoGame`), whose own fields then make up the probe's value.
TEST(SimContract, ATypePathFindsTheObjectThatCarriesTheComponent) {
    Workspace ws;
    const auto r = run_in(ws, scenario("sim_contract_photo_by_type.json"));
    ASSERT_EQ(r.exit_code, 0) << r.err;
    // The script's call reached the photo taker: a photo was taken and its card shown.
    EXPECT_FALSE(r.logged("error", "#TakePhotoNoGame")) << ::testing::PrintToString(r.log_texts("error"));
    // The snapshot size is read from the component itself, so it shows that the call changed the
    // photo taker and not merely that the path resolved.
    const auto taker = r.probes("#TakePhotoNoGame:TakePhotoNoGame");
    ASSERT_EQ(taker.size(), 1u) << ::testing::PrintToString(r.error_texts());
    EXPECT_EQ(taker[0]["value"]["snapshot"], Json::parse("[1080, 1080]"));
    const auto rating = r.probes("#PolaroidScript/PhotoRating");
    ASSERT_EQ(rating.size(), 1u) << "the card is shown, so its component finds it";
    EXPECT_EQ(rating[0]["value"]["name"], "PhotoRating");
    EXPECT_EQ(rating[0]["value"]["text"], " ");
    const auto top = r.probes("#MeshRenderer/Top");
    ASSERT_EQ(top.size(), 1u);
    EXPECT_EQ(top[0]["value"]["name"], "Top") << "the statue is the first object drawn; its top is below it";

    // What is not there is said as such.
    const auto errors = r.error_texts();
    // Exactly one entry is expected although the scenario also sends to an unknown type: that
    // failure is checked in the log further down and is not among these texts.
    ASSERT_EQ(errors.size(), 1u) << ::testing::PrintToString(errors);
    EXPECT_TRUE(contains(errors[0], "#TakePhotoNoGame/Nothing")) << errors[0];
    EXPECT_TRUE(contains(errors[0], "\"PhotoController\"")) << errors[0];
    EXPECT_TRUE(r.logged("error", "SendMessage TakeSnap: no component type \"NoSuchType\""));
}

TEST(SimContract, APersonWorksTheFormByControlTypes) {
    Workspace ws;
    const auto content = std::string(LBAR_SCENARIO_DIR) + "/content/ui";
    const auto r = run_in(ws, scenario("sim_contract_form_by_type.json"), {"--content", content});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_TRUE(r.error_texts().empty()) << ::testing::PrintToString(r.error_texts());
    // `at(0)` throws when the probe produced no event, so a missing probe fails the test here
    // instead of reading past the end.
    const auto globals = r.probes("@globals").at(0)["value"];
    EXPECT_EQ(globals["runInDemoMode"], false) << "the first button is the demo switch";
    EXPECT_EQ(globals["markersConfig"], "Bea");
    EXPECT_EQ(globals["debugMode"], false);
    EXPECT_EQ(globals["inRangeOn"], 2.0);
    EXPECT_EQ(r.probes("#InputField/Text").at(0)["value"]["text"], "Bea");
    EXPECT_EQ(r.probes("#Dropdown:Dropdown").at(0)["value"]["value"], 2);
}

TEST(SimContract, AimingAtATypePathFacesTheSameObjectAsItsName) {
    Workspace ws;
    const auto r = run_in(ws, scenario("sim_contract_aim_by_type.json"));
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_TRUE(r.error_texts().empty()) << ::testing::PrintToString(r.error_texts());
    const auto cameras = r.probes("ARCamera");
    // One probe per aim. The two rotations are compared with each other and not with fixed angles,
    // so the check does not depend on where the object stands.
    ASSERT_EQ(cameras.size(), 2u);
    // Only the first two rotation axes are compared; the third is left unchecked.
    for (int axis = 0; axis < 2; ++axis)
        EXPECT_NEAR(cameras[1]["value"]["rotation"][axis].get<double>(),
                    cameras[0]["value"]["rotation"][axis].get<double>(), 0.01);
    // Guards the loop above: if neither aim had any effect, both cameras would still agree. A yaw
    // more than 1 degree away from 90 shows that the camera did turn.
    EXPECT_GT(std::abs(cameras[1]["value"]["rotation"][1].get<double>() - 90), 1.0) << "not still looking east";
}

// Events are ordered by time, and those with equal times keep their order in the file. The fix at
// 1.0 is therefore applied before the probe at 1.0 listed after it, and `@location` comes before
// `@time` at 0.5.
TEST(SimContract, EventsApplyWhenTheirTimeComesWhateverTheirPlaceInTheFile) {
    Workspace ws;
    // Listed out of time order: the walk at 2.0 first, the fix it starts from (1.0) later.
    const auto file = ws.write("out_of_order.json", R"({"start_scene": "Start", "duration": 4.0,
      "events": [
        {"at": 2.0, "walk": {"to": [48.8570, 2.2960], "speed": 10}},
        {"at": 1.5, "probe": "@time"},
        {"at": 0.5, "probe": "@location"},
        {"at": 1.0, "location": [48.8566, 2.2950]},
        {"at": 0.5, "probe": "@time"},
        {"at": 1.0, "probe": "@location"},
        {"at": 3.0, "probe": "@location"}
      ]})");
    const auto r = run_in(ws, file);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_TRUE(r.error_texts().empty()) << ::testing::PrintToString(r.error_texts());

    std::vector<std::pair<double, std::string>> seen;
    for (const auto& p : r.of_type("probe")) seen.emplace_back(p["time"].get<double>(), p["target"]);
    const std::vector<std::pair<double, std::string>> expected = {
        {0.5, "@location"}, {0.5, "@time"}, {1.0, "@location"}, {1.5, "@time"}, {3.0, "@location"}};
    // Must stop the test on a mismatch, because the loop indexes `expected` with positions taken
    // from `seen`.
    ASSERT_EQ(seen.size(), expected.size());
    for (std::size_t i = 0; i < seen.size(); ++i) {
        // An event lands on a frame, so its time may be off by up to one frame at 60 per second,
        // about 0.0167 s; the 1e-9 absorbs rounding.
        EXPECT_NEAR(seen[i].first, expected[i].first, 1.0 / 60 + 1e-9) << i;
        EXPECT_EQ(seen[i].second, expected[i].second) << i << ": equal times keep the file's order";
    }
    // Results come in the order they ran: index 0 is the probe at 0.5, although the file lists the
    // one at 1.5 first.
    const auto times = r.probes("@time");
    EXPECT_NEAR(times[0]["value"]["unscaledTime"].get<double>(), 0.5, 1.0 / 60 + 1e-9);
    EXPECT_NEAR(times[1]["value"]["unscaledTime"].get<double>(), 1.5, 1.0 / 60 + 1e-9);

    const auto where = r.probes("@location");
    EXPECT_EQ(where[0]["value"]["lat"], 0.0) << "no fix yet";
    EXPECT_EQ(where[1]["value"]["lat"], 48.8566) << "a probe at the time of a fix sees it";
    // The walk started from the fix given before it in time, one second and 10 m ago.
    const double lat = where[2]["value"]["lat"].get<double>();
    // The target is roughly 86 m away, so at 10 m/s the walk needs over 8 s. After one second the
    // latitude has to lie strictly between start and target: it has moved, but has not arrived.
    EXPECT_GT(lat, 48.8566);
    EXPECT_LT(lat, 48.8570);
}

TEST(SimContract, TheReportCountsModuleAndScenarioErrorsAndTheSummarySaysHowMany) {
    Workspace ws;
    const auto file = ws.write("errors.json", R"({"start_scene": "Start", "duration": 1.0,
      "events": [
        {"at": 0.2, "send": ["Nobody", "Ping", ""]},
        {"at": 0.3, "click": "Canvas/Nowhere"},
        {"at": 0.4, "probe": "Nowhere"},
        {"at": 0.5, "send": ["Nobody", "Ping", ""]}
      ]})");
    const auto r = run_in(ws, file);
    // Errors met while running do not change the exit code; they show up only in the report, the
    // event log and the summary.
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const Json& errors = r.report["errors"];
    // Four failures make three entries, because the two identical sends at 0.2 and 0.5 share one.
    ASSERT_EQ(errors.size(), 3u) << errors.dump(1);
    // In the order of first appearance; a text that came again is counted, not repeated.
    EXPECT_EQ(errors[0]["kind"], "module");
    EXPECT_EQ(errors[0]["text"], "SendMessage Ping: no active object \"Nobody\"");
    EXPECT_EQ(errors[0]["count"], 2);
    // At 60 frames per second, 0.2 s is frame 12, and the click at 0.3 s below is frame 18. The
    // repeat at 0.5 raises the count but leaves frame and time alone.
    EXPECT_EQ(errors[0]["frame"], 12) << "the first time";
    EXPECT_NEAR(errors[0]["time"].get<double>(), 0.2, 1e-9);
    EXPECT_EQ(errors[1]["kind"], "scenario");
    EXPECT_TRUE(contains(errors[1]["text"], "click \"Canvas/Nowhere\"")) << errors[1].dump();
    EXPECT_EQ(errors[1]["count"], 1);
    EXPECT_EQ(errors[1]["frame"], 18);
    EXPECT_EQ(errors[2]["kind"], "scenario");
    EXPECT_TRUE(contains(errors[2]["text"], "probe Nowhere")) << errors[2].dump();
    // The event log keeps every occurrence.
    EXPECT_EQ(r.log_texts("error").size(), 2u);
    // Module errors are kept as log lines and scenario errors as `error` events, so the four
    // failures split two and two.
    EXPECT_EQ(r.of_type("error").size(), 2u);
    // The summary adds up occurrences, not entries: 2 + 1 + 1 = 4, where the report lists three.
    EXPECT_TRUE(contains(r.out, "4 errors (2 module, 2 scenario): see report.json")) << r.out;

    const auto clean = ws.write("clean.json", R"({"start_scene": "Start", "duration": 0.5})");
    const auto c = run_in(ws, clean);
    ASSERT_EQ(c.exit_code, 0) << c.err;
    EXPECT_TRUE(c.report["errors"].empty()) << c.report["errors"].dump();
    EXPECT_TRUE(contains(c.out, "no errors")) << c.out;
}

TEST(SimContract, WhatTheRestRefusesTheScenarioReaderRefusesToo) {
    struct Case {
        const char* name;
        const char* scenario;
        // Every fragment has to appear in the error output, in any order.
        std::vector<std::string> message;
    };
    // The numbers sit just outside what the target type holds: 1e39 is above the float maximum of
    // about 3.4e38, -1e-50 would round to zero, and 2147483648 is one more than the largest 32-bit
    // int.
    const Case cases[] = {
        // A typo is seen whether or not a duration would end the run anyway.
        {"until_scene missing, with a duration", R"({"until_scene": "EndGme", "duration": 1})",
         {"bad.json: \"until_scene\": no scene \"EndGme\""}},
        {"until_scene missing, without a duration", R"({"until_scene": "EndGme"})",
         {"bad.json: \"until_scene\": no scene \"EndGme\""}},
        {"float setting beyond the float range", R"({"duration": 1, "settings": {"MD": {"float": 1e39}}})",
         {"bad.json", "settings \"MD\"", "out of the range of a float"}},
        {"float setting that would read back as 0", R"({"duration": 1, "settings": {"MD": {"float": -1e-50}}})",
         {"bad.json", "settings \"MD\"", "out of the range of a float"}},
        {"select index beyond an int", R"({"events": [{"at": 0, "select": ["Canvas/Range", 2147483648]}]})",
         {"bad.json", "event 0 (\"select\")", "2147483648", "too large"}},
        {"look yaw beyond the float range", R"({"events": [{"at": 0, "look": {"yaw": 1e39, "pitch": 0}}]})",
         {"bad.json", "event 0", "yaw", "out of the range of a float"}},
        {"tap beyond the float range", R"({"events": [{"at": 0, "tap": [1e39, 5]}]})",
         {"bad.json", "event 0", "out of the range of a float"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A workspace for each case, so that an `events.jsonl` left by one cannot be mistaken for
        // another's.
        Workspace ws;
        // The name `bad.json` is part of the expected messages, so the two must change together.
        const auto r = run_lbar({"run", ws.write("bad.json", c.scenario).string(), "--out", (ws.path() / "out").string(),
                                 "--quiet"});
        EXPECT_EQ(r.exit_code, 1) << r.err;
        for (const auto& m : c.message) EXPECT_TRUE(contains(r.err, m)) << "want \"" << m << "\" in: " << r.err;
        EXPECT_FALSE(std::filesystem::exists(ws.path() / "out" / "events.jsonl")) << "nothing ran";
    }

    // The edges that a float and an int can still hold are taken.
    Workspace ws;
    // The select index is accepted by the reader and fails only during the run, because no object
    // is called "Nowhere". That single error is the proof that the file was read.
    const auto r = run_in(ws, ws.write("edges.json", R"({"start_scene": "Start", "duration": 0.5,
      "settings": {"MD": {"float": 3.4028234e38}},
      "events": [{"at": 0, "select": ["Nowhere", 2147483647]}]})"));
    ASSERT_EQ(r.exit_code, 0) << r.err;
    // The report holds the value after rounding to float. Comparing with the double 3.4028234e38
    // would fail, since the nearest float differs slightly from it.
    EXPECT_EQ(r.report["settings"]["MD"]["value"].get<double>(), static_cast<double>(3.4028234e38f));
    const auto errors = r.error_texts();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(contains(errors[0], "select \"Nowhere\"")) << errors[0];
}

}  // namespace
}  // namespace lbar::scenario_test

namespace lbar::scenario_test {
namespace {

TEST(SimContract, AHeldTouchBeginsOnceThenStaysOrSlidesUntilItLifts) {
    Workspace ws;
    const auto file = ws.write("hold.json", R"({"start_scene": "Start", "duration": 2.0,
      "events": [
        {"at": 0.2, "hold": {"at": [100, 200], "for": 0.5}},
        {"at": 0.2, "probe": "@device"},
        {"at": 0.4, "probe": "@device"},
        {"at": 0.9, "probe": "@device"},
        {"at": 1.0, "hold": {"at": [100, 200], "for": 0.5, "to": [300, 200]}},
        {"at": 1.25, "probe": "@device"},
        {"at": 1.8, "probe": "@device"}
      ]})");
    const auto r = run_in(ws, file);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_TRUE(r.error_texts().empty()) << ::testing::PrintToString(r.error_texts());
    // One string per probe, joining phase and whole-number x of each touch. An empty string means
    // no touch was down, and a second touch would show up as extra text.
    std::vector<std::string> phases;
    for (const auto& p : r.probes("@device")) {
        std::string s;
        for (const auto& t : p["value"]["touches"])
            s += t["phase"].get<std::string>() + "@" + std::to_string(t["position"][0].get<int>());
        phases.push_back(s);
    }
    ASSERT_EQ(phases.size(), 5u);
    EXPECT_EQ(phases[0], "began@100");
    EXPECT_EQ(phases[1], "stationary@100");
    EXPECT_EQ(phases[2], "") << "lifted after half a second, gone the frame after";
    // At 1.25 the slide from x 100 to 300 is half done. Only the phase and the fact that x has
    // left 100 are checked, so the exact position on that frame does not matter.
    EXPECT_EQ(phases[3].substr(0, 6), "moved@");
    EXPECT_NE(phases[3], "moved@100");
    // The second hold ends at 1.5, well before this probe at 1.8.
    EXPECT_EQ(phases[4], "");
}

}  // namespace
}  // namespace lbar::scenario_test

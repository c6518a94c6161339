// End-to-end: the AR check on the way into the AR scenes, and the scenes it leads to.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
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
// Walks the log entries in report order and keeps those whose text begins with the tag, so other
// log output drops out. With no such entry the result is empty.
std::vector<CheckLine> check_lines(const RunResult& r) {
    const std::string tag = "CheckArAvailability: ";
    std::vector<CheckLine> out;
    for (const auto& e : r.of_type("log")) {
        const auto text = e["text"].get<std::string>();
        // The tag is 21 characters long, so "CheckArAvailability: Continue with AR" is kept as
        // "Continue with AR". A tag in the middle of a text does not count.
        if (text.starts_with(tag)) out.push_back({e["frame"].get<long long>(), text.substr(tag.size())});
    }
    return out;
}

// Returns at the first match, so a scene entered twice gives its earlier frame. A scene the run
// never entered gives -1, which no real frame can equal.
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
    // The whole list is compared in order, so a repeated or additional check line fails the test
    // as much as a lost one.
    EXPECT_EQ(texts, (std::vector<std::string>{"Availability check finished, state: ready",
                                               "AR supported on this device", "Continue with AR"}));
    // The scene becomes active at the end of a frame; its components start in the next,
    // and the phone's availability check takes one frame (the default check_frames).
    const long long entered = first_frame_of_scene(r, "P16TaruvaleGeyser");
    // With the scene active at frame 100, the components start at 101 and the verdict falls at
    // 102, and the three lines all carry that frame.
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

// Runs one base scenario once per case with a different device.ar object, and holds each run
// against four things: the check's lines, the frames of its loop, the session's state history and
// the scene the player ends in.
TEST(ArCheck, EachWayThePhonesARSessionGoesLeadsThePlayerOnOrToDeviceUnsupported) {
    const std::string finished = "Availability check finished, state: ";
    const std::string supported = "AR supported on this device";
    const std::string go_on = "Continue with AR";
    const std::string no_ar = "Unsupported, or not installed";
    // Each sighting of the initialising state gives two lines, with the counter starting at 1: a
    // call with 2 gives four lines, the last ending in "- 2 / 20".
    const auto initialising_loop = [](int sightings) {
        std::vector<std::string> lines;
        for (int k = 1; k <= sightings; ++k) {
            lines.push_back("Session initialising...");
            lines.push_back("increasing initialisationCount and looping - " + std::to_string(k) + " / 20");
        }
        return lines;
    };
    const auto joined = [](std::vector<std::vector<std::string>> parts) {
        std::vector<std::string> all;
        for (auto& p : parts) all.insert(all.end(), p.begin(), p.end());
        return all;
    };
    struct Change {
        // Kept relative to the entry, so the table holds no absolute frame; the loop below adds
        // the measured entry frame.
        int after_entry;  // frames after the tour scene became active
        const char* state;
    };
    struct Case {
        const char* name;
        const char* ar;  // device.ar
        std::vector<std::string> lines;
        std::vector<Change> history;  // after "none" at frame 0
        // A null pointer also selects the other branch of the checks below: no panel probes, and
        // DeviceUnsupported as the last scene.
        const char* status;           // the status line left on a phone that goes on; none: sent away
    };
    // Frames here count from the entry. Five initialising frames are seen at 2 to 6, with tracking
    // at 7. A phone that initialises for ever is counted 19 times; the twentieth sighting writes
    // no counter line but goes on with AR, so the wait is bounded. An install begun at 2 ends at
    // 5, either ready or back at needs_install.
    const Case cases[] = {
        {"ready at once", R"({"availability": "ready"})", {finished + "ready", supported, go_on},
         {{1, "checking_availability"}, {2, "ready"}}, "AR supported"},
        {"initialising 5 frames", R"({"availability": "initialising"})",
         joined({{finished + "initialising"}, initialising_loop(5), {go_on}}),
         {{1, "checking_availability"}, {2, "initialising"}, {7, "tracking"}}, "Initialising AR..."},
        {"initialising for ever", R"({"availability": "initialising", "initialising_frames": "forever"})",
         joined({{finished + "initialising"}, initialising_loop(19), {"Session initialising...", go_on}}),
         {{1, "checking_availability"}, {2, "initialising"}}, "Initialising AR..."},
        {"unsupported", R"({"availability": "unsupported"})", {finished + "unsupported", "AR NOT supported", no_ar},
         {{1, "checking_availability"}, {2, "unsupported"}}, nullptr},
        {"needs install, fails", R"({"availability": "needs_install", "install": "fails"})",
         {finished + "needs_install", "AR provider needs install...", no_ar},
         {{1, "checking_availability"}, {2, "needs_install"}, {2, "installing"}, {5, "needs_install"}}, nullptr},
        {"needs install, succeeds", R"({"availability": "needs_install"})",
         {finished + "needs_install", "AR provider needs install...", supported, go_on},
         {{1, "checking_availability"}, {2, "needs_install"}, {2, "installing"}, {5, "ready"}}, "AR supported"},
        {"installing 3 frames", R"({"availability": "installing"})",
         joined({{finished + "installing"}, std::vector<std::string>(3, "Installing AR provider..."), {supported, go_on}}),
         {{1, "checking_availability"}, {2, "installing"}, {5, "ready"}}, "AR supported"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Workspace ws;
        // Parsed afresh for each case, so the replaced device.ar and the added events of one case
        // do not reach the next.
        std::ifstream in(scenario("ar_check_table.json"));
        Json s = Json::parse(in);
        s["device"]["ar"] = Json::parse(c.ar);
        // Only a phone that goes on is still in the tour scene that holds the panel, so the others
        // get no panel probes.
        if (c.status) {
            s["events"].push_back({{"at", 2.4}, {"probe", "ARCheck/ARCheckPanel"}});
            s["events"].push_back({{"at", 2.4}, {"probe", "ARCheck/ARCheckPanel/Banner/StatusText"}});
        }
        const auto r = run_in(ws, ws.write("ar_check_table.json", s.dump(2)));
        ASSERT_EQ(r.exit_code, 0) << r.err;
        const long long entered = first_frame_of_scene(r, "P16TaruvaleGeyser");
        // Stops the test when the tour scene was never entered: the -1 would otherwise go into
        // each frame sum below.
        ASSERT_GT(entered, 0);

        const auto lines = check_lines(r);
        std::vector<std::string> texts;
        for (const auto& l : lines) texts.push_back(l.text);
        EXPECT_EQ(texts, c.lines);
        // The check looks once a frame: each loop line in a frame of its own.
        long long loop_frame = entered + 1;
        // loop_frame starts one below the first look and is raised before each comparison, so with
        // the entry at 100 the matching lines must fall at 102, 103, 104 and so on. "Session
        // initialising..." is not matched, so a sighting that writes two lines is counted once.
        for (const auto& l : lines)
            if (l.text.starts_with("increasing") || l.text.starts_with("Installing")) {
                EXPECT_EQ(l.frame, ++loop_frame) << l.text;
            }

        Json history = Json::array({{{"frame", 0}, {"state", "none"}}});
        for (const Change& h : c.history) history.push_back({{"frame", entered + h.after_entry}, {"state", h.state}});
        EXPECT_EQ(r.probes("@ar").at(0)["value"]["history"], history);

        if (c.status) {
            EXPECT_EQ(r.scene_names().back(), "P16TaruvaleGeyser");
            EXPECT_EQ(r.probes("ARCheck/ARCheckPanel").at(0)["value"]["active"], false);
            EXPECT_EQ(r.probes("ARCheck/ARCheckPanel/Banner/StatusText").at(0)["value"]["text"], c.status);
        } else {
            // Sent away in the frame of the verdict.
            EXPECT_EQ(r.scene_names().back(), "DeviceUnsupported");
            // The last check line in these cases is the refusal, and the new scene must be
            // recorded in that same frame, with no frame between them.
            EXPECT_EQ(first_frame_of_scene(r, "DeviceUnsupported"), lines.back().frame);
            EXPECT_EQ(r.probes("@scene").at(0)["value"]["name"], "DeviceUnsupported");
        }
        EXPECT_TRUE(r.report["errors"].empty()) << r.report["errors"].dump();
    }
}

}  // namespace
}  // namespace lbar::scenario_test

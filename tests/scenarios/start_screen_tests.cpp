// End-to-end: the launcher inside the module, worked as a person does: its switches,
// the declination field and Set, the two choice lists and their start buttons.
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "scenarios/scenario_harness.h"

namespace lbar::scenario_test {
namespace {

// Works the launcher through scripted runs and compares what it shows with what it stores and
// which scenes it opens. Labels, switches and run modes come from captures taken during the run,
// while settings and errors come from the report at its end, so the two can rightly differ when a
// choice is made after a capture. Most tests run a scenario as it stands; those that need other
// stored values or typed text change a copy in memory and run that from their workspace.
Json read_json(const std::filesystem::path& path) {
    std::ifstream in(path);
    return Json::parse(in);
}

// A scenario of this folder, changed by `edit`, run from the workspace.
template <class Edit>
RunResult run_changed(const Workspace& ws, const std::string& name, Edit edit) {
    // The edit works in place on the parsed scenario and what it returns is ignored. The result is
    // written to the workspace, so the shared scenario stays as it was for the other tests that
    // read it.
    Json s = read_json(scenario(name));
    edit(s);
    return run_in(ws, ws.write(name, s.dump(2)));
}

std::string shown(const RunResult& r, const std::string& path, std::size_t i = 0) {
    // at() throws when there is no such capture, which ends the test at this point. A "text" that
    // is not a string also throws when it is converted for the return.
    return r.probes(path).at(i)["value"]["text"];
}

TEST(StartScreen, TheListsShowTheStoredGameConfigurationAndTheAREntryOfTheSameIndex) {
    // An empty `stored` stands for a phone with no settings at all, which is different from a
    // stored 0.
    struct Case {
        std::optional<int> stored;
        const char* game;
        const char* ar;
    };
    // The quest list has three entries and the AR list two, so an index past the end shows the
    // last one. A stored 2 gives "Live" and the second AR entry, 9 gives the same pair, and
    // nothing stored gives the first entry of both.
    const Case cases[] = {{2, "Live", "ButterfliesTest"},
                          {std::nullopt, "11 Animals", "ReleaseTheAnimals"},
                          {9, "Live", "ButterfliesTest"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored ? std::to_string(*c.stored) : "none stored");
        // Made anew for each case, so that one run's files do not reach the next.
        Workspace ws;
        const auto r = run_changed(ws, "start_stored_choice.json", [&](Json& s) {
            if (c.stored)
                s["settings"]["selectedGameConfig"]["int"] = *c.stored;
            else
                s.erase("settings");
        });
        ASSERT_EQ(r.exit_code, 0) << r.err;
        EXPECT_EQ(shown(r, "GameConfigDropdown/Label"), c.game);
        EXPECT_EQ(shown(r, "ARConfigDropdown/Label"), c.ar);
        EXPECT_EQ(r.probes("GameConfigDropdown").at(0)["value"]["options"],
                  Json::parse(R"(["11 Animals", "Demo", "Live"])"));
        EXPECT_EQ(r.probes("ARConfigDropdown").at(0)["value"]["options"],
                  Json::parse(R"(["ReleaseTheAnimals", "ButterfliesTest"])"));
        EXPECT_TRUE(r.report["errors"].empty()) << r.report["errors"].dump();
    }
}

// Four quests are started in one run and the globals are captured once for each: live, live again,
// demo, and 11 Animals. Comparing neighbours shows what a start changes and what it leaves alone.
TEST(StartScreen, DemoAndElevenAnimalsStartTheSameQuestAndLiveOnlySwitchesDemoModeOff) {
    Workspace ws;
    const auto r = run_in(ws, scenario("start_quest_configs.json"));
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.scene_names(),
              (std::vector<std::string>{"Start", "InitLBARScene", "ARGame", "Start", "InitLBARScene", "ARGame", "Start",
                                        "InitLBARScene", "ARGame", "Start", "InitLBARScene", "ARGame"}));
    const auto globals = r.probes("@globals");
    ASSERT_EQ(globals.size(), 4u);
    // These are references into `globals`, which has to stay alive and unchanged while they are
    // used.
    const Json& before_live = globals[0]["value"];
    const Json& live = globals[1]["value"];
    const Json& demo = globals[2]["value"];
    const Json& animals = globals[3]["value"];

    // The first live quest took the phone's first fix as the origin; starting it live
    // again leaves it, and demo mode off.
    EXPECT_EQ(before_live["startCoordinateRaw"], Json::parse("[48.8584, 2.2945]"));
    EXPECT_EQ(live["runInDemoMode"], false);
    for (const char* key : {"startCoordinate", "startCoordinateRaw", "startCoordinateDemo", "demoStartLat",
                            "demoStartLon"}) {
        SCOPED_TRACE(key);
        EXPECT_EQ(live[key], before_live[key]);
    }
    // The host's configuration gave way to the built-in one.
    EXPECT_TRUE(Json::parse(live["markersConfig"].get<std::string>()).contains("ghost00"));

    // "Demo" and "11 Animals": the same quest at the demo coordinate.
    EXPECT_EQ(demo["runInDemoMode"], true);
    EXPECT_EQ(demo["startCoordinateRaw"], Json::array({demo["demoStartLat"], demo["demoStartLon"]}));
    EXPECT_EQ(demo["startCoordinateDemo"], demo["startCoordinateRaw"]);
    // Without this the check on the demo coordinate would prove little, as a live origin that
    // happened to be the same place would pass it too.
    EXPECT_NE(demo["startCoordinateRaw"], before_live["startCoordinateRaw"]);
    for (const char* key : {"markersConfig", "runInDemoMode", "demoStartLat", "demoStartLon", "startCoordinate",
                            "startCoordinateRaw", "startCoordinateDemo"}) {
        SCOPED_TRACE(key);
        EXPECT_EQ(animals[key], demo[key]);
    }
    // The built-in markers serve live and demo play alike; the modes differ in where the quest is
    // laid out.
    EXPECT_EQ(demo["markersConfig"], live["markersConfig"]);

    // Back on the launcher, the quest list shows the last choice.
    EXPECT_EQ(shown(r, "GameConfigDropdown/Label"), "Live");
    EXPECT_EQ(shown(r, "ARConfigDropdown/Label"), "ButterfliesTest");
    // The label above was captured while "Live" was the last choice. The settings are those at the
    // end of the run, after "11 Animals", which is entry 0 of the quest list.
    EXPECT_EQ(r.report["settings"]["selectedGameConfig"]["value"], 0);
    EXPECT_EQ(r.report["settings"]["selectedGameConfigName"]["value"], "11 Animals");
    EXPECT_TRUE(r.report["errors"].empty()) << r.report["errors"].dump();
}

TEST(StartScreen, ATypedDeclinationIsStoredInTheDevicesFormatAndTurnsTheARCamera) {
    Workspace ws;
    const auto r = run_in(ws, scenario("start_declination.json"));
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(shown(r, "MD/MDText"), "11,3") << "the built-in declination, in de-DE";
    const Json md = r.probes("@settings").at(0)["value"]["MD"];
    EXPECT_EQ(md["type"], "float");
    // Stored as a number, so the decimal comma of the device's format belongs to the text on
    // screen and not to the setting.
    EXPECT_EQ(md["value"], 12.5);
    EXPECT_EQ(r.probes("@globals").at(0)["value"]["instance"]["magneticDeclination"], 12.5);
    // Held level and facing magnetic north, the camera turns from 180 by the declination.
    EXPECT_NEAR(r.probes("ARCamera").at(0)["value"]["rotation"][1].get<double>(), 192.5, 1e-3);
    EXPECT_EQ(r.report["scene"], "ARGame");
    EXPECT_TRUE(r.report["errors"].empty()) << r.report["errors"].dump();
}

TEST(StartScreen, ADeclinationOfLettersStoresNothingSetsZeroAndIsLogged) {
    Workspace ws;
    const auto r = run_changed(ws, "start_declination.json", [](Json& s) {
        s["settings"]["MD"]["float"] = 9.5;
        // Events of other kinds have no "type" key and are passed over. In those that do, the
        // second element is the text to be typed.
        for (Json& e : s["events"])
            if (e.contains("type")) e["type"][1] = "zwölf";
    });
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(shown(r, "MD/MDText"), "9,5") << "the stored one";
    EXPECT_EQ(r.probes("@settings").at(0)["value"]["MD"]["value"], 9.5) << "kept";
    EXPECT_EQ(r.probes("@globals").at(0)["value"]["instance"]["magneticDeclination"], 0.0);
    EXPECT_TRUE(r.logged("warning", "\"zwölf\""));
    // 180 plus a running declination of 0. Had the camera used the stored 9.5 it would stand at
    // 189.5, so this also shows which of the two values it follows.
    EXPECT_NEAR(r.probes("ARCamera").at(0)["value"]["rotation"][1].get<double>(), 180.0, 1e-3);
    EXPECT_TRUE(r.report["errors"].empty()) << r.report["errors"].dump();
}

TEST(StartScreen, TheLauncherStartsTheLocationEachTimeItOpensAndCarriesOn) {
    Workspace ws;
    const auto r = run_in(ws, scenario("start_permissions.json"));
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const auto location = r.probes("@location");
    // One capture before the location is started and two after, the last of these to cover the
    // launcher's second opening.
    ASSERT_EQ(location.size(), 3u);
    EXPECT_EQ(location[0]["value"]["started"], false);
    EXPECT_EQ(location[1]["value"]["started"], true);
    EXPECT_EQ(location[2]["value"]["started"], true);
    EXPECT_EQ(r.scene_names(), (std::vector<std::string>{"Start", "IntroLBARScene", "Start"}));
    // The chosen scene's name is still stored at the end, yet the reopened list shows its first
    // entry, so the list does not follow this setting.
    EXPECT_EQ(r.report["settings"]["LBARScene"]["value"], "ButterfliesTest");
    EXPECT_EQ(shown(r, "ARConfigDropdown/Label"), "ReleaseTheAnimals") << "the AR choice is not kept";
    EXPECT_TRUE(r.report["errors"].empty()) << r.report["errors"].dump();
}

TEST(StartScreen, TheSwitchesSetTheRunModesAndTheButtonsOpenTheirScenes) {
    Workspace ws;
    const auto r = run_in(ws, scenario("start_switches_and_buttons.json"));
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const auto globals = r.probes("@globals");
    ASSERT_EQ(globals.size(), 2u);
    // Pairs a switch on the screen with the key of its run mode in the globals.
    struct Switch {
        const char* path;
        const char* mode;
    };
    for (const Switch s : {Switch{"SetupToggle", "debugMode"}, Switch{"DemoModeToggle", "runInDemoMode"},
                           Switch{"MockGPSToggle", "useMockGPS"}}) {
        SCOPED_TRACE(s.path);
        const auto shown_state = r.probes(s.path);
        ASSERT_EQ(shown_state.size(), 2u);
        EXPECT_EQ(shown_state[0]["value"]["isOn"], globals[0]["value"][s.mode]) << "shows the mode";
        // Compared with the earlier capture and not with a fixed true or false, so the test holds
        // whatever a mode starts as.
        EXPECT_NE(globals[1]["value"][s.mode], globals[0]["value"][s.mode]) << "flipped";
        EXPECT_EQ(shown_state[1]["value"]["isOn"], globals[1]["value"][s.mode]) << "shown again on return";
    }
    EXPECT_EQ(r.scene_names(),
              (std::vector<std::string>{"Start", "A00VisitorCentreImageOverlay", "Start", "UnitHybrid"}));
    EXPECT_TRUE(r.report["errors"].empty()) << r.report["errors"].dump();
}

TEST(StartScreen, ARefusingUserIsAskedForLocationAndCameraEachTimeTheLauncherOpensAndCanStillPlay) {
    Workspace ws;
    const auto r = run_in(ws, scenario("start_permission_deny.json"));
    ASSERT_EQ(r.exit_code, 0) << r.err;
    // The refusals stop neither the quest nor the AR experience: both of their scenes are reached,
    // one after each opening of the launcher.
    EXPECT_EQ(r.scene_names(), (std::vector<std::string>{"Start", "InitLBARScene", "ARGame", "Start", "IntroLBARScene",
                                                         "InitLBARScene", "ReleaseTheAnimals"}));
    const std::string location = "android.permission.ACCESS_FINE_LOCATION";
    const std::string camera = "android.permission.CAMERA";

    // Both asked at each opening, both refused three frames after the question.
    std::vector<long long> openings;
    // The two openings are told apart by the frame in which "Start" became active, which the
    // answers are then timed against.
    for (const auto& e : r.of_type("scene"))
        if (e["name"] == "Start") openings.push_back(e["frame"].get<long long>());
    const auto answers = r.of_type("permission");
    ASSERT_EQ(answers.size(), 4u);
    for (std::size_t i = 0; i < answers.size(); ++i) {
        SCOPED_TRACE(i);
        // The answers come in pairs, location before camera, so an even index is the location.
        // Dividing the index by two gives the opening: 0 and 1 belong to the first, 2 and 3 to the
        // second.
        EXPECT_EQ(answers[i]["name"], i % 2 == 0 ? location : camera);
        EXPECT_EQ(answers[i]["answer"], "denied");
        // The launcher asks as it starts, in the frame after it became active (at
        // once for the first scene of the run).
        const long long opened = openings.at(i / 2);
        // An opening at frame 0 is answered at frame 3. One at frame 100 asks at 101 and is
        // answered at 104.
        EXPECT_EQ(answers[i]["frame"], (opened == 0 ? 0 : opened + 1) + 3);
    }

    const auto device = r.probes("@device");
    ASSERT_EQ(device.size(), 5u);
    // Gives the location and camera states of one capture as a pair, in the order used by the
    // expected lists below.
    const auto states = [&](std::size_t i) {
        const Json& p = device[i]["value"]["permissions"];
        return std::vector<std::string>{p[location], p[camera]};
    };
    using States = std::vector<std::string>;
    EXPECT_EQ(states(0), (States{"not_asked", "not_asked"}));
    EXPECT_EQ(states(1), (States{"asking", "asking"}));
    EXPECT_EQ(states(2), (States{"denied", "denied"}));
    EXPECT_EQ(states(3), (States{"asking", "asking"})) << "asked again on the second opening";
    EXPECT_EQ(states(4), (States{"denied", "denied"}));

    EXPECT_EQ(r.probes("@scene").at(0)["value"]["name"], "ARGame");
    EXPECT_EQ(r.probes("@scene").at(1)["value"]["name"], "ReleaseTheAnimals");
    EXPECT_TRUE(r.report["errors"].empty()) << r.report["errors"].dump();
}

TEST(StartScreen, TheQuestsStartButtonOpensTheQuestWhateverExperienceWasChosenBefore) {
    Workspace ws;
    const auto r = run_in(ws, scenario("start_quest_after_experience.json"));
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_TRUE(r.error_texts().empty());
    EXPECT_EQ(r.scene_names(), (std::vector<std::string>{"Start", "InitLBARScene", "ARGame"}));
    // Starting the quest puts its own scene into the setting, so an experience chosen earlier is
    // not left there to be opened in its place.
    EXPECT_EQ(r.report["settings"]["LBARScene"]["value"], "ARGame");
}

}  // namespace
}  // namespace lbar::scenario_test

// End-to-end: scenarios run by the real lbar binary, checked on events.jsonl,
// report.json, the exit status and the data folder.
#include <GeographicLib/Geodesic.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <cmath>
#include <fstream>
#include <numbers>
#include <sstream>

#include "platform/png.h"
#include "scenarios/scenario_harness.h"

namespace lbar::scenario_test {
namespace {



// Follows the scene order through one run that switches from background loading to immediate
// loading, and tells the two apart by the frame in which a scene becomes active.
TEST(Scenario, RouterStartsExperiencesAndLoadsInTheBackgroundOrAtOnce) {
    Workspace ws;
    const auto r = run_in(ws, scenario("router_flow.json"));
    ASSERT_EQ(r.exit_code, 0) << r.err;
    // On a first run the continue screen sends the player on to the onboarding at once.
    EXPECT_EQ(r.scene_names(), (std::vector<std::string>{"Start", "IntroLBARScene", "Start", "IntroLBARScene",
                                                        "StartContinue", "Onboarding", "IntroLBARScene"}));
    const auto scenes = r.of_type("scene");
    // Background: the intro activates a few frames after the message of frame 0.
    EXPECT_GE(scenes[1]["frame"].get<int>(), 2);
    // The upper bound catches a background load that takes too long, the lower one above a load
    // that was not in the background at all. Both leave room for a change of a frame or two.
    EXPECT_LE(scenes[1]["frame"].get<int>(), 5);
    // At once (background loading off at 2.0 s): the continue screen comes at the end of
    // the very frame of the message.
    EXPECT_EQ(scenes[4]["frame"].get<int>(), 60);
    EXPECT_EQ(r.report["settings"]["LBARScene"]["value"], "ARTour") << "ARGame then ARTour were recorded";
    EXPECT_EQ(r.report["scene"], "IntroLBARScene");
    // The report lists scenes as well, and its count must agree with the seven names compared
    // above.
    EXPECT_EQ(r.report["scenes"].size(), 7u);
    const auto globals = r.probes("@globals");
    // ASSERT rather than EXPECT, because globals[0] below would read past the end of an empty
    // vector.
    ASSERT_EQ(globals.size(), 1u);
    EXPECT_EQ(globals[0]["value"]["instance"]["nextScene"], "IntroLBARScene");
    EXPECT_EQ(globals[0]["value"]["instance"]["switchAsynchMode"], true);
    EXPECT_TRUE(r.report["errors"].empty()) << r.report["errors"].dump();
}

// Two @globals probes bracket the messages sent in between, so each flag is compared before and
// after. The run must still exit with 0, although it meets both module errors and scenario errors.
TEST(Scenario, RunModesAndModuleErrorsThatDoNotStopTheRun) {
    Workspace ws;
    const auto r = run_in(ws, scenario("run_modes.json"));
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const auto globals = r.probes("@globals");
    ASSERT_EQ(globals.size(), 2u);
    // A reference into globals, which has to stay alive and unchanged while `before` and `after`
    // are in use.
    const auto& before = globals[0]["value"];
    EXPECT_EQ(before["runInDemoMode"], true);
    EXPECT_EQ(before["debugMode"], true);
    EXPECT_EQ(before["linearMode"], true);
    EXPECT_EQ(before["inRangeOn"], 20.0);
    // Comparing with nullptr tests for a JSON null; the key itself must be present.
    EXPECT_EQ(before["instance"], nullptr) << "a probe never creates the instance";
    const auto& after = globals[1]["value"];
    EXPECT_EQ(after["runInDemoMode"], false);
    EXPECT_EQ(after["debugMode"], true) << "\"true\" is not a flag text";
    EXPECT_EQ(after["linearMode"], false);
    EXPECT_EQ(after["inRangeOn"], 12.5) << "de-DE decimal comma; \"twelve\" left it";
    EXPECT_EQ(after["inRangeOff"], 1234.5);
    EXPECT_EQ(after["markersConfig"], "{\"ghost00\": {\"id\": \"ghost00\"}}");

    EXPECT_TRUE(r.logged("error", "ARManager.SetInRangeOn")) << "the parse error goes to the log";
    EXPECT_TRUE(r.logged("error", "NoSuchObject"));
    EXPECT_TRUE(r.logged("error", "NoSuchOperation"));
    // Each comparison adds 0 or 1, so this counts the entries of kind "module" and passes over
    // other kinds. The three expected match the three causes looked for in the log just above.
    int module_errors = 0;
    for (const auto& e : r.report["errors"]) module_errors += e["kind"] == "module";
    EXPECT_EQ(module_errors, 3) << r.report["errors"].dump();

    const auto manager = r.probes("ARManager");
    ASSERT_EQ(manager.size(), 1u);
    EXPECT_EQ(manager[0]["value"]["name"], "ARManager");
    EXPECT_EQ(manager[0]["value"]["activeInHierarchy"], true);
    const auto components = manager[0]["value"]["components"];
    // Json arrays work as standard ranges, and an element compares equal to plain text, so
    // std::find needs no conversion.
    EXPECT_NE(std::find(components.begin(), components.end(), "HostMessenger"), components.end());
    // probes() compares the target as written in the scenario. "ARManager" and
    // "ARManager:ARManager" are therefore counted apart, even when they concern the same object.
    EXPECT_EQ(r.probes("#HostControlReceiver").size(), 1u);
    EXPECT_EQ(r.probes("ARManager:ARManager").size(), 1u);
    const auto errors = r.of_type("error");
    // These are "error" events, a separate list from the module errors counted above. Their order
    // is that of the probes, which lets the two texts be checked by index.
    ASSERT_EQ(errors.size(), 2u) << "probes of missing things are scenario errors";
    EXPECT_NE(errors[0]["text"].get<std::string>().find("Nowhere"), std::string::npos);
    EXPECT_NE(errors[1]["text"].get<std::string>().find("Nothing"), std::string::npos);
    EXPECT_EQ(r.report["frames"], 120);
}

// Runs lbar several times on one data folder: a first run fills the settings, a second starts from
// them, and the prefs commands then read and change them. The steps build on each other, so their
// order matters.
TEST(Scenario, SettingsStoreSurvivesRunsThatShareADataFolder) {
    Workspace ws;
    // Passed with --data to each command below. The workspace owns the folder, so it lasts until
    // the test ends.
    const auto data = (ws.path() / "data").string();
    const auto first = run_in(ws, scenario("config_store.json"), {"--data", data});
    ASSERT_EQ(first.exit_code, 0) << first.err;
    // Refers into first.report and is used again after the second run, so `first` must not be
    // moved or reassigned.
    const auto& s = first.report["settings"];
    // The setting holds JSON as text and is compared as a string, so key order and the form -25.0
    // count as well.
    EXPECT_EQ(s["LakeOverlay2_initParams"]["value"], R"({"uid":"LakeOverlay2","coordinateY":-25.0})");
    EXPECT_EQ(s["ProfileName"]["value"], "Bea") << "the host's configuration replaced the seeded value";
    EXPECT_EQ(s["MD"]["type"], "float");
    EXPECT_EQ(s["MD"]["value"], 19.5);
    EXPECT_EQ(s.count("half"), 0u) << "a configuration with a non-text value writes nothing";
    // Creating the settings instance wrote the built-in rows and the scene mapping.
    EXPECT_EQ(s["P11LakeTemperature"]["value"], "LakeOverlay2");
    // Checked with ASSERT because the next line reads the value out of this key.
    ASSERT_TRUE(s.contains("LakeOverlay2_initDefaultParams"));
    EXPECT_NE(s["LakeOverlay2_initDefaultParams"]["value"].get<std::string>().find("\"minnimumDistanceChange\""),
              std::string::npos);
    EXPECT_EQ(first.probes("@settings").size(), 1u);

    // Restart: the store is as the first run left it; seeded keys do not overwrite it.
    std::ofstream(ws.path() / "restart.json") << R"({"start_scene": "Start", "duration": 0.5,
        "settings": {"ProfileName": {"text": "Ana"}, "fresh": {"int": 7}},
        "events": [{"at": 0, "probe": "@settings"}]})";
    // run_in would write to <ws>/out again, so run_lbar is called with a folder of its own for the
    // second run. The seeded "Ana" meets a stored ProfileName and loses to "Bea", while "fresh"
    // has no stored value and is written as 7.
    const auto second = run_lbar({"run", (ws.path() / "restart.json").string(), "--out", (ws.path() / "out2").string(),
                                  "--data", data, "--quiet"},
                                 ws.path() / "out2");
    ASSERT_EQ(second.exit_code, 0) << second.err;
    // A copy, not a reference: probes() returns a temporary vector, and a reference into it would
    // dangle after this statement.
    const Json s2 = second.probes("@settings").at(0)["value"];
    EXPECT_EQ(s2["ProfileName"]["value"], "Bea");
    EXPECT_EQ(s2["fresh"]["value"], 7);
    EXPECT_EQ(s2["LakeOverlay2_initParams"], s["LakeOverlay2_initParams"]);

    // The prefs command reads and edits the same store.
    auto get = run_lbar({"prefs", "get", "ProfileName", "--data", data});
    EXPECT_EQ(get.exit_code, 0) << get.err;
    EXPECT_EQ(get.out, "Bea\n");
    // 7.25 has an exact binary form, so it comes back from a float setting as the same text and
    // the same number. A value such as 7.1 might not.
    EXPECT_EQ(run_lbar({"prefs", "set", "MD", "float", "7.25", "--data", data}).exit_code, 0);
    EXPECT_EQ(run_lbar({"prefs", "get", "MD", "--data", data}).out, "7.25\n");
    EXPECT_EQ(run_lbar({"prefs", "delete", "fresh", "--data", data}).exit_code, 0);
    const auto missing = run_lbar({"prefs", "get", "fresh", "--data", data});
    // Status 1 reports a key that is not stored; the malformed value at the end of this test gives
    // 2 instead. Scripts can tell the two apart, so keep them distinct.
    EXPECT_EQ(missing.exit_code, 1);
    EXPECT_NE(missing.err.find("fresh"), std::string::npos);
    const auto list = run_lbar({"prefs", "list", "--data", data});
    ASSERT_EQ(list.exit_code, 0);
    // The listing is one JSON object keyed by setting name, and it already shows the value that
    // the set command wrote.
    EXPECT_EQ(Json::parse(list.out)["MD"]["value"], 7.25);
    EXPECT_EQ(run_lbar({"prefs", "set", "MD", "int", "seven", "--data", data}).exit_code, 2);
}

// Checks pausing, resuming, unloading and quitting through the @time probes, which report game
// time beside a frame count.
TEST(Scenario, ControlWordsReachTheSimulator) {
    Workspace ws;
    const auto r = run_in(ws, scenario("control_words.json"));
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const auto times = r.probes("@time");
    ASSERT_EQ(times.size(), 3u) << "the run ended at the quit, before the last probe";
    // A time scale of 0 is the pause; the next probe is taken while it lasts.
    EXPECT_EQ(times[0]["value"]["timeScale"], 0.0);
    EXPECT_DOUBLE_EQ(times[1]["value"]["time"].get<double>(), times[0]["value"]["time"].get<double>())
        << "game time stands while paused";
    // Frames go on during the pause, which proves that the two probes were taken in different
    // frames and that equal times are no accident.
    EXPECT_GT(times[1]["value"]["frameCount"].get<int>(), times[0]["value"]["frameCount"].get<int>());
    EXPECT_EQ(times[2]["value"]["timeScale"], 1.0);
    // Game time leaves out the paused stretch, so it falls behind the scenario time that events
    // carry, such as the 4.0 s of the quit below.
    EXPECT_NEAR(times[2]["value"]["time"].get<double>(), 2.0, 0.05);
    EXPECT_EQ(r.of_type("unload").size(), 1u);
    const auto quit = r.of_type("quit");
    ASSERT_EQ(quit.size(), 1u);
    EXPECT_NEAR(quit[0]["time"].get<double>(), 4.0, 0.03);
    // Frames are numbered from 0, so 201 frames mean that the last was number 200: at 4.0 s, that
    // is 50 frames a second.
    EXPECT_EQ(r.report["frames"], 201) << "the run ends with the frame of the quit";
    EXPECT_TRUE(r.of_type("error").empty());
}

// The scenario names a scene at which to stop. The run has to end with status 0 in that same
// frame, and its report must already name the new scene.
TEST(Scenario, UntilSceneEndsTheRunInTheFrameTheSceneBecomesActive) {
    Workspace ws;
    const auto r = run_in(ws, scenario("until_scene.json"));
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.scene_names(), (std::vector<std::string>{"Start", "UnitHybrid", "EndGame"}));
    EXPECT_EQ(r.report["frames"], 61) << "frame 60 loaded it at its end, and was the last";
    EXPECT_EQ(r.report["scene"], "EndGame");
    // probes() returns an empty list for any target that was not probed. The check means something
    // only while the scenario schedules an @scene probe for after the end.
    EXPECT_TRUE(r.probes("@scene").empty());
    EXPECT_TRUE(r.logged("error", "Nobody")) << "a send to a missing object is a module error";
}

// Drives the form by pointer and keyboard events, then reads the results from the globals that its
// controls change. The same run also tries five actions that a person could not do, each of which
// must leave an error and stop nothing.
TEST(Scenario, APersonWorksAFormByClickingTypingTogglingAndChoosing) {
    Workspace ws;
    // The scenario takes its content from this folder, so it is passed with --content and found
    // wherever the tests are started from.
    const auto content = std::string(LBAR_SCENARIO_DIR) + "/content/ui";
    const auto r = run_in(ws, scenario("ui_form.json"), {"--content", content});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    // `auto` makes a copy here, which outlives the temporary vector that probes() returned.
    const auto globals = r.probes("@globals").at(0)["value"];
    EXPECT_EQ(globals["runInDemoMode"], false) << "the click reached the button's call";
    EXPECT_EQ(globals["linearMode"], true) << "the covered button was not clicked";
    EXPECT_EQ(globals["markersConfig"], "Bartholo") << "typed, cut to the field's 8 characters, and sent on";
    EXPECT_EQ(globals["debugMode"], false);
    EXPECT_EQ(globals["inRangeOn"], 2.0) << "the choice list sends the index it moved to";

    std::vector<std::string> errors;
    for (const auto& e : r.of_type("error")) errors.push_back(e["text"]);
    // The errors come in event order, so reordering the scenario's failing events means reordering
    // the checks below. The count is asserted first because they index up to errors[4].
    ASSERT_EQ(errors.size(), 5u) << ::testing::PrintToString(errors);
    EXPECT_NE(errors[0].find("Canvas/Hidden"), std::string::npos);
    EXPECT_NE(errors[0].find("hidden"), std::string::npos);
    EXPECT_NE(errors[1].find("not interactable"), std::string::npos);
    EXPECT_NE(errors[2].find("covered"), std::string::npos);
    EXPECT_NE(errors[3].find("no object \"Canvas/Nowhere\""), std::string::npos);
    EXPECT_NE(errors[4].find("option 7"), std::string::npos);

    // Compares the label with the field instead of with a literal: what is shown must be what the
    // field holds, whatever its length limit.
    EXPECT_EQ(r.probes("Canvas/Name/Text").at(0)["value"]["text"], r.probes("Canvas/Name").at(0)["value"]["text"]);
    EXPECT_EQ(r.probes("Canvas/Debug").at(0)["value"]["isOn"], false);
    // The dropdown's own index must agree with the 2.0 that arrived in inRangeOn above.
    EXPECT_EQ(r.probes("Canvas/Range:Dropdown").at(0)["value"]["value"], 2);
}

// Takes a photo in a scene with visible controls, then checks the picture by its pixels: the
// statue has to be there and the controls must not be.
TEST(Scenario, APhotoAtThePhotoPointShowsTheStatueAndNotTheHiddenButtons) {
    Workspace ws;
    const auto data = ws.path() / "data";
    const auto r = run_in(ws, scenario("photo_scene.json"), {"--data", data.string()});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_TRUE(r.report["errors"].empty()) << r.report["errors"].dump();
    EXPECT_EQ(r.probes("Canvas/ShareButton").at(0)["value"]["activeInHierarchy"], true) << "shown after a photo";
    EXPECT_TRUE(r.logged("info", "Share: \"AR photo at Champ de Mars\" \"Captured using the Champ de Mars app. \""));
    const Json taker = r.probes("PhotoController:TakePhotoNoGame").at(0)["value"];
    // Parsing the expected text gives a Json array, so both numbers are compared in one step.
    EXPECT_EQ(taker["snapshot"], Json::parse("[1080, 1080]"));
    EXPECT_EQ(taker["hiddenPhoto"], false);

    std::string why;
    // `why` receives the reason when loading fails, and the ASSERT prints it; the pixel checks
    // below need a loaded image.
    const auto photo = load_png_file(data / "release_best_image.png", &why);
    ASSERT_TRUE(photo) << why;
    EXPECT_EQ(photo->width(), 1080);
    EXPECT_EQ(photo->height(), 1080);
    EXPECT_EQ(photo->format(), TextureFormat::RGB24) << "three channels, no alpha";
    // The statue fills the centre: its orange, whatever its shading.
    for (const auto& [x, y] : {std::pair{540, 540}, {400, 500}, {700, 600}, {540, 300}}) {
        // Orange is tested by the order of its channels, since shading changes their size. (200,
        // 120, 60) passes: 200 > 150 and 120 > 90. A grey (120, 120, 120) passes the first check
        // but fails the second, as 120 is not above 150.
        const Color32 c = photo->get_pixel(x, y);
        EXPECT_GT(c.r, 100) << x << "," << y;
        EXPECT_GT(c.r, c.g + 30) << x << "," << y;
        EXPECT_GT(c.g, c.b + 30) << x << "," << y;
    }
    // Neither the share button's violet nor the card's cream is anywhere in the picture.
    int share = 0, card = 0;
    for (int y = 0; y < photo->height(); ++y)
        for (int x = 0; x < photo->width(); ++x) {
            // Each condition adds 0 or 1 for an exact colour match. (128, 0, 255) counts and (128,
            // 1, 255) does not, so a control blended with what lies behind it would go unnoticed.
            // A change of either control's colour needs a change here too.
            const Color32 c = photo->get_pixel(x, y);
            share += c.r == 128 && c.g == 0 && c.b == 255;
            card += c.r == 250 && c.g == 247 && c.b == 237;
        }
    EXPECT_EQ(share, 0);
    EXPECT_EQ(card, 0);
    // A single space, not an empty text, is what the rating label shows in this scene.
    EXPECT_EQ(r.probes("Canvas/Photo/PhotoRating").at(0)["value"]["text"], " ");
}

// Two starts of the app on one data folder. The first goes through the onboarding and stores that
// it is finished; the second opens the same StartContinue scene and must take the other way out of
// it.
TEST(Scenario, OnboardingRunsFromTheContinueScreenThroughTheProfilePhoto) {
    Workspace ws;
    const auto data = ws.path() / "data";
    const auto r = run_in(ws, scenario("onboarding_flow.json"), {"--data", data.string()});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.scene_names(), (std::vector<std::string>{"StartContinue", "Onboarding", "LBARIntro"}));
    const auto errors = r.of_type("error");
    // Exactly one error is expected, so any further click that misses its target fails the test,
    // even if the flow still reaches the end.
    ASSERT_EQ(errors.size(), 1u) << "only the click on a slide that was not yet shown";
    EXPECT_NE(errors[0]["text"].get<std::string>().find("hidden"), std::string::npos);
    const auto& s = r.report["settings"];
    // This stored value is in the data folder that the second run opens, where the path no longer
    // leads to Onboarding.
    EXPECT_EQ(s["onboardingfinished"]["value"], 1);
    EXPECT_EQ(s["LBARScene"]["value"], "ARGame");
    EXPECT_EQ(s["ProfileName"]["value"], "Ana");
    EXPECT_EQ(r.probes("Canvas/Slides:SliderPageScript").at(0)["value"]["slide"], 3);
    EXPECT_EQ(r.probes("Canvas/Slides/Slide3/ConfirmScreen/UserName").at(0)["value"]["text"], "Ana");
    std::string why;
    const auto photo = load_png_file(data / "profile_photo.png", &why);
    ASSERT_TRUE(photo) << why;
    EXPECT_EQ(photo->width(), 1080);

    // The next start of the app: the continue screen stays and continues the quest.
    const auto again = ws.write("again.json", R"({"start_scene": "StartContinue", "duration": 2.0,
        "events": [{"at": 0.5, "click": "Canvas/ContinuePanel/ContinueButton"}]})");
    // A separate out folder, but the same --data: the stored state carries over while the first
    // run's outputs stay untouched.
    const auto r2 = run_lbar({"run", again.string(), "--out", (ws.path() / "out2").string(), "--data", data.string(),
                              "--quiet"},
                             ws.path() / "out2");
    ASSERT_EQ(r2.exit_code, 0) << r2.err;
    // Compare with the first run, where StartContinue was followed by Onboarding.
    EXPECT_EQ(r2.scene_names(), (std::vector<std::string>{"StartContinue", "IntroLBARScene"}));
    EXPECT_EQ(r2.report["settings"]["ResetGame"]["value"], 0);
}

// Covers looking in a given direction, aiming at an object and walking until the tour stops. The
// directions are recomputed here from probed positions, not copied from a run.
TEST(Scenario, ATourVisitorLooksAimsAndWalksOutOfTheViewingArea) {
    Workspace ws;
    const auto r = run_in(ws, scenario("tour_walk.json"));
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const auto names = r.scene_names();
    // Guards the index size() - 2 below, which would wrap around to a huge number for a list
    // shorter than two.
    ASSERT_GE(names.size(), 3u);
    // Only the end of the scene list is fixed, so the scenes on the way into the tour may change
    // without breaking this test.
    EXPECT_EQ(names[names.size() - 2], "P16TaruvaleGeyser");
    EXPECT_EQ(names.back(), "StopLBARScene");
    EXPECT_EQ(r.report["settings"]["stopped-ar-location"]["value"], 0);
    const auto stop = r.of_type("scene").back();
    EXPECT_GT(stop["time"].get<double>(), 5.0) << "only once the walk has left the area";

    const auto cameras = r.probes("ARCamera");
    // The first camera probe follows the look event, the second the aim event.
    ASSERT_EQ(cameras.size(), 2u);
    // Rotations are in degrees: index 1 is the turn about the vertical axis, index 0 the tilt.
    EXPECT_NEAR(cameras[0]["value"]["rotation"][1].get<double>(), 90, 0.01) << "looking east";
    EXPECT_NEAR(cameras[0]["value"]["rotation"][0].get<double>(), 0, 0.01);
    const auto object = r.probes("TaruvaleGeyser1").at(0)["value"];
    const double dx = object["position"][0].get<double>() - cameras[1]["value"]["position"][0].get<double>();
    const double dz = object["position"][2].get<double>() - cameras[1]["value"]["position"][2].get<double>();
    // The angle runs from the z axis towards the x axis, hence atan2(dx, dz) and not the usual
    // (dy, dx) order. An object straight along x (dx = 1, dz = 0) gives 90, the same value as
    // looking east above.
    double yaw = std::atan2(dx, dz) * 180 / 3.141592653589793;
    // atan2 returns -180 to 180, while the probed angle is compared on a scale from 0 to 360: dx =
    // -1, dz = 0 gives -90, which becomes 270.
    if (yaw < 0) yaw += 360;
    EXPECT_NEAR(cameras[1]["value"]["rotation"][1].get<double>(), yaw, 0.01) << "aimed at the geyser";
    const auto errors = r.of_type("error");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0]["text"].get<std::string>().find("aim \"Nothing\""), std::string::npos);

    // Demo mode shows the object's viewing point at the start coordinate, where the
    // phone stands: the camera is right above it.
    const Json heading = r.probes("TaruvaleGeyser1:LBARObjectNew").at(0)["value"]["heading"];
    // The three values together are the vector (0, -1, 0), which points straight down; the
    // tolerance admits small rounding in each part.
    EXPECT_NEAR(heading[0].get<double>(), 0, 0.01);
    EXPECT_NEAR(heading[1].get<double>(), -1, 0.01);
    EXPECT_NEAR(heading[2].get<double>(), 0, 0.01);
}

// The counterpart of the walk above: after the stop, the unlock button sends the visitor back into
// the scene, which must then stay active although the position is still outside the area.
TEST(Scenario, LeavingTheViewingAreaStopsTheTourAndUnlockLetsItGoOn) {
    Workspace ws;
    const auto r = run_in(ws, scenario("tour_stop_unlock.json"));
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const auto names = r.scene_names();
    // Only the last four scenes are compared, and the run must have activated at least that many
    // for end() - 4 to be valid.
    const std::vector<std::string> tail(names.end() - 4, names.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"P16TaruvaleGeyser", "StopLBARScene", "InitLBARScene",
                                              "P16TaruvaleGeyser"}))
        << "stopped, then the replay led back through InitLBARScene";
    const std::string message = r.probes("Canvas/Message").at(0)["value"]["text"];
    // Looks for the opening words only, so the rest of the message may be reworded.
    EXPECT_NE(message.find("You have left the viewing location"), std::string::npos) << message;
    EXPECT_EQ(r.probes("Canvas/Unlock").at(0)["value"]["activeInHierarchy"], true) << "shown in debug mode";
    EXPECT_EQ(r.report["settings"]["unlock-stopped"]["value"], 1);
    EXPECT_EQ(r.probes("@scene").at(0)["value"]["name"], "P16TaruvaleGeyser") << "outside the area, but unlocked";
    const Json object = r.probes("TaruvaleGeyser1:LBARObjectNew").at(0)["value"];
    // These two belong together: the location is still judged invalid, so it is the unlock and not
    // a return to the area that keeps the scene open.
    EXPECT_EQ(object["unlockRestrictions"], true);
    EXPECT_EQ(object["locationIsValid"], false);
    EXPECT_EQ(r.report["scene"], "P16TaruvaleGeyser");
}

// Enters a bad number first and good ones afterwards. The paired probes of the object and of the
// settings show that the first attempt changes nothing and the second changes both.
TEST(Scenario, ACalibrationTypedIntoTheSetupPanelIsStoredAndMovesTheObject) {
    Workspace ws;
    const auto r = run_in(ws, scenario("tour_calibrate.json"));
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const auto placed = r.probes("TaruvaleGeyser1");
    ASSERT_EQ(placed.size(), 2u);
    // This label is probed while the bad entry is in the panel.
    EXPECT_EQ(r.probes("SetupManager/SetupCanvas/SetupPanel/ValidationStatusText").at(0)["value"]["text"],
              "Error reading values");
    const auto settings = r.probes("@settings");
    ASSERT_EQ(settings.size(), 2u);
    EXPECT_FALSE(settings[0]["value"].contains("TaruvaleGeyser1_initParams")) << "a bad number stores nothing";
    ASSERT_TRUE(settings[1]["value"].contains("TaruvaleGeyser1_initParams"));
    // The setting's value is itself JSON held as text, so it takes a second parse to reach the
    // fields.
    const Json saved = Json::parse(settings[1]["value"]["TaruvaleGeyser1_initParams"]["value"].get<std::string>());
    EXPECT_EQ(saved["coordinateY"], 2.5);
    EXPECT_EQ(saved["scaleX"], 4.0);
    EXPECT_EQ(saved["uid"], "TaruvaleGeyser1");
    // The object's height before the save; afterwards it equals the stored coordinateY of 2.5.
    EXPECT_EQ(placed[0]["value"]["position"][1], -10.0);
    EXPECT_EQ(placed[1]["value"]["position"][1], 2.5) << "moved at once";
    // The scale grows on all three axes, and scaleX in the stored text shows the same 4.0.
    EXPECT_EQ(placed[1]["value"]["scale"], Json::parse("[4.0, 4.0, 4.0]"));
    EXPECT_EQ(r.report["settings"]["unlock-stopped"]["value"], 0) << "Save resets the unlock";
}

// Runs the built-in demo twice without naming a seed, so both runs use the default one, and
// compares their event files as raw text.
TEST(Scenario, SameSeedSameOutputsByteForByte) {
    // The same output folder each time (its path shows in the outputs), emptied in
    // between so that the second run starts on a fresh phone too.
    Workspace ws;
    const auto out = ws.path() / "out";
    auto run_demo = [&] {
        // Without --data the settings go below the out folder, so removing it clears the stored
        // state too. Otherwise the second run would start from the settings of the first.
        std::filesystem::remove_all(out);
        const auto r = run_lbar({"run", "--out", out.string(), "--quiet"}, out);
        // EXPECT, because ASSERT returns without a value and so cannot be used in a lambda that
        // returns a string.
        EXPECT_EQ(r.exit_code, 0) << r.err;
        // Reads the bytes again instead of comparing r.events, since parsed JSON would hide
        // differences in spacing or number format.
        std::ifstream in(out / "events.jsonl", std::ios::binary);
        std::ostringstream ss;
        ss << in.rdbuf();
        return ss.str();
    };
    const std::string a = run_demo();
    // Two empty files would also be equal; the size check makes sure that there is something to
    // compare.
    EXPECT_GT(a.size(), 1000u);
    EXPECT_EQ(a, run_demo());
}

// Gives no scenario file, which makes lbar play its built-in demo, and leaves out --quiet so that
// the output paths are printed.
TEST(Scenario, TheBuiltInDemoRunsAndSaysWhereItsOutputsAre) {
    Workspace ws;
    const auto out = ws.path() / "demo-out";
    const auto r = run_lbar({"run", "--out", out.string()}, out);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_NE(r.out.find((out / "events.jsonl").string()), std::string::npos) << r.out;
    EXPECT_NE(r.out.find((out / "report.json").string()), std::string::npos);
    // No --data is given, so the app's data lands in appdata under the out folder.
    EXPECT_TRUE(std::filesystem::exists(out / "appdata" / "settings.db"));
    EXPECT_FALSE(r.of_type("quit").empty());
    EXPECT_TRUE(r.report["errors"].empty()) << r.report["errors"].dump();
    const auto names = r.scene_names();
    EXPECT_NE(std::find(names.begin(), names.end(), "IntroLBARScene"), names.end());
    // It ends in the map quest, with the first ghost photographed and counted.
    EXPECT_EQ(r.report["scene"], "ARGame");
    EXPECT_TRUE(std::filesystem::exists(out / "appdata" / "ghost00_best_Image.png"));
    EXPECT_EQ(r.probes("Canvas/Photo/PhotoRating").at(0)["value"]["text"], "10/10");
    // Together with the photo file above, this shows that the find was both saved and counted in
    // the progress display.
    EXPECT_EQ(r.probes("Canvas/TopBar/ProgressText").at(0)["value"]["text"], "1/14");
}

// Builds one scenario that visits the whole list of scenes and probes the manager in each. A scene
// added to the list is tested without further code, as long as the duration leaves room for it.
TEST(Scenario, EveryBuiltInSceneLoadsWithItsManager) {
    const char* scenes[] = {"Start", "StartContinue", "Onboarding", "IntroLBARScene", "InitLBARScene",
                            "StopLBARScene", "EndGame", "A00VisitorCentreImageOverlay", "UnitHybrid",
                            "DeviceUnsupported", "AR-pelmarvoy", "LBARIntro", "ARGame", "ReleaseTheAnimals",
                            "ButterfliesTest"};
    Workspace ws;
    std::string events;
    // Scene i is requested at 0.2 * i seconds and probed 0.1 s later. The last of the 15 (i = 14)
    // comes at 2.8 and its probe at 2.9, just inside the duration of 3.0. A sixteenth would start
    // at 3.0, so the duration must grow with the list.
    for (std::size_t i = 0; i < std::size(scenes); ++i) {
        const double at = 0.2 * static_cast<double>(i);
        // Only the first entry goes without a leading comma; the probe added next always follows
        // another event and can start with one.
        events += std::string(i ? "," : "") + R"({"at": )" + std::to_string(at) +
                  R"(, "host": ["ARManager", "StartAnyScene", ")" + scenes[i] + R"("]})";
        events += R"(, {"at": )" + std::to_string(at + 0.1) + R"(, "probe": "#ARManager"})";
    }
    const auto file = ws.write("all.json", R"({"start_scene": "Start", "duration": 3.0, "events": [)" + events + "]}");
    const auto r = run_lbar({"run", file.string(), "--out", (ws.path() / "out").string(), "--quiet"}, ws.path() / "out");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const auto names = r.scene_names();
    for (const char* s : scenes) EXPECT_NE(std::find(names.begin(), names.end(), s), names.end()) << s;
    // A probe of something missing becomes an error event instead of a probe event, so a scene
    // without its manager would lower this count as well as fail the next check.
    EXPECT_EQ(r.probes("#ARManager").size(), std::size(scenes));
    EXPECT_TRUE(r.of_type("error").empty());
    EXPECT_TRUE(r.report["errors"].empty()) << r.report["errors"].dump();
}

// The latitude `metres` north (south when negative) of `lat` along its meridian on the
// WGS 84 ellipsoid, as GeographicLib solves it.
double north_of(double lat, double metres) {
    double lat2 = 0, lon2 = 0;
    // The distance is passed as a positive number and the sign becomes the azimuth: 0 for north,
    // 180 for south. Longitude 0 serves for any place, because the ellipsoid has the same shape
    // along every meridian.
    GeographicLib::Geodesic::WGS84().Direct(lat, 0, metres < 0 ? 180 : 0, std::abs(metres), lat2, lon2);
    return lat2;
}

// The @location probes in order, as (time, lat, lon).
struct Fix {
    // Coordinates are in degrees, latitude first.
    double time, lat, lon;
};
std::vector<Fix> location_probes(const RunResult& r) {
    std::vector<Fix> out;
    for (const auto& p : r.probes("@location")) {
        // A check that fails here does not end the caller's test, since EXPECT only records the
        // failure.
        EXPECT_TRUE(p["value"]["started"].is_boolean());
        out.push_back({p["time"].get<double>(), p["value"]["lat"].get<double>(), p["value"]["lon"].get<double>()});
    }
    return out;
}

// One probe is taken at each moment of interest, and the table below gives the expected fix for
// each, with the reason as the trace text.
TEST(Scenario, AWalkMovesTheFixOnceASecondToItsTargetUntilALaterLocationReplacesIt) {
    Workspace ws;
    const auto r = run_in(ws, scenario("walk.json"));
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_TRUE(r.of_type("error").empty());
    const auto fixes = location_probes(r);
    // Nine fixes for the nine rows of the table: the loop runs over the fixes and indexes the
    // rows, so the counts must agree. Add a probe and a row together.
    ASSERT_EQ(fixes.size(), 9u);
    const double lat0 = 46.5191, lon0 = 6.6323;
    // The rows fit a walk of 2 m per step with one step a second: 25 steps make 50 m and 50 make
    // 100 m. The remaining 0.08 m takes step 51, which must stop on the target instead of going on
    // to 102 m. On the way back, 5 steps of 1.4 m make 7 m.
    const struct {
        double lat, lon;
        const char* why;
    } want[] = {
        {lat0, lon0, "device.location"},
        {lat0, lon0, "the first step comes a second after the walk starts"},
        {north_of(lat0, 2), lon0, "2 m on"},
        {north_of(lat0, 50), lon0, "25 s on"},
        {north_of(lat0, 100), lon0, "50 s on: 100 m of the 100.08"},
        {46.52, lon0, "the target, exactly, at the 51st second"},
        {north_of(46.52, -7), lon0, "back at the default 1.4 m/s for 5 s"},
        {46.5, 6.6, "the location event ended the walk back"},
        {46.5, 6.6, "a walk of no distance sets nothing"},
    };
    for (std::size_t i = 0; i < fixes.size(); ++i) {
        // Adds the row's reason to a failure message, which would otherwise show only two numbers.
        SCOPED_TRACE(want[i].why);
        // A billionth of a degree of latitude is about a tenth of a millimetre, so the walk must
        // follow the geodesic and not an approximation of it.
        EXPECT_NEAR(fixes[i].lat, want[i].lat, 1e-9);
        EXPECT_NEAR(fixes[i].lon, want[i].lon, 1e-9);
    }
    // Exact equality on purpose: arriving has to set the target's own coordinates, not a computed
    // point that lies very close to them.
    EXPECT_EQ(fixes[5].lat, 46.52);
    EXPECT_EQ(fixes[5].lon, lon0);
    EXPECT_EQ(fixes[7].lat, 46.5);
}

// Replays a recorded track, walks on from its end, and then starts a second replay that a location
// event interrupts.
TEST(Scenario, AGpxTrackIsReplayedByItsTimesAndAWalkGoesOnFromWhereItEnded) {
    Workspace ws;
    const auto r = run_in(ws, scenario("gpx_replay.json"));
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_TRUE(r.of_type("error").empty());
    const auto fixes = location_probes(r);
    // As in the walk test, the number of probes must equal the number of rows in the table.
    ASSERT_EQ(fixes.size(), 8u);
    // The third row repeats the first point because a fix holds until the next point is due;
    // positions are not interpolated between points. The sixth row starts from the fifth one's
    // position, which shows that the walk took over the last fix of the track.
    const struct {
        double lat, lon;
        const char* why;
    } want[] = {
        {46.5191, 6.6323, "device.location before the replay"},
        {46.5060, 6.6260, "the first point at the event's time, in the same frame"},
        {46.5060, 6.6260, "the second point is 5.25 s after the first"},
        {46.5062, 6.6275, "... and here it is"},
        {46.5065, 6.6290, "the point of the next segment, 7.5 s after the first"},
        {north_of(46.5065, 10), 6.6290, "a walk at 10 m/s from the track's end"},
        {46.0, 6.0, "the location event cut the second replay short"},
        {46.0, 6.0, "... and its later points never came"},
    };
    for (std::size_t i = 0; i < fixes.size(); ++i) {
        SCOPED_TRACE(want[i].why);
        EXPECT_NEAR(fixes[i].lat, want[i].lat, 1e-9);
        EXPECT_NEAR(fixes[i].lon, want[i].lon, 1e-9);
    }
    // The run's length still follows the replay's schedule, even though a location event cut that
    // replay short: 19.5 + 1 = 20.5, which binary floating point holds exactly.
    EXPECT_EQ(r.report["time"], 20.5) << "one second after the replay's last point at 19.5 s";
}

// The scenario sets no device.location, so at 1 s the walk has no starting point.
TEST(Scenario, AWalkWithNoFixToStartFromIsAScenarioError) {
    Workspace ws;
    const auto file = ws.write("nofix.json", R"({"duration": 3, "events": [
        {"at": 1, "walk": {"to": [46.52, 6.63]}}, {"at": 2.5, "probe": "@location"}]})");
    const auto r = run_lbar({"run", file.string(), "--out", (ws.path() / "out").string(), "--quiet"}, ws.path() / "out");
    // The status stays 0: an event that cannot be carried out is recorded and the run goes on, so
    // the probe at 2.5 s still takes place.
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const auto errors = r.of_type("error");
    ASSERT_EQ(errors.size(), 1u);
    // Event numbers in messages count from 0, so the walk, first in the list, is event 0.
    EXPECT_NE(errors[0]["text"].get<std::string>().find("event 0: walk: there is no fix"), std::string::npos)
        << errors[0]["text"];
    const auto fixes = location_probes(r);
    ASSERT_EQ(fixes.size(), 1u);
    // With no fix yet, the probe reports 0 for both coordinates; the refused walk must not have
    // set them to its target.
    EXPECT_EQ(fixes[0].lat, 0);
    EXPECT_EQ(fixes[0].lon, 0);
}

// One row of the table below. The name labels failures and takes no part in the check.
struct BadInput {
    const char* name;
    const char* scenario;  // null: no scenario file is written
    // Further command line arguments, placed after the out folder.
    std::vector<std::string> extra;
    int exit_code;
    std::vector<std::string> message;  // all of these in stderr
    // The default lets rows without extra files leave this field out.
    std::vector<std::pair<std::string, std::string>> files = {};  // (name, text) beside the scenario
};

// Each row is a command that must be refused before the first event, with a message that says
// where the mistake is. To cover another kind of bad input, add a row.
TEST(Scenario, BadInputStopsTheRunBeforeItStartsAndNamesTheProblem) {
    const BadInput cases[] = {
        {"not json", "{\"events\": [\n  {\"at\": 1,, }\n]}", {}, 1, {"bad.json:2:", "not valid JSON"}},
        {"unknown kind", R"({"events": [{"at": 0, "probe": "@time"}, {"at": 1, "fly": [1, 2]}]})", {}, 1,
         {"bad.json", "event 1", "unknown event kind \"fly\""}},
        {"malformed host", R"({"events": [{"at": 0, "host": ["ARManager", "StartAR"]}]})", {}, 1,
         {"event 0", "[object, operation, text]"}},
        {"bad location", R"({"events": [{"at": 0, "location": [95, 2]}]})", {}, 1, {"event 0", "latitude"}},
        {"bad control", R"({"events": [{"at": 0, "control": "stop"}]})", {}, 1, {"event 0", "control word"}},
        {"look too steep", R"({"events": [{"at": 0, "look": {"yaw": 0, "pitch": 95}}]})", {}, 1, {"event 0", "pitch"}},
        {"look field", R"({"events": [{"at": 0, "look": {"heading": 3}}]})", {}, 1, {"event 0", "heading"}},
        {"missing at", R"({"events": [{"probe": "@time"}]})", {}, 1, {"event 0", "\"at\""}},
        {"unknown field", R"({"sede": 3})", {}, 1, {"\"sede\"", "unknown scenario field"}},
        {"bad setting", R"({"settings": {"MD": {"double": 1}}})", {}, 1, {"settings \"MD\""}},
        {"unknown start scene", R"({"start_scene": "Nowhere"})", {}, 1, {"no scene \"Nowhere\""}},
        {"camera picture missing", R"({"device": {"cameras": [{"name": "Back", "picture": "nope.png"}]}})", {}, 1,
         {"nope.png", "camera \"Back\""}},
        {"camera rotation", R"({"device": {"cameras": [{"name": "Back", "rotation": 45}]}})", {}, 1,
         {"camera 0", "multiple of 90"}},
        {"safe area outside", R"({"device": {"screen": [100, 200], "safe_area": [0, 0, 100, 201]}})", {}, 1,
         {"safe_area", "within the screen"}},
        {"walk target", R"({"events": [{"at": 0, "walk": {"to": [46, 200]}}]})", {}, 1,
         {"event 0 (\"walk\")", "longitude"}},
        {"walk speed", R"({"events": [{"at": 0, "probe": "@time"}, {"at": 1, "walk": {"to": [46, 6], "speed": 0}}]})",
         {}, 1, {"event 1", "\"speed\" must be more than 0"}},
        {"walk unknown field", R"({"events": [{"at": 0, "walk": {"to": [46, 6], "pace": 3}}]})", {}, 1,
         {"event 0", "unknown walk field \"pace\""}},
        {"walk without target", R"({"events": [{"at": 0, "walk": {"speed": 3}}]})", {}, 1,
         {"event 0", "\"to\"", "missing"}},
        {"walk not an object", R"({"events": [{"at": 0, "walk": [46, 6]}]})", {}, 1, {"event 0", "expected {"}},
        {"hold without time", R"({"events": [{"at": 0, "hold": {"at": [10, 10]}}]})", {}, 1,
         {"event 0 (\"hold\")", "\"for\" seconds"}},
        {"hold for ever", R"({"events": [{"at": 0, "hold": {"at": [10, 10], "for": 1e12}}]})", {}, 1,
         {"event 0", "at most 86400"}},
        {"hold field", R"({"events": [{"at": 0, "hold": {"at": [10, 10], "for": 1, "press": 2}}]})", {}, 1,
         {"event 0", "unknown field \"press\""}},
        {"gpx missing", R"({"events": [{"at": 0, "gpx": "tracks/nope.gpx"}]})", {}, 1,
         {"event 0 (\"gpx\")", "tracks/nope.gpx", "no such GPX file"}},
        {"gpx not XML", R"({"events": [{"at": 0, "gpx": "tracks/broken.gpx"}]})", {}, 1,
         {"event 0", "tracks/broken.gpx:3: ", "not valid XML"},
         {{"tracks/broken.gpx", "<gpx>\n<trk>\n</gpx>\n"}}},
        {"gpx not GPX", R"({"events": [{"at": 0, "gpx": "places.kml"}]})", {}, 1,
         {"places.kml:1: ", "not a GPX file", "<kml>"}, {{"places.kml", "<kml><Document/></kml>"}}},
        {"gpx backwards", R"({"events": [{"at": 0, "gpx": "back.gpx"}]})", {}, 1,
         {"back.gpx:3: ", "point 1: the time goes backwards"},
         {{"back.gpx", "<gpx>\n<trk><trkseg><trkpt lat=\"1\" lon=\"1\"><time>2026-05-01T10:00:05Z</time></trkpt>\n"
                       "<trkpt lat=\"1\" lon=\"1\"><time>2026-05-01T10:00:04Z</time></trkpt></trkseg></trk></gpx>"}}},
        {"missing scenario", nullptr, {}, 1, {"missing.json", "no such scenario file"}},
        {"missing content", R"({"duration": 1})", {"--content", "/nonexistent/content"}, 1,
         {"/nonexistent/content", "does not exist"}},
        {"usage", R"({})", {"--bogus"}, 2, {"--bogus"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new workspace for each row, so that files written for one case cannot hide a missing
        // file in another.
        Workspace ws;
        // For a null scenario the path is made but nothing is written there, which gives the "no
        // such scenario file" case.
        const auto file = c.scenario ? ws.write("bad.json", c.scenario) : ws.path() / "missing.json";
        for (const auto& [name, text] : c.files) ws.write(name, text);
        std::vector<std::string> args = {"run", file.string(), "--out", (ws.path() / "out").string()};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        // The out folder is not passed to run_lbar, because no event file is expected; the last
        // check in the loop looks for it directly.
        const auto r = run_lbar(args);
        EXPECT_EQ(r.exit_code, c.exit_code) << r.err;
        // The parts may stand anywhere in the message and in any order, so its wording can change
        // around them.
        for (const auto& m : c.message) EXPECT_NE(r.err.find(m), std::string::npos) << "want \"" << m << "\" in: " << r.err;
        EXPECT_FALSE(std::filesystem::exists(ws.path() / "out" / "events.jsonl")) << "nothing ran";
    }
}

// Checks that the help names the commands and options, not how it is laid out.
TEST(Scenario, HelpAndVersion) {
    const auto help = run_lbar({"--help"});
    EXPECT_EQ(help.exit_code, 0);
    EXPECT_NE(help.out.find("run"), std::string::npos);
    EXPECT_NE(help.out.find("prefs"), std::string::npos);
    const auto run_help = run_lbar({"run", "--help"});
    for (const char* opt : {"--out", "--data", "--content", "--seed", "--quiet"})
        EXPECT_NE(run_help.out.find(opt), std::string::npos) << opt;
    const auto version = run_lbar({"--version"});
    EXPECT_EQ(version.exit_code, 0);
    // The space after the name leaves the version number open, so a new release does not break the
    // test.
    EXPECT_NE(version.out.find("lbar "), std::string::npos);
    // Calling lbar with no arguments counts as a usage error, with the same status 2 as an unknown
    // option.
    EXPECT_EQ(run_lbar({}).exit_code, 2);
}

}  // namespace
}  // namespace lbar::scenario_test

// The road a host app takes through the C API: it makes the module on the built-in
// content, sends the demo's host messages, steps, hears the module and reads it back.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include "api/api_host.h"
#include "platform/settings_store.h"

namespace lbar::api_test {
namespace {

namespace fs = std::filesystem;

// Drives the module through its C functions as a host app would, and compares what comes back
// through callbacks, probes, settings reads and the events file with fixed expectations. The order
// of calls matters: prepare the data folder and options, make the Host, call listen() where events
// or logs are read later, give inputs, advance the clock, then read the results. A message sent
// between steps acts only in the next step. Stored state passes from one run to the next through
// the data folder, so a test that needs a past writes settings.db or runs an earlier Host there
// first.
TEST(CApiRoad, AHostOpensTheGeyserTourHearsTheModuleAndReadsItBack) {
    Host h;
    h.listen();
    // The name must be an empty string here; a null pointer would fail this comparison too.
    EXPECT_STREQ(lbar_active_scene(h.module), "") << "no scene before the first step";
    open_geyser_tour(h.module);

    const std::vector<std::string> scenes{"Start",          "StartContinue", "Onboarding", "IntroLBARScene",
                                          "InitLBARScene",  "P16TaruvaleGeyser"};
    EXPECT_EQ(h.scenes, scenes);
    EXPECT_STREQ(lbar_active_scene(h.module), "P16TaruvaleGeyser");
    // 120 frames in 2.0 seconds is 60 frames a second. Changing how long open_geyser_tour runs
    // moves both numbers.
    EXPECT_EQ(lbar_frame(h.module), 120);
    EXPECT_DOUBLE_EQ(lbar_time(h.module), 2.0);
    EXPECT_EQ(lbar_quit_requested(h.module), 0);

    // The host's messages took effect.
    const Json globals = h.probe("@globals");
    EXPECT_EQ(globals["inRangeOn"], 25.5);
    EXPECT_EQ(globals["runInDemoMode"], true);
    const Json scene = h.probe("@scene");
    EXPECT_EQ(scene["name"], "P16TaruvaleGeyser");
    bool has_manager = false;
    for (const auto& o : scene["objects"]) has_manager = has_manager || o["name"] == "ARManager";
    EXPECT_TRUE(has_manager);
    const Json manager = h.probe("#HostControlReceiver");
    EXPECT_EQ(manager["name"], "ARManager");
    EXPECT_EQ(manager["components"], Json::parse(R"(["ARManager", "HostControlReceiver", "HostMessenger"])"));
    // Compared exactly as a double, so the latitude must not pass through a float on its way,
    // which would round it.
    EXPECT_EQ(h.probe("@location")["lat"], 48.857643);

    // The settings as the module left them, one key and the whole store.
    const char* text = nullptr;
    ASSERT_EQ(lbar_get_text(h.module, "LBARScene", &text), LBAR_OK) << lbar_last_error();
    EXPECT_STREQ(text, "P16TaruvaleGeyser");
    const Json settings = Json::parse(lbar_settings_json(h.module));
    EXPECT_EQ(settings["LBARScene"], Json::parse(R"({"type": "text", "value": "P16TaruvaleGeyser"})"));
    EXPECT_EQ(settings["P16TaruvaleGeyser"]["value"], "TaruvaleGeyser1");

    // The module speaks to the host through its messenger, in the frame it is asked.
    EXPECT_TRUE(h.host_messages.empty());
    ASSERT_EQ(lbar_send(h.module, "ARManager", "SendToHost", "tour-open"), LBAR_OK);
    EXPECT_TRUE(h.host_messages.empty()) << "nothing happens between steps";
    ASSERT_EQ(lbar_step(h.module, 1), LBAR_OK);
    EXPECT_EQ(h.host_messages, std::vector<std::string>{"tour-open"});

    // Every line heard is a record line, and the log lines came with their levels.
    ASSERT_FALSE(h.events.empty());
    EXPECT_EQ(Json::parse(h.events.back())["type"], "host");
    bool info_logged = false;
    // Both conditions must hold for the same line: the text logged at another level does not
    // count.
    for (const auto& l : h.logs) info_logged = info_logged || (l.level == LBAR_LOG_INFO &&
                                                               l.text.find("Continue with AR") != std::string::npos);
    EXPECT_TRUE(info_logged);
}

// One row per input: what a scenario file says, and the same input given through the API.
struct Input {
    double at;
    // Pasted into the scenario's JSON as it stands, so it must be a valid key and value without
    // braces.
    const char* event;  // the scenario event without its "at"
    std::function<int(lbar_module*)> give;
};

// Plays the same inputs twice, once as a scenario file given to the binary and once through the
// API, and expects equal event lines. Seed, frame rate and duration are written in both the
// scenario text and the API half, and must be changed together or the runs differ.
TEST(CApiRoad, TheEventsFileHoldsTheLinesLbarRunWritesForTheSameInputs) {
    // Rows must stand in rising order of time, because the API loop only moves the clock forward:
    // a row for 0.1 placed after one for 0.5 would be given at 0.5.
    const std::vector<Input> inputs{
        {0.0, R"("location": [48.857643, 2.295668])", [](lbar_module* m) { return lbar_set_location(m, 48.857643, 2.295668); }},
        {0.0, R"("host": ["ARManager", "SetUseAsynch", "1"])", [](lbar_module* m) { return lbar_send(m, "ARManager", "SetUseAsynch", "1"); }},
        {0.1, R"("host": ["ARManager", "SetDemoMode", "1"])", [](lbar_module* m) { return lbar_send(m, "ARManager", "SetDemoMode", "1"); }},
        {0.1, R"("host": ["ARManager", "SetInRangeOn", "25.5"])", [](lbar_module* m) { return lbar_send(m, "ARManager", "SetInRangeOn", "25.5"); }},
        {0.2, R"("host": ["ARManager", "StartAR", "StartContinue"])", [](lbar_module* m) { return lbar_send(m, "ARManager", "StartAR", "StartContinue"); }},
        {0.5, R"("host": ["ARManager", "StartAR", "P16TaruvaleGeyser"])", [](lbar_module* m) { return lbar_send(m, "ARManager", "StartAR", "P16TaruvaleGeyser"); }},
        {1.5, R"("tap": [540, 970])", [](lbar_module* m) { return lbar_tap(m, 540, 970); }},
        {1.8, R"("attitude": [0, 0.5, 0, 0.5])", [](lbar_module* m) { return lbar_set_attitude(m, 0, 0.5f, 0, 0.5f); }},
        {2.0, R"("control": "pause")", [](lbar_module* m) { return lbar_control(m, "pause"); }},
        {2.0, R"("app": "background")", [](lbar_module* m) { return lbar_set_paused(m, 1); }},
        {2.2, R"("app": "foreground")", [](lbar_module* m) { return lbar_set_paused(m, 0); }},
        {2.2, R"("control": "resume")", [](lbar_module* m) { return lbar_control(m, "resume"); }},
        {2.3, R"("host": ["ARManager", "SendToHost", "done"])", [](lbar_module* m) { return lbar_send(m, "ARManager", "SendToHost", "done"); }},
    };
    constexpr double kDuration = 2.5;
    testing::TempDir dir;
    std::string scenario = R"({"seed": 7, "fps": 30, "duration": 2.5, "events": [)";
    // The comma goes before each event but the first, as JSON allows none after the last.
    // std::to_string writes six decimals, so 0.1 becomes 0.100000; a time with finer digits would
    // be rounded in the file but not in the API run.
    for (std::size_t i = 0; i < inputs.size(); ++i)
        scenario += std::string(i ? ",\n" : "\n") + "{\"at\": " + std::to_string(inputs[i].at) + ", " + inputs[i].event + "}";
    scenario += "]}";
    testing::write_file(dir.path() / "inputs.json", scenario);
    const std::string command = std::string("'") + LBAR_BINARY + "' run '" + (dir.path() / "inputs.json").string() +
                                "' --out '" + (dir.path() / "run").string() + "' --quiet >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    const auto run_lines = read_lines(dir.path() / "run" / "events.jsonl");

    const std::string events_file = (dir.path() / "api" / "events.jsonl").string();
    std::vector<std::string> heard;
    {
        Host h([&](lbar_options& o) {
            o.seed = 7;
            o.frame_rate = 30;
            o.events_file = events_file.c_str();
        });
        h.listen();
        for (const auto& in : inputs) {
            // Inputs that share a time are given back to back with no step between them, and the
            // advance is never asked for a zero or negative duration.
            if (in.at > lbar_time(h.module)) {
                ASSERT_EQ(lbar_advance(h.module, in.at - lbar_time(h.module)), LBAR_OK);
            }
            ASSERT_EQ(in.give(h.module), LBAR_OK) << in.event << ": " << lbar_last_error();
        }
        ASSERT_EQ(lbar_advance(h.module, kDuration - lbar_time(h.module)), LBAR_OK) << lbar_last_error();
        // Copied out because h ends with this block, while the comparison comes after it.
        heard = h.events;
    }
    const auto api_lines = read_lines(events_file);
    // Two empty lists would compare equal, so a minimum length keeps the next check from passing
    // on nothing.
    ASSERT_GT(run_lines.size(), 20u);
    EXPECT_EQ(api_lines, run_lines);
    EXPECT_EQ(heard, api_lines) << "the event callback hears the file's lines";
}

// The first Host goes out of scope before the second is made, so the progress read at the end has
// come through the folder.
TEST(CApiRoad, AModuleMadeAgainOnTheSameDataFolderKeepsTheProgress) {
    testing::TempDir dir;
    const std::string data = (dir.path() / "phone").string();
    // The option takes a raw pointer, so the path is kept in a named string that outlives both
    // Hosts; c_str() of a temporary would dangle.
    const auto on_that_folder = [&](lbar_options& o) { o.data_dir = data.c_str(); };
    {
        Host first(on_that_folder);
        open_geyser_tour(first.module);
    }
    Host again(on_that_folder);
    const char* scene = nullptr;
    ASSERT_EQ(lbar_get_text(again.module, "LBARScene", &scene), LBAR_OK) << lbar_last_error();
    EXPECT_STREQ(scene, "P16TaruvaleGeyser") << "read before the first step, as the app left it";
}

TEST(CApiRoad, SettingsReadBackByTypeAndTheWholeStore) {
    testing::TempDir dir;
    const fs::path data = dir.path() / "phone";
    {
        // What an earlier run of the app left on the phone.
        SettingsStore store(data / "settings.db");
        store.set_int("visits", 3);
        // 0.25 is exact in binary, so the float still equals the JSON number 0.25 below. A value
        // such as 0.1f would differ once widened to double.
        store.set_float("volume", 0.25f);
        store.set_text("ProfileName", "Ana");
    }
    const std::string data_text = data.string();
    Host h([&](lbar_options& o) { o.data_dir = data_text.c_str(); });
    std::int64_t n = 0;
    float f = 0;
    const char* t = nullptr;
    ASSERT_EQ(lbar_get_int(h.module, "visits", &n), LBAR_OK);
    EXPECT_EQ(n, 3);
    ASSERT_EQ(lbar_get_float(h.module, "volume", &f), LBAR_OK);
    EXPECT_EQ(f, 0.25f);
    ASSERT_EQ(lbar_get_text(h.module, "ProfileName", &t), LBAR_OK);
    EXPECT_STREQ(t, "Ana");
    // The whole object is compared, so a key the module added by itself on opening the store would
    // fail here.
    EXPECT_EQ(Json::parse(lbar_settings_json(h.module)),
              Json::parse(R"({"ProfileName": {"type": "text", "value": "Ana"},
                              "visits": {"type": "int", "value": 3},
                              "volume": {"type": "float", "value": 0.25}})"));

    struct Miss {
        std::function<int()> read;
        const char* says;
    };
    // A missing key and a key of another type return the same code; only the message tells them
    // apart.
    const Miss misses[] = {
        {[&] { return lbar_get_int(h.module, "nothing", &n); }, "lbar_get_int: key \"nothing\" is not in the settings store"},
        {[&] { return lbar_get_int(h.module, "volume", &n); }, "lbar_get_int: key \"volume\" holds a float, not an int"},
        {[&] { return lbar_get_float(h.module, "visits", &f); }, "lbar_get_float: key \"visits\" holds an int, not a float"},
        {[&] { return lbar_get_text(h.module, "visits", &t); }, "lbar_get_text: key \"visits\" holds an int, not a text"},
    };
    for (const auto& miss : misses) {
        EXPECT_EQ(miss.read(), LBAR_ERROR_NOT_FOUND) << miss.says;
        // Read straight after the failing call, before another API call can replace the message.
        EXPECT_STREQ(lbar_last_error(), miss.says);
    }
    // Two of the misses were handed n, which still holds the 3 read from "visits".
    EXPECT_EQ(n, 3) << "a failed read leaves the value alone";
}

TEST(CApiRoad, ThePhonesUserAnswersPermissionsAsTheHostSaysAndMayChangeTheAnswer) {
    testing::TempDir dir;
    const fs::path data = dir.path() / "phone";
    // The temporary store is destroyed at the end of this statement, before the Host opens the
    // same folder.
    SettingsStore(data / "settings.db").set_int("onboardingfinished", 1);  // a returning player
    const std::string data_text = data.string();
    Host h([&](lbar_options& o) {
        o.data_dir = data_text.c_str();
        o.start_scene = "StartContinue";
    });
    h.listen();
    // Both replies are set before the first advance, since the start scene asks for the
    // permissions while it runs.
    ASSERT_EQ(lbar_set_permission_reply(h.module, "camera", "deny"), LBAR_OK);
    ASSERT_EQ(lbar_set_permission_reply(h.module, "location", "grant"), LBAR_OK);
    ASSERT_EQ(lbar_advance(h.module, 0.5), LBAR_OK);
    // Probes the device anew at each call, so the later check sees the changed answer and not an
    // earlier copy.
    const auto perms = [&] { return h.probe("@device")["permissions"]; };
    EXPECT_EQ(perms()["android.permission.CAMERA"], "denied");
    EXPECT_EQ(perms()["android.permission.ACCESS_FINE_LOCATION"], "granted");

    // The user thinks again; the screen's next start asks again.
    ASSERT_EQ(lbar_set_permission_reply(h.module, "camera", "grant"), LBAR_OK);
    ASSERT_EQ(lbar_send(h.module, "ARManager", "StartAnyScene", "StartContinue"), LBAR_OK);
    ASSERT_EQ(lbar_advance(h.module, 0.5), LBAR_OK);
    EXPECT_EQ(perms()["android.permission.CAMERA"], "granted");

    std::vector<std::string> answers;
    for (const auto& e : h.events)
        if (const Json j = Json::parse(e); j["type"] == "permission")
            answers.push_back(j["name"].get<std::string>() + " " + j["answer"].get<std::string>());
    // The exact list also shows that the second start records no new answer for location, which
    // was already granted; only the denied camera is answered again.
    EXPECT_EQ(answers, (std::vector<std::string>{"android.permission.ACCESS_FINE_LOCATION granted",
                                                 "android.permission.CAMERA denied",
                                                 "android.permission.CAMERA granted"}));
}

}  // namespace
}  // namespace lbar::api_test

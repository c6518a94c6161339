// The stop screen and the intro, the small geo helpers, the viewing timer and the
// launcher of the experience after the intro.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "geo/builtin_config.h"
#include "geo/geo_helpers.h"
#include "geo/lbar_global_settings.h"
#include "geo/lbar_object_new.h"
#include "geo/lbar_scene_launcher.h"
#include "geo/lbar_viewing_timer.h"
#include "geo/register_stop_types.h"
#include "geo/stop_screen.h"
#include "platform/json_record.h"
#include "platform/settings_store.h"
#include "platform/ui/widgets.h"
#include "quest/game_map_manager.h"
#include "support/engine_fixture.h"

namespace lbar::geo {
namespace {

// Serves as the start coordinate and also as the target and viewing point of the records below. A
// camera near the world origin is then inside their radius of 15, and one at x 100 or 500 is
// outside.
constexpr double kLat = 48.8570;
constexpr double kLon = 2.2960;

class StopTest : public ::testing::Test {
protected:
    StopTest() {
        // StoppedARScript stands for the whole set of stop types: if the registry already knows
        // it, nothing is registered a second time.
        if (!f.engine->types().find("StoppedARScript")) register_stop_types(f.engine->types());
    }
    GameObject& object(const std::string& path) const { return f.object(path); }
    // The component is used without a null check, here and in press, so the path must name an
    // object that has a Text or a Button.
    std::string text(const std::string& path) const { return object(path).get_component<Text>()->text; }
    void press(const std::string& path) const { object(path).get_component<Button>()->press(); }
    // Runs a frame before reading the name, because a scene asked for by a button or a script
    // becomes the active one during the next frame.
    std::string scene_after_frame() {
        f.frames(1);
        return f.engine->active_scene_name();
    }
    // Counts lines of every log level, and only those whose whole text equals the given one.
    int count_logged(const std::string& line) const {
        int n = 0;
        for (const auto& l : f.lines) n += l.text == line;
        return n;
    }

    testing::EngineFixture f;
};

// ---- stop screen and intro

TEST_F(StopTest, TheStopScreenExplainsWhyTheExperienceEnded) {
    // An empty location or time means that the flag is not in the settings at all, which is
    // different from a stored 0 or 1.
    struct Case {
        const char* name;
        std::optional<int> location, time;
        const char* message;  // null: as the scene made it
        bool replay_shown;
    };
    // A stored 0 means the limit was broken; 1 or no flag means it was kept. With both at 0 the
    // location message is shown and Replay stays hidden. With location 1 and time 0 the time
    // message is shown and Replay appears.
    const Case cases[] = {
        {"no flags", std::nullopt, std::nullopt, nullptr, false},
        {"left the area", 0, std::nullopt, kLeftLocationMessage, false},
        {"left the area wins over the time", 0, 0, kLeftLocationMessage, false},
        {"time ran out", std::nullopt, 0, kTimeEndedMessage, true},
        {"time ran out inside the area", 1, 0, kTimeEndedMessage, true},
        {"both valid", 1, 1, nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The settings outlive the scene, so the flags of the previous case have to go before this
        // case sets its own.
        f.settings->remove(kStoppedLocationKey);
        f.settings->remove(kStoppedTimeKey);
        if (c.location) f.settings->set_int(kStoppedLocationKey, *c.location);
        if (c.time) f.settings->set_int(kStoppedTimeKey, *c.time);
        f.engine->activate_scene_now(kStopScene);
        object("Canvas/Replay").set_active(false);  // to see whether the screen shows it
        // Read before the first frame, while the text is still the scene's own. Cases without a
        // message expect exactly this text afterwards.
        const std::string authored = text("Canvas/Message");
        f.frames(1);
        auto* screen = f.engine->find_object_of_type<StoppedARScript>();
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(screen->locationIsValid, c.location.value_or(1) == 1);
        EXPECT_EQ(screen->timeIsValid, c.time.value_or(1) == 1);
        EXPECT_EQ(text("Canvas/Message"), c.message ? c.message : authored);
        EXPECT_EQ(object("Canvas/Replay").active_self(), c.replay_shown);
        // Compares optionals, so a flag that was missing has to be missing still, and one that was
        // set has to keep its value.
        EXPECT_EQ(f.settings->get_int(kStoppedLocationKey), c.location) << "the screen only reads the flags";
        EXPECT_EQ(f.settings->get_int(kStoppedTimeKey), c.time);
    }
    EXPECT_TRUE(f.errors().empty());
}

TEST_F(StopTest, UnlockIsOfferedInDebugModeOnly) {
    for (const bool debug : {true, false}) {
        LBARGlobalSettings::debugMode = debug;
        // The scene is loaded anew for each value, so the second round does not inherit the button
        // state of the first.
        f.engine->activate_scene_now(kStopScene);
        f.frames(1);
        EXPECT_EQ(object("Canvas/Unlock").active_self(), debug) << debug;
    }
}

TEST_F(StopTest, UnlockThenReplayRestartsWithTheLocationLimitLifted) {
    LBARGlobalSettings::debugMode = true;
    f.settings->set_int(kStoppedLocationKey, 0);
    f.engine->activate_scene_now(kStopScene);
    f.frames(1);
    // Here Replay is left as the scene made it. A location stop does not switch the button on, as
    // the table above shows, but it does not switch it off either.
    EXPECT_TRUE(object("Canvas/Replay").active_in_hierarchy()) << "a location stop can be replayed";
    press("Canvas/Unlock");
    EXPECT_EQ(f.settings->get_int(kUnlockStoppedKey), 1);
    f.settings->set_text("LBARScene", "ARGame");
    press("Canvas/Replay");
    // One frame only gets as far as the launcher's scene. The launcher would move on in the frame
    // after that, and the test leaves before it runs.
    EXPECT_EQ(scene_after_frame(), kInitScene);

    // The tour's objects take up the flag when they are placed: outside the area they stay.
    f.engine->activate_scene_now("Start");
    LBARGlobalSettings::runInDemoMode = false;
    LBARGlobalSettings::SetStartCoordinate(kLat, kLon);
    // 500 units from a viewing point with a radius of 15. Without the unlock flag the object would
    // send the player to the stop screen. debugMode is still on from above, and the flag counts
    // only then.
    f.engine->create_object("ARCamera").set_position({500, 1, 0});
    LBARObjectParameters p("U");
    p.targetLatitude = kLat;
    p.targetLongitude = kLon;
    p.viewingLocationsRestrictionEnabled = true;
    p.viewingLocationLatitude = kLat;
    p.viewingLocationLongitude = kLon;
    p.viewingLocationRadius = 15;
    // The object finds its record under its uid plus "_initParams", so this has to be stored
    // before the object's first frame.
    f.settings->set_text("U_initParams", record_to_json(p));
    auto& o = f.engine->create_object("U");
    o.add_component<LBARObjectNew>().uid = "U";
    EXPECT_EQ(scene_after_frame(), "Start");
    EXPECT_TRUE(o.get_component<LBARObjectNew>()->unlockRestrictions);
}

TEST_F(StopTest, TheIntroPlayButtonStartsTheExperience) {
    f.engine->activate_scene_now("IntroLBARScene");
    f.frames(1);
    press("Canvas/Play");
    EXPECT_EQ(scene_after_frame(), kInitScene);
}

TEST_F(StopTest, TheThreeScenesLoadWithoutErrors) {
    f.settings->set_text("LBARScene", "ARGame");
    for (const char* scene : {"IntroLBARScene", kStopScene}) {
        f.engine->activate_scene_now(scene);
        // Three frames show that these two scenes stay open by themselves, unlike the launcher's
        // scene further down.
        f.frames(3);
        EXPECT_EQ(f.engine->active_scene_name(), scene);
        ASSERT_NE(f.engine->find("ARManager"), nullptr) << scene;
        EXPECT_NE(f.engine->find("EventSystem"), nullptr) << scene;
    }
    f.engine->activate_scene_now(kInitScene);
    // Looked up before any frame runs, because the next frame already leaves this scene.
    EXPECT_NE(f.engine->find("ARCamera"), nullptr);
    EXPECT_EQ(scene_after_frame(), "ARGame") << "the launcher moved on";
    // The message part is evaluated only when the check fails, so front() is never called on an
    // empty list.
    EXPECT_TRUE(f.errors().empty()) << f.errors().front();
}

// ---- helpers

TEST_F(StopTest, ProximityShowsNearHidesFarAndKeepsItsStateBetween) {
    f.engine->activate_scene_now("Start");
    auto& trigger = f.engine->create_object("Trigger");
    auto& target = f.engine->create_object("Target");
    auto& shown = f.engine->create_object("Shown");
    // Starts hidden, so the first step proves that being near switches it on.
    shown.set_active(false);
    auto& p = f.engine->create_object("Proximity").add_component<ProximityEnableGO>();
    p.triggerGO = trigger.ref();
    p.targetGO = target.ref();
    p.GOToActivateOrDeactivate = shown.ref();
    struct Step {
        Vec3 at;
        bool shown;
    };
    // Distances in three dimensions; the thresholds themselves change nothing.
    const Step steps[] = {{{0, 0, 29.9f}, true}, {{0, 40, 0}, true},  {{30, 0, 0}, true},    {{50, 0, 0}, true},
                          {{0, 0, 50.1f}, false}, {{40, 0, 0}, false}, {{0, 30, 0}, false}, {{0, 29.9f, 0}, true}};
    // The steps share one object and must run in this order, because between the thresholds the
    // result depends on the step before. 29.9 shows it, then 40, 30 and 50 keep it shown. 50.1
    // hides it, then 40 and 30 keep it hidden, and 29.9 shows it again. It switches on strictly
    // below 30 and off strictly above 50.
    for (const Step& s : steps) {
        target.set_position(s.at);
        f.frames(1);
        EXPECT_EQ(shown.active_self(), s.shown) << glm::length(s.at);
    }
}

TEST_F(StopTest, ShowInDemoModeHidesItsObjectOutsideDemoMode) {
    for (const bool demo : {true, false}) {
        f.engine->activate_scene_now("Start");
        // Set before the component's first frame, where it takes over the mode. The object starts
        // active, so true has to leave it alone and false has to hide it.
        LBARGlobalSettings::runInDemoMode = demo;
        auto& demo_only = f.engine->create_object("DemoOnly");
        auto& c = f.engine->create_object("Switch").add_component<ShowInDemoMode>();
        c.hideOrShowThis = demo_only.ref();
        f.frames(1);
        EXPECT_EQ(c.isInDemoMode, demo);
        EXPECT_EQ(demo_only.active_self(), demo);
    }
}

// One check for both camera-linked classes. T needs a public firstRun and must be a component that
// can be added to an object.
template <class T>
void expect_follows_without_turning(testing::EngineFixture& f) {
    f.engine->activate_scene_now("Start");
    auto& camera = f.engine->create_object("ARCamera");
    camera.set_position({1, 1, 2});
    // Pitch 20 and yaw 30: after one frame the object has to stand at the camera with yaw 30 and
    // pitch 0.
    camera.set_euler_angles({20, 30, 0});
    auto& o = f.engine->create_object("Linked");
    T& c = o.add_component<T>();
    f.frames(1);
    EXPECT_EQ(o.position(), Vec3(1, 1, 2));
    EXPECT_NEAR(o.euler_angles().y, 30, 1e-3f);
    EXPECT_NEAR(o.euler_angles().x, 0, 1e-3f) << "upright: only the yaw";
    // firstRun goes false once the heading is taken. From then on only the position is followed.
    EXPECT_FALSE(c.firstRun);
    camera.set_position({5, 1, -3});
    // The camera turns from 30 to 80 degrees while it moves; the object has to move along and stay
    // at 30.
    camera.set_euler_angles({0, 80, 0});
    f.frames(1);
    EXPECT_EQ(o.position(), Vec3(5, 1, -3));
    EXPECT_NEAR(o.euler_angles().y, 30, 1e-3f) << "keeps the first heading";
}

TEST_F(StopTest, CameraLinkedObjectsTravelWithTheCameraButKeepTheirFirstHeading) {
    {
        SCOPED_TRACE("LBARObjectCameraLinked");
        expect_follows_without_turning<LBARObjectCameraLinked>(f);
    }
    {
        SCOPED_TRACE("LBARObjectCameraLinkedAlways");
        expect_follows_without_turning<LBARObjectCameraLinkedAlways>(f);
    }
}

TEST_F(StopTest, TheAimTargetIsLookedUpByNameUntilFound) {
    f.engine->activate_scene_now("Start");
    auto& t = f.engine->create_object("Character").add_component<LBARObjectTarget>();
    t.findGameObject = "AimPoint";
    f.frames(3);
    EXPECT_FALSE(t.targetGO);
    EXPECT_EQ(count_logged("set game object"), 3) << "looked up and logged every frame";
    auto& aim = f.engine->create_object("AimPoint");
    // Two frames add only one log line, making 4: the first frame finds the object, and the second
    // no longer looks.
    f.frames(2);
    EXPECT_EQ(t.targetGO.get(), &aim);
    EXPECT_EQ(count_logged("set game object"), 4);

    auto& set = f.engine->create_object("Other").add_component<LBARObjectTarget>();
    // Set before the first frame, so the lookup by name is skipped even though an object called
    // "Character" exists. The log count stays at 4.
    set.targetGO = aim.ref();
    set.findGameObject = "Character";
    f.frames(1);
    EXPECT_EQ(set.targetGO.get(), &aim) << "a configured target is kept";
    EXPECT_EQ(count_logged("set game object"), 4);
}

// ---- viewing timer

class ViewingTimerTest : public StopTest {
protected:
    // The scene is activated first so that the camera is created inside it. A test that activates
    // "Start" again has to create its own camera, because this one belongs to the earlier scene.
    ViewingTimerTest() {
        f.engine->activate_scene_now("Start");
        LBARGlobalSettings::runInDemoMode = false;
        LBARGlobalSettings::debugMode = false;
        LBARGlobalSettings::SetStartCoordinate(kLat, kLon);
        camera = &f.engine->create_object("ARCamera");
        camera->set_position({0, 1, 0});
    }
    // The location limit is always on, whatever the arguments, so that a time stop and a location
    // stop can compete. Only the time limit varies.
    static LBARObjectParameters record(float seconds, bool enabled = true) {
        LBARObjectParameters p("T");
        p.targetLatitude = kLat;
        p.targetLongitude = kLon;
        p.viewingLocationsRestrictionEnabled = true;
        p.viewingLocationLatitude = kLat;
        p.viewingLocationLongitude = kLon;
        p.viewingLocationRadius = 15;
        p.viewingTimeRestrictionEnabled = enabled;
        p.viewingTimeSeconds = seconds;
        return p;
    }
    // Places the object (its first frame runs); the timer after the object unless asked.
    LBARViewingTimer& timed(const LBARObjectParameters& p, bool timer_first = false) {
        f.settings->set_text("T_initParams", record_to_json(p));
        auto& o = f.engine->create_object("Timed");
        // Kept inactive while the components and the uid are set, so that nothing starts half
        // configured and both begin in the same frame. The order in which they are added is the
        // order the last-frame test varies.
        o.set_active(false);
        LBARViewingTimer* timer = timer_first ? &o.add_component<LBARViewingTimer>() : nullptr;
        o.add_component<LBARObjectNew>().uid = "T";
        if (!timer) timer = &o.add_component<LBARViewingTimer>();
        o.set_active(true);
        // This frame already counts towards the viewing time, so the tests run one frame fewer
        // than the sum would suggest. The returned timer must not be used once its scene has been
        // left.
        f.frames(1);
        return *timer;
    }

    GameObject* camera = nullptr;
};

TEST_F(ViewingTimerTest, WhenTheTimeRunsOutTheStopScreenShowsTheTimeMessage) {
    // On the stop screen a location flag of 0 wins over the time flag. Unless the timer removes
    // this one, the player would see the wrong message.
    f.settings->set_int(kStoppedLocationKey, 0);  // left over from an earlier location stop
    auto& timer = timed(record(2));
    // With the frame run by timed this makes 119 frames, about 1.983 s and just short of the limit
    // of 2 s. The next frame is the 120th.
    f.frames(118);  // 119 frames at 60 per second
    EXPECT_EQ(f.engine->active_scene_name(), "Start");
    EXPECT_TRUE(timer.timeIsValid);
    EXPECT_EQ(scene_after_frame(), kStopScene) << "stops on the frame that completes 2 s";
    EXPECT_EQ(f.settings->get_int(kStoppedTimeKey), 0);
    EXPECT_FALSE(f.settings->has(kStoppedLocationKey)) << "the old location stop no longer wins";
    // The stop scene is only just active here; its script needs a frame of its own to set the
    // message and show Replay.
    f.frames(1);
    EXPECT_EQ(text("Canvas/Message"), kTimeEndedMessage);
    EXPECT_TRUE(object("Canvas/Replay").active_self());
    EXPECT_TRUE(f.errors().empty());
}

TEST_F(ViewingTimerTest, PausedOrInTheBackgroundTheTimeDoesNotCount) {
    struct Case {
        const char* name;
        // A plain function pointer is enough, since the lambdas in the table capture nothing.
        void (*pause)(Engine&, bool);
    };
    const Case cases[] = {
        {"host pause", [](Engine& e, bool on) { e.set_time_scale(on ? 0 : 1); }},
        {"app in the background", [](Engine& e, bool on) { e.set_app_paused(on); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        f.engine->activate_scene_now("Start");
        camera = &f.engine->create_object("ARCamera");
        camera->set_position({0, 1, 0});
        auto& timer = timed(record(2));
        // One frame from timed and these 59 make 60, which is 1 s. The 600 frames that follow
        // would be 10 s if they counted.
        f.frames(59);
        c.pause(*f.engine, true);
        f.frames(600);
        // The time is a sum of frame steps, so it is compared with a small tolerance.
        EXPECT_NEAR(timer.viewedSeconds, 1.0, 1e-6);
        // Besides resuming this run, this puts the engine back to normal for the next case.
        c.pause(*f.engine, false);
        // These bring the count to 119 frames again; the frame after them completes 2 s and stops.
        f.frames(59);
        EXPECT_EQ(f.engine->active_scene_name(), "Start");
        EXPECT_EQ(scene_after_frame(), kStopScene);
    }
}

TEST_F(ViewingTimerTest, TheDebugUnlockLiftsTheTimeLimitOnlyInDebugMode) {
    // Set once for both rounds. The second round shows that the flag left in the settings has no
    // effect with debug mode off.
    f.settings->set_int(kUnlockStoppedKey, 1);
    for (const bool debug : {true, false}) {
        SCOPED_TRACE(debug);
        f.engine->activate_scene_now("Start");
        f.engine->create_object("ARCamera").set_position({0, 1, 0});
        LBARGlobalSettings::debugMode = debug;
        auto& timer = timed(record(1));
        // 300 frames are 5 s, far beyond the limit of 1 s, so a limit that was in force would have
        // stopped the run.
        f.frames(300);
        EXPECT_EQ(f.engine->active_scene_name(), debug ? "Start" : kStopScene);
        if (debug) {
            EXPECT_TRUE(timer.timeIsValid);  // the timer ended with its scene otherwise
            EXPECT_GT(timer.viewedSeconds, 1.0) << "still counting";
        }
    }
}

TEST_F(ViewingTimerTest, NoLimitWhenItIsOffOrHasNoSeconds) {
    // Off with valid seconds, then on with 0 and with -5. Zero or negative seconds mean no limit,
    // not an immediate stop.
    for (const auto& p : {record(1, false), record(0), record(-5)}) {
        SCOPED_TRACE(p.viewingTimeSeconds);
        f.engine->activate_scene_now("Start");
        f.engine->create_object("ARCamera").set_position({0, 1, 0});
        timed(p);
        f.frames(300);
        EXPECT_EQ(f.engine->active_scene_name(), "Start");
    }
    // The settings are shared by all three rounds, so one check at the end covers them all.
    EXPECT_FALSE(f.settings->has(kStoppedTimeKey));
}

TEST_F(ViewingTimerTest, LeavingTheAreaOnTheLastFrameKeepsTheLocationMessage) {
    for (const bool timer_first : {false, true}) {
        SCOPED_TRACE(timer_first ? "timer first" : "object first");
        f.engine->activate_scene_now("Start");
        camera = &f.engine->create_object("ARCamera");
        camera->set_position({0, 1, 0});
        timed(record(1), timer_first);
        // With the first frame this makes 59. The next one completes 1 s and is also the first to
        // see the camera outside the radius, so both limits break in the same frame.
        f.frames(58);
        camera->set_position({100, 1, 0});
        EXPECT_EQ(scene_after_frame(), kStopScene);
        // In an ordinary time stop the timer deletes this flag. Here it has to survive whichever
        // component runs first, or the player would read the time message after walking away.
        EXPECT_EQ(f.settings->get_int(kStoppedLocationKey), 0);
        f.frames(1);
        EXPECT_EQ(text("Canvas/Message"), kLeftLocationMessage);
    }
}

TEST_F(ViewingTimerTest, ATimerWithoutAnObjectSaysSo) {
    f.engine->create_object("Lonely").add_component<LBARViewingTimer>();
    f.frames(2);
    EXPECT_TRUE(f.logged(LogLevel::Error, "LBARViewingTimer: no LBARObjectNew on \"Lonely\""));
}

// ---- launcher

TEST_F(StopTest, TheLauncherMapsEachExperienceToItsScene) {
    // The mapping can be asked without adding the launcher to an object or loading a scene.
    LBARSceneLauncher l;
    // Every tour scene is reached by its own name. "ARTour" is a second name for the first of
    // them.
    for (const SceneObjectMapping& m : builtin_scene_object_mapping()) EXPECT_EQ(l.scene_for(m.scene), m.scene);
    EXPECT_EQ(l.scene_for("ARTour"), builtin_scene_object_mapping()[0].scene);
    EXPECT_EQ(l.scene_for("ARTour"), "P03Panorama");
    EXPECT_EQ(l.scene_for("ARGame"), "ARGame") << "the quest map, not the quest object placement";
    // Names are matched exactly: a change of case or a trailing blank is enough to miss. Scenes
    // that exist but are not experiences, such as "Start", are refused as well.
    for (const char* other : {"", "artour", "Start", "IntroLBARScene", "P03Panorama "})
        EXPECT_EQ(l.scene_for(other), std::nullopt) << other;
}

TEST_F(StopTest, TheLauncherLoadsTheChosenExperienceOrStays) {
    f.settings->set_text("LBARScene", "ARGame");
    f.engine->activate_scene_now(kInitScene);
    EXPECT_EQ(scene_after_frame(), "ARGame");

    f.settings->set_text("LBARScene", "P16TaruvaleGeyser");
    f.engine->activate_scene_now(kInitScene);
    f.frames(1);
    EXPECT_EQ(f.engine->active_scene_name(), "P16TaruvaleGeyser") << "a tour scene by its name";

    // Nothing chosen (or not a text) starts the tour; an unknown name stays with an error.
    for (auto choose : {+[](SettingsStore& s) { s.remove("LBARScene"); },
                        +[](SettingsStore& s) { s.set_int("LBARScene", 1); }}) {
        // Cleared for each round, so that the warning of an earlier round cannot satisfy the check
        // below.
        f.lines.clear();
        // One choice removes the key and the other stores a number under it. Both have to end the
        // same way, with a warning and the first tour scene.
        choose(*f.settings);
        f.engine->activate_scene_now(kInitScene);
        f.frames(1);
        EXPECT_TRUE(f.logged(LogLevel::Warning, "no experience chosen"));
        EXPECT_EQ(f.engine->active_scene_name(), "P03Panorama");
    }
    f.lines.clear();
    f.settings->set_text("LBARScene", "Moon");
    f.engine->activate_scene_now(kInitScene);
    // More than the single frame a launch takes, to show that the launcher does not move on later
    // either.
    f.frames(3);
    EXPECT_EQ(f.engine->active_scene_name(), kInitScene);
    EXPECT_TRUE(f.logged(LogLevel::Error, "unknown experience \"Moon\""));
    // Stays empty because nothing was launched.
    EXPECT_EQ(f.engine->find_object_of_type<LBARSceneLauncher>()->launchedScene, std::nullopt);
}

TEST_F(StopTest, InDemoModeTheLauncherMovesTheDemoStartToTheSceneItOpens) {
    // "ARTour" and a start with nothing recorded name no scene of their own: the demo
    // start must still come from the object of the scene that opens.
    const auto& panorama = builtin_object_points()[0];
    const auto& geyser = builtin_object_points()[3];
    const GeoPoint demo = demo_coordinate();
    struct Case {
        // No value means that the key is removed from the settings before the launcher runs.
        std::optional<std::string> choice;
        bool demo_mode;
        GeoPoint expected;
    };
    // With demo mode on, "ARTour" and no choice both open the first tour scene and take its
    // viewing point, while the geyser takes its own. With demo mode off the demo start must keep
    // the value it had before.
    const Case cases[] = {{"ARTour", true, panorama.viewing},
                          {std::nullopt, true, panorama.viewing},
                          {"P16TaruvaleGeyser", true, geyser.viewing},
                          {"ARTour", false, demo}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.choice.value_or("(none)") + (c.demo_mode ? " demo" : " live"));
        LBARGlobalSettings::runInDemoMode = c.demo_mode;
        // Put back before each case, because the launcher of the previous case may have moved it.
        LBARGlobalSettings::demoStartLat = demo.lat;
        LBARGlobalSettings::demoStartLon = demo.lon;
        if (c.choice)
            f.settings->set_text("LBARScene", *c.choice);
        else
            f.settings->remove("LBARScene");
        f.engine->activate_scene_now(kInitScene);
        f.frames(1);
        EXPECT_EQ(LBARGlobalSettings::demoStartLat, c.expected.lat);
        EXPECT_EQ(LBARGlobalSettings::demoStartLon, c.expected.lon);
    }
}

TEST_F(StopTest, TheQuestOpensItsMapSceneWithTheControllerAndNotTheObjectPlacement) {
    f.settings->set_text("LBARScene", "ARGame");
    f.engine->activate_scene_now(kInitScene);
    EXPECT_EQ(scene_after_frame(), "ARGame");
    // The launcher belongs to the scene that was left and must not survive the change.
    EXPECT_EQ(f.engine->find_object_of_type<LBARSceneLauncher>(), nullptr) << "the launcher's scene has gone";
    EXPECT_NE(f.engine->find_object_of_type<quest::GameMapManager>(), nullptr);
    EXPECT_NE(f.engine->find("ARCamera"), nullptr);
    EXPECT_EQ(f.engine->find("PlacementIndicator"), nullptr) << "the quest object placement has its own scene";
    // That scene is still opened by its own name.
    f.engine->activate_scene_now(kInitScene);
    // Changed after the scene is loaded but before its first frame, which is when the launcher
    // reads it. The stored choice is still "ARGame", so only the scene it leads to differs.
    f.engine->find_object_of_type<LBARSceneLauncher>()->gameScene = "AR-pelmarvoy";
    EXPECT_EQ(scene_after_frame(), "AR-pelmarvoy");
    EXPECT_TRUE(f.errors().empty()) << f.errors().front();
}

TEST_F(StopTest, TheLauncherEntersTheExperiencesTheContentListsByTheirNames) {
    LBARSceneLauncher l;
    EXPECT_EQ(l.scene_for("ReleaseTheAnimals"), std::nullopt) << "none listed";
    // Listed names lead to scenes of the same name and must match in case. The fixed names, such
    // as "ARGame", go on working beside the list.
    l.experienceScenes = {"ReleaseTheAnimals", "ButterfliesTest"};
    EXPECT_EQ(l.scene_for("ButterfliesTest"), "ButterfliesTest");
    EXPECT_EQ(l.scene_for("butterfliestest"), std::nullopt);
    EXPECT_EQ(l.scene_for("ARGame"), "ARGame");

    // The built-in intro's launcher lists the start screen's two AR experiences.
    f.settings->set_text("LBARScene", "ReleaseTheAnimals");
    f.engine->activate_scene_now("InitLBARScene");
    // This list comes from the launcher inside the loaded scene, not from the local one filled
    // above.
    EXPECT_EQ(scene_after_frame(), "ReleaseTheAnimals");
}

}  // namespace
}  // namespace lbar::geo

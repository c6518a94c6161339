// The host's messages to "ARManager", the control words and the button operations.
#include <gtest/gtest.h>

#include <fstream>

#include "geo/builtin_site.h"
#include "geo/lbar_global_settings.h"
#include "platform/settings_store.h"
#include "support/engine_fixture.h"

namespace lbar::shell {
namespace {

using geo::LBARGlobalSettings;

// Scenes with just the manager: enough to watch the router's loads.
class TestScenes {
public:
    // Writes the scene files and the quest resource to disk while it is constructed, so the
    // directory is complete before an engine is pointed at it. The four scenes have the same
    // content, one manager object with three components, so a test tells them apart only by the
    // active scene's name.
    TestScenes() {
        std::filesystem::create_directories(dir.path() / "scenes");
        for (const char* name : {"Start", "IntroLBARScene", "StartContinue", "A00VisitorCentreImageOverlay"})
            std::ofstream(dir.path() / "scenes" / (std::string(name) + ".json"))
                << R"({"objects": [{"name": "ARManager", "components": [{"type": "ARManager"}, {"type": "HostControlReceiver"}, {"type": "ButtonFunctions"}]}]})";
        std::filesystem::create_directories(dir.path() / "resources" / "game_configs");
        std::ofstream(dir.path() / "resources" / "game_configs" / "full.json") << R"({"ghost00": {"id": "ghost00"}})";
    }
    testing::TempDir dir;
};

// Member order matters here. `scenes` is declared before `f`, so its files exist when the fixture
// receives the path, and it is destroyed after `f`, so the directory outlives the engine that
// reads from it.
class ARManagerTest : public ::testing::Test {
protected:
    ARManagerTest() : f(scenes.dir.path()) { f.engine->activate_scene_now("Start"); }

    // Goes through the fixture's host by object name and operation name, the same route a real
    // host message takes, instead of calling the component directly. The text is the operation's
    // only argument.
    void host(const std::string& op, const std::string& text) {
        f.host.deliver(*f.engine, "ARManager", op, text);
    }
    std::string scene() const { return f.engine->active_scene_name(); }
    // Empty when the key was never written, which lets a test tell "not recorded" from "recorded
    // as something else".
    std::optional<std::string> lbar_scene() const { return f.settings->get_text("LBARScene"); }

    TestScenes scenes;
    testing::EngineFixture f;
};

TEST_F(ARManagerTest, StartARWithAnExperienceRecordsItAndLoadsTheIntroInTheBackground) {
    host("StartAR", "ARGame");
    EXPECT_EQ(lbar_scene(), "ARGame");
    // PeekInstance looks without creating, so a non-null result shows that StartAR itself made the
    // settings instance.
    ASSERT_NE(LBARGlobalSettings::PeekInstance(), nullptr);
    EXPECT_EQ(LBARGlobalSettings::PeekInstance()->nextScene, "IntroLBARScene");
    // The load is bracketed: still on the old scene after two frames, on the new one after four.
    f.frames(2);
    EXPECT_EQ(scene(), "Start") << "a background load takes a few frames";
    f.frames(2);
    EXPECT_EQ(scene(), "IntroLBARScene");

    // Already in the intro: the choice is recorded, nothing reloads.
    host("StartAR", "ARTour");
    EXPECT_EQ(lbar_scene(), "ARTour");
    f.frames(5);
    EXPECT_EQ(scene(), "IntroLBARScene");
}

TEST_F(ARManagerTest, WithBackgroundLoadingOffScenesLoadAtTheEndOfTheFrame) {
    host("SetUseAsynch", "0");
    host("StartAR", "P16TaruvaleGeyser");
    // Even with background loading off, the message only requests the load. The scene changes when
    // the frame ends, not inside the call.
    EXPECT_EQ(scene(), "Start");
    f.frames(1);
    EXPECT_EQ(scene(), "IntroLBARScene");
    // Moves away from the intro first, so that the return below is a visible change of scene.
    host("StartAnyScene", "Start");
    f.frames(1);
    // The text of this operation has no effect on the target: an arbitrary string still leads to
    // the intro.
    host("ReturnFromARScene", "anything at all");
    f.frames(1);
    EXPECT_EQ(scene(), "IntroLBARScene");
}

// These two names are loaded directly as scenes instead of passing through the intro. One frame is
// enough for each, although SetUseAsynch was not sent.
TEST_F(ARManagerTest, ContinueAndImageOverlayDoNotRecordTheExperience) {
    host("StartAR", "A00VisitorCentreImageOverlay");
    f.frames(1);
    EXPECT_EQ(scene(), "A00VisitorCentreImageOverlay");
    host("StartAR", "StartContinue");
    f.frames(1);
    EXPECT_EQ(scene(), "StartContinue");
    // The key is still absent after both messages, so neither name was stored as the chosen
    // experience.
    EXPECT_FALSE(lbar_scene().has_value());
}

TEST_F(ARManagerTest, ContinueInDemoModeResetsTheStartCoordinateEvenWhenActive) {
    f.engine->activate_scene_now("StartContinue");
    // Moves the coordinates away from the demo values, so that a reset can be seen. Demo mode is
    // on by default, as the flags test asserts before it sends anything.
    LBARGlobalSettings::SetStartCoordinate(-10, 20);
    LBARGlobalSettings::demoStartLat = 1;
    host("StartAR", "StartContinue");
    const auto demo = geo::demo_coordinate();
    EXPECT_EQ(LBARGlobalSettings::demoStartLat, demo.lat);
    // Index 0 of these arrays holds the latitude and index 1 the longitude.
    EXPECT_EQ(LBARGlobalSettings::startCoordinateRaw[0], demo.lat);
    EXPECT_EQ(LBARGlobalSettings::startCoordinateDemo[1], demo.lon);
    // StartContinue is already active, so the scene stays the same while the coordinates are still
    // reset.
    f.frames(5);
    EXPECT_EQ(scene(), "StartContinue");
    EXPECT_TRUE(f.errors().empty());
}

TEST_F(ARManagerTest, DemoModeTakesTheAnchorFromTheSceneObjectOnceTheMappingIsStored) {
    // The first StartAR runs before the settings instance exists on this device.
    const double before = LBARGlobalSettings::demoStartLat;
    host("StartAR", "P03Panorama");
    EXPECT_EQ(LBARGlobalSettings::demoStartLat, before);
    // The identical message now has an effect, because the first one left a settings instance
    // behind for this one to use.
    host("StartAR", "P03Panorama");
    // The expected anchor is the `viewing` point of the first built-in row, not some other
    // position of that row.
    const auto& row1 = geo::builtin_object_points()[0];
    EXPECT_EQ(LBARGlobalSettings::demoStartLat, row1.viewing.lat);
    EXPECT_EQ(LBARGlobalSettings::demoStartLon, row1.viewing.lon);
}

TEST_F(ARManagerTest, FlagsTakeExactlyOneOrZero) {
    struct Case {
        const char* op;
        bool* flag;
    };
    const Case cases[] = {{"SetDemoMode", &LBARGlobalSettings::runInDemoMode},
                          {"SetLinearMode", &LBARGlobalSettings::linearMode},
                          {"SetDebugMode", &LBARGlobalSettings::debugMode}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.op);
        // The flag must start as true. Otherwise the ignored texts below could not be told from
        // texts that switch it off.
        ASSERT_TRUE(*c.flag);
        // Near misses of "1" and "0": padding, a leading zero, words and the empty string. No
        // trimming or numeric parsing takes place, so " 1" and "01" leave the flag alone too.
        for (const char* ignored : {"true", " 1", "", "0 ", "False", "01"}) {
            host(c.op, ignored);
            EXPECT_TRUE(*c.flag) << '"' << ignored << '"';
        }
        host(c.op, "0");
        EXPECT_FALSE(*c.flag);
        // Repeats the check from the false side, so that an unknown text is shown to keep the
        // current value and not to mean true.
        host(c.op, "yes");
        EXPECT_FALSE(*c.flag);
        host(c.op, "1");
        EXPECT_TRUE(*c.flag);
    }
    // Unlike the three static flags above, this one lives on the settings instance. The peek has
    // to come before GetInstance, which would create the instance and hide whether the ignored
    // text had done so.
    host("SetUseAsynch", "no");
    EXPECT_EQ(LBARGlobalSettings::PeekInstance(), nullptr) << "an ignored flag creates nothing";
    host("SetUseAsynch", "0");
    EXPECT_FALSE(LBARGlobalSettings::GetInstance().switchAsynchMode);
    EXPECT_TRUE(f.errors().empty());
}

TEST_F(ARManagerTest, InRangeNumbersFollowTheDeviceLocale) {
    host("SetInRangeOn", " 25.5 ");
    EXPECT_FLOAT_EQ(LBARGlobalSettings::inRangeOn, 25.5f);
    // Under the fixture's starting culture the comma groups thousands, so this is 1000 and not 1.
    host("SetInRangeOff", "1,000");
    EXPECT_FLOAT_EQ(LBARGlobalSettings::inRangeOff, 1000.0f);
    // A text that is not a number keeps the earlier 25.5 and logs an error that names the
    // operation.
    host("SetInRangeOn", "near");
    EXPECT_FLOAT_EQ(LBARGlobalSettings::inRangeOn, 25.5f);
    EXPECT_TRUE(f.logged(LogLevel::Error, "ARManager.SetInRangeOn"));

    f.device.set_culture(Culture::from_name("de-DE"));
    // With the German culture the comma is the decimal separator, so "12,5" gives 12.5.
    host("SetInRangeOn", "12,5");
    EXPECT_FLOAT_EQ(LBARGlobalSettings::inRangeOn, 12.5f);
    // A sign and an exponent are accepted, and a negative result is stored as it is: -3 times 10
    // gives -30.
    host("SetInRangeOff", "-3e1");
    EXPECT_FLOAT_EQ(LBARGlobalSettings::inRangeOff, -30.0f);
}

TEST_F(ARManagerTest, LBARConfigWritesEveryMemberOrNothing) {
    // An empty object is valid and simply has nothing to write.
    host("SetLBARCcnfig", "{}");
    EXPECT_TRUE(f.settings->all().empty());
    // Each member becomes one settings key with a text value. The first value is itself JSON
    // inside a string, and it is stored with one level of escaping removed.
    host("SetLBARCcnfig", R"({"WhiteTerrace1_initParams": "{\"uid\":\"WhiteTerrace1\"}", "L10WhiteTerrace": "WhiteTerrace1"})");
    EXPECT_EQ(f.settings->get_text("WhiteTerrace1_initParams"), R"({"uid":"WhiteTerrace1"})");
    EXPECT_EQ(f.settings->get_text("L10WhiteTerrace"), "WhiteTerrace1");
    EXPECT_EQ(f.settings->all().size(), 2u);

    // In the second text "a" is acceptable and only "b" has the wrong type, yet "a" must not be
    // stored either. The whole text therefore has to be checked before the first write.
    for (const char* bad : {"not json", R"({"a": "x", "b": 3})", R"(["a"])", R"({"a": "x")"}) {
        SCOPED_TRACE(bad);
        host("SetLBARCcnfig", bad);
        EXPECT_EQ(f.settings->all().size(), 2u) << "nothing is written from a bad text";
    }
    // One error for each of the four bad texts, and none left over from the two good ones.
    EXPECT_EQ(f.errors().size(), 4u);
}

TEST_F(ARManagerTest, GameConfigIsTakenUnchecked) {
    // The text is stored byte for byte without being parsed, so broken JSON raises no error at
    // this point.
    host("SetGameCcnfig", "{broken");
    EXPECT_EQ(LBARGlobalSettings::markersConfig, "{broken");
    EXPECT_TRUE(f.errors().empty());
}

TEST_F(ARManagerTest, ControlWords) {
    f.frames(1);
    ASSERT_TRUE(f.host.deliver_control("pause"));
    EXPECT_EQ(f.engine->time().time_scale, 0);
    f.host.deliver_control("resume");
    EXPECT_EQ(f.engine->time().time_scale, 1);
    // An unknown word is ignored: the event list below holds only "unload".
    f.host.deliver_control("jump");
    f.host.deliver_control("unload");
    EXPECT_EQ(f.app_events, (std::vector<std::string>{"unload"}));
    // Unload is only reported to the application, while quit sets the engine's own quit request.
    EXPECT_FALSE(f.engine->quit_requested());
    f.host.deliver_control("quit");
    EXPECT_TRUE(f.engine->quit_requested());
    EXPECT_NE(f.engine->find("ARManager")->get_component("HostMessenger"), nullptr)
        << "the receiver attaches the bridge's message component before its first frame";
}

TEST_F(ARManagerTest, ButtonsLoadAndRestartScenes) {
    GameObject* manager = f.engine->find("ARManager");
    // The id is copied out because `manager` belongs to the scene that is about to be replaced.
    // After the load the object has to be looked up again by name.
    const auto first_id = manager->id();
    manager->send_message("RestartScene");
    f.frames(1);
    EXPECT_EQ(scene(), "Start");
    EXPECT_NE(f.engine->find("ARManager")->id(), first_id) << "the scene was built again";
    f.engine->find("ARManager")->get_component("ButtonFunctions");
    // There is no scene file of this name, so the current scene stays active and the logged error
    // names the missing one.
    f.host.deliver(*f.engine, "ARManager", "StartAnyScene", "Missing");
    f.frames(1);
    EXPECT_EQ(scene(), "Start");
    EXPECT_TRUE(f.logged(LogLevel::Error, "Missing"));
}

TEST_F(ARManagerTest, InRangeTakesPlainDecimalNumbersWithinAFloatOnly) {
    struct Case {
        const char* text;
        const char* why;  // in the logged error
    };
    // "$1e39" is wrong in two ways, and the expected reason is the format, so that check comes
    // before the range check. The largest float is about 3.4e38, which puts 1e39 and -3.5e38 just
    // outside.
    const Case refused[] = {{"(20)", "is not a decimal number"}, {"$1e39", "is not a decimal number"},
                            {"$20", "is not a decimal number"},  {"20-", "is not a decimal number"},
                            {"Infinity", "is not a decimal number"}, {"1e39", "beyond the range of a float"},
                            {"-3.5e38", "beyond the range of a float"}};
    for (const char* op : {"SetInRangeOn", "SetInRangeOff"}) {
        for (const Case& c : refused) {
            SCOPED_TRACE(std::string(op) + " " + c.text);
            // Clears the log for each case, so that an earlier refusal cannot satisfy the checks
            // below.
            f.lines.clear();
            host(op, c.text);
            // Both limits are checked for either operation. They keep 20 and 30, the values in
            // force before the first message.
            EXPECT_FLOAT_EQ(LBARGlobalSettings::inRangeOn, 20.0f);
            EXPECT_FLOAT_EQ(LBARGlobalSettings::inRangeOff, 30.0f);
            EXPECT_TRUE(f.logged(LogLevel::Error, c.why));
            EXPECT_TRUE(f.logged(LogLevel::Error, c.text));
        }
    }
    // Outer spaces, a plus sign, grouping and an exponent are accepted together: 1250.5 times 0.01
    // is 12.505.
    host("SetInRangeOn", " +1,250.5e-2 ");
    EXPECT_FLOAT_EQ(LBARGlobalSettings::inRangeOn, 12.505f);
}

// The host's usual order: the quest configuration first, then the start. Making the
// settings instance (which StartAR does) loads the resource; it must not replace the
// host's text.
TEST_F(ARManagerTest, AGameConfigSentBeforeTheStartStaysTheQuestsConfiguration) {
    // The instance must not exist yet, or StartAR would not be the call that creates it and loads
    // the resource.
    ASSERT_EQ(LBARGlobalSettings::PeekInstance(), nullptr);
    // Uses ghost07, while the resource file holds ghost00, so a replaced configuration would show
    // up in the comparison.
    const std::string config = R"({"ghost07": {"id": "ghost07", "marker_type": "ghost", "lonLat": [2.29, 48.85]}})";
    host("SetGameCcnfig", config);
    host("StartAR", "ARGame");
    ASSERT_NE(LBARGlobalSettings::PeekInstance(), nullptr);
    EXPECT_EQ(LBARGlobalSettings::markersConfig, config);
    EXPECT_TRUE(f.errors().empty());
}

}  // namespace
}  // namespace lbar::shell

// The launcher inside the module: what it asks and shows when it starts, the choice
// lists, the declination entry and where each of its buttons leads.
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "geo/builtin_site.h"
#include "geo/lbar_global_settings.h"
#include "platform/settings_store.h"
#include "platform/ui/widgets.h"
#include "shell/runtime_permissions.h"
#include "shell/start_screen.h"
#include "support/engine_fixture.h"

namespace lbar::shell {
namespace {

using geo::LBARGlobalSettings;

// StartGame must hand this text on unchanged, so the tests compare it as a whole string and not as
// parsed JSON.
constexpr const char* kQuestConfig = R"({"ghost00": {"id": "ghost00", "lonLat": [2.29, 48.85]}})";

class StartScreenTest : public ::testing::Test {
protected:
    StartScreenTest() {
        std::filesystem::create_directories(dir.path() / "scenes");
        // An empty object list is enough, since the tests ask only which scene is active. "ARGame"
        // is among the names so that a button which stays where it is cannot be explained by a
        // scene that does not exist.
        for (const char* name : {"Start", "Next", "InitLBARScene", "IntroLBARScene", "UnitHybrid",
                                 "A00VisitorCentreImageOverlay", "ARGame"})
            std::ofstream(dir.path() / "scenes" / (std::string(name) + ".json")) << R"({"objects": []})";
        std::filesystem::create_directories(dir.path() / "resources" / "game_configs");
        std::ofstream(dir.path() / "resources" / "game_configs" / "full.json") << kQuestConfig;
        // The scenes and the configuration are written first because the fixture is built on the
        // directory that holds them. "Start" is then made active, so the controls that a test
        // creates belong to that scene.
        f = std::make_unique<testing::EngineFixture>(dir.path());
        f->engine->activate_scene_now("Start");
    }

    // A control with a Text child that shows its text or choice.
    template <class T>
    T& control(const std::string& name) {
        // The Text has to be a child of the control, and it is added before the control itself, so
        // it is already there when the component is created.
        auto& o = f->engine->create_object(name);
        f->engine->create_object(name + "Text", &o).add_component<Text>();
        return o.add_component<T>();
    }
    // The screen as the scene holds it, started by one frame; without the switches
    // when `switches` is off.
    StartScript& screen(bool switches = true) {
        // The switches start off, so one that is on after the first frame was turned on by the
        // screen from the run modes.
        if (switches)
            for (const char* name : {"SetupToggle", "DemoModeToggle", "MockGPSToggle"})
                f->engine->create_object(name).add_component<Toggle>().is_on = false;
        control<InputField>("MD");
        control<Dropdown>("GameConfigDropdown");
        control<Dropdown>("ARConfigDropdown");
        auto& s = f->engine->create_object("StartScreen").add_component<StartScript>();
        // The controls must exist before this frame, because the screen looks them up when it
        // starts and ends its start with an error if a required one is missing. Settings, culture
        // and run modes that a test wants shown at the start must also be set before screen() is
        // called.
        f->frames(1);
        return s;
    }
    // Looked up by name at each use, because activating a scene again replaces the objects, and a
    // reference kept from an earlier pass would be left dangling. The name must exist: the result
    // of find() is used unchecked.
    Dropdown& list(const std::string& name) { return *f->engine->find(name)->get_component<Dropdown>(); }
    std::string caption(const std::string& name) { return list(name).caption()->text; }
    InputField& md() { return *f->engine->find("MD")->get_component<InputField>(); }
    bool toggle_on(const std::string& name) { return f->engine->find(name)->get_component<Toggle>()->is_on; }
    // A scene change asked for by a button takes effect while a frame runs, so the active scene is
    // read only after one.
    std::string scene_after_frame() {
        f->frames(1);
        return f->engine->active_scene_name();
    }

    testing::TempDir dir;
    std::unique_ptr<testing::EngineFixture> f;
};

TEST_F(StartScreenTest, StartingAsksForThePermissionsShowsTheModesAndTheDeclinationAndStartsTheLocation) {
    // The three modes are deliberately not all alike: with off, on, on, a switch that showed the
    // wrong mode or was left untouched would be noticed in at least one place.
    LBARGlobalSettings::debugMode = false;
    LBARGlobalSettings::runInDemoMode = true;
    LBARGlobalSettings::useMockGPS = true;
    f->settings->set_float("MD", 12.5f);
    f->device.set_culture(Culture::from_name("de-DE"));
    ASSERT_FALSE(f->location.started());
    // A phone that has not been granted either yet; the person grants both when asked.
    for (const char* permission : {"android.permission.ACCESS_FINE_LOCATION", "android.permission.CAMERA"})
        f->device.permissions().set_reply(permission, PermissionReply::Grant);

    // All that the start reads is in place by now. The stored 12.5 goes to memory as a number and
    // to the field as text, which the German culture writes with a comma.
    screen();
    EXPECT_EQ(f->device.requested_permissions(),
              (std::vector<std::string>{"android.permission.ACCESS_FINE_LOCATION", "android.permission.CAMERA"}));
    EXPECT_FALSE(toggle_on("SetupToggle"));
    EXPECT_TRUE(toggle_on("DemoModeToggle"));
    EXPECT_TRUE(toggle_on("MockGPSToggle"));
    EXPECT_FLOAT_EQ(LBARGlobalSettings::GetInstance().magneticDeclination, 12.5f);
    EXPECT_EQ(md().text, "12,5") << "in the device's number format";
    EXPECT_TRUE(f->location.started());
    EXPECT_TRUE(f->errors().empty());

    // Granted once the answers have come: the next start asks nothing.
    f->frames(3);
    // Activating "Start" again gives an empty scene, so screen() can build the same names once
    // more. The list of requested permissions is a history that is not cleared, so a size still at
    // two means that the second start added none.
    f->engine->activate_scene_now("Start");
    screen();
    EXPECT_EQ(f->device.requested_permissions().size(), 2u);
}

TEST_F(StartScreenTest, WithoutAStoredDeclinationTheBuiltInOneIsShownAndMissingSwitchesAreSkipped) {
    // Nothing is stored in this test, neither a declination nor an index, so the field and the
    // list show their defaults. The culture is left alone too, hence the point in "11.3".
    screen(false);
    EXPECT_EQ(md().text, "11.3");
    EXPECT_EQ(caption("GameConfigDropdown"), "11 Animals");
    EXPECT_TRUE(f->location.started());
    EXPECT_TRUE(f->errors().empty());
}

TEST_F(StartScreenTest, ARequiredObjectThatIsMissingEndsTheStartAndSaysWhich) {
    for (const char* missing : {"MD", "GameConfigDropdown", "ARConfigDropdown"}) {
        SCOPED_TRACE(missing);
        // The engine fixture is shared by the three passes, so the lines of the pass before are
        // dropped; otherwise the count of exactly one error would fail from the second pass on.
        f->lines.clear();
        f->engine->activate_scene_now("Start");
        for (const char* name : {"MD", "GameConfigDropdown", "ARConfigDropdown"}) {
            if (std::string(name) == missing) continue;
            if (std::string(name) == "MD")
                control<InputField>(name);
            else
                control<Dropdown>(name);
        }
        f->engine->create_object("StartScreen").add_component<StartScript>();
        f->frames(1);
        // Exactly one error shows that the start stops at the missing object and does not go on to
        // report others that depend on it.
        ASSERT_EQ(f->errors().size(), 1u);
        EXPECT_NE(f->errors()[0].find(std::string("\"") + missing + "\""), std::string::npos) << f->errors()[0];
    }
}

TEST_F(StartScreenTest, BothListsShowTheStoredGameConfigurationsIndex) {
    struct Case {
        std::optional<int> stored;
        const char* game;
        const char* ar;
    };
    // An index beyond a list is brought to its nearest end. The same stored number serves both
    // lists, and the second has only two entries: 2 gives "Live" in the first but the last entry,
    // "ButterfliesTest", in the second. 7 gives the last of both and -1 the first of both.
    const Case cases[] = {{std::nullopt, "11 Animals", "ReleaseTheAnimals"},
                          {0, "11 Animals", "ReleaseTheAnimals"},
                          {1, "Demo", "ButterfliesTest"},
                          {2, "Live", "ButterfliesTest"},
                          {7, "Live", "ButterfliesTest"},
                          {-1, "11 Animals", "ReleaseTheAnimals"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored ? std::to_string(*c.stored) : "none");
        f->engine->activate_scene_now("Start");
        // The settings outlive the scene change, so the pass without a stored index must remove
        // the one the pass before may have left.
        if (c.stored)
            f->settings->set_int("selectedGameConfig", *c.stored);
        else
            f->settings->remove("selectedGameConfig");
        screen();
        EXPECT_EQ(list("GameConfigDropdown").options, (std::vector<std::string>{"11 Animals", "Demo", "Live"}));
        EXPECT_EQ(list("ARConfigDropdown").options, (std::vector<std::string>{"ReleaseTheAnimals", "ButterfliesTest"}));
        EXPECT_EQ(caption("GameConfigDropdown"), c.game);
        EXPECT_EQ(caption("ARConfigDropdown"), c.ar);
    }
}

TEST_F(StartScreenTest, RebuildingAListReplacesWhatItHeld) {
    auto& s = screen();
    auto& game = list("GameConfigDropdown");
    // More entries than the real list has, with the last one chosen: adding to the list instead of
    // replacing it would show in the size, and keeping the old value would leave 4 pointing past
    // three entries.
    game.options = {"a", "b", "c", "d", "e"};
    game.value = 4;
    s.PopulateDropdown();
    EXPECT_EQ(game.options.size(), 3u);
    EXPECT_EQ(game.value, 0);
    EXPECT_EQ(caption("GameConfigDropdown"), "11 Animals");
}

TEST_F(StartScreenTest, SetMDReadsTheDeclinationInTheDevicesFormat) {
    struct Case {
        const char* locale;
        const char* text;
        std::optional<float> stored;  // none: nothing stored, 0 in memory
    };
    // The same text can mean different numbers: in German the point separates groups, so "12.5" is
    // 125, while "12,5" is 12.5. Spaces around the number, parentheses for a negative one, a
    // currency sign and an exponent are accepted. "12,5,1" has two decimal separators, and "1e39"
    // is beyond the largest float, about 3.4e38, so both are refused like plain words.
    const Case cases[] = {
        {"en-US", "12.5", 12.5f},  {"de-DE", "12,5", 12.5f},   {"de-DE", "12.5", 125.0f},
        {"en-US", " -4.25 ", -4.25f}, {"en-US", "(3)", -3.0f}, {"en-US", "$2", 2.0f},
        {"en-US", "2.5e1", 25.0f}, {"en-US", "abc", std::nullopt}, {"en-US", "", std::nullopt},
        {"de-DE", "12,5,1", std::nullopt}, {"en-US", "1e39", std::nullopt}, {"en-US", "NaN", std::nullopt},
    };
    auto& s = screen();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.locale) + " \"" + c.text + "\"");
        f->device.set_culture(Culture::from_name(c.locale));
        // The store and the memory start with different values, 19 and 7, neither of which a case
        // expects to read. After a refused text the memory must be 0 and the store still 19, so it
        // is clear which of the two was written.
        f->settings->set_float("MD", 19.0f);
        LBARGlobalSettings::GetInstance().magneticDeclination = 7;
        // Starting the screen and earlier cases may have logged; after this, what is in the list
        // comes from setting the text and from SetMD alone.
        f->lines.clear();
        md().set_text(c.text);
        s.SetMD();
        const float in_memory = LBARGlobalSettings::GetInstance().magneticDeclination;
        if (c.stored) {
            EXPECT_FLOAT_EQ(in_memory, *c.stored);
            EXPECT_EQ(f->settings->get_float("MD"), *c.stored);
            EXPECT_TRUE(f->lines.empty());
        } else {
            EXPECT_EQ(in_memory, 0.0f);
            EXPECT_EQ(f->settings->get_float("MD"), 19.0f) << "the stored one stays";
            // The warning quotes the text as it was entered, so even an empty entry can be
            // recognised, as a pair of quotes.
            EXPECT_TRUE(f->logged(LogLevel::Warning, std::string("\"") + c.text + "\""));
            EXPECT_TRUE(f->errors().empty());
        }
    }
}

TEST_F(StartScreenTest, DemoAndElevenAnimalsPlayTheBuiltInQuestAtTheDemoCoordinateAndLiveOnlyLeavesDemoMode) {
    struct Case {
        int index;
        const char* name;
        bool demo;
    };
    const auto demo = geo::demo_coordinate();
    for (const Case c : {Case{0, "11 Animals", true}, Case{1, "Demo", true}, Case{2, "Live", false}}) {
        SCOPED_TRACE(c.name);
        f->engine->activate_scene_now("Start");
        auto& s = screen();
        // These values are set after the screen has started, so whatever differs later was changed
        // by choosing an entry or by StartGame. The host's configuration is replaced for each of
        // the three choices, "Live" included.
        LBARGlobalSettings::markersConfig = "{\"from\": \"the host\"}";
        // The opposite of what the case expects, so StartGame has to set the mode itself and
        // cannot pass by leaving it alone.
        LBARGlobalSettings::runInDemoMode = !c.demo;
        // The two start coordinates differ from each other and from the demo coordinate. In the
        // demo cases both must end up equal to it; in the live case each must keep its own pair.
        LBARGlobalSettings::SetStartCoordinate(-10, 20);
        LBARGlobalSettings::SetStartCoordinateDemo(-11, 21);
        LBARGlobalSettings::demoStartLat = 1;
        LBARGlobalSettings::demoStartLon = 2;
        list("GameConfigDropdown").select(c.index);

        s.StartGame("Next");
        EXPECT_EQ(f->settings->get_int("selectedGameConfig"), c.index);
        EXPECT_EQ(f->settings->get_text("selectedGameConfigName"), c.name);
        EXPECT_EQ(LBARGlobalSettings::markersConfig, kQuestConfig);
        EXPECT_EQ(LBARGlobalSettings::runInDemoMode, c.demo);
        if (c.demo) {
            EXPECT_EQ(LBARGlobalSettings::demoStartLat, demo.lat);
            EXPECT_EQ(LBARGlobalSettings::demoStartLon, demo.lon);
            EXPECT_EQ(LBARGlobalSettings::startCoordinateDemo, (std::array<double, 2>{demo.lat, demo.lon}));
            EXPECT_EQ(LBARGlobalSettings::startCoordinateRaw, (std::array<double, 2>{demo.lat, demo.lon}));
        } else {
            // Live play touches no coordinate, so the marker values from above are still there.
            EXPECT_EQ(LBARGlobalSettings::demoStartLat, 1);
            EXPECT_EQ(LBARGlobalSettings::startCoordinateDemo, (std::array<double, 2>{-11, 21}));
            EXPECT_EQ(LBARGlobalSettings::startCoordinateRaw, (std::array<double, 2>{-10, 20}));
        }
        EXPECT_EQ(scene_after_frame(), "Next");
    }
    EXPECT_TRUE(f->errors().empty());
}

TEST_F(StartScreenTest, TheChosenARExperienceIsEnteredThroughTheIntro) {
    struct Case {
        const char* chosen;
        bool demo;
        std::optional<std::string> recorded;
        const char* scene;
    };
    // The demo case expects the start to move to this point's viewing position, not to the
    // position of the object itself.
    const auto& geyser = geo::builtin_object_points()[3];  // "P16TaruvaleGeyser"
    const Case cases[] = {{"ButterfliesTest", false, "ButterfliesTest", "IntroLBARScene"},
                          {"P16TaruvaleGeyser", true, "P16TaruvaleGeyser", "IntroLBARScene"},
                          {"P16TaruvaleGeyser", false, "P16TaruvaleGeyser", "IntroLBARScene"},
                          {"A00VisitorCentreImageOverlay", true, std::nullopt, "A00VisitorCentreImageOverlay"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.chosen) + (c.demo ? " in demo mode" : ""));
        f->engine->activate_scene_now("Start");
        // The store is kept from one case to the next. Without this, the overlay case, which must
        // record nothing, would find the name left by the case before it.
        f->settings->remove("LBARScene");
        auto& s = screen();
        LBARGlobalSettings::runInDemoMode = c.demo;
        LBARGlobalSettings::demoStartLat = 1;
        auto& ar = list("ARConfigDropdown");
        // The list is overwritten so that names it does not normally offer can be chosen:
        // StartARFromDropdown goes by the text of the chosen option, not by a fixed index.
        ar.options = {c.chosen};
        ar.value = 0;
        s.StartARFromDropdown();
        EXPECT_EQ(f->settings->get_text("LBARScene"), c.recorded);
        // Two conditions must hold for the move: demo mode, and an experience that is recorded
        // under a built-in point's name. The same geyser outside demo mode leaves the latitude at
        // the marker value 1.
        const bool moved = c.demo && c.recorded == "P16TaruvaleGeyser";
        EXPECT_EQ(LBARGlobalSettings::demoStartLat, moved ? geyser.viewing.lat : 1.0);
        EXPECT_EQ(scene_after_frame(), c.scene);
    }
    EXPECT_TRUE(f->errors().empty());
}

TEST_F(StartScreenTest, EachButtonOperationLoadsItsSceneAndRecordsOnlyWhatItSays) {
    struct Case {
        void (StartScript::*op)(const std::string&);
        void (StartScript::*plain)();
        const char* argument;
        std::optional<std::string> recorded;
        const char* scene;
    };
    // In each row one of the two member pointers is null, and the loop calls the other. The
    // overlay scene is the exception in StartAR: it is loaded directly and not recorded, whereas
    // "ARGame" is recorded and no scene is loaded.
    const Case cases[] = {
        {&StartScript::StartAR, nullptr, "ARGame", "ARGame", "Start"},
        {&StartScript::StartAR, nullptr, "A00VisitorCentreImageOverlay", std::nullopt, "A00VisitorCentreImageOverlay"},
        {&StartScript::StartScene, nullptr, "P16TaruvaleGeyser", "P16TaruvaleGeyser", "InitLBARScene"},
        {&StartScript::StartLBAR, nullptr, "ARGame", std::nullopt, "InitLBARScene"},
        {&StartScript::StartAnyScene, nullptr, "UnitHybrid", std::nullopt, "UnitHybrid"},
        {nullptr, &StartScript::StartHybridScene, "", std::nullopt, "UnitHybrid"},
        {nullptr, &StartScript::ReturnToStart, "", std::nullopt, "Start"},
        {nullptr, &StartScript::OpenSceneList, "", std::nullopt, "Start"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argument);
        f->engine->activate_scene_now("Next");
        f->settings->remove("LBARScene");
        // No frame runs between adding the component and calling the operation, and the scene has
        // no controls, so these operations have to work without a started screen.
        auto& s = f->engine->create_object("StartScreen").add_component<StartScript>();
        if (c.op)
            (s.*c.op)(c.argument);
        else
            (s.*c.plain)();
        EXPECT_EQ(f->settings->get_text("LBARScene"), c.recorded);
        // "Start" in a row with an argument stands for no change of scene, so the starting scene
        // "Next" is expected. In the rows without an argument it is meant literally: ReturnToStart
        // and OpenSceneList do go to "Start".
        const std::string expected = std::string(c.scene) == "Start" && c.op ? "Next" : c.scene;
        EXPECT_EQ(scene_after_frame(), expected);
    }
}

TEST_F(StartScreenTest, TheSwitchesAndSetModeSetTheRunModes) {
    auto& s = screen();
    s.SetupToggleOnChange(false);
    EXPECT_FALSE(LBARGlobalSettings::debugMode);
    s.DemoModeToggleOnChange(false);
    EXPECT_FALSE(LBARGlobalSettings::runInDemoMode);
    s.MockGPSToggleOnChange(true);
    EXPECT_TRUE(LBARGlobalSettings::useMockGPS);
    // Only the exact text "1" turns the mode on. The mode is off before this loop, so these texts
    // are shown not to turn it on; even a leading space is enough for " 1" not to count.
    for (const char* ignored : {"true", "", " 1", "yes"}) {
        s.SetMode(ignored);
        EXPECT_FALSE(LBARGlobalSettings::debugMode) << '"' << ignored << '"';
    }
    s.SetMode("1");
    EXPECT_TRUE(LBARGlobalSettings::debugMode);
    s.SetMode("0");
    EXPECT_FALSE(LBARGlobalSettings::debugMode);
}

TEST(RuntimePermissions, ARefusedPermissionIsAskedForAgainAtTheNextStart) {
    constexpr const char* kLocation = "android.permission.ACCESS_FINE_LOCATION";
    constexpr const char* kCamera = "android.permission.CAMERA";
    SimulatedDeviceSensors device;
    device.permissions().set_reply(kLocation, PermissionReply::Deny);
    device.permissions().set_reply(kCamera, PermissionReply::Deny);
    // A request is answered some frames later, not at once, so three frames are let pass. The
    // counter is taken by reference because frame numbers must go on rising from one call to the
    // next.
    auto answer = [&](long long& frame) {
        for (int i = 0; i < 3; ++i) device.advance_frame(++frame);
    };
    long long frame = 0;
    request_missing_permissions(device);
    answer(frame);
    request_missing_permissions(device);
    answer(frame);
    EXPECT_EQ(device.requested_permissions(), (std::vector<std::string>{kLocation, kCamera, kLocation, kCamera}));

    // Once the location is granted, only the camera is asked for.
    device.permissions().set_reply(kLocation, PermissionReply::Grant);
    // The new reply is only what will be answered when asked; the permission is still missing at
    // this moment, so this call asks for both again. The grant arrives in the frames after it, and
    // the next call leaves the location out: four requests so far, then two, then one, which makes
    // seven.
    request_missing_permissions(device);
    answer(frame);
    request_missing_permissions(device);
    EXPECT_EQ(device.requested_permissions(),
              (std::vector<std::string>{kLocation, kCamera, kLocation, kCamera, kLocation, kCamera, kCamera}));
}

}  // namespace
}  // namespace lbar::shell

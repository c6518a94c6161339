// The setup panel: which objects it offers, what the form shows, how Save stores and
// applies the edited parameters, and the demo scenes' variant.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "geo/lbar_debug.h"
#include "geo/lbar_global_settings.h"
#include "geo/lbar_object_new.h"
#include "geo/lbar_viewing_timer.h"
#include "geo/register_setup_types.h"
#include "platform/json_record.h"
#include "platform/settings_store.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_system.h"
#include "support/engine_fixture.h"

namespace lbar::geo {
namespace {

namespace fs = std::filesystem;

// The start coordinate of each test. Records are placed relative to it, and the viewing point of
// record() is this point itself.
constexpr double kLat = 48.8570;
constexpr double kLon = 2.2960;

// The built-in templates and resources with scenes of our own, so that the scenes
// others work on cannot change what these tests see.
fs::path setup_content(const testing::TempDir& dir) {
    const fs::path root = dir.path() / "content";
    fs::create_directories(root / "scenes");
    // Copies the two folders into the temporary directory; the scenes folder is left out and
    // written fresh below.
    for (const char* sub : {"templates", "resources"})
        fs::copy(fs::path(LBAR_CONTENT_DIR) / sub, root / sub, fs::copy_options::recursive);
    // These are the scenes the tests enter or expect to reach: Setup to work in, Start behind the
    // Return button and StopLBARScene when a restriction ends the experience. Empty object lists
    // suffice because the tests build their objects themselves.
    for (const char* scene : {"Setup", "Start", "StopLBARScene"})
        std::ofstream(root / "scenes" / (std::string(scene) + ".json")) << R"({"objects": []})";
    return root;
}

// Runs the panel in a real engine on the copied content. A typical test stores records, starts
// panel(), adds objects with object(), lets a frame pass so that the dropdown lists them, then
// works the form with open(), type() and click() and reads the settings back with stored().
class LBARDebugTest : public ::testing::Test {
protected:
    LBARDebugTest() {
        if (!f.engine->types().find("LBARDebug")) register_setup_types(f.engine->types());
        f.engine->activate_scene_now("Setup");
        // These settings are static and outlive a single test, so they are set here rather than
        // taken as found.
        LBARGlobalSettings::runInDemoMode = false;
        LBARGlobalSettings::SetStartCoordinate(kLat, kLon);
        camera = &f.engine->create_object("ARCamera");
        camera->set_position({0, 1, 0});
    }

    // The panel from its template, started.
    LBARDebug& panel() {
        GameObject* o = f.engine->instantiate("SetupManager");
        EXPECT_NE(o, nullptr);
        // The first frame starts the component; before it the panel has not yet set which of its
        // parts are visible.
        f.frames(1);
        return *o->get_component<LBARDebug>();
    }
    // A target 20 m north of the start coordinate, viewed from it within 15.
    static LBARObjectParameters record(const std::string& uid) {
        LBARObjectParameters p(uid);
        p.targetLatitude = kLat + 0.0002;
        p.targetLongitude = kLon;
        p.coordinateY = -2;
        p.initialRotationY = 90;
        // Equal scales on all axes make an edit of a single axis stand out in the saved record and
        // on the placed object.
        p.scaleX = p.scaleY = p.scaleZ = 2;
        p.viewingLocationsRestrictionEnabled = true;
        p.viewingLocationLatitude = kLat;
        p.viewingLocationLongitude = kLon;
        p.viewingLocationRadius = 15;
        return p;
    }
    // Writes straight to the settings, past the panel. Keys are the uid followed by _initParams
    // for the edited record or _initDefaultParams for the default one, and must be stored before
    // the object that should be placed by them is created.
    void store(const std::string& key, const LBARObjectParameters& p) {
        f.settings->set_text(key, record_to_json(p));
    }
    // An absent key gives nullopt, so a test can tell "nothing saved" from a saved record.
    std::optional<LBARObjectParameters> stored(const std::string& key) const {
        auto text = f.settings->get_text(key);
        if (!text) return std::nullopt;
        return record_from_json<LBARObjectParameters>(*text);
    }
    // A geo-anchored object named "Object <uid>", after its first frame (registered).
    LBARObjectNew& object(const std::string& uid) {
        auto& o = f.engine->create_object("Object " + uid);
        // The object stays inactive until the uid is set, so the component does not come to life
        // with an empty one.
        o.set_active(false);
        auto& c = o.add_component<LBARObjectNew>();
        c.uid = uid;
        o.set_active(true);
        f.frames(1);
        return c;
    }
    // Also finds inactive objects, which the tests need to ask whether a hidden panel is hidden. A
    // wrong name throws with that name instead of ending in a null pointer.
    GameObject& w(const std::string& name) const {
        GameObject* o = f.engine->find_any(name);
        if (!o) throw std::runtime_error("no widget " + name);
        return *o;
    }
    // Input fields are asked first because their content is in the field itself; labels have only
    // a Text component.
    std::string shown(const std::string& name) const {
        if (auto* field = w(name).get_component<InputField>()) return field->text;
        return w(name).get_component<Text>()->text;
    }
    void type(const std::string& name, const std::string& text) {
        ASSERT_TRUE(type_text(*f.engine, w(name), text)) << name;
    }
    // Goes through the UI system as a tap, so a control that is covered or hidden fails here. The
    // qualified name is needed because this member hides the free function.
    void click(const std::string& name) {
        ASSERT_EQ(lbar::click(*f.engine, w(name)), ClickResult::Clicked) << name;
    }
    // Chooses the object in the toolbar's dropdown and opens the form for it.
    void open(const std::string& object_name) {
        auto* dropdown = w("SetupDropdown").get_component<Dropdown>();
        const auto it = std::find(dropdown->options.begin(), dropdown->options.end(), object_name);
        // Stops before the iterator is used: a name that is not listed yet usually means that no
        // frame has passed since its registration.
        ASSERT_NE(it, dropdown->options.end()) << object_name;
        dropdown->set_value(static_cast<int>(it - dropdown->options.begin()));
        // Sent as a message instead of a click on the toolbar button, since the toolbar is hidden
        // outside debug mode and most tests leave that mode off.
        f.engine->send_message(w("SetupManager"), "OpenSetupPanel", Value(""));
    }

    // Must stay declared before f: members are initialised in this order and f's initialiser fills
    // this directory. Destruction runs the other way, so the engine goes before its files do.
    testing::TempDir content_dir;
    testing::EngineFixture f{setup_content(content_dir)};
    GameObject* camera = nullptr;
};

TEST_F(LBARDebugTest, TheTemplateValidatesAndEveryControlIsOnTheScreen) {
    EXPECT_EQ(f.content->validate(f.engine->types()), std::vector<std::string>{});
    // Set before panel(), because the panel decides on the toolbar when it starts.
    LBARGlobalSettings::debugMode = true;
    panel();
    EXPECT_TRUE(w("ToolbarPanel").active_self());
    EXPECT_FALSE(w("SetupPanel").active_self());
    click("OpenSetupButton");
    ASSERT_TRUE(w("SetupPanel").active_self());
    EXPECT_FALSE(w("ToolbarPanel").active_self());

    const Rect screen{0, 0, 1080, 2340};
    // A std::function rather than a plain lambda, because it calls itself for the children.
    // Comparing the right and bottom edges with the screen's width and height works since the
    // screen starts at 0, 0.
    std::function<void(const GameObject&)> inside = [&](const GameObject& o) {
        const Rect r = world_rect(o);
        EXPECT_TRUE(r.x >= screen.x && r.y >= screen.y && r.x + r.width <= screen.width &&
                    r.y + r.height <= screen.height)
            << o.path();
        for (const auto& ch : o.children()) inside(*ch);
    };
    inside(w("SetupCanvas"));

    // Each control takes a tap at its centre: none is covered or off the screen.
    for (const char* name :
         {"TargetLat", "TargetLon", "CoordinateY", "InitialRotationAxisX", "InitialRotationAxisY",
          "InitialRotationAxisZ", "ScaleX", "ScaleY", "ScaleZ", "LockDirectionChange", "LockDistanceChange",
          "ToggleLocation", "ViewingLat", "ViewingLon", "ViewingRadius", "ToggleTime", "ViewingTime", "CopyConfig",
          "SetupCopyGPSTarget", "SetupCopyGPSViewing", "SetupSave", "SetupResetToDefault"})
        click(name);
    // Labels take no tap; it is enough that each exists with a Text to write into.
    for (const char* label : {"GPSLat", "GPSLon", "DemoLat", "DemoLon", "ValidationStatusText"})
        EXPECT_NE(w(label).get_component<Text>(), nullptr) << label;
    click("SetupClose");
    EXPECT_FALSE(w("SetupPanel").active_self());
    EXPECT_TRUE(w("ToolbarPanel").active_self());
    click("OpenSetupButton");
    click("SetupReturn");
    // The scene change asked for by the Return button is complete after the next frame.
    f.frames(1);
    EXPECT_EQ(f.engine->active_scene_name(), "Start");
    EXPECT_EQ(f.errors(), std::vector<std::string>{});
}

TEST_F(LBARDebugTest, TheToolbarShowsOnlyInDebugMode) {
    for (const bool debug : {true, false}) {
        // Loads the scene again for each round, so that the widget names lead to the new panel and
        // not to the one of the round before.
        f.engine->activate_scene_now("Setup");
        LBARGlobalSettings::debugMode = debug;
        panel();
        EXPECT_EQ(w("ToolbarPanel").active_self(), debug) << debug;
        EXPECT_FALSE(w("SetupPanel").active_self()) << debug;
    }
}

TEST_F(LBARDebugTest, RegisteredObjectsFillTheDropdownInRegistrationOrder) {
    auto& p = panel();
    auto* dropdown = w("SetupDropdown").get_component<Dropdown>();
    object("B");
    object("A");
    EXPECT_EQ(p.registeredObjects, (std::vector<std::string>{"Object B", "Object A"}));
    // Each object() call runs one frame. B registers in the first and is listed in the second,
    // which is also the frame in which A registers, so A is still absent from the options here
    // although it is already in registeredObjects.
    EXPECT_EQ(dropdown->options, std::vector<std::string>{"Object B"}) << "shown from the frame after the registration";
    f.frames(1);
    EXPECT_EQ(dropdown->options, (std::vector<std::string>{"Object B", "Object A"}));
    EXPECT_EQ(shown("SetupDropdownLabel"), "Object B");

    // Selects the second entry, so that a refill which fell back to the first would be noticed.
    dropdown->set_value(1);
    object("C");
    f.frames(1);
    EXPECT_EQ(dropdown->options.size(), 3u);
    EXPECT_EQ(dropdown->value, 1) << "a later registration keeps the selection";
}

TEST_F(LBARDebugTest, OpeningShowsTheParameterKeyOverTheDefaultInTheDeviceCulture) {
    struct Case {
        const char* locale;
        const char* scale;
    };
    for (const Case c : {Case{"en-US", "1.5"}, Case{"de-DE", "1,5"}}) {
        SCOPED_TRACE(c.locale);
        f.engine->activate_scene_now("Setup");
        f.device.set_culture(Culture::from_name(c.locale));
        LBARGlobalSettings::demoStartLat = 12.25;
        panel();
        // The two records differ in coordinateY, -2 against -40, so the form reveals which key it
        // was filled from. The scale of 1.5 is there to show the decimal separator.
        auto edited = record("A");
        edited.scaleX = 1.5f;
        edited.viewingTimeRestrictionEnabled = false;
        auto defaults = record("A");
        defaults.coordinateY = -40;
        store("A_initParams", edited);
        store("A_initDefaultParams", defaults);
        object("A");
        // object() has run the frame of the registration; the dropdown needs one more before
        // open() can find the name.
        f.frames(1);
        open("Object A");

        const Culture& culture = f.engine->culture();
        EXPECT_EQ(shown("ScaleX"), c.scale);
        EXPECT_EQ(shown("CoordinateY"), "-2");
        EXPECT_EQ(shown("TargetLat"), culture.format(edited.targetLatitude));
        EXPECT_EQ(shown("InitialRotationAxisY"), "90");
        EXPECT_EQ(shown("ViewingRadius"), "15");
        EXPECT_EQ(shown("DemoLat"), culture.format(12.25));
        EXPECT_TRUE(w("ToggleLocation").get_component<Toggle>()->is_on);
        EXPECT_FALSE(w("ToggleTime").get_component<Toggle>()->is_on);
        // The copy text is the stored JSON and does not follow the device culture, even where the
        // fields show a decimal comma.
        EXPECT_EQ(shown("CopyConfig"), record_to_json(edited));
        EXPECT_EQ(shown("ValidationStatusText"), "");

        // Typed text in the same culture reads back.
        type("ScaleX", std::string("2") + culture.decimal_separator + "5");
        f.engine->send_message(w("SetupManager"), "Save", Value());
        EXPECT_FLOAT_EQ(stored("A_initParams")->scaleX, 2.5f);
    }
}

TEST_F(LBARDebugTest, SaveStoresTheRecordAndMovesTheObjectAtOnce) {
    auto original = record("A");
    // Two values that no widget shows. Given non-default values here, they prove below that Save
    // builds its record from the form alone and does not carry them over.
    original.coordsOnly = true;
    original.photoFocusHeight = 3;
    store("A_initParams", original);
    panel();
    auto& a = object("A");
    f.frames(1);
    open("Object A");
    type("TargetLat", "48.8574");
    type("CoordinateY", "-7.5");
    type("InitialRotationAxisY", "45");
    type("ScaleY", "4");
    type("ScaleZ", "80");
    type("LockDirectionChange", "30");
    type("LockDistanceChange", "20");
    // Set after the object was placed, so the 0 read further down can only come from the Save.
    f.settings->set_int("unlock-stopped", 1);
    click("SetupSave");

    const auto saved = stored("A_initParams");
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->uid, "A");
    EXPECT_DOUBLE_EQ(saved->targetLatitude, 48.8574);
    EXPECT_FLOAT_EQ(saved->coordinateY, -7.5f);
    EXPECT_FLOAT_EQ(saved->scaleZ, 80) << "stored as typed";
    EXPECT_FLOAT_EQ(saved->displayDirectionLockDistance, 30);
    EXPECT_FLOAT_EQ(saved->distanceChangeLockDistance, 20);
    EXPECT_FALSE(saved->coordsOnly) << "the form never carries it";
    EXPECT_EQ(saved->photoFocusHeight, 0);
    // The copy text is refreshed by Save and equals the stored text character for character.
    EXPECT_EQ(shown("CopyConfig"), *f.settings->get_text("A_initParams"));
    EXPECT_EQ(f.settings->get_int("unlock-stopped"), 0);
    EXPECT_FALSE(f.settings->has("A_initDefaultParams"));

    // Placed now, without waiting for a frame.
    LBARObjectParameters expected = *saved;
    EXPECT_EQ(a.game_object().position(), expected.targetPositionUnity());
    // X keeps the 2 of the record, Y is the typed 4, and Z is placed as 4 although 80 was typed
    // and stored. Saved and applied scale therefore differ on that axis.
    EXPECT_EQ(a.game_object().local_scale(), Vec3(2, 4, 4)) << "the Z scale repeats Y";
    EXPECT_NEAR(a.game_object().euler_angles().y, 45, 1e-3f);
    EXPECT_TRUE(a.usePositionLocking);
}

TEST_F(LBARDebugTest, ABadNumberShowsAnErrorAndStoresNothing) {
    panel();
    auto& a = object("A");  // no stored keys: placed at its authored pose, default written
    f.frames(1);
    // Taken before the first attempt, so the loop can show that a refused Save leaves the default
    // key alone as well.
    const std::string before = *f.settings->get_text("A_initDefaultParams");
    const Vec3 position = a.game_object().position();
    struct Case {
        const char* field;
        bool location, time;
    };
    // The two flags switch on only the restriction whose fields are under test; with it off those
    // fields are not read and the bad text would be accepted.
    for (const Case c : {Case{"TargetLat", false, false}, Case{"TargetLon", false, false},
                         Case{"CoordinateY", false, false}, Case{"InitialRotationAxisX", false, false},
                         Case{"InitialRotationAxisZ", false, false}, Case{"ScaleX", false, false},
                         Case{"ScaleZ", false, false}, Case{"LockDistanceChange", false, false},
                         Case{"LockDirectionChange", false, false}, Case{"ViewingLat", true, false},
                         Case{"ViewingLon", true, false}, Case{"ViewingRadius", true, false},
                         Case{"ViewingTime", false, true}}) {
        SCOPED_TRACE(c.field);
        // Opening again refills the form and clears the message, so neither the bad text nor the
        // error of the previous case leaks into this one.
        open("Object A");
        EXPECT_EQ(shown("ValidationStatusText"), "");
        set_toggle(*f.engine, w("ToggleLocation"), c.location);
        set_toggle(*f.engine, w("ToggleTime"), c.time);
        // Gives the viewing fields valid numbers first, so the field of this case is the only one
        // that can cause the refusal.
        for (const char* name : {"ViewingLat", "ViewingLon", "ViewingRadius", "ViewingTime"}) type(name, "1");
        type(c.field, "12a");
        click("SetupSave");
        EXPECT_EQ(shown("ValidationStatusText"), "Error reading values");
        EXPECT_FALSE(f.settings->has("A_initParams"));
        EXPECT_EQ(*f.settings->get_text("A_initDefaultParams"), before);
        EXPECT_EQ(a.game_object().position(), position);
        EXPECT_EQ(shown(c.field), "12a") << "the form keeps the typed text";
    }
}

TEST_F(LBARDebugTest, ViewingFieldsAreReadOnlyWhenTheirRestrictionIsOn) {
    panel();
    object("A");
    f.frames(1);
    open("Object A");
    set_toggle(*f.engine, w("ToggleLocation"), false);
    set_toggle(*f.engine, w("ToggleTime"), false);
    // None of these texts is a number, and one is empty. With both restrictions off Save must
    // succeed all the same and store 0 for the viewing values.
    type("ViewingLat", "north");
    type("ViewingRadius", "");
    type("ViewingTime", "long");
    click("SetupSave");
    const auto saved = stored("A_initParams");
    ASSERT_TRUE(saved);
    EXPECT_FALSE(saved->viewingLocationsRestrictionEnabled);
    EXPECT_EQ(saved->viewingLocationLatitude, 0);
    EXPECT_EQ(saved->viewingLocationLongitude, 0);
    EXPECT_EQ(saved->viewingLocationRadius, 0);
    EXPECT_FALSE(saved->viewingTimeRestrictionEnabled);
    EXPECT_EQ(saved->viewingTimeSeconds, 0);

    // Switching the restriction on brings the field back into play, and its text is now parsed.
    set_toggle(*f.engine, w("ToggleTime"), true);
    type("ViewingTime", " (45) ");  // any number style: white space, parentheses for negatives
    click("SetupSave");
    EXPECT_FLOAT_EQ(stored("A_initParams")->viewingTimeSeconds, -45);
}

TEST_F(LBARDebugTest, ResetToDefaultFillsTheFormWithoutSaving) {
    auto edited = record("A");
    auto defaults = record("A");
    defaults.coordinateY = -40;
    defaults.viewingLocationsRestrictionEnabled = false;
    store("A_initParams", edited);
    store("A_initDefaultParams", defaults);
    panel();
    object("A");
    f.frames(1);
    open("Object A");
    EXPECT_EQ(shown("CoordinateY"), "-2");
    // Fills the form from the default key only. The parameter key keeps -2 until the Save at the
    // end writes what the form shows.
    click("SetupResetToDefault");
    EXPECT_EQ(shown("CoordinateY"), "-40");
    EXPECT_FALSE(w("ToggleLocation").get_component<Toggle>()->is_on);
    EXPECT_EQ(shown("CopyConfig"), record_to_json(defaults));
    EXPECT_EQ(*f.settings->get_text("A_initParams"), record_to_json(edited)) << "not saved";
    click("SetupSave");
    EXPECT_FLOAT_EQ(stored("A_initParams")->coordinateY, -40);
}

TEST_F(LBARDebugTest, WithoutATargetTheStatusSaysSoAndTheLastTargetStays) {
    auto& p = panel();
    auto* dropdown = w("SetupDropdown").get_component<Dropdown>();
    // The dropdown is still empty here, so opening has no name to look up.
    f.engine->send_message(w("SetupManager"), "OpenSetupPanel", Value(""));
    EXPECT_EQ(shown("ValidationStatusText"), "Could not find setup target script") << "nothing registered";

    // An ordinary object, registered by message since it has no component that would do so. It
    // exists but cannot be edited, which gives the same message as no registration at all.
    f.engine->create_object("Plain");
    f.engine->send_message(w("SetupManager"), "RegisterObject", Value("Plain"));
    f.frames(1);
    open("Plain");
    EXPECT_EQ(shown("ValidationStatusText"), "Could not find setup target script") << "no geo-anchored object";
    EXPECT_EQ(p.target_component(), nullptr);
    f.engine->send_message(w("SetupManager"), "Save", Value());  // nothing to save
    EXPECT_TRUE(f.errors().empty());

    store("A_initParams", record("A"));
    object("A");
    // Registers a name for which no object exists. The options are now Plain at 0, Object A at 1
    // and Gone at 2, hence the value 2 chosen below.
    f.engine->send_message(w("SetupManager"), "RegisterObject", Value("Gone"));
    f.frames(1);
    open("Object A");
    ASSERT_NE(p.target_component(), nullptr);
    // An edit that is never saved. Opening the form again has to replace it with the stored -2,
    // which shows that the fields were filled anew.
    type("CoordinateY", "-9");
    dropdown->set_value(2);
    f.engine->send_message(w("SetupManager"), "OpenSetupPanel", Value(""));
    // The chosen name moves on although the edited component stays the last one found, so the name
    // and the target can differ.
    EXPECT_EQ(p.targetObjectName, "Gone");
    EXPECT_EQ(shown("ValidationStatusText"), "Could not find setup target");
    EXPECT_EQ(shown("CoordinateY"), "-2") << "filled again from the last target";
    type("CoordinateY", "-9");
    f.engine->send_message(w("SetupManager"), "Save", Value());
    EXPECT_FLOAT_EQ(stored("A_initParams")->coordinateY, -9) << "the last target is still edited";
}

TEST_F(LBARDebugTest, ThePositionShowsTwiceASecondWhileTheFormIsOpen) {
    panel();
    f.location.set_fix(1, 2);
    // Forty frames are two thirds of a second at 60 per second, longer than one update period, so
    // a display that ran while hidden would have shown the fix.
    f.frames(40);
    EXPECT_EQ(shown("GPSLat"), "") << "not while the form is hidden";

    f.engine->send_message(w("SetupManager"), "OpenSetupPanel", Value(""));
    std::vector<double> updates;  // game time of each change of the shown latitude
    std::string last = shown("GPSLat");
    for (int i = 0; i < 150; ++i) {
        // The fix changes in each frame, so each refresh brings a new text and none goes
        // unnoticed. Latitude and longitude carry the same i, which shows whether both came from
        // one fix.
        f.location.set_fix(10 + i, 20 + i);
        f.frames(1);
        if (shown("GPSLat") != last) {
            last = shown("GPSLat");
            updates.push_back(f.engine->time().time);
            EXPECT_EQ(shown("GPSLon"), f.engine->culture().format(20.0 + i)) << "both from the same fix";
        }
    }
    // 150 frames last 2.5 seconds, room for about five updates; four are asked for so that the
    // phase of the first does not matter.
    ASSERT_GE(updates.size(), 4u);
    // A period of 0.5 seconds is 30 frames. One frame of tolerance allows for an update that falls
    // just after the boundary.
    for (std::size_t i = 1; i < updates.size(); ++i)
        EXPECT_NEAR(updates[i] - updates[i - 1], 0.5, 1.0 / 60 + 1e-9);
}

TEST_F(LBARDebugTest, CopyButtonsTakeTheRealDevicePosition) {
    panel();
    object("A");
    f.frames(1);
    open("Object A");
    // The mock position is switched on at 1, 1, so a button that copied it instead of the device's
    // fix would put 1 into the fields.
    LBARGlobalSettings::useMockGPS = true;
    LBARGlobalSettings::mockGPSLat = 1;
    LBARGlobalSettings::mockGPSLon = 1;
    f.location.set_fix(48.85712345, 2.29612345);
    click("SetupCopyGPSTarget");
    EXPECT_EQ(shown("TargetLat"), f.engine->culture().format(48.85712345));
    EXPECT_EQ(shown("TargetLon"), f.engine->culture().format(2.29612345));
    // The target button must leave the viewing fields alone; only the second button makes the two
    // pairs equal.
    EXPECT_NE(shown("ViewingLat"), shown("TargetLat"));
    click("SetupCopyGPSViewing");
    EXPECT_EQ(shown("ViewingLat"), shown("TargetLat"));
    EXPECT_EQ(shown("ViewingLon"), shown("TargetLon"));
}

TEST_F(LBARDebugTest, CopyConfigShowsARecordPassedAsJson) {
    panel();
    auto p = record("X");
    p.coordsOnly = true;
    std::string json = record_to_json(p);
    // Position 1 is just behind the opening brace, so the extra member becomes the first. It
    // disappears from the display because the text is read into a record and written out again.
    // coordsOnly survives here, unlike on Save, as the form is not involved.
    json.insert(1, " \"unknown\": 1, ");
    f.engine->send_message(w("SetupManager"), "UpdateCopyConfig", Value(json));
    EXPECT_EQ(shown("CopyConfig"), record_to_json(p));
    // Broken text is reported in the log and the display keeps the last good record.
    f.engine->send_message(w("SetupManager"), "UpdateCopyConfig", Value("{broken"));
    EXPECT_EQ(shown("CopyConfig"), record_to_json(p));
    EXPECT_TRUE(f.logged(LogLevel::Error, "LBARDebug.UpdateCopyConfig"));
}

TEST_F(LBARDebugTest, SavingClearsTheUnlockSoTheObjectStopsTheExperienceNextFrame) {
    LBARGlobalSettings::debugMode = true;
    // Set before the objects exist, because they take the flag up when they are placed.
    f.settings->set_int("unlock-stopped", 1);
    store("A_initParams", record("A"));
    store("B_initParams", record("B"));
    panel();
    auto& a = object("A");
    auto& b = object("B");
    ASSERT_TRUE(a.unlockRestrictions);
    // Far beyond the radius of 15 around both viewing points. The unlock is the only thing that
    // keeps the scene from being stopped in the frames that follow.
    camera->set_position({500, 1, 0});  // outside both viewing areas
    f.frames(2);
    ASSERT_EQ(f.engine->active_scene_name(), "Setup");

    open("Object A");
    // Save clears the stored flag and applies the edited object at once, so a loses its unlock
    // while b keeps the one it read earlier.
    click("SetupSave");
    EXPECT_FALSE(a.unlockRestrictions);
    EXPECT_TRUE(b.unlockRestrictions) << "other objects take the flag up when next applied";
    f.frames(1);
    EXPECT_EQ(f.engine->active_scene_name(), "StopLBARScene");
}

TEST_F(LBARDebugTest, SaveRefusesNumbersThatCannotBeStoredAndReadBack) {
    panel();
    auto& a = object("A");
    f.frames(1);
    const Vec3 position = a.game_object().position();
    struct Case {
        const char* locale;
        const char* field;
        const char* text;
        bool location;  // the location restriction on, so that its fields are read
    };
    // The refusals have different causes: 1e39 is above the largest float, about 3.4e38; Infinity
    // and NaN are not finite; and the coordinates lie outside ±90 for latitude or ±180 for
    // longitude.
    for (const Case c : {Case{"en-US", "ScaleX", "1e39", false}, Case{"en-US", "CoordinateY", "-1e39", false},
                         Case{"en-US", "InitialRotationAxisY", "Infinity", false},
                         Case{"en-US", "LockDirectionChange", "NaN", false},
                         Case{"en-US", "ViewingRadius", "1e39", true}, Case{"en-US", "ViewingTime", "1e39", false},
                         Case{"en-US", "TargetLat", "90.5", false}, Case{"en-US", "TargetLon", "-180.01", false},
                         Case{"en-US", "ViewingLat", "-91", true}, Case{"en-US", "ViewingLon", "181", true},
                         // The point groups digits in these cultures: 48855775 and 2295668.
                         Case{"de-DE", "TargetLat", "48.855775", false}, Case{"de-DE", "TargetLon", "2.295668", false},
                         Case{"de-DE", "ViewingLat", "48.855775", true}, Case{"fr-FR", "TargetLat", "48.855775", false}}) {
        SCOPED_TRACE(std::string(c.locale) + " " + c.field + " " + c.text);
        f.device.set_culture(Culture::from_name(c.locale));
        // Empties the captured log, so the warning looked for below belongs to this case and not
        // to an earlier one.
        f.lines.clear();
        open("Object A");
        set_toggle(*f.engine, w("ToggleLocation"), c.location);
        // The time restriction is on in every case, so ViewingTime is read without a flag of its
        // own in the table.
        set_toggle(*f.engine, w("ToggleTime"), true);
        for (const char* name : {"ViewingLat", "ViewingLon", "ViewingRadius", "ViewingTime"}) type(name, "1");
        type(c.field, c.text);
        click("SetupSave");
        EXPECT_EQ(shown("ValidationStatusText"), "Error reading values");
        EXPECT_FALSE(f.settings->has("A_initParams"));
        EXPECT_EQ(a.game_object().position(), position);
        // The warning names the field and quotes the text as typed, which the message on the form
        // does not do.
        EXPECT_TRUE(f.logged(LogLevel::Warning, std::string("LBARDebug.Save: ") + c.field + ": \"" + c.text + "\""));
    }

    // The bounds themselves, the largest float and a comma latitude are stored, and
    // the refusal of the try before them is no longer shown.
    f.device.set_culture(Culture::from_name("de-DE"));
    open("Object A");
    // Provokes one more refusal, so that the empty status after the good Save shows the message
    // being cleared and not just absent.
    type("ScaleX", "1e39");
    click("SetupSave");
    ASSERT_EQ(shown("ValidationStatusText"), "Error reading values");
    set_toggle(*f.engine, w("ToggleLocation"), true);
    type("TargetLat", "-90");
    type("TargetLon", "180");
    type("ViewingLat", "48,855775");
    type("ScaleX", "3,4028235e38");
    click("SetupSave");
    EXPECT_EQ(shown("ValidationStatusText"), "");
    const auto saved = stored("A_initParams");
    ASSERT_TRUE(saved) << "the stored text reads back";
    EXPECT_EQ(saved->targetLatitude, -90);
    EXPECT_EQ(saved->targetLongitude, 180);
    EXPECT_EQ(saved->viewingLocationLatitude, 48.855775);
    // Exact comparison: the limit has to survive parsing, writing as JSON and reading back without
    // rounding up to infinity.
    EXPECT_EQ(saved->scaleX, std::numeric_limits<float>::max());
}

TEST_F(LBARDebugTest, AnUnreadableParameterKeyOpensWithTheDefaults) {
    auto defaults = record("A");
    defaults.coordinateY = -40;
    store("A_initDefaultParams", defaults);
    std::string bad = record_to_json(record("A"));
    // The first match is the coordinateY value, because the target coordinates written before it
    // are positive. The result is still well-formed JSON, but with a null where a number is
    // needed.
    bad.replace(bad.find("-2.0"), 4, "null");  // coordinateY, as an older build wrote infinity
    f.settings->set_text("A_initParams", bad);
    panel();
    auto& a = object("A");
    f.frames(1);
    EXPECT_FLOAT_EQ(a.game_object().position().y, -40) << "placed by the defaults";
    open("Object A");
    EXPECT_EQ(shown("CoordinateY"), "-40");
    // The fallback is not silent: the log names the key that could not be read.
    EXPECT_TRUE(f.logged(LogLevel::Error, "A_initParams"));
    click("SetupSave");
    EXPECT_FLOAT_EQ(stored("A_initParams")->coordinateY, -40) << "a Save mends the key";
}

TEST_F(LBARDebugTest, TheViewingTimeWaitsWhileTheFormIsOpenAndStartsAfreshOnSave) {
    // Unlocked in debug mode, as after the stop screen's unlock: the time counts but
    // does not run out until a Save clears the unlock.
    LBARGlobalSettings::debugMode = true;
    f.settings->set_int("unlock-stopped", 1);
    auto p = record("A");
    p.viewingTimeRestrictionEnabled = true;
    p.viewingTimeSeconds = 2;
    // Stands one unit above the viewing point, so the location restriction is met and time spent
    // there counts as viewed.
    camera->set_position(p.viewingPositionUnity() + Vec3(0, 1, 0));
    store("A_initParams", p);
    store("B_initParams", p);
    panel();
    // Like object(), but with the timer on the same object, added while it is inactive so that
    // both components start together. It runs no frame, which keeps the count of viewed time
    // exact.
    auto timed = [&](const std::string& uid) -> LBARViewingTimer& {
        auto& o = f.engine->create_object("Object " + uid);
        o.set_active(false);
        o.add_component<LBARObjectNew>().uid = uid;
        auto& timer = o.add_component<LBARViewingTimer>();
        o.set_active(true);
        return timer;
    };
    auto& a = timed("A");
    auto& b = timed("B");
    f.frames(30);  // half a second viewed
    ASSERT_NEAR(a.viewedSeconds, 0.5, 1e-6);

    open("Object A");
    EXPECT_TRUE(a.setupOpen);
    EXPECT_TRUE(b.setupOpen) << "every registered object is held";
    // 3600 frames are thirty times the limit of two seconds, so a timer that went on counting
    // would show it clearly.
    f.frames(60 * 60);  // a minute of calibrating
    EXPECT_NEAR(a.viewedSeconds, 0.5, 1e-6);
    EXPECT_NEAR(b.viewedSeconds, 0.5, 1e-6);
    click("SetupSave");
    EXPECT_EQ(a.viewedSeconds, 0) << "placed anew";
    EXPECT_NEAR(b.viewedSeconds, 0.5, 1e-6) << "not edited";
    // The unlock is gone but the form is still open, so the time stays held during these frames.
    f.frames(5);
    ASSERT_EQ(f.engine->active_scene_name(), "Setup") << "the cleared unlock does not end it at once";

    click("SetupClose");
    EXPECT_FALSE(a.setupOpen);
    // 100 frames are about 1.67 seconds, still under a's limit of 2. b goes from 0.5 to about 2.17
    // and is past its own, but it still holds the unlock it took up at the start and so ends
    // nothing.
    f.frames(100);
    EXPECT_EQ(f.engine->active_scene_name(), "Setup");
    // Together with the 100 before, 130 frames make about 2.17 seconds, just past the limit of a.
    f.frames(30);
    EXPECT_EQ(f.engine->active_scene_name(), "StopLBARScene") << "two seconds after the form closed";
    EXPECT_EQ(f.settings->get_int("stopped-ar-time"), 0);
}

// ---- the demo variant

class LBARDebugDemoTest : public LBARDebugTest {
protected:
    // The demo panel built in code, its widgets found by their names.
    LBARDebugDemo& demo_panel(const std::vector<std::string>& authored_options, bool toolbar_shown) {
        auto& canvas = f.engine->create_object("Canvas");
        canvas.add_component<Canvas>();
        auto& toolbar = f.engine->create_object("ToolbarPanel", &canvas);
        auto& dropdown = f.engine->create_object("SetupDropdown", &toolbar);
        dropdown.add_component<Dropdown>().options = authored_options;
        auto& form = f.engine->create_object("SetupPanel", &canvas);
        for (const char* name : {"ValidationStatusText", "GPSLat", "GPSLon"})
            f.engine->create_object(name, &form).add_component<Text>();
        for (const char* name :
             {"TargetLat", "TargetLon", "CoordinateY", "InitialRotationAxisX", "InitialRotationAxisY",
              "InitialRotationAxisZ", "ScaleX", "ScaleY", "ScaleZ", "LockDirectionChange", "LockDistanceChange",
              "ViewingLat", "ViewingLon", "ViewingRadius", "ViewingTime", "CopyConfig"})
            f.engine->create_object(name, &form).add_component<InputField>();
        for (const char* name : {"ToggleLocation", "ToggleTime"})
            f.engine->create_object(name, &form).add_component<Toggle>();
        f.engine->create_object("ARMap");
        f.engine->create_object("LBARDemoObjects");
        // Set before the manager exists, so that its start meets the toolbar as a scene would have
        // authored it.
        toolbar.set_active(toolbar_shown);  // as the scene made it
        auto& manager = f.engine->create_object("SetupManager");
        // The component is added by its registered name, as a scene file would do it. The
        // reference cast throws if that name yields another type.
        auto& p = dynamic_cast<LBARDebugDemo&>(manager.add_component("LBARDebugDemo"));
        f.frames(1);
        return p;
    }
};

TEST_F(LBARDebugDemoTest, PanelsStayAsAuthoredAndTheDemoObjectsStartHidden) {
    // Debug mode is on while the toolbar is authored hidden; the ordinary panel would show it in
    // this state.
    LBARGlobalSettings::debugMode = true;
    auto& p = demo_panel({}, false);
    EXPECT_TRUE(w("SetupPanel").active_self()) << "the form is not hidden";
    EXPECT_FALSE(w("ToolbarPanel").active_self()) << "the toolbar ignores debug mode";
    EXPECT_FALSE(w("LBARDemoObjects").active_self());
    EXPECT_TRUE(w("ARMap").active_self());
    EXPECT_EQ(p.SetupPanel.get(), &w("SetupPanel"));
    // The demo type does not register this field at all, so the panel built above gets along
    // without a DemoLat widget.
    EXPECT_EQ(f.engine->types().find("LBARDebugDemo")->find_field("DemoLat"), nullptr);

    struct Case {
        const char* operation;
        const char* layer;
    };
    // ARMap starts visible and LBARDemoObjects hidden, so the toggle is tried from both states.
    // The second message must restore the first state.
    for (const Case c : {Case{"ToggleNavLayer", "ARMap"}, Case{"ToggleLBARLayer", "LBARDemoObjects"}}) {
        const bool before = w(c.layer).active_self();
        f.engine->send_message(w("SetupManager"), c.operation, Value());
        EXPECT_NE(w(c.layer).active_self(), before) << c.operation;
        f.engine->send_message(w("SetupManager"), c.operation, Value());
        EXPECT_EQ(w(c.layer).active_self(), before) << c.operation;
    }

    f.location.set_fix(3.5, 4.5);
    // 31 frames are just over the half-second period. No opening is needed because the form is
    // visible from the start.
    f.frames(31);
    EXPECT_EQ(shown("GPSLat"), "3.5") << "the same position display";
}

TEST_F(LBARDebugDemoTest, TheDropdownKeepsItsAuthoredOptionsAndStillOpensTheirObjects) {
    // The authored list names an object that is never created and has another order than
    // registration would give, so a rebuilt list could not be mistaken for it.
    auto& p = demo_panel({"Object B", "Object A"}, true);
    store("A_initParams", record("A"));
    object("A");
    f.frames(2);
    // Registration still takes place in the demo; it just does not touch the options.
    EXPECT_EQ(p.registeredObjects, std::vector<std::string>{"Object A"});
    EXPECT_TRUE(p.dropdownUpdated);
    auto* dropdown = w("SetupDropdown").get_component<Dropdown>();
    EXPECT_EQ(dropdown->options, (std::vector<std::string>{"Object B", "Object A"}));

    // The option text alone leads to the object, so an authored entry works like a registered one,
    // through to the Save below.
    open("Object A");
    EXPECT_EQ(shown("CoordinateY"), "-2");
    type("CoordinateY", "-3");
    f.engine->send_message(w("SetupManager"), "Save", Value());
    EXPECT_FLOAT_EQ(stored("A_initParams")->coordinateY, -3);
}

}  // namespace
}  // namespace lbar::geo

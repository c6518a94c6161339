/*
 * Ties the launcher's widgets to the shared LBARGlobalSettings, the settings store and scene
 * loading. start() has to come first: it finds the text field and both lists and keeps the
 * references that SetMD(), StartGame() and StartARFromDropdown() read later. StartGame() stores
 * the chosen configuration, sets the demo flag and loads the scene it is given.
 * StartARFromDropdown() reads that same flag, records the experience under LBARScene and opens the
 * intro.
 */
#include "shell/start_screen.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string_view>

#include "geo/builtin_site.h"
#include "geo/lbar_global_settings.h"
#include "platform/engine.h"
#include "platform/settings_store.h"
#include "platform/ui/widgets.h"
#include "shell/runtime_permissions.h"

namespace lbar::shell {

using geo::LBARGlobalSettings;

namespace {

constexpr const char* kStartScene = "Start";
constexpr const char* kInitScene = "InitLBARScene";
constexpr const char* kIntroScene = "IntroLBARScene";
constexpr const char* kHybridScene = "UnitHybrid";
constexpr const char* kImageOverlayScene = "A00VisitorCentreImageOverlay";

// An entry's position is stored as selectedGameConfig, so reordering the list changes what an
// already stored number selects. StartGame() compares the texts, so a renamed entry has to be
// renamed there too.
constexpr std::array<const char*, 3> kGameConfigs{"11 Animals", "Demo", "Live"};
// StartARFromDropdown() stores the chosen text as LBARScene unchanged, so these are identifiers as
// well as labels.
constexpr std::array<const char*, 2> kARExperiences{"ReleaseTheAnimals", "ButterfliesTest"};

// A switch that the scene may leave out.
void set_switch(Engine& e, std::string_view name, bool on) {
    GameObject* o = e.find(name);
    if (!o) return;
    if (auto* toggle = o->get_component<Toggle>()) toggle->set_is_on(on);
}

// The list's entries anew, showing the first; then the stored choice, where there is
// one, with an index past either end taken as that end's entry.
template <std::size_t N>
void rebuild(Dropdown& list, const std::array<const char*, N>& entries, std::optional<std::int64_t> stored) {
    list.options.assign(entries.begin(), entries.end());
    list.value = 0;
    // front() needs at least one entry, which both arrays passed in have.
    if (Text* caption = list.caption()) caption->text = list.options.front();
    // Clamped as 64 bits before the narrowing, so a huge stored number cannot wrap into a valid
    // index. A stored 2 selects "Live" among three configurations, but becomes 1,
    // "ButterfliesTest", in the list of two experiences.
    if (stored) list.select(static_cast<int>(std::clamp<std::int64_t>(*stored, 0, std::int64_t{N} - 1)));
}

}  // namespace

void StartScript::start() {
    Engine& e = engine();
    request_missing_permissions(e.device());

    set_switch(e, "SetupToggle", LBARGlobalSettings::debugMode);
    set_switch(e, "DemoModeToggle", LBARGlobalSettings::runInDemoMode);
    set_switch(e, "MockGPSToggle", LBARGlobalSettings::useMockGPS);

    auto& settings = LBARGlobalSettings::GetInstance();
    // Has to happen before the text field is filled below, which shows this value. With nothing
    // stored, the current declination stays.
    if (auto stored = e.settings().get_float("MD")) settings.magneticDeclination = *stored;

    GameObject* field_object = e.find("MD");
    InputField* field = field_object ? field_object->get_component<InputField>() : nullptr;
    // Throwing here also skips the lists and the location start further down.
    if (!field) throw std::runtime_error("StartScript: no scene object \"MD\" with a text field");
    MD = field_object->ref();
    // Written in the same culture that SetMD() parses with, so a decimal comma reads back
    // correctly.
    field->set_text(e.culture().format(settings.magneticDeclination));

    PopulateDropdown();
    PopulateARDropdown();

    e.location().start();
}

Dropdown& StartScript::find_list(ObjectRef& ref, const char* name) {
    GameObject* o = engine().find(name);
    Dropdown* list = o ? o->get_component<Dropdown>() : nullptr;
    if (!list) throw std::runtime_error(std::string("StartScript: no scene object \"") + name + "\" with a choice list");
    // Set only once the list is found, so a failed search leaves the earlier reference in place.
    ref = o->ref();
    return *list;
}

std::string StartScript::chosen_text(const ObjectRef& ref, const char* name) const {
    const Dropdown* list = ref ? ref->get_component<Dropdown>() : nullptr;
    if (!list) throw std::runtime_error(std::string("StartScript: the choice list \"") + name + "\" is not there");
    // The sign is tested before the cast, which would turn a negative value into a huge index.
    // With three options, 0 to 2 pass and 3 throws; an empty list throws for every value.
    if (list->value < 0 || static_cast<std::size_t>(list->value) >= list->options.size())
        throw std::runtime_error(std::string("StartScript: \"") + name + "\" has no entry " +
                                 std::to_string(list->value));
    return list->options[static_cast<std::size_t>(list->value)];
}

void StartScript::PopulateDropdown() {
    rebuild(find_list(GameConfigDropdown, "GameConfigDropdown"), kGameConfigs,
            engine().settings().get_int("selectedGameConfig"));
}

void StartScript::PopulateARDropdown() {
    // The AR choice is not stored of its own: it follows the game configuration's index.
    rebuild(find_list(ARConfigDropdown, "ARConfigDropdown"), kARExperiences,
            engine().settings().get_int("selectedGameConfig"));
}

void StartScript::SetMD() {
    const InputField* field = MD ? MD->get_component<InputField>() : nullptr;
    if (!field) throw std::runtime_error("StartScript: SetMD without the \"MD\" text field");
    Engine& e = engine();
    const Culture& culture = e.culture();
    auto& settings = LBARGlobalSettings::GetInstance();
    const auto declination = culture.parse_float(field->text, Culture::Forms::Any);
    // The stored MD entry is not touched on this path, so the next start() brings back the last
    // good value.
    if (!declination || !std::isfinite(*declination)) {
        // A mistyped declination turns the AR view by 0 until the next good entry; the
        // log shows what was typed.
        settings.magneticDeclination = 0;
        log().warning("StartScript: the magnetic declination \"" + field->text + "\" is not a number in the " +
                      culture.name + " number format; nothing stored, the declination is 0");
        return;
    }
    settings.magneticDeclination = *declination;
    e.settings().set_float("MD", *declination);
}

void StartScript::ReturnToStart() { engine().load_scene(kStartScene); }

void StartScript::OpenSceneList() { engine().load_scene(kStartScene); }

void StartScript::StartHybridScene() { engine().load_scene(kHybridScene); }

void StartScript::StartScene(const std::string& scene_name) {
    engine().settings().set_text("LBARScene", scene_name);
    engine().load_scene(kInitScene);
}

// Leaves LBARScene as it was, whereas StartScene() replaces it before opening the same scene.
void StartScript::StartLBAR(const std::string& /*scene_name*/) { engine().load_scene(kInitScene); }

void StartScript::StartAnyScene(const std::string& scene_name) { engine().load_scene(scene_name); }

void StartScript::StartAR(const std::string& scene_name) {
    // Only the image overlay opens from here; any other experience is recorded for
    // the intro and the screen stays.
    if (scene_name == kImageOverlayScene) {
        engine().load_scene(kImageOverlayScene);
        return;
    }
    engine().settings().set_text("LBARScene", scene_name);
}

void StartScript::SetMode(const std::string& debug) {
    // Text other than "1" or "0" leaves the flag unchanged.
    if (debug == "1") LBARGlobalSettings::debugMode = true;
    if (debug == "0") LBARGlobalSettings::debugMode = false;
}

void StartScript::SetupToggleOnChange(bool debug) { LBARGlobalSettings::debugMode = debug; }

void StartScript::DemoModeToggleOnChange(bool demoMode) { LBARGlobalSettings::runInDemoMode = demoMode; }

void StartScript::MockGPSToggleOnChange(bool useMockGPS) { LBARGlobalSettings::useMockGPS = useMockGPS; }

void StartScript::StartGame(const std::string& scene_name) {
    const std::string chosen = chosen_text(GameConfigDropdown, "GameConfigDropdown");
    // chosen_text() has already thrown if the reference or its Dropdown is missing, so neither is
    // tested again.
    const auto* list = GameConfigDropdown->get_component<Dropdown>();
    SettingsStore& store = engine().settings();
    // The index is what both lists are restored from the next time they are filled.
    store.set_int("selectedGameConfig", list->value);
    store.set_text("selectedGameConfigName", chosen);

    // Every entry plays the built-in configuration; they differ only in demo mode.
    if (chosen == "11 Animals" || chosen == "Demo") {
        LBARGlobalSettings::GetInstance();
        LBARGlobalSettings::loadDefaultGameConfig();
        LBARGlobalSettings::runInDemoMode = true;
        const geo::GeoPoint demo = geo::demo_coordinate();
        LBARGlobalSettings::demoStartLat = demo.lat;
        LBARGlobalSettings::demoStartLon = demo.lon;
        // The demo start and the ordinary start are set to the same point; the "Live" branch makes
        // neither call.
        LBARGlobalSettings::SetStartCoordinateDemo(demo.lat, demo.lon);
        LBARGlobalSettings::SetStartCoordinate(LBARGlobalSettings::demoStartLat, LBARGlobalSettings::demoStartLon);
    } else if (chosen == "Live") {
        LBARGlobalSettings::GetInstance();
        LBARGlobalSettings::loadDefaultGameConfig();
        LBARGlobalSettings::runInDemoMode = false;
    }
    engine().load_scene(scene_name);
}

void StartScript::StartARFromDropdown() {
    const std::string scene_name = chosen_text(ARConfigDropdown, "ARConfigDropdown");
    if (scene_name == kImageOverlayScene) {
        engine().load_scene(kImageOverlayScene);
        return;
    }
    // The flag may come from StartGame() or from the demo switch, whichever wrote it last.
    if (LBARGlobalSettings::runInDemoMode) LBARGlobalSettings::SetARViewingCoordsForDemoMode(scene_name);
    engine().settings().set_text("LBARScene", scene_name);
    engine().load_scene(kIntroScene);
}

}  // namespace lbar::shell

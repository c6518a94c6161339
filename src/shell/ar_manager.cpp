/*
 * Turns text messages into scene loads and shared settings. StartAR either loads one of two
 * special scenes directly or stores the requested name and goes through the intro scene.
 * LoadIntroScene is the common way back, and the asynchronous flag decides whether it loads at
 * once or starts LoadSceneAsynch, which takes its target from nextScene. The mode, range and
 * marker setters write to LBARGlobalSettings, while SetLBARCcnfig writes to the engine's settings
 * store.
 */
#include "shell/ar_manager.h"

#include <cmath>
#include <stdexcept>
#include <string_view>
#include <utility>
#include <vector>

#include "geo/builtin_site.h"
#include "geo/lbar_global_settings.h"
#include "platform/engine.h"
#include "platform/json.h"
#include "platform/settings_store.h"

namespace lbar::shell {

using geo::LBARGlobalSettings;

namespace {

constexpr const char* kIntroScene = "IntroLBARScene";
constexpr const char* kImageOverlayScene = "A00VisitorCentreImageOverlay";
constexpr const char* kContinueScene = "StartContinue";

// Flags come from the host as exactly "1" or "0"; anything else leaves the flag be.
void set_flag(bool& flag, const std::string& text) {
    if (text == "1") flag = true;
    if (text == "0") flag = false;
}

// A decimal number of the device's culture: white space, a leading sign, group
// separators, a decimal separator and an exponent; no currency, parentheses or
// infinities, and nothing beyond a float's range. A bad text changes nothing.
float parse_number(const Engine& engine, const std::string& text) {
    const Culture& culture = engine.culture();
    auto v = culture.parse_float(text, Culture::Forms::Decimal);
    if (!v)
        throw std::invalid_argument("\"" + text + "\" is not a decimal number in the " + culture.name +
                                    " number format");
    // Text that parses but overflows to an infinity is told apart from text that is no number at
    // all, which has already thrown invalid_argument.
    if (!std::isfinite(*v)) throw std::out_of_range("\"" + text + "\" is beyond the range of a float");
    return *v;
}

}  // namespace

void ARManager::StartAR(const std::string& scene_name) {
    Engine& e = engine();
    const std::string active = e.active_scene_name();
    if (scene_name == kImageOverlayScene) {
        // A repeated request does not reload the scene that is already active.
        if (active != kImageOverlayScene) e.load_scene(kImageOverlayScene);
        return;
    }
    if (scene_name == kContinueScene) {
        // The demo coordinates are set before the load, so that code running in the new scene
        // finds them in place.
        if (LBARGlobalSettings::runInDemoMode) {
            const auto demo = geo::demo_coordinate();
            LBARGlobalSettings::demoStartLat = demo.lat;
            LBARGlobalSettings::demoStartLon = demo.lon;
            LBARGlobalSettings::SetStartCoordinateDemo(demo.lat, demo.lon);
            LBARGlobalSettings::SetStartCoordinate(LBARGlobalSettings::demoStartLat,
                                                   LBARGlobalSettings::demoStartLon);
        }
        if (active != kContinueScene) e.load_scene(kContinueScene);
        return;
    }
    // The requested scene is only recorded here; the one scene this path loads is the intro scene.
    e.settings().set_text("LBARScene", scene_name);
    if (LBARGlobalSettings::runInDemoMode) LBARGlobalSettings::SetARViewingCoordsForDemoMode(scene_name);
    // When the intro scene is already active, a request changes the stored name and the demo
    // coordinates but does not restart the scene.
    if (active == kIntroScene) return;
    LoadIntroScene();
}

// Unlike StartAR, this loads even the scene that is already active and leaves the stored
// "LBARScene" untouched.
void ARManager::StartAnyScene(const std::string& scene_name) { engine().load_scene(scene_name); }

void ARManager::ReturnFromARScene(const std::string& /*a*/) { LoadIntroScene(); }

void ARManager::LoadIntroScene() {
    auto& settings = LBARGlobalSettings::GetInstance();
    // Must be set before the routine starts, since LoadSceneAsynch reads its target from here and
    // not from a parameter.
    settings.nextScene = kIntroScene;
    if (settings.switchAsynchMode)
        start_routine(LoadSceneAsynch());
    else
        engine().load_scene(kIntroScene);
}

Routine ARManager::LoadSceneAsynch() {
    // The name is copied before the first wait, so a later change of nextScene cannot redirect
    // this load.
    const std::string scene = LBARGlobalSettings::GetInstance().nextScene.value_or("");
    auto load = engine().load_scene_async(scene);
    while (!load->is_done() && !load->failed()) co_await NextFrame{};
    // Reached on failure as well as on completion, so a failed load does not leave the routine
    // polling forever.
    load->allow_scene_activation = true;
}

void ARManager::SetDemoMode(const std::string& flag) { set_flag(LBARGlobalSettings::runInDemoMode, flag); }

void ARManager::SetLinearMode(const std::string& flag) { set_flag(LBARGlobalSettings::linearMode, flag); }

void ARManager::SetDebugMode(const std::string& debug) { set_flag(LBARGlobalSettings::debugMode, debug); }

void ARManager::SetUseAsynch(const std::string& asynchMode) {
    // Other texts return before GetInstance, because creating the instance has the side effect of
    // loading the configuration resource.
    if (asynchMode != "1" && asynchMode != "0") return;
    set_flag(LBARGlobalSettings::GetInstance().switchAsynchMode, asynchMode);
}

void ARManager::SetInRangeOn(const std::string& inRangeOn) {
    // The assignment happens only after parsing succeeds, so an exception leaves the previous
    // range in force.
    LBARGlobalSettings::inRangeOn = parse_number(engine(), inRangeOn);
}

void ARManager::SetInRangeOff(const std::string& inRangeOff) {
    LBARGlobalSettings::inRangeOff = parse_number(engine(), inRangeOff);
}

void ARManager::SetLBARCcnfig(const std::string& configString) {
    // The whole text is read and checked before anything is written.
    const Value config = parse_json(configString);
    if (!config.is_object()) throw JsonError("the configuration must be a JSON object of texts");
    // One value that is not a text rejects the whole message: {"a": "1", "b": 2} throws for "b"
    // and "a" is not stored either.
    for (const auto& [key, value] : config.as_object())
        if (!value.is_string()) throw JsonError("the value of \"" + key + "\" is not a text");
    // These views borrow their characters from config, so config must stay alive and unchanged
    // until set_texts returns.
    std::vector<std::pair<std::string_view, std::string_view>> texts;
    texts.reserve(config.as_object().size());
    for (const auto& [key, value] : config.as_object()) texts.emplace_back(key, value.as_string());
    engine().settings().set_texts(texts);
}

void ARManager::SetGameCcnfig(const std::string& configString) {
    // Creating the settings instance loads the configuration resource: made later, it
    // would replace the host's text with it.
    LBARGlobalSettings::GetInstance();
    LBARGlobalSettings::markersConfig = configString;
}

}  // namespace lbar::shell

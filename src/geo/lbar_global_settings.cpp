/*
 * Keeps the process-wide geo frame that turns latitude and longitude into local float positions,
 * along with the settings around it. The start coordinate is projected to Web Mercator and cut to
 * whole units as the origin; objects are measured from it, shifted first in demo mode, while the
 * camera gets the jump offset instead. The first GetInstance call needs an attached engine: it
 * writes the built-in tables to the settings store and loads the quest configuration. The frame
 * itself is static state and works without an instance.
 */
#include "geo/lbar_global_settings.h"

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "geo/builtin_config.h"
#include "geo/builtin_site.h"
#include "geo/lbar_object_parameters.h"
#include "platform/engine.h"
#include "platform/json.h"
#include "platform/json_record.h"
#include "platform/settings_store.h"
#include "quest/marker_table.h"

namespace lbar::geo {

namespace {

// Half the projected equator length of Web Mercator.
constexpr double kMercatorR = 20037508.34;
constexpr double kPi = 3.141592653589793;
constexpr double kDegToRad = 0.017453292519943295;

double mercator_x(double lng) { return lng * kMercatorR / 180.0; }

double mercator_y(double lat) {
    // Latitude 0 gives tan(45°) = 1 and so y near 0. At -90 the logarithm of 0 is minus infinity,
    // and above 90 the tangent turns negative and the result is NaN; truncate_to_int32 absorbs
    // both when the origin is set.
    return std::log(std::tan((lat + 90.0) * kPi / 360.0)) / kDegToRad * kMercatorR / 180.0;
}

// Toward zero, saturating, so that a pole or a NaN cannot make the origin undefined.
std::int32_t truncate_to_int32(double v) {
    // Has to come first: comparisons with NaN are false, so it would slip past both bounds and
    // reach the cast.
    if (std::isnan(v)) return 0;
    constexpr double lo = std::numeric_limits<std::int32_t>::min();
    constexpr double hi = std::numeric_limits<std::int32_t>::max();
    if (v <= lo) return std::numeric_limits<std::int32_t>::min();
    if (v >= hi) return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(v);
}

// The process-wide instance and the engine the settings reach. Not class members so
// that the public header stays free of them.
struct ProcessSlots {
    std::unique_ptr<LBARGlobalSettings> instance;
    // Borrowed, not owned. Whoever attaches an engine must detach or replace it before the engine
    // is destroyed.
    Engine* engine = nullptr;
    // Advanced when the origin, the raw start or the demo start changes value.
    std::uint64_t frame_revision = 0;
};

// Built on first use, so code running during static initialisation can reach it too.
ProcessSlots& slots() {
    static ProcessSlots s;
    return s;
}

// For operations that cannot work without an engine; `what` names the caller in the exception.
// DeviceLat and DeviceLon do not use it and fall back to 0.
Engine& require_engine(const char* what) {
    Engine* e = slots().engine;
    if (!e) throw std::logic_error(std::string("LBARGlobalSettings::") + what + ": no engine attached");
    return *e;
}

}  // namespace

// ---- class-level state at process start

std::array<std::int32_t, 2> LBARGlobalSettings::startCoordinate{0, 0};
std::array<double, 2> LBARGlobalSettings::startCoordinateRaw{0.0, 0.0};
std::array<double, 2> LBARGlobalSettings::startCoordinateDemo{0.0, 0.0};
bool LBARGlobalSettings::startCoordinateSet = false;
bool LBARGlobalSettings::debugMode = true;
bool LBARGlobalSettings::linearMode = true;
std::string LBARGlobalSettings::lang_code = "en";
// Runs during static initialisation, so the called function must not rely on dynamically
// initialised objects of other source files. loadDefaultGameConfig later replaces the text.
std::string LBARGlobalSettings::markersConfig = builtin_default_quest_config();
float LBARGlobalSettings::inRangeOn = 20.0f;
float LBARGlobalSettings::inRangeOff = 30.0f;
float LBARGlobalSettings::gameMarkersVisibleDistance = 100000.0f;
bool LBARGlobalSettings::runInDemoMode = true;
std::map<std::string, std::shared_ptr<quest::GameNavMarker>> LBARGlobalSettings::gameMarkersData;
double LBARGlobalSettings::demoStartLat = demo_coordinate().lat;
double LBARGlobalSettings::demoStartLon = demo_coordinate().lon;
double LBARGlobalSettings::jumpToStartLat = 0.0;
double LBARGlobalSettings::jumpToStartLon = 0.0;
double LBARGlobalSettings::jumpFromStartLat = 0.0;
double LBARGlobalSettings::jumpFromStartLon = 0.0;
bool LBARGlobalSettings::useMockGPS = false;
// Starts at the demo coordinate, so switching useMockGPS on gives a usable position before a mock
// one is chosen.
double LBARGlobalSettings::mockGPSLat = demo_coordinate().lat;
double LBARGlobalSettings::mockGPSLon = demo_coordinate().lon;
double LBARGlobalSettings::lastKnownLat = 0.0;
double LBARGlobalSettings::lastKnownLon = 0.0;

// ---- geo frame

std::array<double, 2> web_mercator(double lat, double lng) { return {mercator_x(lng), mercator_y(lat)}; }

// The result is {lat, lng}, while the forward projection returns {x, y}, which is longitude first.
std::array<double, 2> web_mercator_inverse(double x, double y) {
    const double lat = (2.0 * std::atan(std::exp(y * kPi / kMercatorR)) - kPi / 2.0) / kDegToRad;
    return {lat, x * 180.0 / kMercatorR};
}

// More than a conversion: it also records the raw start that the demo shift uses. The comparison
// must precede the assignment, or a change would never be noticed. Use web_mercator to project
// without touching the frame.
std::array<double, 2> LBARGlobalSettings::ConvertCoordinate(double lat, double lng) {
    if (startCoordinateRaw != std::array<double, 2>{lat, lng}) ++slots().frame_revision;
    startCoordinateRaw = {lat, lng};
    return {mercator_x(lng), mercator_y(lat)};
}

// Longitude 2.295668 projects to x of about 255552.59, so the origin becomes 255552 and the start
// itself stands at local x 0.59, not 0. One call can advance the revision twice, once for the raw
// start and once for the origin.
void LBARGlobalSettings::SetStartCoordinate(double lat, double lng) {
    const auto xy = ConvertCoordinate(lat, lng);
    const std::array<std::int32_t, 2> origin{truncate_to_int32(xy[0]), truncate_to_int32(xy[1])};
    if (startCoordinate != origin) ++slots().frame_revision;
    startCoordinate = origin;
    startCoordinateSet = true;
}

void LBARGlobalSettings::SetStartCoordinateDemo(double lat, double lng) {
    if (startCoordinateDemo != std::array<double, 2>{lat, lng}) ++slots().frame_revision;
    startCoordinateDemo = {lat, lng};
}

// Compare for inequality only; the size of the step means nothing. Switching runInDemoMode does
// not advance it, although that moves what GetUnityCoordinateX and GetUnityCoordinateZ return.
std::uint64_t LBARGlobalSettings::FrameRevision() { return slots().frame_revision; }

float LBARGlobalSettings::GetUnityCoordinateXDirect(double /*lat*/, double lng) {
    // The subtraction is done in double and only the small difference becomes a float. Near Paris
    // y is about 6.25 million, where neighbouring floats are 0.5 apart.
    return static_cast<float>(mercator_x(lng) - startCoordinate[0]);
}

float LBARGlobalSettings::GetUnityCoordinateZDirect(double lat, double /*lng*/) {
    return static_cast<float>(mercator_y(lat) - startCoordinate[1]);
}

float LBARGlobalSettings::GetUnityCoordinateXDemo(double lat, double lng) {
    // Carries the object's offset from the demo start over to the real start. With demo start 2.0,
    // raw start 10.0 and an object at 2.001, the longitude becomes 10.001, about 111 units east of
    // the start.
    return GetUnityCoordinateXDirect(lat, lng - startCoordinateDemo[1] + startCoordinateRaw[1]);
}

float LBARGlobalSettings::GetUnityCoordinateZDemo(double lat, double lng) {
    // The shift is made in degrees before projecting, so the spacing follows the real start's
    // latitude: 0.001 degrees is about 111 units at the equator and about 169 at latitude 48.86.
    return GetUnityCoordinateZDirect(lat - startCoordinateDemo[0] + startCoordinateRaw[0], lng);
}

float LBARGlobalSettings::GetUnityCoordinateX(double lat, double lng) {
    return runInDemoMode ? GetUnityCoordinateXDemo(lat, lng) : GetUnityCoordinateXDirect(lat, lng);
}

float LBARGlobalSettings::GetUnityCoordinateZ(double lat, double lng) {
    return runInDemoMode ? GetUnityCoordinateZDemo(lat, lng) : GetUnityCoordinateZDirect(lat, lng);
}

float LBARGlobalSettings::GetUnityCoordinateXDirectCameara(double /*lat*/, double lng) {
    // Moves the device's track from the jump's source to its destination: from 2.0 to 10.0, a
    // device at 2.001 is placed at 10.001. With all jump values 0 it is the plain position. The
    // demo shift is left out, because in demo mode the objects are brought to the device.
    return static_cast<float>(mercator_x(jumpToStartLon + lng - jumpFromStartLon) - startCoordinate[0]);
}

float LBARGlobalSettings::GetUnityCoordinateZDirectCamera(double lat, double /*lng*/) {
    return static_cast<float>(mercator_y(jumpToStartLat + lat - jumpFromStartLat) - startCoordinate[1]);
}

// The same shift as in GetUnityCoordinateZDemo, but left in degrees; the two formulas must stay in
// step.
double LBARGlobalSettings::GetLatTr(double lat) {
    return runInDemoMode ? lat - startCoordinateDemo[0] + startCoordinateRaw[0] : lat;
}

double LBARGlobalSettings::GetLonTr(double lng) {
    return runInDemoMode ? lng - startCoordinateDemo[1] + startCoordinateRaw[1] : lng;
}

// Leaves the frame revision alone, as the jump enters the camera conversions and not the object
// ones.
void LBARGlobalSettings::setJump(double fromLat, double fromLon, double toLat, double toLon) {
    jumpFromStartLat = fromLat;
    jumpFromStartLon = fromLon;
    jumpToStartLat = toLat;
    jumpToStartLon = toLon;
}

double LBARGlobalSettings::DeviceLat() {
    const Engine* e = slots().engine;
    // The mock position wins over the engine. Without either the result is 0, and
    // ARCameraTrackerNew takes 0 for both coordinates as no fix yet. Each read also refreshes the
    // last known value that Snapshot reports.
    lastKnownLat = useMockGPS ? mockGPSLat : e ? e->location().latitude() : 0.0;
    return lastKnownLat;
}

double LBARGlobalSettings::DeviceLon() {
    const Engine* e = slots().engine;
    lastKnownLon = useMockGPS ? mockGPSLon : e ? e->location().longitude() : 0.0;
    return lastKnownLon;
}

// ---- instance and built-in configuration

LBARGlobalSettings& LBARGlobalSettings::GetInstance() {
    ProcessSlots& s = slots();
    if (s.instance) return *s.instance;
    require_engine("GetInstance");
    // Stored only once construction has completed: a missing resource leaves no instance.
    std::unique_ptr<LBARGlobalSettings> fresh(new LBARGlobalSettings());
    // None of these loaders may call GetInstance: the instance is not stored yet, so the call
    // would start over without end. If the last one throws, the two tables are already written,
    // and the next GetInstance writes them again.
    LoadConfig();
    LoadSceneObjectMapping();
    loadDefaultGameConfig();
    s.instance = std::move(fresh);
    return *s.instance;
}

// Does not create the instance, so it can be called without an engine and without writing to the
// store.
LBARGlobalSettings* LBARGlobalSettings::PeekInstance() { return slots().instance.get(); }

// Each table is stored in one commit: a commit per row is most of the start-up's
// writing, and grows the log that closing the store must sync.
void LBARGlobalSettings::LoadConfig() {
    SettingsStore& store = require_engine("LoadConfig").settings();
    std::vector<std::pair<std::string, std::string>> rows;
    for (const BuiltinDefaultRow& row : builtin_default_rows())
        rows.emplace_back(InitDeafaultParamsKey(row.uid), builtin_default_row_json(row));
    // These views point into the strings of `rows`, which must stay alive and unchanged until
    // set_texts returns.
    std::vector<std::pair<std::string_view, std::string_view>> texts(rows.begin(), rows.end());
    store.set_texts(texts);
}

void LBARGlobalSettings::LoadSceneObjectMapping() {
    SettingsStore& store = require_engine("LoadSceneObjectMapping").settings();
    std::vector<std::pair<std::string_view, std::string_view>> texts;
    // The scene name itself is the key, which SetARViewingCoordsForDemoMode reads back to find the
    // uid.
    for (const SceneObjectMapping& m : builtin_scene_object_mapping()) texts.emplace_back(m.scene, m.uid);
    store.set_texts(texts);
}

void LBARGlobalSettings::loadDefaultGameConfig() {
    auto text = require_engine("loadDefaultGameConfig").content().text_resource("game_configs/full");
    // Thrown before the assignment, so markersConfig keeps its previous text.
    if (!text) throw std::runtime_error("resource \"game_configs/full\" is missing");
    markersConfig = std::move(*text);
}

// Only picks the demo start. The frame shifts when ARCameraTrackerNew::start passes it on, so call
// this before the scene's tracker starts, and after GetInstance has filled the store.
void LBARGlobalSettings::SetARViewingCoordsForDemoMode(const std::string& scene_name) {
    const Engine& engine = require_engine("SetARViewingCoordsForDemoMode");
    const SettingsStore& store = engine.settings();
    const std::string uid = store.get_text(scene_name).value_or("");

    // The record the scene's object will be placed by: an unreadable parameter key
    // gives way to the default key there too.
    std::optional<LBARObjectParameters> p;
    if (store.has(InitParamsKey(uid)))
        p = read_stored_parameters(engine, InitParamsKey(uid), "SetARViewingCoordsForDemoMode");
    if (!p && store.has(InitDeafaultParamsKey(uid)))
        p = read_stored_parameters(engine, InitDeafaultParamsKey(uid), "SetARViewingCoordsForDemoMode");
    if (p) {
        // A coordinate of exactly 0 counts as not set. A record with viewing point (0, 0) and
        // target (48.855752, 2.298589) therefore starts the demo at the target; if both points are
        // unset, the earlier demo start stays.
        if (p->viewingLocationLatitude != 0.0 && p->viewingLocationLongitude != 0.0) {
            demoStartLat = p->viewingLocationLatitude;
            demoStartLon = p->viewingLocationLongitude;
        } else if (p->targetLatitude != 0.0 && p->targetLongitude != 0.0) {
            demoStartLat = p->targetLatitude;
            demoStartLon = p->targetLongitude;
        }
    }

    const Culture& culture = engine.culture();
    engine.log().info("====== LBARGlobalSettings.demoStartLat ===== " + culture.format(demoStartLat));
    engine.log().info("====== LBARGlobalSettings.demoStartLon ===== " + culture.format(demoStartLon));
}

// For "SoilLayers1" the key is "SoilLayers1_initParams". Records are stored under it, so a changed
// suffix would leave saved ones unread. LoadConfig writes only the default key and does not
// overwrite these.
std::string LBARGlobalSettings::InitParamsKey(const std::string& uid) { return uid + "_initParams"; }

std::string LBARGlobalSettings::InitDeafaultParamsKey(const std::string& uid) {
    return uid + "_initDefaultParams";
}

// ---- process

void LBARGlobalSettings::AttachEngine(Engine* engine) { slots().engine = engine; }

Engine* LBARGlobalSettings::AttachedEngine() { return slots().engine; }

// Repeats the initial values of the static definitions above; change both together. The engine
// stays attached and the settings store is untouched.
void LBARGlobalSettings::ResetProcessState() {
    const GeoPoint demo = demo_coordinate();
    startCoordinate = {0, 0};
    startCoordinateRaw = {0.0, 0.0};
    startCoordinateDemo = {0.0, 0.0};
    startCoordinateSet = false;
    debugMode = true;
    linearMode = true;
    lang_code = "en";
    markersConfig = builtin_default_quest_config();
    inRangeOn = 20.0f;
    inRangeOff = 30.0f;
    gameMarkersVisibleDistance = 100000.0f;
    runInDemoMode = true;
    gameMarkersData.clear();
    demoStartLat = demo.lat;
    demoStartLon = demo.lon;
    jumpToStartLat = 0.0;
    jumpToStartLon = 0.0;
    jumpFromStartLat = 0.0;
    jumpFromStartLon = 0.0;
    useMockGPS = false;
    mockGPSLat = demo.lat;
    mockGPSLon = demo.lon;
    lastKnownLat = 0.0;
    lastKnownLon = 0.0;
    // References obtained from GetInstance dangle from here on.
    slots().instance.reset();
    // Counting restarts, so a revision remembered from before the reset can match a different
    // frame later.
    slots().frame_revision = 0;
}

Value LBARGlobalSettings::Snapshot() {
    auto pair = [](auto a, auto b) {
        Value v = Value::array();
        v.push_back(a);
        v.push_back(b);
        return v;
    };
    Value o = Value::object();
    o.set("startCoordinate", pair(startCoordinate[0], startCoordinate[1]));
    o.set("startCoordinateRaw", pair(startCoordinateRaw[0], startCoordinateRaw[1]));
    o.set("startCoordinateDemo", pair(startCoordinateDemo[0], startCoordinateDemo[1]));
    o.set("startCoordinateSet", startCoordinateSet);
    o.set("debugMode", debugMode);
    o.set("linearMode", linearMode);
    o.set("lang_code", lang_code);
    o.set("markersConfig", markersConfig);
    o.set("inRangeOn", inRangeOn);
    o.set("inRangeOff", inRangeOff);
    o.set("gameMarkersVisibleDistance", gameMarkersVisibleDistance);
    o.set("runInDemoMode", runInDemoMode);
    o.set("gameMarkersData", quest::to_value(gameMarkersData));
    o.set("demoStartLat", demoStartLat);
    o.set("demoStartLon", demoStartLon);
    o.set("jumpToStartLat", jumpToStartLat);
    o.set("jumpToStartLon", jumpToStartLon);
    o.set("jumpFromStartLat", jumpFromStartLat);
    o.set("jumpFromStartLon", jumpFromStartLon);
    o.set("useMockGPS", useMockGPS);
    o.set("mockGPSLat", mockGPSLat);
    o.set("mockGPSLon", mockGPSLon);
    o.set("lastKnownLat", lastKnownLat);
    o.set("lastKnownLon", lastKnownLon);

    Value instance;
    // Peeks so that taking a snapshot never triggers the loading; without an instance the entry is
    // a default Value.
    if (const LBARGlobalSettings* s = PeekInstance()) {
        instance = Value::object();
        instance.set("magneticDeclination", s->magneticDeclination);
        instance.set("switchAsynchMode", s->switchAsynchMode);
        instance.set("nextScene", s->nextScene ? Value(*s->nextScene) : Value());
    }
    o.set("instance", std::move(instance));
    return o;
}

}  // namespace lbar::geo

#pragma once
// A scenario: the device, the settings to seed, and the timed events that play the
// host and the device during a run.
#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/ar/simulated_ar_session.h"
#include "platform/settings_store.h"
#include "platform/simulated_permissions.h"
#include "sim/track.h"

namespace lbar {
class Value;
}

namespace lbar::sim {

// A scenario or content problem found before the run starts: the message names the
// file, the place and what is wrong.
class ScenarioError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Limits of what a scenario may ask for, checked when it is read: far past any phone and
// any visit, and low enough that a slip of the keyboard cannot make a run take all the
// memory (every camera holds its picture from the start: 8 of the largest are 2 GB) or
// run for ever.
inline constexpr std::size_t kMaxCameras = 8;       // phones have two to five
inline constexpr int kMaxCameraSide = 8192;         // 8K video is 7680 wide
inline constexpr int kMaxScreenSide = 8192;         // phone and tablet screens stay under 4000
inline constexpr double kMaxSimulatedSeconds = 86400;  // a day: a visit lasts hours at most
// An event a second for a day is about 5 MB of scenario.
inline constexpr std::uint64_t kMaxScenarioFileBytes = 16ULL * 1024 * 1024;

struct CameraSetup {
    std::string name;
    bool front = false;
    std::optional<std::array<int, 2>> size;  // default: the picture's size, else 1280 x 720
    int rotation = 0;
    bool mirrored = false;
    std::optional<std::filesystem::path> picture;  // PNG, resolved against the scenario's folder
};

// How the phone's receiver delivers fixes: the true position plus noise of this
// horizontal accuracy, correlated over time, at its own rate.
struct GpsSetup {
    enum class Noise { GaussMarkov, White };
    double accuracy_m = 5;  // 68 % radius, metres; 0: exact positions at the rate
    Noise noise = Noise::GaussMarkov;
    double correlation_s = 10;  // the Gauss-Markov time constant
    double rate_hz = 1;
};

struct DeviceSetup {
    std::array<int, 2> screen{1080, 2340};
    std::optional<std::array<float, 4>> safe_area;  // x, y, width, height; default the whole screen
    std::string locale = "en-US";
    std::string model = "lbar simulated phone";
    std::string platform = "android";  // "android" or "iphone"
    std::optional<std::array<double, 2>> location;  // (lat, lon)
    // A phone's usual pair unless the scenario lists its own (an empty list: none).
    std::vector<CameraSetup> cameras{{"Back Camera", false, std::nullopt, 90, false, std::nullopt},
                                     {"Front Camera", true, std::nullopt, 270, false, std::nullopt}};
    // The user's reply per permission, by the name the module asks for; the others are
    // granted already.
    std::vector<std::pair<std::string, PermissionReply>> permissions;
    SimulatedArSetup ar;
    // None: every position the scenario gives is delivered as it comes, exactly.
    std::optional<GpsSetup> gps;
};

// The name the module asks for a permission by, from the short name that scenarios and
// hosts use ("location", "camera"); none for another name.
std::optional<std::string> permission_by_short_name(std::string_view short_name);

struct MessageEvent {  // host and send
    std::string object;
    std::string operation;
    std::string text;
};
struct ControlEvent {
    std::string word;
};
struct LocationEvent {
    double lat = 0;
    double lon = 0;
};
struct WalkEvent {  // from the current fix to (lat, lon) along the geodesic
    double lat = 0;
    double lon = 0;
    double speed = 1.4;  // metres a second
};
struct GpxEvent {
    std::filesystem::path file;  // resolved against the scenario's folder
    std::vector<TrackFix> fixes;  // times from the first point, which is at 0
};
struct GpsEvent {  // a fault or a change of the receiver's quality
    enum class Op { Lost, Back, Jump, Accuracy };
    Op op = Op::Lost;
    double lat = 0, lon = 0;  // jump: the wrong position delivered
    double seconds = 0;       // jump: for how long
    double accuracy_m = 0;    // accuracy
};
struct AttitudeEvent {
    std::array<float, 4> xyzw{0, 0, 0, 1};
};
struct TapEvent {
    float x = 0;
    float y = 0;
};
struct HoldEvent {  // a touch that stays down, still or sliding to `to`, then lifts
    float x = 0;
    float y = 0;
    double seconds = 0;
    std::optional<Vec2> to;
};
struct AppEvent {
    bool background = false;
};
struct ProbeEvent {
    std::string target;
};
struct ClickEvent {  // a person taps the centre of that control
    std::string path;
};
struct TypeEvent {
    std::string path;
    std::string text;
};
struct ToggleEvent {
    std::string path;
    bool on = false;
};
struct SelectEvent {
    std::string path;
    int index = 0;
};
struct LookEvent {  // the AR camera faces that way under the current declination
    float yaw = 0;    // degrees from north, towards east
    float pitch = 0;  // degrees up
};
struct AimEvent {  // the AR camera faces that object as it stands now
    std::string path;
};

struct ArPlaneEvent {  // a surface the AR camera can see comes, changes or goes
    enum class Op { Add, Update, Remove };
    Op op = Op::Add;
    std::string id;
    std::optional<Vec3> center;
    std::optional<Vec2> size;
    std::optional<Vec3> normal;
    std::vector<Vec2> polygon;  // add only
    bool estimated = false;     // add only
};

struct ArImageEvent {  // a reference image in view comes, changes or goes
    std::string name;
    bool remove = false;
    ArTrackingState state = ArTrackingState::Tracking;
    std::optional<Vec3> position;  // default: where it was, at first the origin
    std::optional<Quat> rotation;
};

struct ScenarioEvent {
    enum class Kind {
        Host, Control, Send, Location, Walk, Gpx, Attitude, Look, Aim, Tap, App, Probe, Click, Type, Toggle, Select,
        ArPlane, ArImage, Hold, Gps
    };
    double at = 0;
    Kind kind = Kind::Host;
    std::size_t index = 0;  // position in the file's "events" list
    std::variant<MessageEvent, ControlEvent, LocationEvent, WalkEvent, GpxEvent, AttitudeEvent, TapEvent, AppEvent,
                 ProbeEvent, ClickEvent, TypeEvent, ToggleEvent, SelectEvent, LookEvent, AimEvent,
                 ArPlaneEvent, ArImageEvent, HoldEvent, GpsEvent>
        payload;
};

struct Scenario {
    std::filesystem::path file;  // empty for a scenario made in code
    std::uint64_t seed = 1;
    int fps = 60;
    std::string start_scene = "Start";
    std::optional<double> duration;
    std::optional<std::string> until_scene;
    DeviceSetup device;
    std::vector<std::pair<std::string, SettingsStore::Entry>> settings;
    std::vector<ScenarioEvent> events;  // in file order

    // Seconds of simulated time the run lasts at most: the duration, or one second
    // after the last event (a GPX replay's last point) when neither duration nor
    // until_scene is given, or with until_scene alone a day.
    double time_limit() const;
};

// Throws ScenarioError naming the file, the line and column or the event, and what
// is wrong. GPX files are read here too; a scenario read from text names them
// relative to the working folder.
Scenario read_scenario_file(const std::filesystem::path& file);
Scenario read_scenario_text(const std::string& text, const std::string& file_label);
// One event as a live session takes it: an event object without its "at" (the caller
// sets the time). GPX files are named relative to base_dir. Throws ScenarioError
// "label: event N ...: what is wrong".
ScenarioEvent read_live_event(const Value& event, std::size_t index, const std::string& label,
                              const std::filesystem::path& base_dir);
// As read_scenario_file, but every problem is added to `problems` ("file:line: where:
// what") and reading goes on past it; returns what could be read.
Scenario check_scenario_file(const std::filesystem::path& file, std::vector<std::string>& problems);

}  // namespace lbar::sim

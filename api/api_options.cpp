/*
 * Checks the host's lbar_options field by field and copies them into a CreateSetup, throwing
 * ApiError at the first that cannot be used. The defaults leave data_dir NULL, so read_options
 * refuses them until the host sets it. Nothing is made on disk here; paths are only looked at, and
 * lbar_module creates the events file later.
 */
#include "api/api_options.h"

#include <filesystem>
#include <string>

#include "api/api_error.h"
#include "sim/runner.h"

namespace lbar::api {

namespace fs = std::filesystem;

namespace {

constexpr int kMaxScreen = 16384;  // as a scenario's device.screen

// Only NULL is refused. An empty string passes, so a caller that needs some text tests for that
// itself, as start_scene does.
std::string field_text(const char* text, const char* name, const char* default_text) {
    if (!text)
        fail(LBAR_ERROR_ARGUMENT,
             std::string(name) + " is NULL (lbar_options_init sets \"" + default_text + "\")");
    return text;
}

int whole_field(int value, const char* name, int min, int max) {
    if (value < min || value > max)
        fail(LBAR_ERROR_ARGUMENT, std::string(name) + ": " + std::to_string(value) + " is out of range (" +
                                      std::to_string(min) + " to " + std::to_string(max) + ")");
    return value;
}

// A folder that names an existing file is never a folder to read or write in.
fs::path folder_field(const char* path, const char* name) {
    // With an error code these queries do not throw. A path that does not exist passes, and so
    // does one whose existence cannot be determined, since exists() then returns false.
    std::error_code ec;
    const fs::path folder = path;
    if (fs::exists(folder, ec) && !fs::is_directory(folder, ec))
        fail(LBAR_ERROR_INPUT, std::string(name) + ": \"" + path + "\" is a file, not a folder");
    return folder;
}

}  // namespace

lbar_options default_options() {
    // Zeroes the whole struct first, so a field not set below still has a defined value.
    lbar_options o{};
    o.content_dir = nullptr;
    o.data_dir = nullptr;
    o.seed = 1;
    o.frame_rate = 60;
    o.screen_width = 1080;
    o.screen_height = 2340;
    o.locale = "en-US";
    o.platform = "android";
    o.start_scene = "Start";
    o.events_file = nullptr;
    return o;
}

CreateSetup read_options(const lbar_options* options) {
    if (!options) fail(LBAR_ERROR_ARGUMENT, "options is NULL (lbar_options_init fills in the defaults)");
    const lbar_options& o = *options;
    CreateSetup out;
    sim::Scenario& s = out.setup;
    s.seed = o.seed;
    s.fps = whole_field(o.frame_rate, "frame_rate", 1, 1000);
    // Each side is checked alone, from 1 to 16384, so a 0 in either is refused by name.
    s.device.screen = {whole_field(o.screen_width, "screen_width", 1, kMaxScreen),
                       whole_field(o.screen_height, "screen_height", 1, kMaxScreen)};
    s.device.locale = field_text(o.locale, "locale", "en-US");
    s.device.platform = field_text(o.platform, "platform", "android");
    if (s.device.platform != "android" && s.device.platform != "iphone")
        fail(LBAR_ERROR_ARGUMENT, "platform: \"" + s.device.platform + "\" must be \"android\" or \"iphone\"");
    s.start_scene = field_text(o.start_scene, "start_scene", "Start");
    if (s.start_scene.empty()) fail(LBAR_ERROR_ARGUMENT, "start_scene is empty");

    // NULL must be ruled out before the next line reads the first character and before
    // folder_field builds a path from it.
    if (!o.data_dir) fail(LBAR_ERROR_ARGUMENT, "data_dir is NULL; the app's data folder is required");
    if (!*o.data_dir) fail(LBAR_ERROR_ARGUMENT, "data_dir is empty; the app's data folder is required");
    sim::LiveModuleOptions& lo = out.options;
    lo.data_dir = folder_field(o.data_dir, "data_dir");
    // NULL picks the built-in content; any other value, an empty string included, is taken as the
    // host's own folder.
    lo.content_dir = o.content_dir ? folder_field(o.content_dir, "content_dir") : sim::builtin_content_dir();
    // The same seed goes into the scenario and the live module's options, so the two cannot
    // disagree.
    lo.seed = o.seed;
    if (o.events_file) {
        if (!*o.events_file) fail(LBAR_ERROR_ARGUMENT, "events_file is empty (NULL: no events file)");
        std::error_code ec;
        // A path of the wrong kind fails with LBAR_ERROR_INPUT, where a malformed field gives
        // LBAR_ERROR_ARGUMENT. An existing file is accepted, and lbar_module empties it when
        // opening it.
        if (fs::is_directory(o.events_file, ec))
            fail(LBAR_ERROR_INPUT, std::string("events_file: \"") + o.events_file + "\" is a folder, not a file");
        out.events_file = fs::path(o.events_file);
    }
    return out;
}

}  // namespace lbar::api

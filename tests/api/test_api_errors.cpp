// The C API's failures: each is a return code and a last-error text naming what is
// wrong, and none of them harms the module or the host.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <limits>
#include <sstream>
#include <thread>

#include "api/api_host.h"

namespace lbar::api_test {
namespace {

namespace fs = std::filesystem;

// NaN makes each ordered comparison false, so a check written as "below the minimum or above the
// maximum" would let it pass. The rows that use it expect the "not a finite number" text, not the
// range text.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// Holds the call unmade, so that expect_failures can run it and read the last error directly
// afterwards. The bool hides the different ways of failing: a return code, -1, or a null pointer.
struct Failure {
    std::function<bool()> failed;  // the call, and whether it failed as it should
    std::string says;              // lbar_last_error() after it
};

// Each call is followed at once by a read of the last error, before the next row replaces it. A
// call that failed without setting its own text would show the previous row's text and be caught
// by the comparison. EXPECT rather than ASSERT lets the later rows run after a mismatch.
void expect_failures(const std::vector<Failure>& table) {
    for (const auto& row : table) {
        EXPECT_TRUE(row.failed()) << row.says;
        EXPECT_EQ(std::string(lbar_last_error()), row.says);
    }
}

// Gives each pointer argument as null in turn with usable values beside it, so the message has to
// name that argument. The lbar_on_ rows pass null for the callback too, but that is the legal way
// to stop hearing, so only the module is complained about.
TEST(CApiErrors, NullArgumentsAreRefusedByName) {
    Host h;
    lbar_module* m = h.module;
    // Real places for the getters to write to, so that a row with a null key or module fails for
    // that reason and not for its output pointer.
    std::int64_t n = 0;
    float f = 0;
    const char* t = nullptr;
    const auto arg = [](int rc) { return rc == LBAR_ERROR_ARGUMENT; };
    // Rows that end in "true" after a comma take no result from the call and are judged by the
    // error text alone.
    expect_failures({
        {[&] { return arg(lbar_send(nullptr, "ARManager", "StartAR", "x")); }, "lbar_send: module is NULL"},
        {[&] { return arg(lbar_send(m, nullptr, "StartAR", "x")); }, "lbar_send: object is NULL"},
        {[&] { return arg(lbar_send(m, "ARManager", nullptr, "x")); }, "lbar_send: operation is NULL"},
        {[&] { return arg(lbar_send(m, "ARManager", "StartAR", nullptr)); }, "lbar_send: text is NULL"},
        {[&] { return arg(lbar_control(nullptr, "pause")); }, "lbar_control: module is NULL"},
        {[&] { return arg(lbar_control(m, nullptr)); }, "lbar_control: word is NULL"},
        {[&] { return arg(lbar_set_location(nullptr, 0, 0)); }, "lbar_set_location: module is NULL"},
        {[&] { return arg(lbar_set_attitude(nullptr, 0, 0, 0, 1)); }, "lbar_set_attitude: module is NULL"},
        {[&] { return arg(lbar_tap(nullptr, 1, 1)); }, "lbar_tap: module is NULL"},
        {[&] { return arg(lbar_set_paused(nullptr, 1)); }, "lbar_set_paused: module is NULL"},
        {[&] { return arg(lbar_set_permission_reply(nullptr, "camera", "deny")); },
         "lbar_set_permission_reply: module is NULL"},
        {[&] { return arg(lbar_set_permission_reply(m, nullptr, "deny")); },
         "lbar_set_permission_reply: permission is NULL"},
        {[&] { return arg(lbar_set_permission_reply(m, "camera", nullptr)); }, "lbar_set_permission_reply: reply is NULL"},
        {[&] { return arg(lbar_step(nullptr, 1)); }, "lbar_step: module is NULL"},
        {[&] { return arg(lbar_advance(nullptr, 1)); }, "lbar_advance: module is NULL"},
        {[&] { return lbar_time(nullptr) == -1; }, "lbar_time: module is NULL"},
        {[&] { return lbar_frame(nullptr) == -1; }, "lbar_frame: module is NULL"},
        {[&] { return lbar_active_scene(nullptr) == nullptr; }, "lbar_active_scene: module is NULL"},
        {[&] { return arg(lbar_quit_requested(nullptr)); }, "lbar_quit_requested: module is NULL"},
        {[&] { return lbar_on_host_message(nullptr, nullptr, nullptr), true; }, "lbar_on_host_message: module is NULL"},
        {[&] { return lbar_on_log(nullptr, nullptr, nullptr), true; }, "lbar_on_log: module is NULL"},
        {[&] { return lbar_on_scene(nullptr, nullptr, nullptr), true; }, "lbar_on_scene: module is NULL"},
        {[&] { return lbar_on_event(nullptr, nullptr, nullptr), true; }, "lbar_on_event: module is NULL"},
        {[&] { return arg(lbar_get_int(nullptr, "k", &n)); }, "lbar_get_int: module is NULL"},
        {[&] { return arg(lbar_get_int(m, nullptr, &n)); }, "lbar_get_int: key is NULL"},
        {[&] { return arg(lbar_get_int(m, "k", nullptr)); }, "lbar_get_int: value is NULL"},
        {[&] { return arg(lbar_get_float(m, nullptr, &f)); }, "lbar_get_float: key is NULL"},
        {[&] { return arg(lbar_get_float(m, "k", nullptr)); }, "lbar_get_float: value is NULL"},
        {[&] { return arg(lbar_get_text(m, nullptr, &t)); }, "lbar_get_text: key is NULL"},
        {[&] { return arg(lbar_get_text(m, "k", nullptr)); }, "lbar_get_text: value is NULL"},
        {[&] { return lbar_settings_json(nullptr) == nullptr; }, "lbar_settings_json: module is NULL"},
        {[&] { return lbar_probe(nullptr, "@scene") == nullptr; }, "lbar_probe: module is NULL"},
        {[&] { return lbar_probe(m, nullptr) == nullptr; }, "lbar_probe: target is NULL"},
        {[&] { return lbar_options_init(nullptr), true; }, "lbar_options_init: options is NULL"},
        {[&] { return lbar_create(nullptr) == nullptr; },
         "lbar_create: options is NULL (lbar_options_init fills in the defaults)"},
    });
    lbar_destroy(nullptr);  // ignored
    // The rows above used this same module, so a frame that still runs shows that the refusals
    // left it in working order.
    ASSERT_EQ(lbar_step(m, 1), LBAR_OK) << "the module is unharmed";
}

// Tries values just outside each range, such as 90.5 against a limit of 90.0, along with numbers
// that are not finite and words outside the accepted lists. The messages are compared whole, so
// the way a number is printed is part of the test: 1e9 must appear as 1000000000.0.
TEST(CApiErrors, NumbersAndWordsOutOfRangeAreRefusedByName) {
    Host h;
    // Needed for the search through h.events below; without the recorder that list would stay
    // empty and the loop would check nothing.
    h.listen();
    lbar_module* m = h.module;
    const auto arg = [](int rc) { return rc == LBAR_ERROR_ARGUMENT; };
    expect_failures({
        {[&] { return arg(lbar_set_location(m, 90.5, 0)); }, "lbar_set_location: lat: 90.5 is out of range (-90.0 to 90.0)"},
        {[&] { return arg(lbar_set_location(m, kNaN, 0)); }, "lbar_set_location: lat: nan is not a finite number"},
        {[&] { return arg(lbar_set_location(m, 0, -180.25)); },
         "lbar_set_location: lon: -180.25 is out of range (-180.0 to 180.0)"},
        {[&] { return arg(lbar_set_attitude(m, 0, 0, 0, 0)); },
         "lbar_set_attitude: the attitude quaternion (x, y, z, w) has zero length"},
        {[&] { return arg(lbar_set_attitude(m, 0, kInf, 0, 1)); }, "lbar_set_attitude: y: inf is not a finite number"},
        {[&] { return arg(lbar_tap(m, std::nanf(""), 10)); }, "lbar_tap: x: nan is not a finite number"},
        {[&] { return arg(lbar_set_paused(m, 2)); }, "lbar_set_paused: paused: 2 is neither 1 (background) nor 0 (back)"},
        {[&] { return arg(lbar_step(m, -1)); }, "lbar_step: frames: -1 is negative (0 or more)"},
        {[&] { return arg(lbar_advance(m, -0.5)); }, "lbar_advance: seconds: -0.5 is out of range (0.0 to 86400.0)"},
        {[&] { return arg(lbar_advance(m, kNaN)); }, "lbar_advance: seconds: nan is not a finite number"},
        {[&] { return arg(lbar_advance(m, 1e9)); },
         "lbar_advance: seconds: 1000000000.0 is out of range (0.0 to 86400.0)"},
        {[&] { return arg(lbar_control(m, "stop")); },
         "lbar_control: word: \"stop\" is not a control word (pause, resume, unload, quit)"},
        {[&] { return arg(lbar_send(m, "", "StartAR", "x")); }, "lbar_send: object is empty"},
        {[&] { return arg(lbar_send(m, "ARManager", "", "x")); }, "lbar_send: operation is empty"},
        {[&] { return arg(lbar_set_permission_reply(m, "microphone", "deny")); },
         "lbar_set_permission_reply: permission: \"microphone\" is not a permission (location, camera)"},
        {[&] { return arg(lbar_set_permission_reply(m, "camera", "maybe")); },
         "lbar_set_permission_reply: reply: \"maybe\" must be \"granted\" (granted already), \"grant\" or \"deny\" "
         "(the user's answer when asked)"},
        {[&] { return lbar_probe(m, "Nowhere/Thing") == nullptr; }, "lbar_probe: probe Nowhere/Thing: no object \"Nowhere/Thing\""},
        {[&] { return lbar_probe(m, "@weather") == nullptr; },
         "lbar_probe: unknown probe \"@weather\" (@globals, @settings, @scene, @time, @location, @device, @ar)"},
    });
    // Runs one frame so that an input taken in by mistake would reach the event stream before the
    // loop looks for it.
    ASSERT_EQ(lbar_step(m, 1), LBAR_OK);
    for (const auto& e : h.events) EXPECT_NE(Json::parse(e)["type"], "input") << "a refused input is not given: " << e;
    // Only the step just above counts: the refused lbar_step and lbar_advance calls ran no frames.
    EXPECT_EQ(lbar_frame(m), 1);
}

// Each row spoils one field of otherwise good options, and lbar_create has to name that field with
// its value and the values it accepts. The frame rate is tried on both sides of its range, 0 and
// 1001 against 1 to 1000.
TEST(CApiErrors, OptionsOutOfRangeMakeNoModule) {
    testing::TempDir dir;
    // Only a path: the folder is not created here, so the check at the end can tell whether a
    // refused lbar_create made it.
    const std::string data = (dir.path() / "phone").string();
    struct Row {
        std::function<void(lbar_options&)> set;
        const char* says;
    };
    const Row rows[] = {
        {[](lbar_options& o) { o.frame_rate = 0; }, "lbar_create: frame_rate: 0 is out of range (1 to 1000)"},
        {[](lbar_options& o) { o.frame_rate = 1001; }, "lbar_create: frame_rate: 1001 is out of range (1 to 1000)"},
        {[](lbar_options& o) { o.screen_width = 0; }, "lbar_create: screen_width: 0 is out of range (1 to 16384)"},
        {[](lbar_options& o) { o.screen_height = -2340; },
         "lbar_create: screen_height: -2340 is out of range (1 to 16384)"},
        {[](lbar_options& o) { o.platform = "windows"; },
         "lbar_create: platform: \"windows\" must be \"android\" or \"iphone\""},
        {[](lbar_options& o) { o.locale = nullptr; }, "lbar_create: locale is NULL (lbar_options_init sets \"en-US\")"},
        {[](lbar_options& o) { o.start_scene = nullptr; },
         "lbar_create: start_scene is NULL (lbar_options_init sets \"Start\")"},
        {[](lbar_options& o) { o.data_dir = nullptr; },
         "lbar_create: data_dir is NULL; the app's data folder is required"},
        {[](lbar_options& o) { o.events_file = ""; }, "lbar_create: events_file is empty (NULL: no events file)"},
    };
    // Options are filled in afresh for each row, so one row's bad value does not carry over to the
    // next. The row's change comes last because one of them sets data_dir back to null.
    for (const auto& row : rows) {
        lbar_options o;
        lbar_options_init(&o);
        o.data_dir = data.c_str();
        row.set(o);
        EXPECT_EQ(lbar_create(&o), nullptr) << row.says;
        EXPECT_STREQ(lbar_last_error(), row.says);
    }
    EXPECT_FALSE(fs::exists(data)) << "nothing was made";
}

// What `lbar run` says on its standard error for a minimal scenario and these options.
std::string tool_says(const testing::TempDir& dir, const std::string& options) {
    // The scenario itself is valid, so the failure the caller expects has to come from the options
    // it passes.
    testing::write_file(dir.path() / "idle.json", R"({"duration": 0.1})");
    const fs::path err = dir.path() / "tool.err";
    // Paths stand in single quotes so that the shell takes a space in them literally; callers
    // quote the paths inside options themselves. Standard error goes to a file to be read back,
    // and standard output is dropped.
    const std::string command = std::string("'") + LBAR_BINARY + "' run '" + (dir.path() / "idle.json").string() +
                                "' --quiet --out '" + (dir.path() / "tool-out").string() + "' " + options + " 2>'" +
                                err.string() + "' >/dev/null";
    // A run that succeeds would have no problem to report, so a zero exit fails the test here and
    // shows the whole command.
    EXPECT_NE(std::system(command.c_str()), 0) << command;
    std::ifstream in(err);
    std::stringstream text;
    text << in.rdbuf();
    std::string s = text.str();
    // Takes off the program's own prefix, which is 6 characters long, and then the closing
    // newlines: "lbar: some problem" and a newline become "some problem". The caller can then put
    // "lbar_create: " in front and compare the two texts whole.
    if (s.rfind("lbar: ", 0) == 0) s.erase(0, 6);
    while (!s.empty() && s.back() == '\n') s.pop_back();
    return s;
}

// Holds the library and the command-line tool to the same wording: where the tool has an option
// for the same folder, the expected text is taken from a real run of it. The rows without such an
// option carry their text themselves.
TEST(CApiErrors, BadFoldersMakeNoModuleAndSayWhatTheToolSays) {
    testing::TempDir dir;
    // A plain file used in places where a folder belongs: as the content folder, as the data
    // folder, and as the parent of a data folder that therefore cannot be made.
    const fs::path file = dir.path() / "a-file";
    testing::write_file(file, "not a folder");
    fs::create_directories(dir.path() / "empty");
    // A content folder with the right subfolder but nothing in it, as opposed to "empty", which
    // lacks even that.
    fs::create_directories(dir.path() / "bare" / "scenes");
    const std::string phone = (dir.path() / "phone").string();
    // Its parent folder "record" does not exist either. Each row asks for this events file, so an
    // lbar_create that opened it before checking the folders would leave it behind.
    const std::string events = (dir.path() / "record" / "events.jsonl").string();
    struct Row {
        std::string content;  // "": the built-in content
        std::string data;
        std::string tool_options;  // the same problem given to `lbar run`; "": no such option there
        std::string says;          // when the tool has no such option
    };
    // The first three rows spoil the content folder, the fourth the data folder, each with
    // matching tool options. The last two name a file directly where a folder is expected.
    const std::vector<Row> rows{
        {(dir.path() / "missing").string(), phone, "--content '" + (dir.path() / "missing").string() + "'", ""},
        {(dir.path() / "empty").string(), phone, "--content '" + (dir.path() / "empty").string() + "'", ""},
        {(dir.path() / "bare").string(), phone, "--content '" + (dir.path() / "bare").string() + "'", ""},
        {"", (file / "phone").string(), "--data '" + (file / "phone").string() + "'", ""},
        {file.string(), phone, "", "content_dir: \"" + file.string() + "\" is a file, not a folder"},
        {"", file.string(), "", "data_dir: \"" + file.string() + "\" is a file, not a folder"},
    };
    for (const auto& row : rows) {
        lbar_options o;
        lbar_options_init(&o);
        // Null, not an empty string, is how the options ask for the built-in content.
        o.content_dir = row.content.empty() ? nullptr : row.content.c_str();
        o.data_dir = row.data.c_str();
        o.events_file = events.c_str();
        EXPECT_EQ(lbar_create(&o), nullptr) << row.content << " " << row.data;
        // The tool runs as a process of its own, so it does not disturb this thread's last error,
        // which is read only afterwards.
        const std::string says = row.tool_options.empty() ? row.says : tool_says(dir, row.tool_options);
        // If the tool printed nothing, the expected text would shrink to the bare "lbar_create: "
        // prefix; stopping here names the real cause.
        ASSERT_FALSE(says.empty());
        EXPECT_EQ(std::string(lbar_last_error()), "lbar_create: " + says);
    }
    EXPECT_FALSE(fs::exists(events)) << "no events file for a module that was not made";

    lbar_options o;
    lbar_options_init(&o);
    o.data_dir = phone.c_str();
    // The temporary folder itself stands where a file is expected. The data folder is a usable
    // path again, so events_file is the one thing left to complain about.
    o.events_file = dir.path().c_str();
    EXPECT_EQ(lbar_create(&o), nullptr);
    EXPECT_EQ(std::string(lbar_last_error()),
              "lbar_create: events_file: \"" + dir.path().string() + "\" is a folder, not a file");
    // Clears the previous problem, so that the unknown start scene is what stops the module this
    // time.
    o.events_file = nullptr;
    o.start_scene = "Nowhere";
    EXPECT_EQ(lbar_create(&o), nullptr);
    // Only this part of the message is required; the words around it may change without breaking
    // the test.
    EXPECT_NE(std::string(lbar_last_error()).find("no scene \"Nowhere\""), std::string::npos) << lbar_last_error();
}

TEST(CApiErrors, OneModuleAtATimeInAProcess) {
    testing::TempDir dir;
    // Used twice: first by the lbar_create that is refused, then by the second Host. If the
    // refused call kept a hold on the folder or on the single module place, the second Host would
    // throw.
    const std::string other = (dir.path() / "other").string();
    {
        // Lives only to the end of this block, and its destructor frees the place for the next
        // module.
        Host first;
        lbar_options o;
        lbar_options_init(&o);
        o.data_dir = other.c_str();
        EXPECT_EQ(lbar_create(&o), nullptr);
        EXPECT_STREQ(lbar_last_error(),
                     "lbar_create: another module exists in this process; the module keeps process-wide state, so "
                     "there is one at a time: destroy the other first");
        EXPECT_EQ(lbar_step(first.module, 1), LBAR_OK) << "the first is unharmed";
    }
    // Gone, and a failed create holds nothing either.
    Host second([&](lbar_options& o) { o.data_dir = other.c_str(); });
    EXPECT_EQ(lbar_step(second.module, 1), LBAR_OK);
}

// The callback only records what it was told, and the checks follow once lbar_step has returned.
// The frame count then shows that none of the refused calls took effect.
TEST(CApiErrors, StepsAndDestroyFromACallbackAreRefusedAndTheModuleLives) {
    Host h;
    // Filled in from inside the callback through its user pointer, so it has to outlive the step
    // below.
    struct Tried {
        lbar_module* m = nullptr;
        int step = 1;
        std::string step_says;
        int advance = 1;
        std::string destroy_says;
    } tried;
    tried.m = h.module;
    lbar_on_scene(
        h.module,
        [](const char*, void* user) {
            auto& t = *static_cast<Tried*>(user);
            t.step = lbar_step(t.m, 1);
            // Copied before the next call, because lbar_advance fails as well and replaces this
            // thread's error text.
            t.step_says = lbar_last_error();
            t.advance = lbar_advance(t.m, 1);
            lbar_destroy(t.m);
            // The destroy is judged by this text and by the module still working afterwards, as no
            // return code is taken from it.
            t.destroy_says = lbar_last_error();
        },
        &tried);
    ASSERT_EQ(lbar_step(h.module, 2), LBAR_OK);  // the start scene opens in the first frame
    EXPECT_EQ(tried.step, LBAR_ERROR_STATE);
    EXPECT_EQ(tried.step_says,
              "lbar_step: called from a callback during a step; a callback may send, control, give device inputs and "
              "read, and the host steps again after the step returns");
    EXPECT_EQ(tried.advance, LBAR_ERROR_STATE);
    EXPECT_EQ(tried.destroy_says,
              "lbar_destroy: called from a callback during a step; ignored: destroy the module after the step returns");
    // Had the nested lbar_step been carried out, its extra frame would have taken the count past
    // the 2 asked for from outside.
    EXPECT_EQ(lbar_frame(h.module), 2) << "the module lives and ran its two frames only";
}

// Separates what ends with the quit from what goes on: steps and inputs return LBAR_ERROR_STATE,
// while the scene name, probes, settings and frame count can still be read.
TEST(CApiErrors, AfterTheQuitStepsAndInputsAreRefusedAndReadsStillWork) {
    Host h;
    h.listen();
    ASSERT_EQ(lbar_control(h.module, "quit"), LBAR_OK);
    // Asks for ten frames and still gets LBAR_OK. The quit takes effect in the first of them and
    // the other nine are dropped without an error, so a host has to ask lbar_quit_requested to
    // learn of it.
    ASSERT_EQ(lbar_step(h.module, 10), LBAR_OK);
    EXPECT_EQ(lbar_frame(h.module), 1) << "the steps end with the frame that quit";
    EXPECT_EQ(lbar_quit_requested(h.module), 1);
    EXPECT_EQ(Json::parse(h.events.back())["type"], "quit");

    const std::string has_quit = ": the module has quit; it takes no more steps or inputs, and can still be read";
    const auto state = [](int rc) { return rc == LBAR_ERROR_STATE; };
    // Among the rows, a step of 0 frames is refused as well, although it would run nothing, and so
    // is "resume": the quit cannot be taken back by a control word.
    expect_failures({
        {[&] { return state(lbar_step(h.module, 1)); }, "lbar_step" + has_quit},
        {[&] { return state(lbar_step(h.module, 0)); }, "lbar_step" + has_quit},
        {[&] { return state(lbar_advance(h.module, 1)); }, "lbar_advance" + has_quit},
        {[&] { return state(lbar_send(h.module, "ARManager", "StartAR", "StartContinue")); }, "lbar_send" + has_quit},
        {[&] { return state(lbar_control(h.module, "resume")); }, "lbar_control" + has_quit},
        {[&] { return state(lbar_tap(h.module, 10, 10)); }, "lbar_tap" + has_quit},
        {[&] { return state(lbar_set_permission_reply(h.module, "camera", "deny")); },
         "lbar_set_permission_reply" + has_quit},
    });
    EXPECT_STREQ(lbar_active_scene(h.module), "Start");
    EXPECT_EQ(h.probe("@scene")["name"], "Start");
    EXPECT_NE(lbar_settings_json(h.module), nullptr);
    // Still 1: neither the refused steps nor the reads above moved the module on.
    EXPECT_EQ(lbar_frame(h.module), 1);
}

TEST(CApiErrors, EachThreadReadsItsOwnLastError) {
    // Fails on this thread first, so that there is an error text which the new thread could
    // wrongly see.
    EXPECT_EQ(lbar_step(nullptr, 1), LBAR_ERROR_ARGUMENT);
    std::string other_before;
    std::string other_after;
    // Joined straight away, so both strings are complete before they are compared and no two
    // threads touch them at once.
    std::thread([&] {
        other_before = lbar_last_error();
        lbar_tap(nullptr, 0, 0);
        other_after = lbar_last_error();
    }).join();
    EXPECT_EQ(other_before, "") << "a thread where nothing failed";
    EXPECT_EQ(other_after, "lbar_tap: module is NULL");
    // The lbar_tap failure on the other thread came later in time, yet this thread still reads the
    // text of its own lbar_step failure.
    EXPECT_STREQ(lbar_last_error(), "lbar_step: module is NULL");
    EXPECT_STREQ(lbar_version(), "0.1.0");
}

}  // namespace
}  // namespace lbar::api_test

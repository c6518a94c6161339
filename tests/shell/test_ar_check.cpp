// The AR check against a scripted AR session: what it logs, what the status line
// says, whether the panel stays, and where the player ends up.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/widgets.h"
#include "shell/check_ar_availability.h"
#include "support/engine_fixture.h"

namespace lbar::shell {
namespace {

using State = ArSessionState;

// An AR session that plays a script, frame by frame. The check takes `check_frames`
// frames; from the frame in which it finishes, the state is timeline[k] k frames
// later, the last entry holding for ever. An install takes `install_frames` frames
// and leaves "ready" or, when it fails, "needs install".
class ScriptedArSession final : public ArSession {
public:
    // Must hold at least one entry, since state() indexes up to size() - 1. With a single entry
    // the session stays in that state from the end of the check on.
    std::vector<State> timeline{State::Ready};
    // With 0 the check is over in the very frame it starts, so checking() never returns true.
    int check_frames = 0;
    int install_frames = 0;
    bool install_succeeds = true;
    // Has to be set before a check starts, because calling an empty std::function throws. The
    // session keeps no clock of its own; everything it reports is worked out from this number.
    std::function<long long()> frame;  // the engine's frame count
    int checks = 0, installs = 0;

    // The state is computed afresh on each call from the start frames, so asking twice in a frame
    // gives the same answer. With a check started in frame 10 and check_frames 4, frames 10 to 13
    // report checking and frame 14 reports timeline[0].
    State state() const override {
        if (!check_start) return State::None;
        if (checking()) return State::CheckingAvailability;
        // Once an install has started, its outcome replaces the timeline for good, until
        // restart().
        if (install_start) {
            if (installing_provider()) return State::Installing;
            return install_succeeds ? State::Ready : State::NeedsInstall;
        }
        // k cannot be negative here: checking() has already returned false, so the current frame
        // is at or past the end of the check.
        const long long k = frame() - (*check_start + check_frames);
        const auto last = static_cast<long long>(timeline.size()) - 1;
        return timeline[static_cast<std::size_t>(k < last ? k : last)];
    }
    // A second call would start the script again from the current frame. The counter exposes that,
    // and the table test expects exactly one call.
    void check_availability() override {
        ++checks;
        check_start = frame();
    }
    bool checking() const override { return check_start && frame() < *check_start + check_frames; }
    void install_provider() override {
        ++installs;
        install_start = frame();
    }
    // The upper bound is exclusive: an install of 3 frames begun in frame f is running in f, f + 1
    // and f + 2, and done in f + 3.
    bool installing_provider() const override { return install_start && frame() < *install_start + install_frames; }
    // Does nothing, so a reset by the code under test leaves the script where it is; tests use
    // restart() to begin again.
    void reset() override {}
    // A new device: nothing checked or installed yet.
    void restart() {
        // With both starts empty, state() answers None again. The script itself (timeline, frame
        // counts, install result) is left alone and has to be set by the next case.
        check_start.reset();
        install_start.reset();
        checks = installs = 0;
    }

private:
    std::optional<long long> check_start, install_start;
};

// The simulated device with the scripted AR session in place of its own.
class DeviceWithScriptedAr final : public DeviceSensors {
public:
    // Keeps references only, so the simulated device and the scripted session must both outlive
    // this object.
    DeviceWithScriptedAr(SimulatedDeviceSensors& inner, ScriptedArSession& ar) : inner_(inner), ar_(ar) {}
    Quat attitude() const override { return inner_.attitude(); }
    bool gyro_enabled() const override { return inner_.gyro_enabled(); }
    void set_gyro_enabled(bool e) override { inner_.set_gyro_enabled(e); }
    const std::vector<Touch>& touches() const override { return inner_.touches(); }
    const Culture& culture() const override { return inner_.culture(); }
    const Screen& screen() const override { return inner_.screen(); }
    Screen& screen() override { return inner_.screen(); }
    const DeviceInfo& info() const override { return inner_.info(); }
    const std::vector<CameraDevice>& camera_devices() const override { return inner_.camera_devices(); }
    bool has_permission(std::string_view name) const override { return inner_.has_permission(name); }
    void request_permission(std::string_view name) override { inner_.request_permission(name); }
    void share(const ShareRequest& request) override { inner_.share(request); }
    // The one call that is not forwarded, which is how the check comes to talk to the script.
    ArSession& ar_session() override { return ar_; }

private:
    SimulatedDeviceSensors& inner_;
    ScriptedArSession& ar_;
};

// Keeps what the status line said when its scene ended.
class StatusWatch : public Component {
public:
    // Not owned: it points at the fixture's status_at_end, which has to be alive whenever an
    // object with this component is destroyed.
    std::string* last = nullptr;
    void on_destroy() override {
        // Reads the Text on its own object, so it has to sit on the same object as the status
        // line.
        if (const auto* text = game_object().get_component<Text>(); text && last) *last = text->text;
    }
};

// Runs the check on an engine of its own that borrows the fixture's log, content, settings and
// location but takes the device with the scripted session. Each test sets the script, builds the
// check's objects in the scene "Here" and steps the engine frame by frame.
class ArCheckTest : public ::testing::Test {
protected:
    ArCheckTest() {
        std::filesystem::create_directories(dir.path() / "scenes");
        // Empty scenes under the names a check can end in, so that the active scene's name alone
        // shows which way it went.
        for (const char* name : {"Here", "DeviceUnsupported", "Next"})
            std::ofstream(dir.path() / "scenes" / (std::string(name) + ".json")) << R"({"objects": []})";
        fixture = std::make_unique<testing::EngineFixture>(dir.path());
        device = std::make_unique<DeviceWithScriptedAr>(fixture->device, ar);
        const auto& f = *fixture;
        // The services are passed by reference to objects the fixture owns, so the fixture is made
        // first and outlives the engine.
        engine = std::make_unique<Engine>(
            EngineServices{fixture->log, *f.content, *f.settings, *f.app_data, fixture->host, fixture->location, *device},
            EngineOptions{});
        register_module_types(engine->types());
        // StatusWatch exists only in these tests, so the module's own registration does not cover
        // it.
        engine->types().add<StatusWatch>("StatusWatch");
        // The module runs on this engine, not on the fixture's.
        fixture->session.reset();
        session = std::make_unique<ModuleSession>(*engine);
        // Goes through the engine pointer at each call, so the script follows the frame count of
        // the engine that runs the check.
        ar.frame = [this] { return engine->time().frame_count; };
        engine->activate_scene_now("Here");
    }
    ~ArCheckTest() override {
        // The session refers to the engine, so it goes first. Both are reset here by hand because
        // the members would otherwise be destroyed in reverse order, with status_at_end gone
        // before the objects whose StatusWatch writes to it.
        session.reset();
        engine.reset();
    }

    // The check with its panel and status line, as the AR scenes carry it.
    CheckArAvailability& make_check(bool hide, std::optional<std::string> next = std::nullopt, int count = 0) {
        auto& panel = engine->create_object("ARCheckPanel");
        auto& status = engine->create_object("StatusText", &panel);
        status.add_component<Text>().text = "";
        status.add_component<StatusWatch>().last = &status_at_end;
        // References rather than pointers, because a change of scene destroys these objects; a
        // reference to a destroyed object then reads as null, which status() relies on.
        panel_ref = panel.ref();
        status_ref = status.ref();
        auto& check = engine->create_object("ARCheck").add_component<CheckArAvailability>();
        check.statusUI = status.ref();
        check.myCanvas = panel.ref();
        check.hideUIAfterCheck = hide;
        // With no name given the check stays in the current scene when AR can be used.
        check.nextSceneName = std::move(next);
        check.initialisingCount = count;
        return check;
    }
    // Keeps only the check's own lines, so other log output cannot disturb the exact comparisons.
    // The prefix "CheckArAvailability: " is 21 characters long, which is where substr starts.
    std::vector<std::string> check_lines() const {
        std::vector<std::string> out;
        for (const auto& l : fixture->lines)
            if (l.text.starts_with("CheckArAvailability: ")) out.push_back(l.text.substr(21));
        return out;
    }
    std::string status() const {
        // While the scene lives the text is read directly; after a change of scene the copy left
        // by StatusWatch stands in for it.
        if (const GameObject* o = status_ref.get()) return o->get_component<Text>()->text;
        return status_at_end;
    }

    testing::TempDir dir;
    std::unique_ptr<testing::EngineFixture> fixture;
    ScriptedArSession ar;
    std::unique_ptr<DeviceWithScriptedAr> device;
    std::unique_ptr<Engine> engine;
    std::unique_ptr<ModuleSession> session;
    ObjectRef panel_ref, status_ref;
    // A value no status line shows, so that an empty line at the scene's end can be told from a
    // scene that never ended.
    std::string status_at_end = "(never ended)";
};

std::vector<std::string> repeat(int n, const std::string& line) { return std::vector<std::string>(n, line); }

// Lines of `count` initialising sightings from `from`, with the loop line below the limit.
std::vector<std::string> initialising(int from, int count, int limit = 20) {
    // With from 19, count 2 and limit 20 this gives three lines: a sighting, "... 19 / 20", and a
    // last sighting with no loop line, because 20 is not below the limit.
    std::vector<std::string> out;
    for (int i = from; i < from + count; ++i) {
        out.push_back("Session initialising...");
        if (i < limit)
            out.push_back("increasing initialisationCount and looping - " + std::to_string(i) + " / " +
                          std::to_string(limit));
    }
    return out;
}

// Joins expected lines in the case table. The first list is taken by value and extended, so the
// shared constants stay unchanged. A bare braced list cannot be an operand, which is why the cases
// spell out the vector type.
std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The endings shared by several roads: a successful install, for example, logs the same two lines
// as a device that was ready at once.
const std::vector<std::string> kSupported{"AR supported on this device", "Continue with AR"};
const std::vector<std::string> kUnsupported{"Unsupported, or not installed"};

TEST_F(ArCheckTest, EachSessionRoadEndsWhereThePlayerShouldGo) {
    struct Case {
        const char* name;
        std::vector<State> timeline;
        int check_frames;
        int install_frames;
        bool install_succeeds;
        int start_count;
        std::vector<std::string> lines;
        std::string status;
        std::string scene;
        int installs;
    };
    // The lines are compared whole and in order. An initialising session is given up on at 20
    // sightings and AR goes on regardless: from 0 that takes 20 of them, from a start count of 18
    // only numbers 19 and 20. States that say neither supported nor unsupported, such as none,
    // also continue, with the status line left empty.
    const std::vector<Case> cases = {
        {"ready at once", {State::Ready}, 0, 0, true, 0,
         std::vector<std::string>{"Availability check finished, state: ready"} + kSupported, "AR supported", "Here", 0},
        {"a check that takes frames", {State::SessionTracking}, 4, 0, true, 0,
         std::vector<std::string>{"Availability check finished, state: tracking"} + kSupported, "AR supported", "Here",
         0},
        {"initialising 5 frames, then tracking",
         {State::SessionInitializing, State::SessionInitializing, State::SessionInitializing,
          State::SessionInitializing, State::SessionInitializing, State::SessionTracking},
         1, 0, true, 0,
         std::vector<std::string>{"Availability check finished, state: initialising"} + initialising(1, 5) +
             std::vector<std::string>{"Continue with AR"},
         "Initialising AR...", "Here", 0},
        {"initialising for ever", {State::SessionInitializing}, 1, 0, true, 0,
         std::vector<std::string>{"Availability check finished, state: initialising"} + initialising(1, 20) +
             std::vector<std::string>{"Continue with AR"},
         "Initialising AR...", "Here", 0},
        {"initialising, counting on from the scene's count", {State::SessionInitializing}, 1, 0, true, 18,
         std::vector<std::string>{"Availability check finished, state: initialising"} + initialising(19, 2) +
             std::vector<std::string>{"Continue with AR"},
         "Initialising AR...", "Here", 0},
        {"unsupported", {State::Unsupported}, 1, 0, true, 0,
         std::vector<std::string>{"Availability check finished, state: unsupported", "AR NOT supported"} +
             kUnsupported,
         "", "DeviceUnsupported", 0},
        {"needs install, the install fails", {State::NeedsInstall}, 1, 3, false, 0,
         std::vector<std::string>{"Availability check finished, state: needs_install",
                                  "AR provider needs install..."} +
             kUnsupported,
         "", "DeviceUnsupported", 1},
        {"needs install, the install succeeds", {State::NeedsInstall}, 1, 3, true, 0,
         std::vector<std::string>{"Availability check finished, state: needs_install",
                                  "AR provider needs install..."} +
             kSupported,
         "AR supported", "Here", 1},
        {"installing for 3 frames", {State::Installing, State::Installing, State::Installing, State::Ready}, 1, 0,
         true, 0,
         std::vector<std::string>{"Availability check finished, state: installing"} +
             repeat(3, "Installing AR provider...") + kSupported,
         "AR supported", "Here", 0},
        {"none after the check", {State::None}, 1, 0, true, 0,
         std::vector<std::string>{"Availability check finished, state: none", "Continue with AR"}, "", "Here", 0},
        {"still checking after the check", {State::CheckingAvailability}, 1, 0, true, 0,
         std::vector<std::string>{"Availability check finished, state: checking_availability", "Continue with AR"},
         "", "Here", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears away the previous case's objects and returns from DeviceUnsupported if that case
        // ended there. Its log lines and the status text written by the dying StatusWatch belong
        // to the old case, so both are cleared only after this call.
        engine->activate_scene_now("Here");
        fixture->lines.clear();
        ar.restart();
        ar.timeline = c.timeline;
        ar.check_frames = c.check_frames;
        ar.install_frames = c.install_frames;
        ar.install_succeeds = c.install_succeeds;
        status_at_end = "(never ended)";
        CheckArAvailability& check = make_check(/*hide=*/true, std::nullopt, c.start_count);
        // Taken before stepping, since a change of scene destroys the check and leaves the plain
        // reference dangling.
        const ObjectRef check_object = check.game_object().ref();
        // The longest case needs about 21 frames, 1 of checking and 20 of initialising. The
        // surplus would bring out a check that went on logging or changed scene late.
        for (int i = 0; i < 40; ++i) engine->step();

        EXPECT_EQ(check_lines(), c.lines);
        EXPECT_EQ(status(), c.status);
        EXPECT_EQ(engine->active_scene_name(), c.scene);
        EXPECT_EQ(ar.checks, 1);
        EXPECT_EQ(ar.installs, c.installs);
        // In the other cases the scene has changed and the panel went with it, so there is nothing
        // to look at.
        if (c.scene == "Here") {
            ASSERT_TRUE(panel_ref);
            EXPECT_FALSE(panel_ref->active_self()) << "hidden once AR can be used";
            ASSERT_TRUE(check_object);
            // Picks out the case that initialises for ever from a count of 0; the one starting at
            // 18 is left out by its start count.
            if (c.start_count == 0 && c.timeline.front() == State::SessionInitializing &&
                c.timeline.back() == State::SessionInitializing) {
                // The count is kept in the component's own field and stops at the limit, although
                // the session goes on initialising for the remaining frames.
                EXPECT_EQ(check_object->get_component<CheckArAvailability>()->initialisingCount, 20);
            }
        }
        // Calling front() on an empty list would be undefined, but the message is evaluated only
        // when the expectation fails, and then there is at least one error.
        EXPECT_TRUE(fixture->errors().empty()) << fixture->errors().front();
    }
}

TEST_F(ArCheckTest, ThePanelShowsDuringTheCheckAndStaysWhenNotToBeHidden) {
    ar.timeline = {State::SessionInitializing, State::SessionInitializing, State::Ready};
    // One frame of checking keeps the check unfinished after the first step, so the panel can be
    // seen while it runs. With 0 the check could be through within that step, as in the next test.
    ar.check_frames = 1;
    make_check(/*hide=*/false);
    panel_ref->set_active(false);  // the scene may start with it hidden
    engine->step();
    EXPECT_TRUE(panel_ref->active_self()) << "shown while the check runs";
    // Enough for the rest of the script, two initialising frames and then ready, with some to
    // spare in case the panel were hidden late.
    for (int i = 0; i < 10; ++i) engine->step();
    EXPECT_EQ(check_lines().back(), "Continue with AR");
    EXPECT_TRUE(panel_ref->active_self()) << "hideUIAfterCheck off keeps the panel";
    EXPECT_EQ(engine->active_scene_name(), "Here");
}

TEST_F(ArCheckTest, ANextSceneIsLoadedOnceARCanBeUsed) {
    // The script is left at its defaults, a check of no frames and then ready, so a single step
    // covers everything from the check to the new scene.
    make_check(/*hide=*/true, "Next");
    engine->step();
    EXPECT_EQ(engine->active_scene_name(), "Next");
    EXPECT_EQ(check_lines(), (std::vector<std::string>{"Availability check finished, state: ready",
                                                       "AR supported on this device", "Continue with AR",
                                                       "Continuing to next scene"}));
}

TEST_F(ArCheckTest, WithoutPanelOrStatusLineTheCheckStillDecides) {
    ar.timeline = {State::Unsupported};
    // Built by hand instead of with make_check(), so that statusUI and myCanvas stay unset.
    auto& check = engine->create_object("ARCheck").add_component<CheckArAvailability>();
    check.hideUIAfterCheck = true;
    engine->step();
    EXPECT_EQ(engine->active_scene_name(), "DeviceUnsupported");
    // The missing panel and status line must not be reported as errors either; the decision alone
    // would not show that.
    EXPECT_TRUE(fixture->errors().empty());
}

}  // namespace
}  // namespace lbar::shell

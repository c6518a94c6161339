// The frame loop, scenes, objects, messages, routines and delayed calls, driven
// frame by frame with components that record what happens to them.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <utility>
#include <vector>

#include "platform/engine.h"
#include "platform/json.h"
#include "platform/registry.h"
#include "platform/resource_path.h"
#include "support/engine_fixture.h"

namespace lbar {
namespace {

// Null except while an EngineTest case runs. SetUp points it at the fixture's list and TearDown
// clears it before the engine goes, so a hook that fires during destruction is dropped instead of
// adding to the list.
std::vector<std::string>* g_calls = nullptr;  // the trace of the test running now

// Entries are kept in call order and the tests compare them as whole lists, so a new trace call in
// a Probe hook changes what those tests must expect.
void trace(const std::string& s) {
    if (g_calls) g_calls->push_back(s);
}

// A component that writes its label and the hook's name to the trace each time the engine calls
// it, as in "a.awake". The label comes from the scene, which tells several probes in one list
// apart. Its fields cover the kinds that content can fill: text, number, flag, vector, resource
// path, a single reference and a list of them.
class Probe : public Component {
public:
    std::string label = "p";
    float speed = 0;
    // Not registered as a field, so a scene cannot set it; in these tests it changes only through
    // the operation Count or directly from the test.
    int count = 0;
    ObjectRef target;
    std::vector<ObjectRef> others;
    Vec3 offset{0, 0, 0};
    bool flag = false;
    ResourcePath icon;

    void awake() override { trace(label + ".awake"); }
    void start() override { trace(label + ".start"); }
    void update() override { trace(label + ".update"); }
    void late_update() override { trace(label + ".late"); }
    void fixed_update() override { trace(label + ".fixed"); }
    void on_destroy() override { trace(label + ".destroy"); }
    void on_app_pause(bool p) override { trace(label + (p ? ".pause" : ".unpause")); }
    void Ping() { trace(label + ".Ping"); }
    void Say(const std::string& s) { trace(label + ".Say:" + s); }
    void Speed(float v) { speed = v; }
    void Count(int n) { count = n; }
    // The exception must not leave the engine: the message tests expect it back as the log line
    // "Probe.Fail: went wrong".
    void Fail() { throw std::runtime_error("went wrong"); }
    // One mark after each wait shows in which frame, and at which point of that frame, the routine
    // was resumed: r0 on the start, r1 after a frame, r2 after 0.05 s of game time, r3 at the end
    // of the frame.
    Routine Waits() {
        trace(label + ".r0");
        co_await NextFrame{};
        trace(label + ".r1");
        co_await WaitSeconds{0.05};
        trace(label + ".r2");
        co_await EndOfFrame{};
        trace(label + ".r3");
    }
    // Has no end of its own, so the ticks stop only when the engine drops the routine. It is not
    // registered by name; a test starts it through start_routine.
    Routine Forever() {
        while (true) {
            co_await NextFrame{};
            trace(label + ".tick");
        }
    }
};

// The names given here are the ones scene files and send_message use. Waits goes in as a routine,
// not a plain operation, so that sending its name starts it and the engine resumes it later.
void register_probe(TypeRegistry& t) {
    t.add<Probe>("Probe")
        .field("label", &Probe::label)
        .field("speed", &Probe::speed)
        .field("target", &Probe::target)
        .field("others", &Probe::others)
        .field("offset", &Probe::offset)
        .field("flag", &Probe::flag)
        .field("icon", &Probe::icon)
        .op("Ping", &Probe::Ping)
        .op("Say", &Probe::Say)
        .op("Speed", &Probe::Speed)
        .op("Count", &Probe::Count)
        .op("Fail", &Probe::Fail)
        .routine("Waits", &Probe::Waits);
}

// A content folder with the scenes a test writes.
struct TestContent {
    testing::TempDir dir;
    // An ofstream creates no folders, so "scenes" has to exist before scene() writes into it.
    TestContent() { std::filesystem::create_directories(dir.path() / "scenes"); }
    // The stream is a temporary that closes at the end of the statement, so the text is complete
    // on disk before an engine reads it.
    void scene(const std::string& name, const std::string& json) const {
        std::ofstream(dir.path() / "scenes" / (name + ".json")) << json;
    }
    // Creates the folders on the way first, so that a nested name such as "templates/ui/Card.json"
    // works without preparation.
    void file(const std::string& rel, const std::string& text) const {
        const auto p = dir.path() / rel;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p) << text;
    }
};

// Gives each test its own content folder, trace and engine. A test writes its scenes first and
// then calls make(), which builds the engine over that folder.
class EngineTest : public ::testing::Test {
protected:
    void SetUp() override { g_calls = &calls; }
    // Runs before the members are destroyed, so the global no longer points at `calls` when the
    // list goes.
    void TearDown() override { g_calls = nullptr; }

    // The order matters: the types must be registered before a scene that names "Probe" is built.
    // The scene is activated at once, without a frame, so the awake entries are already in `calls`
    // on return. With no scene name the engine stays without one, which is enough for tests that
    // only validate content.
    testing::EngineFixture& make(const std::string& start_scene = "") {
        fixture = std::make_unique<testing::EngineFixture>(content.dir.path());
        register_probe(fixture->engine->types());
        if (!start_scene.empty()) fixture->engine->activate_scene_now(start_scene);
        return *fixture;
    }
    Engine& engine() { return *fixture->engine; }

    // Members are destroyed in reverse order: the engine first, then the trace, and last the
    // folder the engine reads from.
    TestContent content;
    std::vector<std::string> calls;
    std::unique_ptr<testing::EngineFixture> fixture;
};

// A refers to "B/Child", which stands later in the file and is inactive, so references can be
// resolved only once all objects exist, and the lookup must include inactive ones.
const char* kTwoObjects = R"({"objects": [
  {"name": "A", "components": [{"type": "Probe", "fields": {"label": "a", "target": "B/Child", "others": ["A", "B"],
                                                            "icon": "hero_images/ghost00", "flag": true}}]},
  {"name": "B", "position": [1, 2, 3], "components": [{"type": "Probe", "fields": {"label": "b", "offset": [1, 0, 0]}}],
   "children": [{"name": "Child", "active": false, "position": [0, 1, 0],
                 "components": [{"type": "Probe", "fields": {"label": "c"}}]}]}
]})";

TEST_F(EngineTest, FrameRunsHooksInOrderAndStartsBeforeFirstUpdate) {
    content.scene("S", kTwoObjects);
    make("S");
    EXPECT_EQ(calls, (std::vector<std::string>{"a.awake", "b.awake"}));  // inactive child not awoken
    calls.clear();
    // Every start comes before the first update of any object, not just of its own: b.start stands
    // ahead of a.update. In the same way all updates come before the first late hook.
    fixture->frames(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"a.start", "b.start", "a.update", "b.update", "a.late", "b.late"}));
    calls.clear();
    fixture->frames(1);  // 1/60 s: no fixed step yet; the second frame brings one (0.0333 >= 0.02)
    fixture->frames(1);
    EXPECT_EQ(calls.front(), "a.update");
    EXPECT_NE(std::find(calls.begin(), calls.end(), "a.fixed"), calls.end());
    // The search begins three entries in to step over the a.update at the front, which belongs to
    // the earlier of the two frames. It lands on the a.update of the next frame, and the fixed
    // step has to stand before that one.
    EXPECT_LT(std::find(calls.begin(), calls.end(), "a.fixed") - calls.begin(),
              std::find(calls.begin() + 3, calls.end(), "a.update") - calls.begin());
}

// Follows the values from the JSON into the C++ members, then back out through the registered type
// information.
TEST_F(EngineTest, FieldsFromContentIncludingReferences) {
    content.scene("S", kTwoObjects);
    make("S");
    auto* a = engine().find("A")->get_component<Probe>();
    ASSERT_NE(a, nullptr);
    ASSERT_TRUE(a->target);
    EXPECT_EQ(a->target->name(), "Child");
    ASSERT_EQ(a->others.size(), 2u);
    // A list of references keeps the order of the file: "A" at index 0, "B" at index 1.
    EXPECT_EQ(a->others[1]->name(), "B");
    EXPECT_EQ(a->icon.path, "hero_images/ghost00");
    EXPECT_TRUE(a->flag);
    // Probes read the same fields back: references by name, resources by path.
    const TypeInfo& info = a->type();
    // The scene wrote "B/Child", but reading back gives just the object's own name, so the text is
    // not always a path that could be resolved again.
    EXPECT_EQ(info.find_field("target")->get(*a), Value("Child"));
    EXPECT_EQ(info.find_field("icon")->get(*a), Value("hero_images/ghost00"));
    // The scene gives no speed, so the member keeps its initial 0.
    EXPECT_EQ(info.find_field("speed")->get(*a), Value(0.0f));
    const auto* b = engine().find("B")->get_component<Probe>();
    EXPECT_EQ(b->offset, Vec3(1, 0, 0));
    // Child is inactive: find() skips it, find_any and find_child see it.
    EXPECT_EQ(engine().find("B/Child"), nullptr);
    ASSERT_NE(engine().find_any("B/Child"), nullptr);
    // The position is in world space: B at (1, 2, 3) plus the child's local (0, 1, 0) gives (1, 3,
    // 3).
    EXPECT_EQ(engine().find_any("B/Child")->position(), Vec3(1, 3, 3));
    EXPECT_NE(engine().find("B")->find_child("Child"), nullptr);
}

// Awake belongs to the first activation and runs inside set_active. Start waits for the next
// frame, and neither is repeated when the object is switched off and on again.
TEST_F(EngineTest, FirstActivationRunsCreationHookOnce) {
    content.scene("S", kTwoObjects);
    make("S");
    GameObject* child = engine().find_any("B/Child");
    // Drops a.awake and b.awake from loading, so the exact comparison below sees the child's
    // entries alone.
    calls.clear();
    child->set_active(true);
    child->set_active(false);
    child->set_active(true);
    EXPECT_EQ(calls, (std::vector<std::string>{"c.awake"}));
    fixture->frames(1);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "c.start"), 1);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "c.awake"), 1);
}

TEST_F(EngineTest, WeakReferencesEmptyOnDestroyAtEndOfFrame) {
    content.scene("S", kTwoObjects);
    make("S");
    auto* a = engine().find("A")->get_component<Probe>();
    GameObject* b = engine().find("B");
    // The reference is taken while B is still alive. After the frame the raw pointer `b` dangles,
    // and only the reference may be asked whether the object is there.
    ObjectRef ref = b->ref();
    engine().destroy(*b);
    EXPECT_TRUE(ref);  // deferred to the end of the frame
    fixture->frames(1);
    EXPECT_FALSE(ref);
    EXPECT_FALSE(a->target);  // B/Child went with its parent
    EXPECT_EQ(engine().find("B"), nullptr);
    EXPECT_NE(std::find(calls.begin(), calls.end(), "b.destroy"), calls.end());
    EXPECT_EQ(std::find(calls.begin(), calls.end(), "c.destroy"), calls.end())
        << "a child that never became active was never created, so it has no destroy hook";
}

// The count returned says how many components have the operation, not how many carried it out.
TEST_F(EngineTest, SendMessageReachesEveryComponentAndReportsMissingOnes) {
    content.scene("S", R"({"objects": [{"name": "X", "components": [
        {"type": "Probe", "fields": {"label": "x1"}}, {"type": "Probe", "fields": {"label": "x2"}}]}]})");
    make("S");
    GameObject* x = engine().find("X");
    EXPECT_EQ(x->send_message("Ping"), 2);
    EXPECT_EQ(x->send_message("Say", Value("hi")), 2);
    EXPECT_EQ(x->send_message("Nope"), 0);
    EXPECT_TRUE(fixture->logged(LogLevel::Error, "SendMessage Nope has no receiver"));
    // A text argument is converted to the parameter's type, here "2.5" to 2.5f.
    EXPECT_EQ(x->send_message("Speed", Value("2.5")), 2);
    EXPECT_FLOAT_EQ(x->get_component<Probe>()->speed, 2.5f);
    // Still 2, though "fast" is no number: both components were found, and the refusal shows in
    // the log alone.
    EXPECT_EQ(x->send_message("Speed", Value("fast")), 2);
    EXPECT_TRUE(fixture->logged(LogLevel::Error, "Probe.Speed: cannot take the argument"));
    x->send_message("Fail");
    EXPECT_TRUE(fixture->logged(LogLevel::Error, "Probe.Fail: went wrong"));
    // Speed and Fail write nothing to the trace and "Nope" reached nobody, so the list holds just
    // the two awakes, two pings and two texts, in the order of the components in the scene.
    EXPECT_EQ(calls, (std::vector<std::string>{"x1.awake", "x2.awake", "x1.Ping", "x2.Ping", "x1.Say:hi", "x2.Say:hi"}));
}

TEST_F(EngineTest, NumberArgumentsAreCutToTheOperationsTypeOrRefused) {
    content.scene("S", R"({"objects": [{"name": "X", "components": [{"type": "Probe"}]}]})");
    make("S");
    GameObject* x = engine().find("X");
    Probe* p = x->get_component<Probe>();
    const float inf = std::numeric_limits<float>::infinity();
    // A float takes any number; beyond its range it is an infinity, as a float parse gives.
    const std::vector<std::pair<Value, float>> floats = {
        {Value("2.5"), 2.5f}, {Value("1e39"), inf}, {Value(-1e300), -inf}, {Value("Infinity"), inf}};
    // 1e39 is above the largest float, about 3.4e38, and so becomes infinity; -1e300 becomes
    // negative infinity in the same way. 2.5 is exact in binary, so plain equality will do.
    for (const auto& [arg, want] : floats) {
        x->send_message("Speed", arg);
        EXPECT_EQ(p->speed, want) << to_json(arg);
    }
    // NaN is unequal to everything, itself included, and would fail the equality check of the loop
    // above.
    x->send_message("Speed", Value("NaN"));
    EXPECT_TRUE(std::isnan(p->speed));
    // An int takes whole numbers it can hold, a fraction cut off; nothing else.
    const std::vector<std::pair<Value, int>> ints = {
        {Value("12.7"), 12}, {Value(-2147483648.0), -2147483647 - 1}, {Value("-0.5"), 0}};
    // The cut goes toward zero: "12.7" gives 12 and "-0.5" gives 0, where rounding down would give
    // -1. -2147483648 is the lowest int and is still accepted.
    for (const auto& [arg, want] : ints) {
        x->send_message("Count", arg);
        EXPECT_EQ(p->count, want) << to_json(arg);
    }
    // A mark no argument below would produce: if it is still 7 afterwards, the operation was not
    // run with a clamped or wrapped value.
    p->count = 7;
    // 2147483648 is one above the largest int, the closest refusal on that side; the others are
    // not finite or lie far outside the range.
    for (const Value& arg : {Value("NaN"), Value("Infinity"), Value("1e12"), Value(2147483648.0), Value("-3e9")}) {
        // Without clearing, the message from the first argument would satisfy the check for all
        // the later ones.
        fixture->lines.clear();
        x->send_message("Count", arg);
        EXPECT_EQ(p->count, 7) << to_json(arg);
        EXPECT_TRUE(fixture->logged(LogLevel::Error, "Probe.Count: cannot take the argument")) << to_json(arg);
    }
}

TEST_F(EngineTest, RoutinesWaitFramesSecondsAndEndOfFrame) {
    content.scene("S", R"({"objects": [{"name": "X", "components": [{"type": "Probe", "fields": {"label": "x"}}]}]})");
    make("S");
    // Sending the routine's name starts it, with no call to start_routine in the test.
    engine().find("X")->send_message("Waits");
    EXPECT_EQ(calls.back(), "x.r0");  // runs at once up to its first wait
    calls.clear();
    fixture->frames(1);
    // The frame wait ends between update and the late hook, so a routine sees what update did in
    // the same frame, and the late hook sees what the routine did.
    EXPECT_EQ(calls, (std::vector<std::string>{"x.start", "x.update", "x.r1", "x.late"}));
    calls.clear();
    // The wait of 0.05 s begins in frame 1, and three more frames of 1/60 s add up to just that.
    fixture->frames(3);  // 0.05 s of game time from frame 1 is reached at frame 4
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "x.r2"), 1);
    auto r2 = std::find(calls.begin(), calls.end(), "x.r2");
    ASSERT_NE(r2, calls.end());
    // The seconds wait resumes at the same point as the frame wait, ahead of the late hook. The
    // routine then asks for the end of the frame, which is reached in this same frame and not in
    // the next one.
    EXPECT_EQ(*(r2 + 1), "x.late");
    EXPECT_EQ(*(r2 + 2), "x.r3") << "end-of-frame routines resume after the after-frame hooks";
}

TEST_F(EngineTest, RoutinesStopWithTheirComponentAndSecondsFollowTimeScale) {
    content.scene("S", R"({"objects": [{"name": "X", "components": [{"type": "Probe", "fields": {"label": "x"}}]}]})");
    make("S");
    auto* p = engine().find("X")->get_component<Probe>();
    // Both run side by side on one component: Forever counts frames, while Waits depends on game
    // time.
    p->start_routine(p->Forever());
    p->start_routine(p->Waits());
    // Takes Waits past r1 and into its wait for seconds, with less than 0.05 s gone, so r2 is
    // still outstanding when time is stopped.
    fixture->frames(2);
    engine().set_time_scale(0);
    fixture->frames(30);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "x.r2"), 0) << "game time stands still while paused";
    EXPECT_GT(std::count(calls.begin(), calls.end(), "x.tick"), 20) << "frames still run";
    // The destruction takes effect at the end of the next frame. That frame may still write
    // entries, so the trace is cleared after it; a Forever that lived on would then add a tick in
    // each of the three frames.
    engine().destroy(*engine().find("X"));
    fixture->frames(1);
    calls.clear();
    fixture->frames(3);
    EXPECT_TRUE(calls.empty());
}

TEST_F(EngineTest, DelayedCallsByOperationName) {
    content.scene("S", R"({"objects": [{"name": "X", "components": [{"type": "Probe", "fields": {"label": "x"}}]}]})");
    make("S");
    auto* p = engine().find("X")->get_component<Probe>();
    // After 5 frames at most 5/60 = 0.083 s have passed, so the call is not yet due. After 8
    // frames 0.1 s has gone by even if the first frame adds no time: 7/60 = 0.117 s.
    p->invoke("Ping", 0.1);
    // A name that is not registered does not throw at the caller; the log names it.
    p->invoke("Missing", 0);
    fixture->frames(5);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "x.Ping"), 0);
    fixture->frames(3);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "x.Ping"), 1);
    EXPECT_TRUE(fixture->logged(LogLevel::Error, "Missing"));
}

TEST_F(EngineTest, SceneLoadsAtOnceAtFrameEndAndInBackgroundAfterFrames) {
    content.scene("S", R"({"objects": [{"name": "X", "components": [{"type": "Probe", "fields": {"label": "x"}}]}]})");
    content.scene("T", R"({"objects": [{"name": "Y", "components": [{"type": "Probe", "fields": {"label": "y"}}]}]})");
    make("S");
    // Only notes the request. The scene stays S until the frame has run to its end, so code later
    // in the same frame still finds its objects.
    engine().load_scene("T");
    EXPECT_EQ(engine().active_scene_name(), "S");
    fixture->frames(1);
    EXPECT_EQ(engine().active_scene_name(), "T");
    EXPECT_EQ(engine().find("X"), nullptr);
    // The background load keeps T active and reports itself unfinished for two frames. In the
    // third the scene changes and the handle says done, both visible after the same frame.
    auto load = engine().load_scene_async("S");
    fixture->frames(2);
    EXPECT_FALSE(load->is_done());
    EXPECT_EQ(engine().active_scene_name(), "T");
    fixture->frames(1);
    EXPECT_TRUE(load->is_done());
    EXPECT_EQ(engine().active_scene_name(), "S");

    // An unknown scene leaves the current one in place. The background variant has already failed
    // when it returns, with no frame needed to find out.
    engine().load_scene("Nowhere");
    EXPECT_TRUE(engine().load_scene_async("Nowhere")->failed());
    fixture->frames(1);
    EXPECT_EQ(engine().active_scene_name(), "S");
    EXPECT_TRUE(fixture->logged(LogLevel::Error, "Scene \"Nowhere\" cannot be loaded"));
}

TEST_F(EngineTest, TemplatesAndCopies) {
    // The name and position in the scene stand over those of the template, so the object is called
    // "First", not "Thing".
    content.scene("S", R"({"objects": [{"template": "Thing", "name": "First", "position": [5, 0, 0]}]})");
    content.file("templates/Thing.json", R"({"name": "Thing", "components": [{"type": "Probe", "fields": {"label": "t", "target": "Thing/Part"}}],
        "children": [{"name": "Part"}]})");
    make("S");
    GameObject* first = engine().find("First");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->position(), Vec3(5, 0, 0));
    // First and its own Part are in the scene already, so "Thing/Part" must be looked up inside
    // the new copy.
    GameObject* second = engine().instantiate("Thing");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->get_component<Probe>()->target.get(), second->find_child("Part"))
        << "references inside a template resolve within the copy";
    // Copying a live object gives a reference, as there is always a source. The variant that takes
    // a template's name gives a pointer, null when the name is unknown.
    GameObject& copy = engine().instantiate(*first, second);
    EXPECT_EQ(copy.parent(), second);
    EXPECT_EQ(copy.get_component<Probe>()->label, "t");
    EXPECT_EQ(engine().instantiate("Missing"), nullptr);
    EXPECT_TRUE(fixture->logged(LogLevel::Error, "no template \"Missing\""));
}

TEST_F(EngineTest, AppPauseReachesLiveComponents) {
    content.scene("S", R"({"objects": [{"name": "X", "components": [{"type": "Probe", "fields": {"label": "x"}}]}]})");
    make("S");
    engine().set_app_paused(true);
    engine().set_app_paused(false);
    // No x.start in the list: the pause hooks are called directly by set_app_paused, without a
    // frame, and reach a component that has been awoken but not started.
    EXPECT_EQ(calls, (std::vector<std::string>{"x.awake", "x.pause", "x.unpause"}));
}

TEST_F(EngineTest, ContentValidationNamesFileAndProblem) {
    content.scene("Good", R"({"objects": [{"name": "X", "components": [{"type": "Probe"}]}]})");
    content.scene("BadType", R"({"objects": [{"name": "X", "components": [{"type": "Nope"}]}]})");
    content.scene("BadField", R"({"objects": [{"name": "X", "components": [{"type": "Probe", "fields": {"zzz": 1}}]}]})");
    content.scene("BadJson", "{\"objects\": [\n  {\"name\": }]}");
    // No scene is activated, so the faulty files are only checked, never built.
    make();
    const auto problems = engine().content().validate(engine().types());
    // The good scene adds nothing. The others come in the order of their file names: BadField,
    // BadJson, BadType.
    ASSERT_EQ(problems.size(), 3u);
    EXPECT_NE(problems[0].find("BadField.json"), std::string::npos);
    EXPECT_NE(problems[0].find("unknown field \"zzz\""), std::string::npos);
    EXPECT_NE(problems[1].find("BadJson.json:2:"), std::string::npos) << problems[1];
    EXPECT_NE(problems[2].find("unknown component type \"Nope\""), std::string::npos);
}

TEST_F(EngineTest, ContentProblemsNameTheObjectsDownToTheOneAtFault) {
    content.scene("Nested", R"({"objects": [
      {"name": "Canvas", "children": [{"name": "Panel", "active": 1, "children": [
        {"components": [{"type": "Probe", "fields": {"zzz": 1}}]},
        {"name": "Save", "position": [1, 2],
         "components": [{"fields": {}}, {"type": "Nope"}, {"type": "Probe", "fields": 3}]}]}]},
      {"template": 5, "tag": 7}]})");
    make();
    const std::string file = (engine().content().root() / "scenes" / "Nested.json").string();
    // The names from the root down are the address of a problem. The child without a name adds
    // nothing to it, so its problems appear under Panel.
    const std::string panel = file + ": object \"Canvas\" \"Panel\"";
    // Within an object its own keys are reported first, then its components, then its children. A
    // component is given by its index, with the type in brackets only when that type is known. One
    // fault does not end the check of an object: the last one is named for both "template" and
    // "tag".
    EXPECT_EQ(engine().content().validate(engine().types()),
              (std::vector<std::string>{
                  panel + ": \"active\" must be true or false",
                  panel + ": \"name\" (text) is missing",
                  panel + " component 0 (Probe): unknown field \"zzz\"",
                  panel + " \"Save\": \"position\" must be [x, y, z]",
                  panel + " \"Save\" component 0: \"type\" (text) is missing",
                  panel + " \"Save\" component 1: unknown component type \"Nope\"",
                  panel + " \"Save\" component 2: \"fields\" must be an object",
                  file + ": object: \"template\" must be a text",
                  file + ": object: \"tag\" must be a text",
              }));
}

TEST_F(EngineTest, FindByTagTypeAndPath) {
    content.scene("S", R"({"objects": [
      {"name": "Canvas", "children": [{"name": "Panel", "tag": "UI", "children": [{"name": "Save"}]}]},
      {"name": "Other", "components": [{"type": "Probe"}]}]})");
    make("S");
    EXPECT_EQ(engine().find("Canvas/Panel/Save")->path(), "Canvas/Panel/Save");
    // A path may begin at any depth, so "Panel/Save" is found without naming Canvas.
    EXPECT_EQ(engine().find("Panel/Save")->name(), "Save");
    EXPECT_EQ(engine().find("Save")->parent()->name(), "Panel");
    EXPECT_EQ(engine().find_with_tag("UI")->name(), "Panel");
    // The same component is looked up by its C++ type and then by its registered name.
    EXPECT_EQ(engine().find_object_of_type<Probe>()->game_object().name(), "Other");
    EXPECT_EQ(engine().find_component("Probe")->game_object().name(), "Other");
    EXPECT_EQ(engine().find("Canvas/Nope"), nullptr);
}

// Object paths as scenarios write them: names and paths, and "#Type" for the first
// active object carrying a component, in creation order, with children below it.
TEST_F(EngineTest, FindByPathTakesNamesAndComponentTypes) {
    content.scene("S", R"({"objects": [
      {"name": "First", "children": [{"name": "Off", "active": false}]},
      {"name": "Second", "components": [{"type": "Probe"}],
       "children": [{"name": "Child", "active": false, "children": [{"name": "Leaf"}]}]},
      {"name": "Third", "components": [{"type": "Probe"}]}]})");
    make("S");
    // Made later but met first in the hierarchy: creation order decides.
    engine().create_object("Newer", engine().find("First")).add_component("Probe");

    struct Case {
        const char* path;
        bool include_inactive;
        const char* found;    // the object's path, or null
        const char* missing;  // a part of the reason when nothing is found
    };
    const Case cases[] = {
        {"#Probe", false, "Second", nullptr},
        {"#Probe", true, "Second", nullptr},
        {"#Probe/Child/Leaf", true, "Second/Child/Leaf", nullptr},
        {"#Probe/Child", false, nullptr, "no active object \"#Probe/Child\""},
        {"#Probe/Nope", true, nullptr, "the first object carrying Probe is \"Second\""},
        {"#Nope", true, nullptr, "no component type \"Nope\""},
        {"#", true, nullptr, "no component type"},
        {"#/Second", true, nullptr, "no component type"},
        {"First/Off", false, nullptr, "no active object \"First/Off\""},
        {"First/Off", true, "First/Off", nullptr},
        {"Newer", false, "First/Newer", nullptr},
        {"Nowhere", true, nullptr, "no object \"Nowhere\""},
    };
    // A result carries either the object or the reason it is missing. The reason is compared in
    // part only, so its wording can grow without breaking the cases.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.path) + (c.include_inactive ? " (inactive too)" : " (active only)"));
        const auto r = engine().find_by_path(c.path, c.include_inactive);
        if (c.found) {
            ASSERT_NE(r.object, nullptr) << r.missing;
            EXPECT_EQ(r.object->path(), c.found);
        } else {
            EXPECT_EQ(r.object, nullptr);
            EXPECT_NE(r.missing.find(c.missing), std::string::npos) << r.missing;
        }
    }

    // "#Type" finds active objects only, whatever the caller takes for the rest.
    engine().find("Second")->set_active(false);
    // The three carriers were created in the order Second, Third, Newer, and switching them off
    // one by one shows the next in line.
    EXPECT_EQ(engine().find_by_path("#Probe", true).object->path(), "Third");
    engine().find("Third")->set_active(false);
    EXPECT_EQ(engine().find_by_path("#Probe", true).object->path(), "First/Newer");
    // Newer is not switched off itself; it stops counting as active because its parent is.
    engine().find("First")->set_active(false);
    const auto none = engine().find_by_path("#Probe", true);
    EXPECT_EQ(none.object, nullptr);
    EXPECT_EQ(none.missing, "no active object carries Probe");
}

}  // namespace
}  // namespace lbar

namespace lbar {
namespace {

// Fails in its per-frame hook while `failing` is set, with the text in `label`.
class Flaky : public Component {
public:
    // Becomes the text of the exception, so a test can change what the failure says while it goes
    // on failing.
    std::string label = "broken";
    bool failing = true;
    void update() override {
        if (failing) throw std::runtime_error(label);
    }
};

TEST(EngineHooks, AHookThatFailsTheSameWayEveryFrameIsLoggedOnce) {
    TestContent content;
    content.scene("S", R"({"objects": [{"name": "X", "components": [{"type": "Flaky"}]}]})");
    testing::EngineFixture f(content.dir.path());
    f.engine->types().add<Flaky>("Flaky");
    f.engine->activate_scene_now("S");
    auto* flaky = f.engine->find("X")->get_component<Flaky>();
    ASSERT_NE(flaky, nullptr);
    // Thirty failures with the same text leave one line, made of the type, the hook and the text
    // of the exception.
    f.frames(30);
    EXPECT_EQ(f.errors(), (std::vector<std::string>{"Flaky.update: broken"}));
    // A new text is news; so is the same text again after the hook has run through.
    flaky->label = "broken otherwise";
    f.frames(5);
    // One frame without a failure makes the engine forget the last text, so "broken otherwise" is
    // logged a second time afterwards. In all, 40 failing frames give three lines.
    flaky->failing = false;
    f.frames(1);
    flaky->failing = true;
    f.frames(5);
    EXPECT_EQ(f.errors(), (std::vector<std::string>{"Flaky.update: broken", "Flaky.update: broken otherwise",
                                                     "Flaky.update: broken otherwise"}));
}

}  // namespace
}  // namespace lbar

namespace lbar {
namespace {

TEST(TemplateCycles, TheContentCheckNamesEveryTemplateOfACycleOnce) {
    TestContent content;
    content.scene("S", R"({"objects": [{"template": "Loop"}, {"template": "ui/Card"}, {"template": "Fine"}]})");
    content.file("templates/Loop.json", R"({"template": "Loop", "name": "Again"})");
    // The cycle sits two levels down, under a child that is an object and not a template, so the
    // check has to go through all children and not just the top of each template.
    content.file("templates/ui/Card.json", R"({"name": "Card", "children": [{"name": "Frame", "children": [{"template": "ui/Picture"}]}]})");
    content.file("templates/ui/Picture.json", R"({"name": "Picture", "children": [{"template": "ui/Card"}]})");
    // Uses Leaf twice side by side. That is repetition, not a cycle, and a check that merely
    // remembered the names it had met would report it wrongly.
    content.file("templates/Fine.json", R"({"name": "Fine", "children": [{"template": "Leaf"}, {"template": "Leaf"}]})");
    content.file("templates/Leaf.json", R"({"name": "Leaf"})");
    testing::EngineFixture f(content.dir.path());
    const auto problems = f.engine->content().validate(f.engine->types());
    // One problem for each cycle: Card and Picture include each other, but this is told from Card
    // alone. The scene that places them gets no line of its own.
    ASSERT_EQ(problems.size(), 2u) << ::testing::PrintToString(problems);
    EXPECT_NE(problems[0].find("templates/Loop.json: template \"Loop\" includes itself"), std::string::npos)
        << problems[0];
    EXPECT_EQ(problems[0].find("through"), std::string::npos) << "directly: " << problems[0];
    EXPECT_NE(problems[1].find("templates/ui/Card.json: template \"ui/Card\" includes itself through "
                               "\"ui/Picture\" -> \"ui/Card\""),
              std::string::npos)
        << problems[1];
}

// Files are checked side by side; what they find is still told file by file, in the
// order of the files, whether a template is found among the files parsed together or
// has to be looked for again.
TEST(ContentCheck, ProblemsComeInFileOrderWhereverTheirTemplatesAreLookedFor) {
    TestContent content;
    content.scene("A", R"({"objects": [{"template": "Gone"}, {"name": "X", "components": [{"type": "Nope"}]}]})");
    content.scene("B", R"({"objects": [{"template": "ui/Card"}, {"name": "Y", "active": 2}]})");
    // A name that leads out of the templates folder is answered like one that does not exist.
    content.scene("C", R"({"objects": [{"template": "../outside"}, {"template": "ui/Card"}]})");
    content.file("templates/ui/Card.json", R"({"name": "Card", "components": [{"type": "Camera", "fields": {"zzz": 1}}]})");
    content.file("templates/User.json", R"({"name": "U", "children": [{"template": "Gone2"}]})");
    // After the folder "ui" in the order of paths, though '-' comes before '/'.
    content.file("templates/ui-old.json", R"({"name": "Old", "tag": 1})");
    testing::EngineFixture f(content.dir.path());
    // Builds the path the way the messages write it, from the content's root, so the comparison
    // holds wherever the temporary folder lies.
    const auto file = [&](const char* name) { return (f.engine->content().root() / name).string(); };
    // Scenes come before templates. Card is placed by two scenes, yet its unknown field is
    // reported once, under its own file.
    const std::vector<std::string> expected = {
        file("scenes/A.json") + ": object: no template \"Gone\"",
        file("scenes/A.json") + ": object \"X\" component 0: unknown component type \"Nope\"",
        file("scenes/B.json") + ": object \"Y\": \"active\" must be true or false",
        file("scenes/C.json") + ": object: no template \"../outside\"",
        file("templates/User.json") + ": template \"U\": no template \"Gone2\"",
        file("templates/ui/Card.json") + ": template \"Card\" component 0 (Camera): unknown field \"zzz\"",
        file("templates/ui-old.json") + ": template \"Old\": \"tag\" must be a text",
    };
    EXPECT_EQ(f.engine->content().validate(f.engine->types()), expected);
    EXPECT_EQ(f.engine->content().validate(f.engine->types()), expected) << "again, with every file cached";

    // Parsed ahead, while the caller does other things; a lookup in between takes the
    // parsed files first; a preload nobody took ends with its content.
    const Content ahead(content.dir.path());
    ahead.start_preload();
    EXPECT_EQ(ahead.validate(f.engine->types()), expected) << "preloaded";
    const Content looked_up(content.dir.path());
    looked_up.start_preload();
    // Both lookups come before the check and may meet files still being parsed. Neither the scene
    // found nor the template missed may change the list that follows.
    ASSERT_NE(looked_up.scene("B"), nullptr);
    EXPECT_EQ(looked_up.template_object("Gone"), nullptr);
    EXPECT_EQ(looked_up.validate(f.engine->types()), expected) << "preloaded, then looked into";
    // Leaves the scope with its preload untaken. As the last local it is destroyed first, while
    // the folder it reads from still exists.
    const Content left(content.dir.path());
    left.start_preload();
}

// A scene that does not parse is one more problem in the list, but here the check ends with a
// ContentError, since the scene cannot be judged without the template it places.
TEST(ContentCheck, ATemplateThatDoesNotParseStopsTheCheckOfASceneThatPlacesIt) {
    TestContent content;
    content.scene("S", R"({"objects": [{"name": "Fine"}, {"template": "Broken"}]})");
    content.file("templates/Broken.json", "{\"name\":\n}");
    testing::EngineFixture f(content.dir.path());
    try {
        f.engine->content().validate(f.engine->types());
        ADD_FAILURE() << "the check went on past a template it cannot read";
    } catch (const ContentError& e) {
        EXPECT_NE(std::string(e.what()).find("Broken.json:2:1:"), std::string::npos) << e.what();
    }
}

TEST(TemplateCycles, BuildingACycleThatSlipsThroughLogsAnErrorInsteadOfRecursing) {
    TestContent content;
    content.scene("S", R"({"objects": [{"name": "Before"}, {"template": "A"}, {"name": "After"}]})");
    content.file("templates/A.json", R"({"name": "A", "children": [{"template": "B"}]})");
    content.file("templates/B.json", R"({"name": "B", "children": [{"template": "A"}]})");
    testing::EngineFixture f(content.dir.path());
    f.engine->activate_scene_now("S");
    // Objects on both sides of the faulty one are looked up, to show that only the template is
    // left out.
    EXPECT_NE(f.engine->find("Before"), nullptr);
    EXPECT_NE(f.engine->find("After"), nullptr) << "the rest of the scene loads";
    // Nothing half built remains: A is gone altogether, not just the child that would have closed
    // the cycle.
    EXPECT_EQ(f.engine->find("A"), nullptr);
    ASSERT_FALSE(f.errors().empty());
    EXPECT_NE(f.errors()[0].find("template \"A\" includes itself through \"B\" -> \"A\""), std::string::npos)
        << f.errors()[0];
    // A copy made while the module runs.
    EXPECT_EQ(f.engine->instantiate("B"), nullptr);
    // The cycle is told from where the building began, here B, though the same two files were
    // named from A above. The newest error is the last in the list.
    EXPECT_NE(f.errors().back().find("template \"B\" includes itself through \"A\" -> \"B\""), std::string::npos)
        << f.errors().back();
}

TEST(TemplateCycles, ObjectsNestDeeperThanTheLimitOnlyWithAnError) {
    TestContent content;
    // A chain of distinct templates, each the child of the one before: no cycle, but
    // far deeper than any scene needs.
    constexpr int kLinks = 400;
    // Each file names the next as its only child, and the last one has none, so the chain ends by
    // itself and only its depth can stop the build.
    for (int i = 0; i < kLinks; ++i)
        content.file("templates/L" + std::to_string(i) + ".json",
                     "{\"name\": \"L" + std::to_string(i) + "\"" +
                         (i + 1 < kLinks ? ", \"children\": [{\"template\": \"L" + std::to_string(i + 1) + "\"}]"
                                         : std::string()) +
                         "}");
    content.scene("S", R"({"objects": [{"template": "L0"}, {"name": "After"}]})");
    testing::EngineFixture f(content.dir.path());
    f.engine->activate_scene_now("S");
    // The whole chain is dropped, its first link included, instead of being cut off at the limit.
    EXPECT_EQ(f.engine->find("L0"), nullptr);
    EXPECT_NE(f.engine->find("After"), nullptr);
    ASSERT_FALSE(f.errors().empty());
    // The number itself is left out of the comparison, so the limit can change as long as it stays
    // below the depth of this chain.
    EXPECT_NE(f.errors()[0].find("nest deeper than"), std::string::npos) << f.errors()[0];
}

}  // namespace
}  // namespace lbar

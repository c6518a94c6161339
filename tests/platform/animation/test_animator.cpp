// Animation controllers from the content: states change on their transitions' tests,
// blend for the transition's time, use up their triggers, and root motion moves and
// turns the object from the forward and turn values. Faulty controllers name the file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/animation/animator.h"
#include "platform/content.h"
#include "support/engine_fixture.h"

namespace lbar {
namespace {

namespace fs = std::filesystem;

// Tests name a parameter alone for a trigger, and a parameter, an operator and a number for a
// float or int. Both Forward tests are strict, so at exactly 0.05 neither Idle nor Walk would
// leave for the other. "Empty" has no clips, which gives the tests a state that plays nothing.
constexpr const char* kBird = R"({
  "parameters": [{"name": "Forward", "type": "float"}, {"name": "Turn", "type": "float"},
                 {"name": "Eat", "type": "trigger"}, {"name": "IsGrounded", "type": "bool"},
                 {"name": "AnimateIndex", "type": "int"}],
  "rootMotion": {"forward": "Forward", "metresPerSecond": 2, "turn": "Turn", "degreesPerSecond": 90},
  "layers": [{"name": "Base Layer", "default": "Idle",
    "states": [{"name": "Idle", "clips": ["stand"], "length": 2}, {"name": "Walk", "clips": ["walk"], "length": 1},
               {"name": "Eat", "clips": ["peck"], "length": 0.5, "loop": false}, {"name": "Empty"}],
    "transitions": [
      {"from": "Any", "to": "Eat", "when": [["Eat"]], "duration": 0.1},
      {"from": "Eat", "to": "Idle", "exitTime": 1, "duration": 0},
      {"from": "Idle", "to": "Walk", "when": [["Forward", ">", 0.05]], "duration": 0.25},
      {"from": "Walk", "to": "Idle", "when": [["Forward", "<", 0.05]], "duration": 0.25},
      {"from": "Idle", "to": "Empty", "when": [["AnimateIndex", "==", 3]], "duration": 0}]}]})";

struct AnimatedScene {
    testing::TempDir dir;  // of this test alone: test runs side by side must not share it
    // Built from dir, so it has to stay declared after it.
    fs::path root = dir.path();
    // Declared after dir and reset in the destructor, so the engine is gone before the directory
    // object is destroyed.
    std::unique_ptr<testing::EngineFixture> f;
    // Points into the fixture's engine and is valid only as long as f lives.
    Animator* animator = nullptr;

    explicit AnimatedScene(const std::string& controller = kBird) {
        fs::create_directories(root / "scenes");
        fs::create_directories(root / "resources" / "animation");
        // The unnamed stream closes at the end of this statement, so the whole controller is on
        // disk before the fixture starts on that root.
        std::ofstream(root / "resources" / "animation" / "bird.json") << controller;
        f = std::make_unique<testing::EngineFixture>(root);
        auto& bird = f->engine->create_object("Bird", nullptr);
        // The object stays off while the animator is added and given its controller, so it first
        // becomes active with the path already set.
        bird.set_active(false);
        animator = &bird.add_component<Animator>();
        // The path is relative to resources and leaves out the extension: this is
        // resources/animation/bird.json.
        animator->controller = ResourcePath{"animation/bird"};
        bird.set_active(true);
    }
    ~AnimatedScene() { f.reset(); }
    std::string state() const { return animator->GetCurrentAnimatorStateInfo(0).name; }
    // Frames at 60 a second.
    void seconds(double s) { f->frames(static_cast<int>(std::lround(s * 60))); }
};

TEST(Animator, StatesFollowTheTransitionsWithTheirBlendTimes) {
    AnimatedScene s;
    EXPECT_EQ(s.state(), "Idle");
    EXPECT_EQ(s.animator->GetCurrentAnimatorStateInfo(0).fullPathHash, animator_state_hash("Base Layer", "Idle"));
    s.animator->SetFloat("Forward", 0.2f);
    s.f->frames(1);
    // One frame in, the blend has begun but Idle is still the current state; Walk shows up only as
    // the next one.
    EXPECT_TRUE(s.animator->IsInTransition(0));
    EXPECT_EQ(s.animator->GetNextAnimatorStateInfo(0).name, "Walk");
    EXPECT_EQ(s.animator->GetNextAnimatorClipInfo(0), std::vector<std::string>{"walk"});
    // 15 frames on top of the one above make 16, just past the 15 that a blend of 0.25 s takes.
    s.seconds(0.25);
    EXPECT_FALSE(s.animator->IsInTransition(0)) << "the blend lasts its duration";
    EXPECT_EQ(s.state(), "Walk");
    s.animator->SetFloat("Forward", 0);
    s.seconds(0.5);
    EXPECT_EQ(s.state(), "Idle");
}

TEST(Animator, ATriggerIsUsedUpByItsTransitionAndExitTimeReturnsFromAOneShotState) {
    AnimatedScene s;
    s.animator->SetTrigger("Eat");
    s.f->frames(1);
    EXPECT_EQ(s.animator->GetNextAnimatorStateInfo(0).name, "Eat");
    // A trigger reads as a bool. It is cleared when its transition starts, not when the blend
    // ends.
    EXPECT_FALSE(s.animator->GetBool("Eat")) << "used up";
    // 13 frames in all: past the 6 of the 0.1 s blend, but short of the 30 that the 0.5 s clip
    // needs.
    s.seconds(0.2);
    EXPECT_EQ(s.state(), "Eat");
    // Now 43 frames, enough for blend and clip together. Were the trigger still set, the
    // transition from Any would start Eat again.
    s.seconds(0.5);
    EXPECT_EQ(s.state(), "Idle") << "back once its clip has played through";
    EXPECT_FALSE(s.animator->IsInTransition(0));
    s.animator->SetInteger("AnimateIndex", 3);
    s.f->frames(1);
    EXPECT_EQ(s.state(), "Empty") << "a transition without blend time is done at once";
    EXPECT_TRUE(s.animator->GetCurrentAnimatorClipInfo(0).empty());
}

TEST(Animator, RootMotionMovesAndTurnsTheObjectOnlyWhenOn) {
    AnimatedScene s;
    GameObject& bird = s.animator->game_object();
    // The value stays set through both halves of the test, so the switch below is the only thing
    // that changes between them.
    s.animator->SetFloat("Forward", 0.5f);
    s.seconds(1);
    EXPECT_NEAR(bird.position().z, 0, 1e-6) << "root motion is off";
    s.animator->applyRootMotion = true;
    s.seconds(1);
    EXPECT_NEAR(bird.position().z, 1.0, 1e-3) << "0.5 x 2 m/s for a second, along +Z";
    // Forward goes back to 0 so that the last second turns the object without also moving it.
    s.animator->SetFloat("Forward", 0);
    s.animator->SetFloat("Turn", 1);
    s.seconds(1);
    EXPECT_NEAR(bird.euler_angles().y, 90, 0.1) << "a turn of 1 at 90 degrees a second turns right";
}

TEST(Animator, AParameterTheControllerLacksIsOneWarningAndReadsAsNothing) {
    AnimatedScene s;
    s.animator->SetTrigger("Fly");
    s.animator->SetTrigger("Fly");
    s.animator->SetFloat("Eat", 1);  // a trigger is not a float
    // The third use of "Fly" and a read this time: it gives 0 and adds no further warning.
    EXPECT_EQ(s.animator->GetFloat("Fly"), 0);
    int warnings = 0;
    // Counted by hand, because the point is that three uses leave exactly one line, not merely
    // that a line is there.
    for (const auto& l : s.f->lines)
        if (l.level == LogLevel::Warning && l.text.find("no parameter \"Fly\"") != std::string::npos) ++warnings;
    EXPECT_EQ(warnings, 1);
    EXPECT_TRUE(s.f->logged(LogLevel::Warning, "the parameter \"Eat\" is a trigger, not a float"));
    // The refused SetFloat did not set the trigger by the back door.
    EXPECT_FALSE(s.animator->GetBool("Eat"));
}

TEST(AnimatorController, AFaultyControllerNamesItsFileAndTheFault) {
    // Pairs of controller text and a piece of the expected message. Only the first is broken JSON;
    // the others parse but break a rule of the format. For example, ["F"] alone would do for a
    // trigger, but F is a float and needs a comparison.
    const std::pair<const char*, const char*> cases[] = {
        {"{", "line 1"},
        {R"({"layers": []})", "needs a list of \"layers\""},
        {R"({"layers": [{"name": "L", "states": [{"name": "A"}, {"name": "A"}]}]})", "\"A\" is there twice"},
        {R"({"layers": [{"name": "L", "states": [{"name": "A"}], "transitions": [{"from": "A", "to": "B", "exitTime": 1}]}]})",
         "no state \"B\""},
        {R"({"layers": [{"name": "L", "states": [{"name": "A"}], "transitions": [{"from": "Any", "to": "A", "when": [["Go"]]}]}]})",
         "no parameter \"Go\""},
        {R"({"parameters": [{"name": "F", "type": "float"}], "layers": [{"name": "L", "states": [{"name": "A"}], "transitions": [{"from": "Any", "to": "A", "when": [["F"]]}]}]})",
         "compare it"},
        {R"({"layers": [{"name": "L", "states": [{"name": "A"}], "transitions": [{"from": "A", "to": "A"}]}]})",
         "it would never end"},
        {R"({"rootMotion": {"forward": "Forward"}, "layers": [{"name": "L", "states": [{"name": "A"}]}]})",
         "no float parameter \"Forward\""},
        {R"({"layers": [{"name": "L", "states": [{"name": "A", "length": 0}]}]})", "must be more than 0"},
        {R"({"layers": [{"name": "L", "states": [{"name": "A"}]}], "speed": 2})", "unknown field \"speed\""},
    };
    const testing::TempDir dir;
    const fs::path& root = dir.path();
    fs::create_directories(root / "scenes");
    fs::create_directories(root / "resources" / "animation");
    for (const auto& [text, needle] : cases) {
        SCOPED_TRACE(text);
        // Each case overwrites the same file, and the stream closes here, before the read below.
        std::ofstream(root / "resources" / "animation" / "bad.json") << text;
        try {
            read_animator_controller(Content(root), "animation/bad");
            // Reached only when the faulty text was accepted. It does not stop the test, so the
            // remaining cases still run.
            ADD_FAILURE() << "read";
        } catch (const ContentError& e) {
            EXPECT_NE(std::string(e.what()).find("bad.json"), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find(needle), std::string::npos) << e.what();
        }
    }
    // A missing file is the same kind of error as a faulty one; only bad.json was written here.
    EXPECT_THROW(read_animator_controller(Content(root), "animation/none"), ContentError);
}

}  // namespace
}  // namespace lbar

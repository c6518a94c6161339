// The dinosaurs' random animator: random animation requests every few seconds, the
// movement modes, the facing step, the velociraptor's placement, and the sounds of the
// states entered, drawn from the run's generator in a fixed order.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "creatures/random_animator.h"
#include "platform/animation/animator.h"
#include "platform/audio/audio_components.h"
#include "platform/render/render_components.h"
#include "support/engine_fixture.h"

namespace lbar::creatures {
namespace {

namespace fs = std::filesystem;

// Each display state is reached at once by a trigger of its own name with "To" before
// it; "Silent" shows nothing, and "Blend" is reached over half a second.
constexpr const char* kDino = R"({
  "parameters": [{"name": "AnimateIndex", "type": "int"}, {"name": "Animate", "type": "trigger"},
                 {"name": "ToIdle", "type": "trigger"}, {"name": "ToIdle1C", "type": "trigger"},
                 {"name": "ToGrowl", "type": "trigger"}, {"name": "ToSilent", "type": "trigger"},
                 {"name": "ToWalk", "type": "trigger"}, {"name": "ToEatA", "type": "trigger"}],
  "layers": [{"name": "Base Layer", "default": "Idle",
    "states": [{"name": "Idle", "clips": ["rest"], "length": 2}, {"name": "Idle1C", "clips": ["sniffing"]},
               {"name": "Growl", "clips": ["growling"]}, {"name": "Silent"}, {"name": "Walk", "clips": ["walking"]},
               {"name": "EatA", "clips": ["eating"]}],
    "transitions": [
      {"from": "Any", "to": "Idle", "when": [["ToIdle"]], "duration": 0},
      {"from": "Any", "to": "Idle1C", "when": [["ToIdle1C"]], "duration": 0},
      {"from": "Any", "to": "Growl", "when": [["ToGrowl"]], "duration": 0},
      {"from": "Any", "to": "Silent", "when": [["ToSilent"]], "duration": 0},
      {"from": "Any", "to": "Walk", "when": [["ToWalk"]], "duration": 0},
      {"from": "Any", "to": "EatA", "when": [["ToEatA"]], "duration": 0.5}]}]})";

constexpr int kUntouched = 99;  // an AnimateIndex no request sets

// One creature with its camera, body and voice, on an engine that reads the controller written
// here. The raw pointers refer to objects of the engine in `f`, so they are good only as long as
// it lives.
struct DinoScene {
    testing::TempDir dir;  // of this test alone: test runs side by side must not share it
    fs::path root = dir.path();
    std::unique_ptr<testing::EngineFixture> f;
    GameObject* camera = nullptr;
    GameObject* dino = nullptr;
    RandomAnimator* ra = nullptr;
    Animator* animator = nullptr;
    AudioSource* body = nullptr;
    AudioSource* voice = nullptr;

    // `setup` sets the animator's fields before the creature wakes.
    explicit DinoScene(const std::string& kind = "Stegosaurus", Vec3 position = {0, 0, 5},
                       const std::function<void(RandomAnimator&)>& setup = {}) {
        fs::create_directories(root / "scenes");
        fs::create_directories(root / "resources" / "animation");
        // The unnamed stream closes at the end of this statement, so the file is complete before
        // the engine starts. No transition in kDino uses AnimateIndex or Animate, so a random
        // request leaves the state as it is.
        std::ofstream(root / "resources" / "animation" / "dino.json") << kDino;
        f = std::make_unique<testing::EngineFixture>(root);
        camera = &f->engine->create_object("ARCamera");
        camera->set_tag("MainCamera");
        camera->set_position({0, 1, 0});
        camera->add_component<Camera>();
        dino = &f->engine->create_object("Dino");
        // Kept inactive until its fields are filled in, so that the creature does not wake half
        // set up.
        dino->set_active(false);
        dino->set_position(position);
        animator = &dino->add_component<Animator>();
        animator->controller = ResourcePath{"animation/dino"};
        ra = &dino->add_component<RandomAnimator>();
        auto& b = f->engine->create_object("DinoBody", dino);
        auto& v = f->engine->create_object("DinoVoice", dino);
        body = &b.add_component<AudioSource>();
        voice = &v.add_component<AudioSource>();
        // The voice differs from full volume on purpose of the sound table: a bite from this
        // source is still expected at 1 and a sniff at 0.25, so its volume does not scale them.
        voice->volume = 0.5f;
        ra->anm = dino->ref();
        // The order counts: entry 0 is the body and entry 1 the voice, and each sound goes to one
        // of them.
        ra->source = {b.ref(), v.ref()};
        ra->Step = "step";
        ra->Idle = "breath";
        ra->Bite = "bite";
        ra->Swallow = "swallow";
        ra->Sniff1 = "sniff";
        ra->Attack = "attack";
        ra->Dino1 = "growl1";
        ra->Dino2 = "growl2";
        ra->Dino3 = "growl3";
        ra->SpotterCharacterName = kind;
        // By default the resting point is where the creature stands, which gives it no direction
        // to face. Tests of facing set another point in `setup`, which runs after these defaults
        // and so can replace them.
        ra->originalPosition = position;
        if (setup) setup(*ra);
        dino->set_active(true);
    }
    // The engine goes before the folder it was started on. Declaring `dir` above `f` gives the
    // same order, and `root` also needs `dir` to be built first.
    ~DinoScene() { f.reset(); }
    // Rounds to whole frames at 60 a second: 0.5 gives 30 frames.
    void seconds(double s) { f->frames(static_cast<int>(std::lround(s * 60))); }
    const std::vector<SoundPlay>& sounds() const { return f->device.sounds(); }
    // Steps frames until the state is entered and examined: the animator changes it
    // in this frame, and a fixed step comes at least every other frame at 60 a second.
    void enter(const std::string& trigger) {
        animator->SetTrigger(trigger);
        f->frames(3);
    }
};

TEST(RandomAnimator, RequestsARandomAnimationEveryFourToSixSecondsWithinTheCount) {
    struct Case {
        int count;
        std::vector<int> allowed;
    };
    const Case cases[] = {{1, {0}}, {3, {0, 1, 2}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        DinoScene s("Stegosaurus", {0, 0, 5}, [&](RandomAnimator& r) { r.NumberOfAnimations = c.count; });
        // A request shows only as a changed index. Putting back a value that no request sets makes
        // each one visible, even when the same index is drawn twice in a row.
        s.animator->SetInteger("AnimateIndex", kUntouched);
        std::vector<int> picked;
        std::vector<double> at;
        // 200 seconds with at most 6 between requests leave room for at least 33, so the 30 asked
        // for below do not depend on lucky draws.
        for (int frame = 0; frame < 60 * 200; ++frame) {
            s.f->frames(1);
            const int index = s.animator->GetInteger("AnimateIndex");
            if (index == kUntouched) continue;
            picked.push_back(index);
            at.push_back(s.f->engine->time().time);
            s.animator->SetInteger("AnimateIndex", kUntouched);
        }
        ASSERT_GE(picked.size(), 30u);
        std::vector<int> seen;
        for (int p : picked) {
            EXPECT_NE(std::find(c.allowed.begin(), c.allowed.end(), p), c.allowed.end()) << p;
            if (std::find(seen.begin(), seen.end(), p) == seen.end()) seen.push_back(p);
        }
        // Each pick was found in the allowed list and `seen` holds no duplicates, so equal sizes
        // mean that none is missing.
        EXPECT_EQ(seen.size(), c.allowed.size()) << "every index comes up";
        std::vector<long> waits;
        // Starts at the second request: the time before the first is not measured.
        for (std::size_t i = 1; i < at.size(); ++i) {
            const double wait = at[i] - at[i - 1];
            // Requests are noticed on frame ends, 1/60 s apart, so a wait may be off by about
            // 0.017 s; 0.05 allows for that.
            EXPECT_NEAR(wait, std::round(wait), 0.05) << "whole seconds";
            waits.push_back(std::lround(wait));
            EXPECT_GE(waits.back(), 4);
            EXPECT_LE(waits.back(), 6);
        }
        // Both ends of the range must turn up, not merely stay unbroken.
        for (long w : {4L, 5L, 6L}) EXPECT_NE(std::find(waits.begin(), waits.end(), w), waits.end()) << w;
    }
}

TEST(RandomAnimator, TheRandomRequestsEndForGoodOnceARunOrAnAttackIsOn) {
    const std::pair<const char*, Value> ops[] = {{"StartRun", Value(0.0)}, {"StartAttack", Value()}};
    for (const auto& [op, argument] : ops) {
        SCOPED_TRACE(op);
        DinoScene s;
        s.animator->SetInteger("AnimateIndex", kUntouched);
        // One second is shorter than the shortest wait of four, so exactly one request is still
        // pending when the mode starts.
        s.seconds(1);
        ASSERT_EQ(s.f->engine->send_message(*s.dino, op, argument), 1);
        ASSERT_TRUE(s.ra->attackingAnim());
        // Written to the field directly, because StartRun with 0 keeps the speed it had.
        s.ra->runSpeed = 0;  // keep it in place
        s.ra->attackSpeed = 0;
        // The request already waited for still comes; none after it.
        int requests = 0;
        for (int frame = 0; frame < 60 * 30; ++frame) {
            s.f->frames(1);
            // By ten seconds the pending request has come, as the longest wait is six. The twenty
            // seconds left after stopping would hold at least three more if requests started
            // again.
            if (frame == 60 * 10) {
                s.ra->StopRun();
                s.ra->EndAttack();
            }
            if (s.animator->GetInteger("AnimateIndex") == kUntouched) continue;
            ++requests;
            s.animator->SetInteger("AnimateIndex", kUntouched);
        }
        EXPECT_EQ(requests, 1) << "and stopping does not start them again";
    }
}

TEST(RandomAnimator, TheStartOperationsMakeTheModesExclusiveAndAZeroSpeedKeepsTheOldOne) {
    struct Case {
        const char* op;
        Value argument;
        bool walk, run, attack;
        float walkSpeed, runSpeed;
    };
    // Each row gives the flags and speeds expected after one operation on a creature with all
    // three flags on, walking at 1 and running at 3. A start leaves only its own flag on, a stop
    // clears only its own, and a speed sent as the text "5" counts as 5.
    const Case cases[] = {
        {"StartRun", Value(0.0), false, true, false, 1, 3},
        {"StartRun", Value(5.0), false, true, false, 1, 5},
        {"StartRun", Value("5"), false, true, false, 1, 5},
        {"StartWalking", Value(0.0), true, false, false, 1, 3},
        {"StartWalking", Value(2.5), true, false, false, 2.5f, 3},
        {"StartAttack", Value(), false, false, true, 1, 3},
        {"StopRun", Value(), true, false, true, 1, 3},
        {"StopWalking", Value(), false, true, true, 1, 3},
        {"EndAttack", Value(), true, true, false, 1, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.op);
        DinoScene s;
        // All on at first, so that a row shows which flags the operation clears as well as which
        // it leaves.
        s.ra->walk = s.ra->run = s.ra->attack = true;
        ASSERT_EQ(s.f->engine->send_message(*s.dino, c.op, c.argument), 1);
        EXPECT_EQ(s.ra->walk, c.walk);
        EXPECT_EQ(s.ra->run, c.run);
        EXPECT_EQ(s.ra->attack, c.attack);
        EXPECT_FLOAT_EQ(s.ra->walkSpeed, c.walkSpeed);
        EXPECT_FLOAT_EQ(s.ra->runSpeed, c.runSpeed);
    }
    DinoScene s;
    s.ra->StartRun(5);
    s.ra->StartRun(0);
    EXPECT_FLOAT_EQ(s.ra->runSpeed, 5) << "0 keeps the speed set before";
    s.ra->StopRun();
    // attackingAnim is true for a run as well as for an attack, so it is false here only because
    // StopRun ended the run and nothing else was on.
    EXPECT_FALSE(s.ra->attackingAnim());
    s.ra->StartAttack();
    EXPECT_TRUE(s.ra->attackingAnim());
}

TEST(RandomAnimator, EachMovementFlagThatIsOnMovesTheCreatureForwardAtItsSpeed) {
    struct Case {
        bool walk, run, attack;
        float metres;  // in one second
    };
    // Speeds add up when several flags are on: walking at 1 and attacking at 0.5 cover 1.5 metres
    // in the second.
    const Case cases[] = {{true, false, false, 1}, {false, true, false, 3}, {false, false, true, 0.5f},
                          {true, false, true, 1.5f}, {false, false, false, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.metres);
        // Facing east; its resting point lies east too, so the facing step keeps it so.
        DinoScene s("Stegosaurus", {0, 0, 5}, [](RandomAnimator& r) { r.originalPosition = {100, 0, 5}; });
        // A yaw of 90 turns forward from +z to +x, so the whole path shows in x and z must stay at
        // 5.
        s.dino->set_euler_angles({0, 90, 0});
        s.f->frames(3);  // past the first state change, which sets walking off
        const Vec3 from = s.dino->position();
        // Set only after the frames above, or the first state change would clear walking again.
        s.ra->walk = c.walk;
        s.ra->run = c.run;
        s.ra->attack = c.attack;
        s.seconds(1);
        EXPECT_NEAR(s.dino->position().x - from.x, c.metres, 1e-3);
        EXPECT_NEAR(s.dino->position().z, 5, 1e-4);
    }
}

TEST(RandomAnimator, ARestingCreatureFacesItsPointEveryFrameExceptThePteranodonAndTheTyrannosaur) {
    struct Case {
        const char* kind;
        bool turns;
    };
    // The point lies at +x of the creature, so a kind that turns ends at a yaw of 90, and one that
    // does not keeps the 200 it was given.
    const Case cases[] = {{"Stegosaurus", true}, {"Velociraptor", true}, {"Pteranodon", false}, {"Tyrannosaurus Rex", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        // Straight above the camera, so that a velociraptor stays where it is.
        DinoScene s(c.kind, {0, 0, 0}, [](RandomAnimator& r) { r.originalPosition = {5, 3, 0}; });
        for (int frame = 0; frame < 3; ++frame) {
            // Turned away again before each frame: a creature that faced its point only once would
            // fail from the second frame on.
            s.dino->set_euler_angles({0, 200, 0});
            s.f->frames(1);
            EXPECT_NEAR(s.dino->euler_angles().y, c.turns ? 90 : 200, 0.01) << "frame " << frame;
            // The point is 3 higher than the creature, yet the pitch stays 0, so only the level
            // direction counts.
            EXPECT_NEAR(s.dino->euler_angles().x, 0, 0.01) << "up stays up";
        }
        // Walking or running, it goes its own way.
        for (auto mode : {&RandomAnimator::walk, &RandomAnimator::run}) {
            s.ra->walk = s.ra->run = false;
            s.ra->*mode = true;
            // With no speed it stays in place, and the angle alone shows whether the facing step
            // ran.
            s.ra->walkSpeed = s.ra->runSpeed = 0;
            s.dino->set_euler_angles({0, 200, 0});
            s.f->frames(1);
            EXPECT_NEAR(s.dino->euler_angles().y, 200, 0.01);
        }
        // An attacking one keeps facing the point.
        s.ra->walk = s.ra->run = false;
        s.ra->attack = true;
        // Attacking also moves the creature, which would change the direction to the point.
        s.ra->attackSpeed = 0;
        s.dino->set_euler_angles({0, 200, 0});
        s.f->frames(1);
        EXPECT_NEAR(s.dino->euler_angles().y, c.turns ? 90 : 200, 0.01);
    }
}

TEST(RandomAnimator, AVelociraptorIsPutBackFromTheCameraUnlessItStandsStraightAboveOrBelowIt) {
    struct Case {
        const char* kind;
        Vec3 from, to;
    };
    // The creature moves 5.8 further out, measured level. From (3, 3) that splits evenly over x
    // and z, about 4.10 each, to about 7.10. The height takes no part: y stays 4 although the
    // camera is at 1.
    const float d = 5.8f / std::sqrt(2.0f);
    // Level with the camera's axis the push is plain: z goes from 2 to 7.8. Straight above or
    // below there is no level direction to push along, so the place is kept, and another kind is
    // not moved at all.
    const Case cases[] = {
        {"Velociraptor", {0, 0, 2}, {0, 0, 7.8f}},
        {"Velociraptor", {3, 4, 3}, {3 + d, 4, 3 + d}},
        {"Velociraptor", {0, 6, 0}, {0, 6, 0}},
        {"Velociraptor", {0, -2, 0}, {0, -2, 0}},
        {"Stegosaurus", {0, 0, 2}, {0, 0, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " from " + std::to_string(c.from.x) + "," + std::to_string(c.from.y));
        DinoScene s(c.kind, c.from, [](RandomAnimator& r) { r.NumberOfAnimations = 1; });
        s.f->frames(1);
        EXPECT_NEAR(s.dino->position().x, c.to.x, 1e-4);
        EXPECT_NEAR(s.dino->position().y, c.to.y, 1e-4);
        EXPECT_NEAR(s.dino->position().z, c.to.z, 1e-4);
        // The line is logged for the kind, even in the rows where the velociraptor stays where it
        // is.
        EXPECT_EQ(s.f->logged(LogLevel::Info, "INIT Velociraptor!"), std::string(c.kind) == "Velociraptor");
    }
}

TEST(RandomAnimator, EachSoundHasItsSourcePitchClipAndVolumeDrawnInItsOrder) {
    using Expect = std::function<std::vector<SoundPlay>(Random&)>;
    // `expect` makes the same draws from a second generator with the same seed, in the order the
    // creature must make them. Two draws swapped in the code would give other values and fail.
    struct Case {
        const char* name;
        Expect expect;
    };
    const char* growls[] = {"growl1", "growl2", "growl3"};
    const Case cases[] = {
        {"Growl", [&](Random& r) {
             // The upper end is left out for whole numbers, so this gives 0, 1 or 2, an index into
             // `growls`. The clip is drawn before the pitch.
             const char* clip = growls[r.range(0, 3)];
             return std::vector<SoundPlay>{{clip, "DinoVoice", r.range(1.0f, 1.25f), 0.5f}};
         }},
        {"Bite", [](Random& r) { return std::vector<SoundPlay>{{"bite", "DinoVoice", r.range(0.5f, 0.75f), 1.0f}}; }},
        {"Repose", [](Random& r) { return std::vector<SoundPlay>{{"breath", "DinoBody", r.range(0.75f, 1.25f), 0.25f}}; }},
        {"Step", [](Random& r) {
             // A step draws twice, pitch first and then volume; the named variable keeps that
             // order plain.
             const float pitch = r.range(0.75f, 1.25f);
             return std::vector<SoundPlay>{{"step", "DinoBody", pitch, r.range(0.25f, 0.5f)}};
         }},
        {"Atk", [](Random& r) {
             // The first draw chooses between two clips and the second gives the pitch. An attack
             // may thus sound as growl3 but never as growl1 or growl2.
             const char* clip = r.range(0, 2) == 0 ? "attack" : "growl3";
             return std::vector<SoundPlay>{{clip, "DinoVoice", r.range(0.75f, 1.75f), 0.25f}};
         }},
        {"Sniff", [](Random& r) { return std::vector<SoundPlay>{{"sniff", "DinoVoice", r.range(1.0f, 1.25f), 0.25f}}; }},
        {"Food", [](Random& r) { return std::vector<SoundPlay>{{"swallow", "DinoBody", r.range(1.0f, 1.25f), 0.5f}}; }},
        {"growl", [](Random&) { return std::vector<SoundPlay>{}; }},
        {"Roar", [](Random&) { return std::vector<SoundPlay>{}; }},
    };
    DinoScene s;
    // Lets the default state's own sound play now, so that it does not fall among those counted
    // below.
    s.f->frames(3);
    for (const auto& c : cases) {
        for (std::uint64_t seed : {3u, 11u, 12u, 40u}) {
            SCOPED_TRACE(std::string(c.name) + " seed " + std::to_string(seed));
            const std::size_t before = s.sounds().size();
            // The current frame differs from the last one and also between seeds, so the check of
            // lastframe below shows that a sound played and in which frame.
            s.ra->currframe = static_cast<float>(seed);
            s.ra->lastframe = -1;
            // Reseeded right before the call, with no frame run between, so that nothing else can
            // take a draw from this seed.
            s.f->engine->random().reseed(seed);
            s.ra->PlaySound(c.name, 0);
            Random mirror(seed);
            const auto expected = c.expect(mirror);
            const std::vector<SoundPlay> heard(s.sounds().begin() + static_cast<long>(before), s.sounds().end());
            EXPECT_EQ(heard, expected);
            // The next numbers agree only if both generators made equally many draws. For "growl"
            // and "Roar", which are not known names, that means no draw at all; the case of the
            // letters matters.
            EXPECT_EQ(s.f->engine->random().next_u32(), mirror.next_u32()) << "no other draws";
            EXPECT_EQ(s.ra->lastframe, expected.empty() ? -1.0f : static_cast<float>(seed));
        }
    }
}

TEST(RandomAnimator, ReposeWithoutARestingClipPlaysNothingAndKeepsTheLastFrame) {
    DinoScene s("Stegosaurus", {0, 0, 5}, [](RandomAnimator& r) { r.Idle.clear(); });
    s.f->frames(3);
    EXPECT_TRUE(s.sounds().empty()) << "the default Idle state was entered quietly";
    // Known values to compare with: a pitch drawn for nothing, or a last frame moved from 3 to 7,
    // would show up below.
    s.body->pitch = 1;
    s.ra->currframe = 7;
    s.ra->lastframe = 3;
    s.ra->PlaySound("Repose", 0);
    EXPECT_TRUE(s.sounds().empty());
    EXPECT_EQ(s.ra->lastframe, 3);
    EXPECT_EQ(s.body->pitch, 1);
}

TEST(RandomAnimator, EnteringIdle1CSniffsThreeTimesOverEachOtherWithAPitchDrawnForEach) {
    DinoScene s;
    s.f->frames(3);
    const std::size_t before = s.sounds().size();
    // The three frames that follow are far from the first random request, which comes after four
    // seconds at the earliest, so the sniffs get the first three draws of this seed.
    s.f->engine->random().reseed(77);
    s.enter("ToIdle1C");
    Random mirror(77);
    const std::vector<float> pitches = {mirror.range(1.0f, 1.25f), mirror.range(1.0f, 1.25f), mirror.range(1.0f, 1.25f)};
    const std::vector<SoundPlay> heard(s.sounds().begin() + static_cast<long>(before), s.sounds().end());
    ASSERT_EQ(heard.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(heard[i], (SoundPlay{"sniff", "DinoVoice", pitches[i], 0.25f}));
    // If two pitches were equal, one draw used twice would look the same as a draw for each.
    EXPECT_NE(pitches[0], pitches[1]);
    // A source has a single pitch, so the third sniff's value is the one left on it, while each
    // sound was recorded with its own.
    EXPECT_EQ(s.voice->pitch, pitches[2]) << "the source plays on at the last pitch drawn";
}

TEST(RandomAnimator, TheStateWatchPlaysOncePerChangeAndNeverExaminesAStateWithoutClips) {
    DinoScene s;
    s.f->frames(3);
    ASSERT_EQ(s.sounds().size(), 1u) << "the default Idle state";
    EXPECT_EQ(s.sounds()[0].clip, "breath");
    EXPECT_EQ(s.ra->PreviousOnAnm.name, "Idle");
    // The hash is made of the layer's and the state's name together, so both must be right.
    EXPECT_EQ(s.ra->PreviousOnAnm.fullPathHash, animator_state_hash("Base Layer", "Idle"));
    s.seconds(1);
    EXPECT_EQ(s.sounds().size(), 1u) << "staying in a state plays nothing more";

    s.enter("ToGrowl");
    ASSERT_EQ(s.sounds().size(), 2u);
    EXPECT_EQ(s.sounds()[1].object, "DinoVoice");
    // Silent has no clips, so the watch keeps Growl as the state it examined last. That is why
    // going back to Growl plays nothing, while Idle after Silent counts as a change and plays its
    // breath.
    s.enter("ToSilent");
    s.seconds(0.5);
    EXPECT_EQ(s.animator->GetCurrentAnimatorStateInfo(0).name, "Silent");
    EXPECT_EQ(s.ra->OnAnm.name, "Growl") << "the state without clips is passed over";
    EXPECT_EQ(s.sounds().size(), 2u);
    s.enter("ToGrowl");
    EXPECT_EQ(s.sounds().size(), 2u) << "back in the state examined last: no change";
    s.enter("ToSilent");
    s.enter("ToIdle");
    ASSERT_EQ(s.sounds().size(), 3u);
    EXPECT_EQ(s.sounds()[2].clip, "breath");

    // A blend into a state with clips: the target is examined as the blend begins.
    s.enter("ToEatA");
    // Three frames are 0.05 s of a half-second blend, so the animator is still on its way. Both
    // eating sounds, swallow and then bite, have nevertheless been played.
    EXPECT_TRUE(s.animator->IsInTransition(0));
    ASSERT_EQ(s.sounds().size(), 5u);
    EXPECT_EQ(s.sounds()[3].clip, "swallow");
    EXPECT_EQ(s.sounds()[4].clip, "bite");
}

TEST(RandomAnimator, TheWalkStateSwitchesWalkingOnAndLeavingItSwitchesItOff) {
    DinoScene s;
    s.f->frames(3);
    // Running is switched on first, so that entering Walk has to clear it and not just set
    // walking.
    s.ra->StartRun(0);
    // Zero speeds keep the creature in place; they come after StartRun(0), which leaves the
    // running speed as it was.
    s.ra->runSpeed = 0;
    s.ra->walkSpeed = 0;
    s.enter("ToWalk");
    EXPECT_TRUE(s.ra->walk);
    EXPECT_FALSE(s.ra->run);
    EXPECT_FALSE(s.ra->attack);
    // Counted after entering Walk, so the test does not depend on what that state plays. Leaving
    // for Idle adds exactly one sound, the breath.
    const std::size_t heard = s.sounds().size();
    s.enter("ToIdle");
    EXPECT_FALSE(s.ra->walk);
    EXPECT_EQ(s.sounds().size(), heard + 1);
}

TEST(RandomAnimator, AMissingSourceOrControllerIsAnErrorThatNamesTheCreature) {
    // Cuts the list to the body alone, so entry 1, which the voice sounds need, is gone while
    // resting sounds still work.
    DinoScene s("Stegosaurus", {0, 0, 5}, [](RandomAnimator& r) { r.source.resize(1); });
    s.f->frames(3);
    EXPECT_TRUE(s.sounds().size() == 1u && s.sounds()[0].clip == "breath") << "the body still plays";
    // A growl goes to the voice, so this state asks for the missing entry: no sound is added and
    // the error names the entry.
    s.enter("ToGrowl");
    EXPECT_EQ(s.sounds().size(), 1u);
    EXPECT_TRUE(s.f->logged(LogLevel::Error, "RandomAnimator on \"Dino\": source entry 1 names no object with an AudioSource"));
    s.ra->anm = {};
    // Several frames, so that an error raised again at each step would be counted more than once
    // below.
    s.f->frames(3);
    EXPECT_TRUE(s.f->logged(LogLevel::Error, "RandomAnimator on \"Dino\": anm names no object with an Animator"));
    int reported = 0;
    for (const auto& l : s.f->lines)
        if (l.text.find("anm names no object") != std::string::npos) ++reported;
    EXPECT_EQ(reported, 1) << "once, not once a step";
}

}  // namespace
}  // namespace lbar::creatures

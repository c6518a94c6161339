// The cassowary on the built-in controller: the home area's edge, a stray bird that is
// busy turning, the return sequence's timing, Jump without ground, the bird that the
// camera places, and the body that casMovement pushes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "creatures/cassowary_character.h"
#include "platform/animation/animator.h"
#include "platform/physics/rigidbody.h"
#include "support/engine_fixture.h"

namespace lbar::creatures {
namespace {

// A camera at eye height looking north and one bird with the real controller. Frames
// run at 60 a second; fixed steps switch the bird's root motion on.
struct BirdScene {
    testing::EngineFixture f;

    BirdScene() {
        auto& camera = f.engine->create_object("ARCamera");
        camera.set_local_position(Vec3(0, 1, 0));
    }

    template <class T>
    T& add_bird(const Vec3& at, float area = 10) {
        auto& bird = f.engine->create_object("CassowaryGO");
        bird.set_active(false);
        bird.set_local_position(at);
        bird.add_component<Animator>().controller = ResourcePath{"animation/cassowary"};
        bird.add_component<Rigidbody>().isKinematic = true;
        auto& c = bird.add_component<T>();
        c.movementArea = area;
        bird.set_active(true);
        return c;
    }

    static float forward(const CassowaryBehaviour& c) { return c.cassowaryAnimator->GetFloat("Forward"); }
    static float turn(const CassowaryBehaviour& c) { return c.cassowaryAnimator->GetFloat("Turn"); }
    std::vector<std::string> strays() const {
        std::vector<std::string> out;
        for (const auto& l : f.lines)
            if (l.text.starts_with("out of bounds!")) out.push_back(l.text);
        return out;
    }
};

TEST(CassowaryBounds, ABirdExactlyTheAreasRadiusFromHomeIsStillInside) {
    struct Case {
        Vec3 at;
        float area;
        bool sent_back;
    };
    const Case cases[] = {
        {{0, 0, 10}, 10, false},
        {{6, 0, 8}, 10, false},      // 10 away, not along an axis
        {{2, 4, 4}, 6, false},       // height counts: 6 away in three axes
        {{0, 0, 10.01f}, 10, true},
        {{0, 10.5f, 0}, 10, true},   // straight above home is away too
        {{-3, 0, -3}, 4, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.at.x) + " " + std::to_string(c.at.y) + " " + std::to_string(c.at.z));
        BirdScene s;
        // The placed bird has no cycles of its own until told, so only this check acts.
        auto& bird = s.add_bird<CassowaryCharacterVuforia>(Vec3(0, 0, 0), c.area);
        s.f.frames(1);
        bird.game_object().set_local_position(c.at);
        bird.CheckShouldReturn();
        EXPECT_EQ(bird.isBusy, c.sent_back);
        EXPECT_EQ(s.strays().size(), c.sent_back ? 1u : 0u);
        EXPECT_FLOAT_EQ(BirdScene::forward(bird), c.sent_back ? 0.3f : 0.0f);
        EXPECT_FLOAT_EQ(BirdScene::turn(bird), c.sent_back ? -1.0f : 0.0f);
    }
}

TEST(CassowaryBounds, TheReturnTurnsHardThenWalksBackThenFreesTheBirdOnTime) {
    BirdScene s;
    auto& bird = s.add_bird<CassowaryCharacterVuforia>(Vec3(0, 0, 0));
    s.f.frames(3);
    // Placed 20 ahead of the camera, facing on away from home.
    bird.StartARAnimation(20);
    ASSERT_EQ(s.strays(), std::vector<std::string>{"out of bounds! (0.00, 0.00, 20.00)"}) << "in the first pass";
    EXPECT_TRUE(bird.isBusy);
    const Vec3 home = bird.initialPosition;
    const float away = glm::distance(home, bird.game_object().local_position());

    // Frames from here start at +0 s; the one that starts at +1.5 s is the 91st.
    s.f.frames(90);
    EXPECT_FLOAT_EQ(BirdScene::forward(bird), 0.3f);
    EXPECT_FLOAT_EQ(BirdScene::turn(bird), -1.0f);
    s.f.frames(1);
    EXPECT_FLOAT_EQ(BirdScene::forward(bird), 0.2f) << "ReturnWalk at 1.5 s";
    EXPECT_FLOAT_EQ(BirdScene::turn(bird), 0.0f);
    EXPECT_TRUE(bird.isBusy);
    const Vec3 facing = bird.game_object().forward();
    const Vec3 to_home = glm::normalize(home - bird.game_object().local_position());
    EXPECT_GT(glm::dot(facing, to_home), 0.9f) << "the hard turn faced it home";

    s.f.frames(119);
    EXPECT_FLOAT_EQ(BirdScene::forward(bird), 0.2f);
    EXPECT_TRUE(bird.isBusy) << "the pass at 3 s acts on no draw";
    s.f.frames(1);
    EXPECT_FLOAT_EQ(BirdScene::forward(bird), 0.1f) << "FinishTurn at 3.5 s";
    EXPECT_FLOAT_EQ(BirdScene::turn(bird), 0.0f);
    EXPECT_FALSE(bird.isBusy);
    EXPECT_LT(glm::distance(home, bird.game_object().local_position()), away - 1.5f);
    EXPECT_EQ(s.strays().size(), 1u) << "no second return while busy";
}

TEST(CassowaryBounds, AStrayBirdBusyTurningIsSentBackAtTheFirstCheckAfterItIsFree) {
    BirdScene s;
    auto& bird = s.add_bird<CassowaryCharacterVuforia>(Vec3(0, 0, 0));
    s.f.frames(3);
    // A turn under way, as a draw of 2 or 3 starts it: busy, free again in 0.5 s.
    bird.isBusy = true;
    bird.Move(0.2f, 0.5f);
    bird.invoke("FinishTurn", 0.5);
    bird.StartARAnimation(20);
    EXPECT_TRUE(s.strays().empty()) << "busy: the first pass does not send it back";
    s.f.frames(31);
    EXPECT_FALSE(bird.isBusy);
    EXPECT_FLOAT_EQ(BirdScene::forward(bird), 0.1f);
    EXPECT_TRUE(s.strays().empty()) << "free, but not checked again yet";
    s.f.frames(59);
    EXPECT_TRUE(s.strays().empty());
    s.f.frames(1);
    EXPECT_EQ(s.strays().size(), 1u) << "the pass at 1.5 s";
    EXPECT_TRUE(bird.isBusy);
    EXPECT_FLOAT_EQ(BirdScene::forward(bird), 0.3f);
    EXPECT_FLOAT_EQ(BirdScene::turn(bird), -1.0f);
}

TEST(CassowaryJump, NothingHappensWhileTheBirdsOwnGroundFlagIsOff) {
    BirdScene s;
    auto& bird = s.add_bird<CassowaryCharacterVuforia>(Vec3(0, 0, 0));
    s.f.frames(5);
    Animator& a = *bird.cassowaryAnimator;
    // The fixed steps set the controller's flag and root motion, not the bird's flag.
    ASSERT_TRUE(a.GetBool("IsGrounded"));
    ASSERT_TRUE(a.applyRootMotion);
    ASSERT_FALSE(bird.IsGrounded);
    bird.Jump();
    EXPECT_FALSE(bird.jumpUp);
    EXPECT_FALSE(a.GetBool("Jump"));
    s.f.frames(2);
    EXPECT_EQ(a.GetCurrentAnimatorStateInfo(0).name, "Idle");

    bird.IsGrounded = true;  // as a scene may set it
    bird.Jump();
    EXPECT_TRUE(bird.jumpUp);
    EXPECT_TRUE(a.GetBool("Jump"));
    s.f.frames(1);
    EXPECT_EQ(a.GetNextAnimatorStateInfo(0).name, "Jump");
}

TEST(CassowaryPlaced, ThePlacedBirdStandsAheadOfTheCameraAndTurnsBackAtOnceWhenBeyondItsArea) {
    struct Case {
        const char* locale;
        int distance;
        std::vector<std::string> strays;
    };
    const Case cases[] = {
        {"en-US", 3, {}},
        {"en-US", 12, {"out of bounds! (0.00, 0.25, 12.00)"}},
        {"de-DE", 12, {"out of bounds! (0.00, 0.25, 12.00)"}},  // a point whatever the culture
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.locale) + " " + std::to_string(c.distance));
        BirdScene s;
        s.f.device.set_culture(Culture::from_name(c.locale));
        auto& bird = s.add_bird<CassowaryCharacterVuforia>(Vec3(0.5f, 0.25f, 1));
        s.f.frames(3);
        EXPECT_FLOAT_EQ(BirdScene::forward(bird), 0) << "it waits";
        bird.StartARAnimation(c.distance);
        const Vec3 at = bird.game_object().position();
        EXPECT_FLOAT_EQ(at.x, 0);
        EXPECT_FLOAT_EQ(at.y, 0.25f) << "its own height";
        EXPECT_FLOAT_EQ(at.z, static_cast<float>(c.distance));
        EXPECT_EQ(bird.initialPosition, Vec3(0.5f, 0.25f, 1)) << "home stays where it stood";
        EXPECT_EQ(s.strays(), c.strays);
    }
}

TEST(CassowaryWander, TheWanderingBirdStartsBothCyclesAtItsStartAndKeepsToItsValues) {
    BirdScene s;
    auto& bird = s.add_bird<CassowaryCharacter>(Vec3(0, 0, 5), 3);
    s.f.frames(1);
    EXPECT_EQ(bird.initialPosition, Vec3(0, 0, 5));
    EXPECT_EQ(bird.arCamera.get(), &s.f.object("ARCamera"));
    EXPECT_EQ(bird.cassowaryGO.get(), &bird.game_object());
    // Two minutes of wandering: only the values of the draws and of the return.
    const std::vector<std::pair<float, float>> allowed = {{0, 0}, {0.2f, 0}, {0.2f, 0.5f}, {0.2f, -0.5f},
                                                          {0.1f, 0}, {0.3f, -1}};
    for (int i = 0; i < 120 * 60; ++i) {
        s.f.frames(1);
        const std::pair<float, float> v{BirdScene::forward(bird), BirdScene::turn(bird)};
        ASSERT_NE(std::find(allowed.begin(), allowed.end(), v), allowed.end()) << v.first << " " << v.second;
    }
    EXPECT_FALSE(s.strays().empty()) << "a bird on a small area strays in two minutes";
    EXPECT_TRUE(s.f.errors().empty());
}

TEST(CassowaryFaults, ABirdWithoutAnAnimatorNamesItselfInOneError) {
    BirdScene s;
    auto& bird = s.f.engine->create_object("Lonely");
    bird.set_active(false);
    bird.add_component<CassowaryCharacter>();
    bird.set_active(true);
    s.f.frames(120);
    const auto errors = s.f.errors();
    ASSERT_FALSE(errors.empty());
    EXPECT_NE(errors[0].find("CassowaryCharacter on \"Lonely\": the object has no Animator"), std::string::npos)
        << errors[0];
    EXPECT_LE(errors.size(), 3u) << "each cycle and the fixed step once, not once a step";
}

TEST(CasMovement, PushesTheBodyAlongItsOwnXAxisAndNamesAnObjectWithoutOne) {
    BirdScene s;
    auto& pushed = s.f.engine->create_object("Pushed");
    pushed.set_active(false);
    pushed.set_local_euler_angles(Vec3(0, 90, 0));
    pushed.add_component<Rigidbody>().useGravity = false;
    pushed.add_component<casMovement>();
    pushed.set_active(true);
    auto& bare = s.f.engine->create_object("Bare");
    bare.add_component<casMovement>();
    s.f.frames(60);
    const Vec3 v = pushed.get_component<Rigidbody>()->velocity;
    ASSERT_GT(glm::length(v), 0.0f);
    EXPECT_GT(glm::dot(glm::normalize(v), pushed.right()), 0.999f);
    // speed x frame time each frame, a force spread over one fixed step of 0.02 s on a body
    // of mass 1: about 10 x 0.02 in one second.
    EXPECT_NEAR(glm::length(v), 0.2f, 0.01f);
    const auto errors = s.f.errors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("casMovement on \"Bare\": the object has no Rigidbody"), std::string::npos) << errors[0];
}

}  // namespace
}  // namespace lbar::creatures

// Rigid bodies at the fixed step: gravity, the force modes, drag, spin, and the
// bodies that must stay put.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "platform/physics/physics_types.h"
#include "platform/physics/rigidbody.h"
#include "support/engine_fixture.h"

namespace lbar {
namespace {

constexpr double kDt = 0.02;
constexpr int kStepsPerSecond = 50;

void expect_near(const Vec3& got, const Vec3& want, float tolerance = 1e-4f) {
    EXPECT_NEAR(got.x, want.x, tolerance);
    EXPECT_NEAR(got.y, want.y, tolerance);
    EXPECT_NEAR(got.z, want.z, tolerance);
}

class RigidbodyTest : public ::testing::Test {
protected:
    RigidbodyTest() {
        if (!engine().types().find("Rigidbody")) register_physics_types(engine().types());
    }
    Engine& engine() { return *fixture.engine; }
    Rigidbody& body(const char* name, const Vec3& position = Vec3(0)) {
        GameObject& o = engine().create_object(name);
        o.set_position(position);
        return o.add_component<Rigidbody>();
    }
    void steps(int n) {
        for (int i = 0; i < n; ++i) step_physics(engine(), kDt);
    }

    testing::EngineFixture fixture;
};

// After n steps of semi-implicit Euler from rest: v = n g dt, y = y0 + g dt^2 n(n+1)/2
// (explicit Euler would give n(n-1)/2).
TEST_F(RigidbodyTest, FallsUnderGravityForOneSecondOfEngineFixedSteps) {
    // The module session registered the physics step on this engine.
    int fixed_steps = 0;
    engine().add_fixed_step_system([&](double dt) {
        EXPECT_DOUBLE_EQ(dt, kDt);
        ++fixed_steps;
    });
    Rigidbody& falling = body("Falling", {1, 10, 2});
    Rigidbody& spinning = body("Spinning");
    spinning.useGravity = false;
    spinning.angularVelocity = {0, std::numbers::pi_v<float> / 2, 0};  // a quarter turn a second

    while (fixed_steps < kStepsPerSecond) fixture.frames(1);

    const float n = kStepsPerSecond;
    const float g = kGravity.y;
    const float dt = static_cast<float>(kDt);
    expect_near(falling.velocity, {0, n * g * dt, 0});
    expect_near(falling.game_object().position(), {1, 10 + g * dt * dt * n * (n + 1) / 2, 2});
    expect_near(spinning.game_object().position(), Vec3(0));
    expect_near(spinning.game_object().forward(), {1, 0, 0});
    expect_near(spinning.game_object().up(), {0, 1, 0});
}

struct ForceCase {
    const char* name;
    ForceMode mode;
    bool every_step;  // applied before each step, or once before the first
    float velocity;   // after one second
    float distance;
};

// mass 2, a push of 4 along x for one second. Spread over the steps, the push moves
// the body by a dt^2 n(n+1)/2 = 0.51 a.
const ForceCase kForceCases[] = {
    {"force", ForceMode::Force, true, 2, 1.02f},
    {"acceleration ignores mass", ForceMode::Acceleration, true, 4, 2.04f},
    {"impulse", ForceMode::Impulse, false, 2, 2},
    {"velocity change ignores mass", ForceMode::VelocityChange, false, 4, 4},
};

TEST_F(RigidbodyTest, ForceModes) {
    for (const ForceCase& c : kForceCases) {
        SCOPED_TRACE(c.name);
        Rigidbody& b = body(c.name);
        b.mass = 2;
        b.useGravity = false;
        for (int i = 0; i < kStepsPerSecond; ++i) {
            if (c.every_step || i == 0) b.AddForce({4, 0, 0}, c.mode);
            if (i == 0 && !c.every_step) {
                EXPECT_NEAR(b.velocity.x, c.velocity, 1e-5f) << "takes effect at once";
            }
            step_physics(engine(), kDt);
        }
        expect_near(b.velocity, {c.velocity, 0, 0});
        expect_near(b.game_object().position(), {c.distance, 0, 0});
        engine().destroy_immediate(b.game_object());
    }
}

TEST_F(RigidbodyTest, AccumulatedForcesLastOneStep) {
    Rigidbody& b = body("B");
    b.useGravity = false;
    b.AddForce({1, 0, 0});
    b.AddForce({1, 0, 0});
    b.AddForce({0, 3, 0}, ForceMode::Acceleration);
    b.AddTorque({0, 0, 5});
    steps(3);
    const float dt = static_cast<float>(kDt);
    expect_near(b.velocity, {2 * dt, 3 * dt, 0});
    expect_near(b.angularVelocity, {0, 0, 5 * dt});
}

TEST_F(RigidbodyTest, TorqueSpinsTheBody) {
    Rigidbody& b = body("B");
    b.useGravity = false;
    b.mass = 2;
    b.AddTorque({std::numbers::pi_v<float>, 0, 0}, ForceMode::Impulse);  // a quarter turn a second about x
    expect_near(b.angularVelocity, {std::numbers::pi_v<float> / 2, 0, 0});
    steps(kStepsPerSecond);
    expect_near(b.game_object().position(), Vec3(0));
    expect_near(b.game_object().forward(), {0, -1, 0});  // +z turned a quarter about +x
}

// v_k = v0 q^k with q = 1 / (1 + drag dt); the body travels dt (v_1 + ... + v_n).
TEST_F(RigidbodyTest, DragSlowsTheBody) {
    Rigidbody& b = body("B");
    b.useGravity = false;
    b.drag = 2;
    b.velocity = {10, 0, 0};
    steps(kStepsPerSecond);
    const double q = 1 / (1 + 2 * kDt);
    const double n = kStepsPerSecond;
    expect_near(b.velocity, {static_cast<float>(10 * std::pow(q, n)), 0, 0});
    expect_near(b.game_object().position(),
                {static_cast<float>(kDt * 10 * q * (1 - std::pow(q, n)) / (1 - q)), 0, 0});
}

TEST_F(RigidbodyTest, KinematicDisabledAndInactiveBodiesStayPut) {
    Rigidbody& kinematic = body("Kinematic", {1, 2, 3});
    kinematic.isKinematic = true;
    Rigidbody& disabled = body("Disabled", {1, 2, 3});
    disabled.set_enabled(false);
    Rigidbody& inactive = body("Inactive", {1, 2, 3});
    inactive.game_object().set_active(false);
    for (Rigidbody* b : {&kinematic, &disabled, &inactive}) {
        b->velocity = {1, 0, 0};
        b->angularVelocity = {0, 1, 0};
        b->AddForce({0, 100, 0});
    }
    steps(kStepsPerSecond);
    for (Rigidbody* b : {&kinematic, &disabled, &inactive}) {
        SCOPED_TRACE(b->game_object().name());
        expect_near(b->game_object().position(), {1, 2, 3});
        expect_near(b->game_object().forward(), {0, 0, 1});
        expect_near(b->velocity, {1, 0, 0});
    }
}

TEST_F(RigidbodyTest, MovePositionTakesEffectAtTheNextStep) {
    Rigidbody& kinematic = body("Kinematic");
    kinematic.isKinematic = true;
    Rigidbody& dynamic = body("Dynamic");
    dynamic.velocity = {0, 1, 0};
    for (Rigidbody* b : {&kinematic, &dynamic}) {
        b->MovePosition({5, 0, 0});
        expect_near(b->game_object().position(), Vec3(0));
    }
    steps(1);
    for (Rigidbody* b : {&kinematic, &dynamic}) expect_near(b->game_object().position(), {5, 0, 0});
    // The dynamic body keeps its velocity (and gravity's step) and moves on from there.
    const float dt = static_cast<float>(kDt);
    const float v1 = 1 + kGravity.y * dt;
    expect_near(dynamic.velocity, {0, v1, 0});
    steps(1);
    expect_near(kinematic.game_object().position(), {5, 0, 0});
    expect_near(dynamic.game_object().position(), {5, (v1 + kGravity.y * dt) * dt, 0});
}

TEST_F(RigidbodyTest, ChildBodyMovesInWorldSpace) {
    GameObject& parent = engine().create_object("Parent");
    parent.set_local_position({0, 5, 0});
    parent.set_local_euler_angles({0, 90, 0});
    parent.set_local_scale(Vec3(2));
    GameObject& child = engine().create_object("Child", &parent);
    auto& b = child.add_component<Rigidbody>();
    b.useGravity = false;
    b.velocity = {0, 0, 1};  // world +z, whatever the parent's pose
    steps(kStepsPerSecond);
    expect_near(child.position(), {0, 5, 1});
}

}  // namespace
}  // namespace lbar

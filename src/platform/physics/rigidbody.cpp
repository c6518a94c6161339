/*
 * Gathers pushes on a body between fixed steps and turns them into motion when a step runs. Force
 * and acceleration modes fill accumulators that integrate consumes and clears, while impulse and
 * velocity-change modes alter the velocities at once. Waking puts a body on the engine's
 * PhysicsSystem list, destruction takes it off, and each step integrates the listed bodies that
 * are active and enabled.
 */
#include "platform/physics/rigidbody.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/engine.h"

namespace lbar {

namespace {
// A zero or negative mass would make forces infinite.
constexpr float kMinMass = 1e-7f;
}  // namespace

float Rigidbody::effective_mass() const { return std::max(mass, kMinMass); }

void Rigidbody::AddForce(const Vec3& force, ForceMode mode) {
    switch (mode) {
        case ForceMode::Force: force_ += force; break;
        case ForceMode::Acceleration: acceleration_ += force; break;
        case ForceMode::Impulse: velocity += force / effective_mass(); break;
        case ForceMode::VelocityChange: velocity += force; break;
    }
}

void Rigidbody::AddTorque(const Vec3& torque, ForceMode mode) {
    switch (mode) {
        case ForceMode::Force: torque_ += torque; break;
        case ForceMode::Acceleration: angular_acceleration_ += torque; break;
        case ForceMode::Impulse: angularVelocity += torque / effective_mass(); break;
        case ForceMode::VelocityChange: angularVelocity += torque; break;
    }
}

void Rigidbody::MovePosition(const Vec3& position) { move_to_ = position; }

void Rigidbody::integrate(float dt) {
    GameObject& o = game_object();
    if (!isKinematic) {
        // Semi-implicit Euler: the new velocity moves the body.
        const float m = effective_mass();
        const Vec3 gravity = useGravity ? kGravity : Vec3(0.0f);
        velocity += (force_ / m + acceleration_ + gravity) * dt;
        // Dividing keeps the factor above 0 and at most 1, so strong drag slows a body but cannot
        // reverse it: drag 2 with a dt of 0.5 halves the velocity.
        velocity *= 1.0f / (1.0f + std::max(drag, 0.0f) * dt);
        angularVelocity += (torque_ / m + angular_acceleration_) * dt;
        if (!move_to_) o.set_position(o.position() + velocity * dt);
        const float angle = glm::length(angularVelocity) * dt;
        // Normalising a zero angular velocity would put NaN into the rotation, so a body that is
        // not spinning skips this.
        if (angle > 0)
            o.set_rotation(glm::normalize(glm::angleAxis(angle, glm::normalize(angularVelocity)) * o.rotation()));
    }
    if (move_to_) o.set_position(*move_to_);
    move_to_.reset();
    // Cleared for kinematic bodies too, so pushes received meanwhile do not all act at once when
    // isKinematic is turned off.
    force_ = acceleration_ = torque_ = angular_acceleration_ = Vec3(0.0f);
}

namespace {

// The engine's rigid bodies, in the order they woke: a fixed step moves them without
// walking the scene.
class PhysicsSystem : public EngineSystem {
public:
    explicit PhysicsSystem(Engine& engine) {
        engine.add_fixed_step_system([this](double dt) { step(dt); });
    }
    // A body listed twice would be integrated twice in one step.
    void add(Rigidbody& b) {
        if (std::find(bodies_.begin(), bodies_.end(), &b) == bodies_.end()) bodies_.push_back(&b);
    }
    void remove(const Rigidbody& b) { std::erase(bodies_, &b); }

    void step(double dt) {
        // A copy: a body's move must not disturb the list.
        moving_ = bodies_;
        for (Rigidbody* b : moving_)
            if (!b->destroyed() && b->is_active_and_enabled()) b->integrate(static_cast<float>(dt));
    }
private:
    std::vector<Rigidbody*> bodies_;
    std::vector<Rigidbody*> moving_;
};

}  // namespace

void Rigidbody::awake() { engine().system<PhysicsSystem>().add(*this); }
void Rigidbody::on_destroy() { engine().system<PhysicsSystem>().remove(*this); }

void step_physics(Engine& engine, double dt) { engine.system<PhysicsSystem>().step(dt); }

// Fetching the system is enough: its constructor hooks step to the engine's fixed steps.
void register_physics(Engine& engine) { engine.system<PhysicsSystem>(); }

}  // namespace lbar

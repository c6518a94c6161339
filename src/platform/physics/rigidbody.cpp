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
        velocity *= 1.0f / (1.0f + std::max(drag, 0.0f) * dt);
        angularVelocity += (torque_ / m + angular_acceleration_) * dt;
        if (!move_to_) o.set_position(o.position() + velocity * dt);
        const float angle = glm::length(angularVelocity) * dt;
        if (angle > 0)
            o.set_rotation(glm::normalize(glm::angleAxis(angle, glm::normalize(angularVelocity)) * o.rotation()));
    }
    if (move_to_) o.set_position(*move_to_);
    move_to_.reset();
    force_ = acceleration_ = torque_ = angular_acceleration_ = Vec3(0.0f);
}

void step_physics(Engine& engine, double dt) {
    // Gathered first: moving a body must not disturb the walk.
    std::vector<Rigidbody*> bodies;
    engine.visit_objects([&](GameObject& o) {
        if (!o.active_in_hierarchy()) return;
        for (const auto& c : o.components())
            if (auto* b = dynamic_cast<Rigidbody*>(c.get()); b && b->is_active_and_enabled()) bodies.push_back(b);
    });
    for (Rigidbody* b : bodies) b->integrate(static_cast<float>(dt));
}

void register_physics(Engine& engine) {
    engine.add_fixed_step_system([&engine](double dt) { step_physics(engine, dt); });
}

}  // namespace lbar

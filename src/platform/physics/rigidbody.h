#pragma once
// Rigid bodies moved at every fixed step. Bodies do not collide with anything: forces,
// gravity and drag move them, and kinematic bodies move only when told to.
#include <optional>

#include "platform/component.h"
#include "platform/math.h"

namespace lbar {

class Engine;

inline const Vec3 kGravity{0.0f, -9.81f, 0.0f};

enum class ForceMode {
    Force,           // mass x distance / time^2, spread over the next step
    Acceleration,    // distance / time^2, spread over the next step, whatever the mass
    Impulse,         // mass x distance / time, at once
    VelocityChange,  // distance / time, at once, whatever the mass
};

class Rigidbody : public Component {
public:
    // Field names are the ones content uses.
    float mass = 1;
    float drag = 0;
    bool useGravity = true;
    bool isKinematic = false;
    Vec3 velocity{0.0f, 0.0f, 0.0f};         // world units per second
    Vec3 angularVelocity{0.0f, 0.0f, 0.0f};  // world axis, radians per second

    void AddForce(const Vec3& force, ForceMode mode = ForceMode::Force);
    // The body's inertia is taken as its mass about every axis.
    void AddTorque(const Vec3& torque, ForceMode mode = ForceMode::Force);
    // Puts the body at `position` (world) at the next fixed step, kinematic or not;
    // its velocity is kept.
    void MovePosition(const Vec3& position);

    void awake() override;
    void on_destroy() override;

    // One fixed step of this body.
    void integrate(float dt);

private:
    float effective_mass() const;

    Vec3 force_{0.0f, 0.0f, 0.0f};         // accumulated over the step, as acceleration x mass
    Vec3 acceleration_{0.0f, 0.0f, 0.0f};  // accumulated, independent of mass
    Vec3 torque_{0.0f, 0.0f, 0.0f};
    Vec3 angular_acceleration_{0.0f, 0.0f, 0.0f};
    std::optional<Vec3> move_to_;
};

// One fixed step of every active, enabled body, in the order they woke: bodies join
// the engine's list as they wake and leave it when destroyed, so no step walks the
// scene.
void step_physics(Engine& engine, double dt);
// Runs step_physics at each fixed step of the engine. Call once per engine.
void register_physics(Engine& engine);

}  // namespace lbar

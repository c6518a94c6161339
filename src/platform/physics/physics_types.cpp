/*
 * Binds the two collider shapes and the rigid body to the type registry, each under a string name
 * with pointers to its public fields; a field added to one of these classes stays unknown to the
 * registry until it is listed here.
 */
#include "platform/physics/physics_types.h"

#include "platform/physics/colliders.h"
#include "platform/physics/rigidbody.h"

namespace lbar {

void register_physics_types(TypeRegistry& types) {
    // The shared fields are members of Collider; naming the type lets them convert.
    types.add<BoxCollider>("BoxCollider")
        .field<Vec3>("center", &BoxCollider::center)
        .field("size", &BoxCollider::size)
        .field<bool>("isTrigger", &BoxCollider::isTrigger);
    types.add<SphereCollider>("SphereCollider")
        .field<Vec3>("center", &SphereCollider::center)
        .field("radius", &SphereCollider::radius)
        .field<bool>("isTrigger", &SphereCollider::isTrigger);
    // The accumulated forces and the pending move are private step state and stay out.
    types.add<Rigidbody>("Rigidbody")
        .field("mass", &Rigidbody::mass)
        .field("drag", &Rigidbody::drag)
        .field("useGravity", &Rigidbody::useGravity)
        .field("isKinematic", &Rigidbody::isKinematic)
        .field("velocity", &Rigidbody::velocity)
        .field("angularVelocity", &Rigidbody::angularVelocity);
}

}  // namespace lbar

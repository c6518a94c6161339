/*
 * Fills a TypeRegistry with the creature components, binding text names to members so that fields
 * can be reached and operations called by name. The cassowary and dinosaur types come from
 * registration functions of their own, while the two boid types are described here. Nothing is
 * kept between calls, since the result goes into the registry passed in.
 */
#include "creatures/register_creature_types.h"

#include "creatures/boid_creature.h"
#include "creatures/boid_script.h"
#include "creatures/cassowary_character.h"
#include "creatures/random_animator.h"
#include "platform/registry.h"
#include "platform/value_codec.h"

namespace lbar::creatures {

namespace {

void register_flock_types(TypeRegistry& types) {
    types.add<BoidCreature>("BoidCreature")
        .field("velocity", &BoidCreature::velocity)
        .field("maxSpeed", &BoidCreature::maxSpeed)
        .field("id", &BoidCreature::id)
        .op("SetNewID", &BoidCreature::SetNewID);

    // memberCount is a method and not stored data, so a lambda wraps its result in a Value, where
    // the other names bind straight to members.
    types.add<BoidScript>("BoidScript")
        .field("otherBoidObjects", &BoidScript::otherBoidObjects)
        .field("objectsToAvoid", &BoidScript::objectsToAvoid)
        .field("flockCenter", &BoidScript::flockCenter)
        .field("cohesionRadius", &BoidScript::cohesionRadius)
        .field("cohesionForce", &BoidScript::cohesionForce)
        .field("directionForce", &BoidScript::directionForce)
        .field("avoidanceRadius", &BoidScript::avoidanceRadius)
        .field("avoidanceForce", &BoidScript::avoidanceForce)
        .field("centerEnabled", &BoidScript::centerEnabled)
        .field("directionEnabled", &BoidScript::directionEnabled)
        .field("avoidance", &BoidScript::avoidance)
        .computed("memberCount", [](const BoidScript& b) { return Value(b.memberCount()); })
        .op("CohesionBehavior", &BoidScript::CohesionBehavior);
}

}  // namespace

void register_creature_types(TypeRegistry& types) {
    register_cassowary_types(types);
    register_dinosaur_types(types);
    register_flock_types(types);
}

}  // namespace lbar::creatures

#pragma once
#include "platform/registry.h"

namespace lbar {

// BoxCollider, SphereCollider and Rigidbody, with every field.
void register_physics_types(TypeRegistry& types);

}  // namespace lbar

#pragma once
// The creature behaviours' component types, in one list.
namespace lbar {
class TypeRegistry;
}

namespace lbar::creatures {

void register_creature_types(TypeRegistry& types);

}  // namespace lbar::creatures

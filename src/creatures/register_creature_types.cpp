#include "creatures/register_creature_types.h"

#include "creatures/cassowary_character.h"
#include "creatures/random_animator.h"

namespace lbar::creatures {

void register_creature_types(TypeRegistry& types) {
    register_cassowary_types(types);
    register_dinosaur_types(types);
}

}  // namespace lbar::creatures

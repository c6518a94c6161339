#include "creatures/register_creature_types.h"

#include "creatures/random_animator.h"

namespace lbar::creatures {

void register_creature_types(TypeRegistry& types) {
    register_dinosaur_types(types);
}

}  // namespace lbar::creatures

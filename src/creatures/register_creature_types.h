/*
 * Declares the one call that registers all creature types together.
 */
#pragma once
#include "platform/registry.h"

namespace lbar::creatures {

void register_creature_types(TypeRegistry& types);

}  // namespace lbar::creatures

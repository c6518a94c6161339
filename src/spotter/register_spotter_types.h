/*
 * Declares the call that adds the spotter components to a type registry.
 */
#pragma once
#include "platform/registry.h"

namespace lbar::spotter {

void register_spotter_types(TypeRegistry& types);

}  // namespace lbar::spotter

#pragma once
#include "platform/registry.h"

namespace lbar {

// The engine layer's own component types.
void register_platform_types(TypeRegistry& types);

}  // namespace lbar

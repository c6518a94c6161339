#pragma once
#include "platform/registry.h"

namespace lbar::geo {

// The component types of the geo-anchored AR core.
void register_geo_types(TypeRegistry& types);

}  // namespace lbar::geo

#pragma once
#include "platform/registry.h"

namespace lbar::geo {

// The stop screen, the intro's play button, the small geo helpers, the viewing timer
// and the launcher of the experience after the intro.
void register_stop_types(TypeRegistry& types);

}  // namespace lbar::geo

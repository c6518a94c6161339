#pragma once
#include "platform/registry.h"

namespace lbar::geo {

// The setup panel's component types: LBARDebug and LBARDebugDemo.
void register_setup_types(TypeRegistry& types);

}  // namespace lbar::geo

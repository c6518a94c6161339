/*
 * Declares the one call that adds the shell's components to a registry.
 */
#pragma once
#include "platform/registry.h"

namespace lbar::shell {

void register_shell_types(TypeRegistry& types);

}  // namespace lbar::shell

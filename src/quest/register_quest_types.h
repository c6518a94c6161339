/*
 * Declares the call that takes a type registry for the quest module.
 */
#pragma once
#include "platform/registry.h"

namespace lbar::quest {

void register_quest_types(TypeRegistry& types);

}  // namespace lbar::quest

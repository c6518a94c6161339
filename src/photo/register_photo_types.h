/*
 * Declares the call that adds the photo component types to a registry.
 */
#pragma once
#include "platform/registry.h"

namespace lbar::photo {

void register_photo_types(TypeRegistry& types);

}  // namespace lbar::photo

#pragma once
// The host's lbar_options, checked and turned into the live module's set-up.
#include "api/api_module.h"
#include "lbar/lbar.h"

namespace lbar::api {

// The defaults lbar_options_init gives.
lbar_options default_options();

// Throws ApiError (LBAR_ERROR_ARGUMENT) naming the field and what is wrong with it.
CreateSetup read_options(const lbar_options* options);

}  // namespace lbar::api

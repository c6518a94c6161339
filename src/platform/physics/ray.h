#pragma once
// Ray lives with the engine layer's shared math so that rendering can use it too.
#include "platform/ray.h"

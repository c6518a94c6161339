#ifndef LBAR_PLATFORM_RAY_H
#define LBAR_PLATFORM_RAY_H
// A half-line in world space, shared by physics queries and camera picking.
#include "platform/math.h"

namespace lbar {

struct Ray {
    Vec3 origin{0.0f, 0.0f, 0.0f};
    Vec3 direction{0.0f, 0.0f, 1.0f};  // need not be unit length; queries normalise it

    Vec3 point_at(float distance) const { return origin + normalized(direction) * distance; }
};

}  // namespace lbar

#endif  // LBAR_PLATFORM_RAY_H

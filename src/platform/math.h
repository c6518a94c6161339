#pragma once
// Vector and rotation helpers with the engine's conventions: left-handed frame
// (+X right/east, +Y up, +Z forward/north), Euler angles in degrees applied about Z,
// then X, then Y, read back in [0, 360).
#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

namespace lbar {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Quat = glm::quat;

inline constexpr float kNormalizeEpsilon = 0.00001f;
inline constexpr float kVectorEqualitySqr = 9.9999994e-11f;

Quat euler_to_quat(const Vec3& degrees);
Vec3 quat_to_euler(const Quat& q);  // each angle in [0, 360)

// v / |v| when |v| > 0.00001, else the zero vector.
Vec3 normalized(const Vec3& v);
// Equal when the squared length of the difference is below 9.9999994e-11.
bool approx_equal(const Vec3& a, const Vec3& b);
bool is_zero(const Vec3& v);
float distance(const Vec3& a, const Vec3& b);
// Unsigned angle in degrees, 0 when either vector is (near) zero.
float angle_between(const Vec3& a, const Vec3& b);
// A rotation whose forward (+Z) is along `forward` and whose up stays as near `up`
// as possible; identity for a zero forward.
Quat look_rotation(const Vec3& forward, const Vec3& up = Vec3(0, 1, 0));
// Wraps degrees into [0, 360).
float wrap_degrees(float deg);

}  // namespace lbar

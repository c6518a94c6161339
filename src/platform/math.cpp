#include "platform/math.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/quaternion.hpp>

namespace lbar {

namespace {
constexpr float kDegToRad = 0.017453292519943295f;
constexpr float kRadToDeg = 57.29577951308232f;
}  // namespace

namespace {
// glm::angleAxis, without the sine and cosine of a zero angle: cos(+-0) is 1 and
// sin(+-0) is the zero itself, so the quaternion is the same to the bit. Most turns
// set a yaw alone.
Quat axis_turn(float radians, const Vec3& axis) {
    const float half = radians * 0.5f;
    if (half == 0.0f) return Quat(1.0f, axis * half);
    return glm::angleAxis(radians, axis);
}
}  // namespace

Quat euler_to_quat(const Vec3& d) {
    const Quat qx = axis_turn(d.x * kDegToRad, Vec3(1, 0, 0));
    const Quat qy = axis_turn(d.y * kDegToRad, Vec3(0, 1, 0));
    const Quat qz = axis_turn(d.z * kDegToRad, Vec3(0, 0, 1));
    return qy * qx * qz;  // Z first, then X, then Y
}

float wrap_degrees(float deg) {
    float r = std::fmod(deg, 360.0f);
    if (r < 0) r += 360.0f;
    if (r >= 360.0f) r -= 360.0f;
    return r + 0.0f;  // no -0
}

Vec3 quat_to_euler(const Quat& q) {
    // R = Ry * Rx * Rz; glm matrices are column-major: m[col][row].
    const glm::mat3 m = glm::mat3_cast(glm::normalize(q));
    const float r12 = m[2][1];
    const float sx = std::clamp(-r12, -1.0f, 1.0f);
    float x = std::asin(sx);
    float y = 0;
    float z = 0;
    if (std::abs(sx) < 0.9999995f) {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        // Gimbal lock: fold the roll into the yaw.
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0;
    }
    return {wrap_degrees(x * kRadToDeg), wrap_degrees(y * kRadToDeg), wrap_degrees(z * kRadToDeg)};
}

Vec3 normalized(const Vec3& v) {
    const float len = glm::length(v);
    return len > kNormalizeEpsilon ? v / len : Vec3(0);
}

bool approx_equal(const Vec3& a, const Vec3& b) {
    const Vec3 d = a - b;
    return glm::dot(d, d) < kVectorEqualitySqr;
}

bool is_zero(const Vec3& v) { return approx_equal(v, Vec3(0)); }

float distance(const Vec3& a, const Vec3& b) { return glm::length(a - b); }

float angle_between(const Vec3& a, const Vec3& b) {
    const float denom = std::sqrt(glm::dot(a, a) * glm::dot(b, b));
    if (denom < 1e-15f) return 0;
    const float c = std::clamp(glm::dot(a, b) / denom, -1.0f, 1.0f);
    return std::acos(c) * kRadToDeg;
}

Quat look_rotation(const Vec3& forward, const Vec3& up) {
    const Vec3 f = normalized(forward);
    if (is_zero(f)) return Quat(1, 0, 0, 0);
    Vec3 right = glm::cross(up, f);
    if (glm::dot(right, right) < 1e-12f) {
        // Forward parallel to up: pick any right that is perpendicular.
        right = glm::cross(std::abs(f.y) < 0.99f ? Vec3(0, 1, 0) : Vec3(1, 0, 0), f);
    }
    right = glm::normalize(right);
    const Vec3 u = glm::cross(f, right);
    glm::mat3 m;
    m[0] = right;
    m[1] = u;
    m[2] = f;
    return glm::normalize(glm::quat_cast(m));
}

}  // namespace lbar

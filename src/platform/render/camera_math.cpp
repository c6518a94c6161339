/*
 * Maps points between world, viewport and screen space for a perspective camera. Going out, a
 * point is rotated into camera space and divided by its depth; coming back, a direction with z = 1
 * is scaled by the depth and rotated into the world. Screen functions are thin steps over the
 * viewport ones, so both share the same field of view and aspect maths.
 */
#include "platform/render/camera_math.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/quaternion.hpp>

namespace lbar {

namespace {

float tan_half_fov(const CameraView& cam) { return std::tan(glm::radians(cam.fov_y_degrees) * 0.5f); }

// At least 1, so the divisions by width and height stay finite for a camera whose size is unset.
float screen_width(const CameraView& cam) { return static_cast<float>(std::max(cam.width, 1)); }
float screen_height(const CameraView& cam) { return static_cast<float>(std::max(cam.height, 1)); }

// Camera-space direction (z = 1) under a viewport point.
Vec3 viewport_direction(const CameraView& cam, Vec2 viewport) {
    const float ty = tan_half_fov(cam);
    const float tx = ty * aspect_ratio(cam);
    // Maps 0..1 to -1..1, then to the edges of the view at depth 1. With a 90 degree field of view
    // and a 2:1 screen, viewport (1, 0.5) gives (2, 0, 1).
    return {(viewport.x * 2 - 1) * tx, (viewport.y * 2 - 1) * ty, 1};
}

}  // namespace

float aspect_ratio(const CameraView& cam) { return screen_width(cam) / screen_height(cam); }

Vec3 camera_forward(const CameraView& cam) { return cam.rotation * Vec3(0, 0, 1); }
Vec3 camera_right(const CameraView& cam) { return cam.rotation * Vec3(1, 0, 0); }
Vec3 camera_up(const CameraView& cam) { return cam.rotation * Vec3(0, 1, 0); }

glm::mat4 view_matrix(const CameraView& cam) {
    // The translation applies first, then the inverse rotation. The conjugate is the inverse just
    // for a unit quaternion, hence the normalize.
    return glm::mat4_cast(glm::conjugate(glm::normalize(cam.rotation))) * glm::translate(glm::mat4(1), -cam.position);
}

glm::mat4 projection_matrix(const CameraView& cam) {
    return glm::perspectiveLH_NO(glm::radians(cam.fov_y_degrees), aspect_ratio(cam), cam.near, cam.far);
}

std::optional<Vec3> world_to_viewport(const CameraView& cam, Vec3 world) {
    const Vec3 local = glm::conjugate(glm::normalize(cam.rotation)) * (world - cam.position);
    // Written as a negation so that a NaN depth is rejected too.
    if (!(local.z > 0)) return std::nullopt;
    const float ty = tan_half_fov(cam);
    const float tx = ty * aspect_ratio(cam);
    // Undoes viewport_direction: at 90 degrees on a square screen, local (1, 0, 2) gives x = 0.5 +
    // 0.5 * 1 / 2 = 0.75.
    return Vec3(0.5f + 0.5f * local.x / (local.z * tx), 0.5f + 0.5f * local.y / (local.z * ty), local.z);
}

std::optional<Vec3> world_to_screen(const CameraView& cam, Vec3 world) {
    auto v = world_to_viewport(cam, world);
    if (!v) return std::nullopt;
    return Vec3(v->x * screen_width(cam), v->y * screen_height(cam), v->z);
}

Vec3 viewport_to_world(const CameraView& cam, Vec3 viewport) {
    const Vec3 dir = viewport_direction(cam, {viewport.x, viewport.y});
    // As dir has z = 1, the product lies at depth viewport.z along forward, not at that distance
    // along the ray.
    return cam.position + glm::normalize(cam.rotation) * (dir * viewport.z);
}

Vec3 screen_to_world(const CameraView& cam, Vec3 screen) {
    const Vec2 v = screen_to_viewport(cam, {screen.x, screen.y});
    return viewport_to_world(cam, {v.x, v.y, screen.z});
}

Vec2 screen_to_viewport(const CameraView& cam, Vec2 screen) {
    return {screen.x / screen_width(cam), screen.y / screen_height(cam)};
}

Vec2 viewport_to_screen(const CameraView& cam, Vec2 viewport) {
    return {viewport.x * screen_width(cam), viewport.y * screen_height(cam)};
}

Ray viewport_point_to_ray(const CameraView& cam, Vec2 viewport) {
    const Quat rot = glm::normalize(cam.rotation);
    const Vec3 dir = viewport_direction(cam, viewport);
    // The origin needs dir before it is normalized, since its z of 1 is what puts dir * near on
    // the near plane.
    return {cam.position + rot * (dir * cam.near), glm::normalize(rot * dir)};
}

Ray screen_point_to_ray(const CameraView& cam, Vec2 screen) {
    return viewport_point_to_ray(cam, screen_to_viewport(cam, screen));
}

}  // namespace lbar

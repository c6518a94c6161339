#pragma once
// A camera's view and the conversions between world, viewport and screen points.
// Screen points are in pixels with the origin at the bottom left of the screen
// ((width, height) is the top right); viewport points run from (0, 0) to (1, 1) the
// same way. Where a z goes with them it is the distance along the camera's forward.
#include <optional>

#include <glm/mat4x4.hpp>

#include "platform/math.h"
#include "platform/ray.h"

namespace lbar {

struct CameraView {
    Vec3 position{0, 0, 0};
    Quat rotation{1, 0, 0, 0};
    float fov_y_degrees = 60;  // vertical field of view
    float near = 0.3f;
    float far = 1000;
    int width = 0;  // screen pixels
    int height = 0;
};

// width / height; a zero-sized screen counts as 1 x 1.
float aspect_ratio(const CameraView& cam);
Vec3 camera_forward(const CameraView& cam);
Vec3 camera_right(const CameraView& cam);
Vec3 camera_up(const CameraView& cam);

// World to camera space (camera at the origin looking along +Z, +Y up).
glm::mat4 view_matrix(const CameraView& cam);
// Left-handed perspective; the visible depth range maps to clip z in [-w, w] and clip
// w is the camera-space depth.
glm::mat4 projection_matrix(const CameraView& cam);

// Screen x, y in pixels and z the depth; none for a point at or behind the camera's
// plane. Points nearer than the near plane or off screen still project.
std::optional<Vec3> world_to_screen(const CameraView& cam, Vec3 world);
std::optional<Vec3> world_to_viewport(const CameraView& cam, Vec3 world);
// The point at depth z (distance along forward) under a screen or viewport point.
Vec3 screen_to_world(const CameraView& cam, Vec3 screen);
Vec3 viewport_to_world(const CameraView& cam, Vec3 viewport);
Vec2 screen_to_viewport(const CameraView& cam, Vec2 screen);
Vec2 viewport_to_screen(const CameraView& cam, Vec2 viewport);

// The ray from the camera through a screen (or viewport) point. Its origin is where
// that ray crosses the near plane, so nothing nearer than the camera draws is hit.
Ray screen_point_to_ray(const CameraView& cam, Vec2 screen);
Ray viewport_point_to_ray(const CameraView& cam, Vec2 viewport);

}  // namespace lbar

#include <gtest/gtest.h>

#include <cmath>

#include <glm/geometric.hpp>

#include "platform/math.h"
#include "platform/render/camera_math.h"

namespace lbar {
namespace {

void expect_vec_near(Vec3 a, Vec3 b, float tol = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

CameraView camera(Vec3 position, Vec3 euler) {
    CameraView c;
    c.position = position;
    c.rotation = euler_to_quat(euler);
    c.width = 1080;
    c.height = 2340;
    return c;
}

const Vec3 kEulers[] = {{0, 0, 0}, {0, 90, 0}, {30, 0, 0}, {-20, 135, 10}, {80, 300, 45}, {0, 180, 180}};

TEST(CameraMath, ForwardPointIsTheScreenCentreAndCentreRayIsForward) {
    for (const Vec3& e : kEulers) {
        SCOPED_TRACE(::testing::Message() << e.x << "," << e.y << "," << e.z);
        const CameraView cam = camera({3, 1.5f, -7}, e);
        const Vec3 fwd = cam.rotation * Vec3(0, 0, 1);
        const auto s = world_to_screen(cam, cam.position + fwd * 12.0f);
        ASSERT_TRUE(s.has_value());
        expect_vec_near(*s, {540, 1170, 12}, 1e-2f);

        const Ray ray = screen_point_to_ray(cam, {540, 1170});
        expect_vec_near(ray.direction, fwd, 1e-5f);
        // The origin is on the near plane.
        expect_vec_near(ray.origin, cam.position + fwd * cam.near, 1e-5f);
    }
}

TEST(CameraMath, LeftHandedScreenAxes) {
    // Looking along +Z: +X is right, +Y up. Turned to look along +X: -Z is left.
    const CameraView level = camera({0, 0, 0}, {0, 0, 0});
    const auto right_up = world_to_screen(level, {1, 1, 5});
    ASSERT_TRUE(right_up);
    EXPECT_GT(right_up->x, 540);
    EXPECT_GT(right_up->y, 1170);

    const CameraView east = camera({0, 0, 0}, {0, 90, 0});
    const auto north = world_to_screen(east, {5, 0, 1});
    ASSERT_TRUE(north);
    EXPECT_LT(north->x, 540);  // +Z is to the left when facing +X
    EXPECT_NEAR(north->y, 1170, 1e-3f);
}

TEST(CameraMath, PointsAtOrBehindTheCameraDoNotProject) {
    const CameraView cam = camera({0, 0, 0}, {0, 0, 0});
    EXPECT_FALSE(world_to_screen(cam, {0, 0, -1}));
    EXPECT_FALSE(world_to_screen(cam, {5, 2, 0}));
    EXPECT_FALSE(world_to_viewport(cam, {0, 0, -0.01f}));
    // Nearer than the near plane still projects.
    EXPECT_TRUE(world_to_screen(cam, {0, 0, 0.1f}));
}

TEST(CameraMath, EdgesOfTheScreenMatchTheFieldOfView) {
    CameraView cam = camera({0, 0, 0}, {0, 0, 0});
    cam.fov_y_degrees = 60;
    const Ray top = screen_point_to_ray(cam, {540, 2340});
    EXPECT_NEAR(angle_between(top.direction, {0, 0, 1}), 30, 1e-3f);
    EXPECT_GT(top.direction.y, 0);
    // Horizontally the half-angle follows the aspect: tan(h) = tan(30) * 1080 / 2340.
    const Ray right = screen_point_to_ray(cam, {1080, 1170});
    const float expected = glm::degrees(std::atan(std::tan(glm::radians(30.0f)) * 1080.0f / 2340.0f));
    EXPECT_NEAR(angle_between(right.direction, {0, 0, 1}), expected, 1e-3f);
    EXPECT_GT(right.direction.x, 0);
}

TEST(CameraMath, ConversionsRoundTripAndAgreeWithTheMatrices) {
    const CameraView cam = camera({-2, 4, 9}, {-20, 135, 10});
    const glm::mat4 vp = projection_matrix(cam) * view_matrix(cam);
    // Camera-space offsets: on screen, off screen, nearer than the near plane, far.
    const Vec3 offsets[] = {{1, 2, 5}, {-3, -1, 10}, {12, 0, 4}, {0.05f, 0.02f, 0.5f}, {20, -40, 200}};
    for (const Vec3& offset : offsets) {
        const Vec3 p = cam.position + cam.rotation * offset;
        SCOPED_TRACE(::testing::Message() << p.x << "," << p.y << "," << p.z);
        const auto s = world_to_screen(cam, p);
        ASSERT_TRUE(s);
        expect_vec_near(screen_to_world(cam, *s), p, 1e-3f);

        const glm::vec4 clip = vp * glm::vec4(p, 1);
        EXPECT_NEAR(clip.w, s->z, 1e-3f);  // clip w is the depth
        EXPECT_NEAR((clip.x / clip.w * 0.5f + 0.5f) * 1080, s->x, 0.05f);
        EXPECT_NEAR((clip.y / clip.w * 0.5f + 0.5f) * 2340, s->y, 0.05f);
        // Clip z is inside [-w, w] exactly for depths between near and far.
        EXPECT_EQ(std::abs(clip.z) <= clip.w, offset.z >= cam.near);

        // The ray through the projected point passes through the point.
        const Ray ray = screen_point_to_ray(cam, {s->x, s->y});
        const Vec3 to_p = p - ray.origin;
        EXPECT_NEAR(glm::length(glm::cross(ray.direction, to_p)), 0, 2e-3f);
        EXPECT_GT(glm::dot(ray.direction, to_p), 0);
    }
    const Vec2 v = screen_to_viewport(cam, {270, 585});
    EXPECT_NEAR(v.x, 0.25f, 1e-6f);
    EXPECT_NEAR(v.y, 0.25f, 1e-6f);
    const Vec2 back = viewport_to_screen(cam, v);
    EXPECT_NEAR(back.x, 270, 1e-3f);
    EXPECT_NEAR(back.y, 585, 1e-3f);
}

TEST(CameraMath, ProjectionMapsNearAndFarToTheClipRange) {
    CameraView cam = camera({0, 0, 0}, {0, 0, 0});
    const glm::mat4 p = projection_matrix(cam);
    const glm::vec4 n = p * glm::vec4(0, 0, cam.near, 1);
    const glm::vec4 f = p * glm::vec4(0, 0, cam.far, 1);
    EXPECT_NEAR(n.z / n.w, -1, 1e-4f);
    EXPECT_NEAR(f.z / f.w, 1, 1e-4f);
}

}  // namespace
}  // namespace lbar

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "platform/math.h"
#include "platform/random.h"

namespace lbar {
namespace {

void expect_vec_near(const Vec3& a, const Vec3& b, float tol = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

TEST(Math, EulerAnglesAreAppliedZThenXThenY) {
    // Yaw 90 turns forward (+Z) to +X; pitch 90 turns forward down to -Y.
    expect_vec_near(euler_to_quat({0, 90, 0}) * Vec3(0, 0, 1), {1, 0, 0});
    expect_vec_near(euler_to_quat({90, 0, 0}) * Vec3(0, 0, 1), {0, -1, 0});
    // Z first, then X: roll 90 then pitch 90 sends +X to -Y... then yaw applies last.
    const Quat q = euler_to_quat({30, 40, 50});
    const Quat expected = euler_to_quat({0, 40, 0}) * euler_to_quat({30, 0, 0}) * euler_to_quat({0, 0, 50});
    expect_vec_near(q * Vec3(1, 2, 3), expected * Vec3(1, 2, 3));
}

TEST(Math, EulerAnglesReadBackInZeroTo360) {
    struct Case {
        Vec3 in, out;
    };
    const Case cases[] = {
        {{0, 0, 0}, {0, 0, 0}},          {{10, 20, 30}, {10, 20, 30}},   {{-10, -20, -30}, {350, 340, 330}},
        {{0, 370, 0}, {0, 10, 0}},       {{45, 275, 170}, {45, 275, 170}}, {{89, 100, 0}, {89, 100, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.in.x << "," << c.in.y << "," << c.in.z);
        const Vec3 e = quat_to_euler(euler_to_quat(c.in));
        for (int i = 0; i < 3; ++i) {
            const float d = std::fmod(std::abs(e[i] - c.out[i]), 360.0f);
            EXPECT_LT(std::min(d, 360.0f - d), 0.01f) << "axis " << i << ": " << e[i];
        }
        for (int i = 0; i < 3; ++i) {
            EXPECT_GE(e[i], 0.0f);
            EXPECT_LT(e[i], 360.0f);
        }
    }
    // At straight up/down the yaw and roll fold together but the rotation holds.
    const Quat q = euler_to_quat({90, 30, 20});
    expect_vec_near(euler_to_quat(quat_to_euler(q)) * Vec3(1, 2, 3), q * Vec3(1, 2, 3));
}

TEST(Math, NormalizeEqualityAndAngle) {
    EXPECT_EQ(normalized(Vec3(0.000009f, 0, 0)), Vec3(0));
    expect_vec_near(normalized(Vec3(0.00002f, 0, 0)), {1, 0, 0});
    EXPECT_TRUE(approx_equal(Vec3(1, 1, 1), Vec3(1, 1, 1.000009f)));
    EXPECT_FALSE(approx_equal(Vec3(1, 1, 1), Vec3(1, 1, 1.00002f)));
    EXPECT_NEAR(angle_between({1, 0, 0}, {0, 0, 1}), 90.0f, 1e-4f);
    EXPECT_NEAR(angle_between({1, 0, 0}, {-1, 0, 0}), 180.0f, 1e-3f);
    EXPECT_EQ(angle_between({0, 0, 0}, {1, 0, 0}), 0.0f);
    EXPECT_NEAR(distance({0, 0, 0}, {3, 4, 0}), 5.0f, 1e-6f);
}

TEST(Math, LookRotationKeepsUpUp) {
    const Quat q = look_rotation({1, 0, 1});
    expect_vec_near(q * Vec3(0, 0, 1), normalized(Vec3(1, 0, 1)));
    expect_vec_near(q * Vec3(0, 1, 0), {0, 1, 0});
    const Quat down = look_rotation({0, -1, 0});  // parallel to up: still a valid rotation
    expect_vec_near(down * Vec3(0, 0, 1), {0, -1, 0});
    EXPECT_EQ(look_rotation({0, 0, 0}), Quat(1, 0, 0, 0));
}

TEST(Random, SeededSequencesRepeatAndStayInBounds) {
    Random a(42), b(42), c(43);
    bool differs = false;
    for (int i = 0; i < 1000; ++i) {
        const int x = a.range(3, 7);
        EXPECT_EQ(x, b.range(3, 7));
        EXPECT_GE(x, 3);
        EXPECT_LT(x, 7);
        differs = differs || c.range(3, 7) != x;
        const float f = a.range(-1.0f, 1.0f);
        EXPECT_EQ(f, b.range(-1.0f, 1.0f));
        EXPECT_GE(f, -1.0f);
        EXPECT_LE(f, 1.0f);
        c.range(-1.0f, 1.0f);
    }
    EXPECT_TRUE(differs);
    EXPECT_EQ(a.range(5, 5), 5) << "an empty range gives its minimum";
    // Every value of a small range turns up.
    std::array<int, 4> seen{};
    for (int i = 0; i < 400; ++i) ++seen[static_cast<std::size_t>(a.range(0, 4))];
    for (int n : seen) EXPECT_GT(n, 50);
}

// Turns about one or two axes skip the sines of the zero angles; the quaternion must be
// the one the three full turns make, to the bit (signed zeros included), since scenes
// and outputs depend on it.
TEST(Math, EulerTurnsWithZeroAnglesAreTheFullProductToTheBit) {
    const auto full = [](const Vec3& d) {
        constexpr float k = 0.017453292519943295f;
        return glm::angleAxis(d.y * k, Vec3(0, 1, 0)) * glm::angleAxis(d.x * k, Vec3(1, 0, 0)) *
               glm::angleAxis(d.z * k, Vec3(0, 0, 1));
    };
    const auto same_bits = [](const Quat& a, const Quat& b) {
        return std::memcmp(&a, &b, sizeof(Quat)) == 0;
    };
    Random r(7);
    const float angles[] = {0.0f, -0.0f, 90.0f, -90.0f, 180.0f, 360.0f, 1e-30f, -1e-30f, 1e-45f, 12345.5f};
    std::vector<Vec3> cases;
    for (float a : angles)
        for (float b : angles) {
            cases.push_back({a, b, 0.0f});
            cases.push_back({0.0f, a, b});
            cases.push_back({a, 0.0f, b});
            cases.push_back({-0.0f, a, -0.0f});
        }
    for (int i = 0; i < 2000; ++i) {
        const float a = r.range(-720.0f, 720.0f);
        cases.push_back({0.0f, a, 0.0f});
        cases.push_back({a, 0.0f, 0.0f});
        cases.push_back({0.0f, 0.0f, a});
        cases.push_back({r.range(-90.0f, 90.0f), a, 0.0f});
    }
    for (const Vec3& d : cases)
        EXPECT_TRUE(same_bits(euler_to_quat(d), full(d))) << d.x << " " << d.y << " " << d.z;
}

}  // namespace
}  // namespace lbar

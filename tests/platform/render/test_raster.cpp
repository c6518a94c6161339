#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/quaternion.hpp>

#include "platform/math.h"
#include "platform/render/background.h"
#include "platform/render/camera_math.h"
#include "platform/render/mesh.h"
#include "platform/render/raster.h"

namespace lbar {
namespace {

constexpr Color32 kBackground{10, 20, 30, 255};
constexpr Color kRed{1, 0, 0, 1};
constexpr Color kGreen{0, 1, 0, 1};

glm::mat4 placed(Vec3 position, Vec3 euler = {0, 0, 0}, Vec3 scale = {1, 1, 1}) {
    return glm::translate(glm::mat4(1), position) * glm::mat4_cast(euler_to_quat(euler)) *
           glm::scale(glm::mat4(1), scale);
}

MeshMaterial lit(Color c) {
    MeshMaterial m;
    m.color = c;
    return m;
}

MeshMaterial flat(Color c) {
    MeshMaterial m = lit(c);
    m.unlit = true;
    return m;
}

MeshMaterial textured(const Texture& t, Color c = {}) {
    MeshMaterial m = flat(c);
    m.texture = &t;
    m.filter = TextureFilter::Nearest;
    return m;
}

MeshMaterial two_sided(MeshMaterial m) {
    m.two_sided = true;
    return m;
}

SpriteDraw sprite_at(Vec3 position, Color c) {
    SpriteDraw s;
    s.position = position;
    s.color = c;
    return s;
}

std::uint8_t shaded(float channel, Vec3 normal) {
    return static_cast<std::uint8_t>(std::lround(channel * face_light(normal) * 255.0f));
}

// A camera at the origin looking along +Z onto a cleared target.
class Raster : public ::testing::Test {
protected:
    void use_size(int w, int h) {
        target = RenderTarget(w, h);
        cam.width = w;
        cam.height = h;
        target.clear(kBackground);
    }
    void SetUp() override { use_size(80, 60); }
    Color32 at(int x, int y) const { return target.color().get_pixel(x, y); }
    Color32 at(Vec3 world) const {
        const auto s = world_to_screen(cam, world);
        return s ? at(static_cast<int>(s->x), static_cast<int>(s->y)) : Color32{};
    }
    int count_drawn() const {
        int n = 0;
        for (int y = 0; y < target.height(); ++y)
            for (int x = 0; x < target.width(); ++x) n += at(x, y) != kBackground;
        return n;
    }

    RenderTarget target;
    CameraView cam;
};

TEST(Mesh, PrimitivesAreWoundClockwiseFromOutside) {
    struct Case {
        std::string name;
        Mesh mesh;
        std::optional<Vec3> facing;  // flat shapes; closed ones face away from the centre
        Vec3 extent;                 // half size of the bounding box
    };
    const Case cases[] = {
        {"cube", make_cube(), std::nullopt, {0.5f, 0.5f, 0.5f}},
        {"sphere", make_sphere(), std::nullopt, {0.5f, 0.5f, 0.5f}},
        {"cylinder", make_cylinder(), std::nullopt, {0.5f, 1, 0.5f}},
        {"quad", make_quad(), Vec3(0, 0, -1), {0.5f, 0.5f, 0}},
        {"plane", make_plane(), Vec3(0, 1, 0), {5, 0, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Mesh& m = c.mesh;
        ASSERT_EQ(m.uvs.size(), m.vertices.size());
        ASSERT_EQ(m.triangles.size() % 3, 0u);
        ASSERT_FALSE(m.triangles.empty());
        Vec3 lo(1e9f), hi(-1e9f);
        for (const Vec3& v : m.vertices) {
            lo = glm::min(lo, v);
            hi = glm::max(hi, v);
        }
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(lo[i], -c.extent[i], 1e-5f);
            EXPECT_NEAR(hi[i], c.extent[i], 1e-5f);
        }
        for (std::size_t t = 0; t < m.triangles.size(); t += 3) {
            for (int k = 0; k < 3; ++k) {
                ASSERT_GE(m.triangles[t + k], 0);
                ASSERT_LT(m.triangles[t + k], static_cast<int>(m.vertices.size()));
            }
            const Vec3 a = m.vertices[m.triangles[t]], b = m.vertices[m.triangles[t + 1]],
                       cc = m.vertices[m.triangles[t + 2]];
            const Vec3 n = glm::cross(b - a, cc - a);
            ASSERT_GT(glm::length(n), 1e-6f) << "degenerate triangle " << t / 3;
            if (c.facing)
                EXPECT_GT(glm::dot(glm::normalize(n), *c.facing), 0.9999f) << "triangle " << t / 3;
            else
                EXPECT_GT(glm::dot(n, (a + b + cc) / 3.0f), 0) << "triangle " << t / 3;
        }
    }
    for (const Vec3& v : make_sphere().vertices) EXPECT_NEAR(glm::length(v), 0.5f, 1e-5f);
}

TEST_F(Raster, LitCubeFillsTheCentreAndLeavesTheCorners) {
    draw_mesh(target, cam, make_cube(), placed({0, 0, 3}), lit(kRed));
    // The front face (facing -Z) is all that shows, lit and shaded.
    EXPECT_EQ(at(40, 30), (Color32{shaded(1, {0, 0, -1}), 0, 0, 255}));
    EXPECT_GT(at(40, 30).r, 100);
    EXPECT_LT(at(40, 30).r, 250);
    EXPECT_NEAR(target.depth_at(40, 30), 2.5f, 1e-3f);
    for (auto [x, y] : {std::pair{0, 0}, {79, 0}, {0, 59}, {79, 59}}) {
        EXPECT_EQ(at(x, y), kBackground);
        EXPECT_TRUE(std::isinf(target.depth_at(x, y)));
    }
    // The face projects to a square 20.8 pixels wide round the centre.
    EXPECT_GE(count_drawn(), 20 * 20);
    EXPECT_LE(count_drawn(), 21 * 21);

    target.clear(kBackground);
    draw_mesh(target, cam, make_cube(), placed({0, 0, 3}), flat(kRed));
    EXPECT_EQ(at(40, 30), (Color32{255, 0, 0, 255}));

    // Beyond the far plane nothing draws.
    target.clear(kBackground);
    cam.far = 2.4f;  // short of the front face at 2.5
    draw_mesh(target, cam, make_cube(), placed({0, 0, 3}), flat(kRed));
    EXPECT_EQ(count_drawn(), 0);
}

TEST_F(Raster, NearerSurfaceWinsInEitherDrawOrder) {
    const Mesh cube = make_cube();
    const glm::mat4 near_cube = placed({0, 0, 3});
    const glm::mat4 far_cube = placed({0.6f, 0, 4.5f});
    for (bool near_first : {true, false}) {
        SCOPED_TRACE(near_first ? "near first" : "far first");
        target.clear(kBackground);
        if (near_first) draw_mesh(target, cam, cube, near_cube, flat(kRed));
        draw_mesh(target, cam, cube, far_cube, flat(kGreen));
        if (!near_first) draw_mesh(target, cam, cube, near_cube, flat(kRed));
        EXPECT_EQ(at(40, 30), (Color32{255, 0, 0, 255}));
        EXPECT_NEAR(target.depth_at(40, 30), 2.5f, 1e-3f);
        EXPECT_EQ(at(Vec3(1.0f, 0, 4.0f)), (Color32{0, 255, 0, 255}));  // only the far cube there
    }
}

TEST_F(Raster, BackFacesAreCulledUnlessTwoSided) {
    const Mesh quad = make_quad();
    const glm::mat4 model = placed({0, 0, 2});
    draw_mesh(target, cam, quad, model, lit(kRed));
    EXPECT_EQ(at(40, 30), (Color32{shaded(1, {0, 0, -1}), 0, 0, 255}));

    // From behind the quad only its back shows.
    CameraView behind = cam;
    behind.position = {0, 0, 4};
    behind.rotation = euler_to_quat({0, 180, 0});
    target.clear(kBackground);
    draw_mesh(target, behind, quad, model, lit(kRed));
    EXPECT_EQ(count_drawn(), 0);
    draw_mesh(target, behind, quad, model, two_sided(lit(kRed)));
    EXPECT_EQ(at(40, 30), (Color32{shaded(1, {0, 0, 1}), 0, 0, 255}));  // lit from its own side

    // A mirroring model matrix keeps the outside outside.
    target.clear(kBackground);
    draw_mesh(target, cam, make_cube(), placed({0, 0, 3}, {}, {-1, 1, 1}), lit(kRed));
    EXPECT_EQ(at(40, 30), (Color32{shaded(1, {0, 0, -1}), 0, 0, 255}));
}

TEST_F(Raster, MalformedInputDrawsWhatIsValid) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // A good triangle among ones with bad indices or a NaN corner, and a huge one that
    // is fine and draws clipped.
    const Mesh mesh{{{-1, -1, 3}, {-1, 1, 3}, {1, 1, 3}, {nan, 0, 3}, {1e30f, 0, 3}},
                    {},
                    {0, 1, 2, 0, 1, 7, -1, 0, 1, 0, 3, 1, 0, 4, 1, 2, 1}};
    draw_mesh(target, cam, mesh, glm::mat4(1), two_sided(flat(kRed)));
    EXPECT_EQ(at(Vec3(-0.5f, 0.5f, 3)), (Color32{255, 0, 0, 255}));
    EXPECT_EQ(at(Vec3(0.5f, -0.5f, 3)), (Color32{255, 0, 0, 255}));
    EXPECT_EQ(at(Vec3(0.5f, 1.5f, 3)), kBackground);

    // A degenerate camera still draws; an empty target or mesh draws nothing.
    CameraView odd = cam;
    odd.near = 0;
    odd.far = -1;
    odd.fov_y_degrees = nan;
    target.clear(kBackground);
    draw_mesh(target, odd, make_cube(), placed({0, 0, 3}), flat(kRed));
    EXPECT_EQ(at(40, 30), (Color32{255, 0, 0, 255}));
    RenderTarget empty;
    draw_mesh(empty, cam, make_cube(), placed({0, 0, 3}), flat(kRed));
    draw_sprite(empty, cam, sprite_at({0, 0, 3}, kRed));
    draw_synthetic_world(empty, cam);
    draw_mesh(target, cam, Mesh{}, glm::mat4(1), flat(kGreen));
    EXPECT_EQ(at(40, 30), (Color32{255, 0, 0, 255}));
}

// Where a ray through the pixel centre meets triangle abc, as a depth along +Z.
std::optional<float> ray_depth(const CameraView& cam, Vec2 pixel, Vec3 a, Vec3 b, Vec3 c) {
    const Ray ray = screen_point_to_ray(cam, pixel);
    const Vec3 e1 = b - a, e2 = c - a;
    const Vec3 p = glm::cross(ray.direction, e2);
    const float det = glm::dot(e1, p);
    if (std::abs(det) < 1e-12f) return std::nullopt;
    const Vec3 s = cam.position - a;  // from the camera itself, not the near plane
    const float u = glm::dot(s, p) / det;
    const Vec3 q = glm::cross(s, e1);
    const float v = glm::dot(ray.direction, q) / det;
    const float t = glm::dot(e2, q) / det;
    if (u < 0 || v < 0 || u + v > 1 || t <= 0) return std::nullopt;
    return t * ray.direction.z;
}

TEST_F(Raster, TrianglesCrossingTheNearPlaneAreClippedNotDropped) {
    use_size(96, 72);
    struct Case {
        const char* name;
        Vec3 a, b, c;
        int drawn, cut_off;  // at least so many pixels on screen beyond and nearer than the near plane
    };
    const Case cases[] = {
        {"corner behind the camera", {-1, -0.5f, -2}, {1.5f, -0.8f, 4}, {-0.5f, 1, 3}, 1000, 0},
        {"corner just in front of the camera", {0, 0, 0.05f}, {1, -0.6f, 1.2f}, {-0.4f, -0.6f, 1}, 200, 500},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        target.clear(kBackground);
        const Mesh tri{{k.a, k.b, k.c}, {}, {0, 1, 2}};
        draw_mesh(target, cam, tri, glm::mat4(1), two_sided(flat(kRed)));

        // Against a ray-cast reference that stops at the near plane: any disagreement
        // may only be on the outline.
        auto expected = [&](int x, int y) {
            auto d = ray_depth(cam, {static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f}, k.a, k.b, k.c);
            return d && *d >= cam.near ? d : std::nullopt;
        };
        int hits = 0, too_near = 0, mismatches = 0;
        for (int y = 0; y < target.height(); ++y) {
            for (int x = 0; x < target.width(); ++x) {
                const auto want = expected(x, y);
                const bool drawn = at(x, y) != kBackground;
                hits += want.has_value();
                too_near +=
                    !want && ray_depth(cam, {static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f}, k.a, k.b, k.c)
                                 .has_value();
                if (drawn && want) {
                    EXPECT_NEAR(target.depth_at(x, y), *want, *want * 1e-3f) << x << "," << y;
                }
                if (drawn == want.has_value()) continue;
                ++mismatches;
                const bool on_outline = expected(x - 1, y).has_value() != want.has_value() ||
                                        expected(x + 1, y).has_value() != want.has_value() ||
                                        expected(x, y - 1).has_value() != want.has_value() ||
                                        expected(x, y + 1).has_value() != want.has_value();
                EXPECT_TRUE(on_outline) << "pixel " << x << "," << y << (drawn ? " drawn" : " missing");
            }
        }
        EXPECT_GE(hits, k.drawn);
        EXPECT_GE(too_near, k.cut_off);
        EXPECT_LT(mismatches, 10);
    }

    // A ground plane running under and behind the camera covers exactly the lower half.
    target.clear(kBackground);
    CameraView standing = cam;
    standing.position = {0, 1, 0};
    draw_mesh(target, standing, make_plane(), placed({0, 0, 0}, {}, {100, 1, 100}), flat(kGreen));
    for (int y = 0; y < target.height(); ++y) {
        for (int x = 0; x < target.width(); ++x) {
            const Color32 want = y < target.height() / 2 ? Color32{0, 255, 0, 255} : kBackground;
            ASSERT_EQ(at(x, y), want) << x << "," << y;
        }
    }
}

TEST_F(Raster, TexturesMapUpright) {
    Texture checker(2, 2);
    checker.set_pixel(0, 0, {255, 0, 0, 255});
    checker.set_pixel(1, 0, {0, 255, 0, 255});
    checker.set_pixel(0, 1, {0, 0, 255, 255});
    checker.set_pixel(1, 1, {255, 255, 255, 255});
    draw_mesh(target, cam, make_quad(), placed({0, 0, 1}), textured(checker));
    EXPECT_EQ(at(30, 20), checker.get_pixel(0, 0));  // lower left
    EXPECT_EQ(at(50, 20), checker.get_pixel(1, 0));
    EXPECT_EQ(at(30, 40), checker.get_pixel(0, 1));
    EXPECT_EQ(at(50, 40), checker.get_pixel(1, 1));

    // The material colour tints the texture.
    target.clear(kBackground);
    draw_mesh(target, cam, make_quad(), placed({0, 0, 1}), textured(checker, {1, 0.5f, 1, 1}));
    EXPECT_EQ(at(50, 40), (Color32{255, 128, 255, 255}));
}

TEST_F(Raster, TexturesArePerspectiveCorrect) {
    use_size(200, 150);
    Texture halves(2, 1);
    halves.set_pixel(0, 0, {255, 0, 0, 255});
    halves.set_pixel(1, 0, {0, 255, 0, 255});
    // Turned steeply, the quad's middle (u = 0.5) is on the view axis, while the
    // middle of its projected edges lies about 13 pixels to the right.
    draw_mesh(target, cam, make_quad(), placed({0, 0, 2}, {0, 70, 0}, {2, 1, 1}), textured(halves));
    int first_green = -1;
    for (int x = 0; x < 200 && first_green < 0; ++x)
        if (at(x, 75) == Color32{0, 255, 0, 255}) first_green = x;
    EXPECT_NEAR(first_green, 100, 1);
    EXPECT_EQ(at(first_green - 2, 75), (Color32{255, 0, 0, 255}));
}

TEST_F(Raster, SpritesBlendTestDepthAndNeverWriteIt) {
    const SpriteDraw sprite = sprite_at({0, 0, 4}, {1, 1, 1, 0.5f});
    draw_sprite(target, cam, sprite);
    const Color32 blended{133, 138, 143, 255};  // half white over the background
    EXPECT_EQ(at(40, 30), blended);
    EXPECT_TRUE(std::isinf(target.depth_at(40, 30)));

    // Hidden behind a nearer cube unless it ignores depth.
    target.clear(kBackground);
    draw_mesh(target, cam, make_cube(), placed({0, 0, 2}), flat(kRed));
    draw_sprite(target, cam, sprite);
    EXPECT_EQ(at(40, 30), (Color32{255, 0, 0, 255}));
    SpriteDraw on_top = sprite;
    on_top.depth_test = false;
    draw_sprite(target, cam, on_top);
    EXPECT_EQ(at(40, 30), (Color32{255, 128, 128, 255}));
    EXPECT_NEAR(target.depth_at(40, 30), 1.5f, 1e-3f);
}

TEST_F(Raster, SharedEdgesAreDrawnOnceWithoutGaps) {
    // A half-transparent quad blends each pixel it covers exactly once: a pixel on
    // the diagonal both triangles share would come out darker if drawn twice, and a
    // gap would split a row of the (convex) quad in two. The large target is drawn in
    // bands of rows on several threads, which must meet the same way.
    struct Case {
        int width, height, rotations;
        Vec2 size;
        float distance;
    };
    // The big quads close by mostly cross the near plane, which clips the diagonal too.
    for (const Case& c :
         {Case{80, 60, 40, {2.3f, 1.7f}, 3}, Case{80, 60, 40, {6, 5}, 1.2f}, Case{1280, 960, 3, {4, 3}, 3}}) {
        use_size(c.width, c.height);
        for (int i = 0; i < c.rotations; ++i) {
            const Vec3 euler(static_cast<float>(i * 37 % 360), static_cast<float>(i * 53 % 360),
                             static_cast<float>(i * 71 % 360));
            SCOPED_TRACE(::testing::Message() << c.width << " wide, " << euler.x << "," << euler.y << "," << euler.z);
            target.clear(kBackground);
            SpriteDraw quad = sprite_at({0.1f * static_cast<float>(i % 5), 0, c.distance}, {1, 1, 1, 0.5f});
            quad.size = c.size;
            quad.rotation = euler_to_quat(euler);
            draw_sprite(target, cam, quad);
            const Color32 once{133, 138, 143, 255};
            int covered = 0;
            for (int y = 0; y < target.height(); ++y) {
                int first = -1, last = -1, in_row = 0;
                for (int x = 0; x < target.width(); ++x) {
                    const Color32 px = at(x, y);
                    if (px == kBackground) continue;
                    ASSERT_EQ(px, once) << x << "," << y;
                    if (first < 0) first = x;
                    last = x;
                    ++in_row;
                }
                if (first >= 0) {
                    ASSERT_EQ(in_row, last - first + 1) << "gap in row " << y;
                }
                covered += in_row;
            }
            if (std::abs(glm::dot(quad.rotation.value() * Vec3(0, 0, 1), Vec3(0, 0, 1))) > 0.3f) {
                EXPECT_GT(covered, c.width * c.height / 20);  // seen well enough from the front or back
            }
        }
    }
}

class Background : public Raster {};

TEST_F(Background, HorizonIsMidScreenWhenLevelAndMovesWithPitch) {
    struct Case {
        Vec3 euler;
        float horizon;  // expected row
    };
    const float tan_half = std::tan(glm::radians(30.0f));
    auto row_for_pitch = [&](float down) { return 30 + 30 * std::tan(glm::radians(down)) / tan_half; };
    const Case cases[] = {
        {{0, 0, 0}, 30}, {{0, 77, 0}, 30}, {{20, 0, 0}, row_for_pitch(20)}, {{-20, 200, 0}, row_for_pitch(-20)}};
    auto is_sky = [](Color32 c) { return c.b > c.r + 20; };
    auto is_ground = [](Color32 c) { return c.g >= c.b && c.g > 60; };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.euler.x << "," << c.euler.y);
        cam.rotation = euler_to_quat(c.euler);
        cam.position = {3, 1.7f, -4};
        draw_synthetic_world(target, cam);
        for (int x : {0, 40, 79}) {
            for (int y = 0; y < target.height(); ++y) {
                const float centre = static_cast<float>(y) + 0.5f;
                if (centre > c.horizon + 1) {
                    EXPECT_TRUE(is_sky(at(x, y))) << x << "," << y;
                } else if (centre < c.horizon - 1) {
                    EXPECT_TRUE(is_ground(at(x, y))) << x << "," << y;
                }
            }
        }
        EXPECT_TRUE(std::isinf(target.depth_at(40, 30)));  // colour only
    }
}

TEST_F(Background, LargeTargetsAreFilledEdgeToEdge) {
    // Big enough to be drawn in bands on several threads: every row gets drawn.
    use_size(720, 1280);
    cam.position = {0, 1.7f, 0};
    draw_synthetic_world(target, cam);
    Texture picture(64, 48, TextureFormat::RGB24);
    picture.fill({200, 100, 50, 255});
    RenderTarget pictured(720, 1280);
    pictured.clear(kBackground);
    draw_camera_picture(pictured, picture, 90, false);
    for (int y = 0; y < 1280; ++y) {
        for (int x = 0; x < 720; ++x) {
            ASSERT_NE(at(x, y), kBackground) << x << "," << y;
            ASSERT_EQ(pictured.color().get_pixel(x, y), (Color32{200, 100, 50, 255})) << x << "," << y;
        }
    }
}

TEST_F(Background, GroundShowsUnitLinesAndBolderTens) {
    // Five units above the ground looking straight down: x = 7 is a unit line,
    // x = 10 a bold one, z = 5.5 is between lines.
    cam.position = {9, 5, 5.5f};
    cam.rotation = euler_to_quat({90, 0, 0});
    draw_synthetic_world(target, cam);
    auto darkest_near = [&](Vec3 world) {
        const auto s = world_to_screen(cam, world);
        int best = 1000;
        for (int dx = -2; dx <= 2; ++dx) {
            const Color32 c = at(static_cast<int>(s->x) + dx, static_cast<int>(s->y));
            best = std::min(best, c.r + c.g + c.b);
        }
        return best;
    };
    const int bold = darkest_near({10, 0, 5.5f});
    const int unit = darkest_near({7, 0, 5.5f});
    const int cell = darkest_near({8.5f, 0, 5.5f});
    EXPECT_LT(bold + 30, unit);
    EXPECT_LT(unit + 30, cell);
}

TEST_F(Background, CameraPictureCoversTheScreenTurnedAndMirrored) {
    // A 4 x 2 picture with a colour per texel on a tall screen: unturned it is scaled
    // to the screen height and its outer columns are cropped; turned it fits exactly.
    use_size(20, 40);
    Texture picture(4, 2, TextureFormat::RGB24);
    auto texel = [](int x, int y) {
        return Color32{static_cast<std::uint8_t>(x * 80), static_cast<std::uint8_t>(y * 240),
                       static_cast<std::uint8_t>(x == 3 ? 255 : 0), 255};
    };
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) picture.set_pixel(x, y, texel(x, y));
    struct Case {
        int degrees;
        bool mirror;
        Color32 lower_left, upper_right;
    };
    const Case cases[] = {
        {0, false, texel(1, 0), texel(2, 1)},   {90, false, texel(3, 0), texel(0, 1)},
        {180, false, texel(2, 1), texel(1, 0)}, {270, false, texel(0, 1), texel(3, 0)},
        {-90, false, texel(0, 1), texel(3, 0)}, {0, true, texel(1, 1), texel(2, 0)},
        {90, true, texel(3, 1), texel(0, 0)},
    };
    auto close = [](Color32 a, Color32 b) {
        return std::abs(a.r - b.r) <= 12 && std::abs(a.g - b.g) <= 12 && std::abs(a.b - b.b) <= 12 && a.a == 255;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.degrees << (c.mirror ? " mirrored" : ""));
        target.clear(kBackground);
        draw_camera_picture(target, picture, c.degrees, c.mirror);
        EXPECT_TRUE(close(at(0, 0), c.lower_left));
        EXPECT_TRUE(close(at(19, 39), c.upper_right));
    }
}

}  // namespace
}  // namespace lbar

#include "platform/render/raster.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/mat3x3.hpp>

#include "platform/render/row_bands.h"

namespace lbar {

namespace {

using i64 = std::int64_t;

// Screen positions are snapped to 1/16 pixel and edges are tested exactly in integers,
// so triangles that share an edge cover each pixel along it exactly once.
constexpr i64 kSub = 16;
constexpr i64 kHalfSub = kSub / 2;
constexpr float kSubF = static_cast<float>(kSub);
// Triangles are clipped to a band this many half-screens wide round the screen so
// snapped coordinates stay small; only huge triangles ever reach it.
constexpr float kGuardBand = 32.0f;

const Vec3 kToLight = glm::normalize(Vec3(0.3f, 1.0f, -0.5f));
constexpr float kAmbient = 0.4f;

struct ClipVertex {
    glm::vec4 pos;
    Vec2 uv;
};

constexpr int kPlaneCount = 6;

// Signed distance to a clip plane; >= 0 is inside. Near, far, then the guard band.
float plane_distance(const glm::vec4& p, int plane) {
    switch (plane) {
        case 0: return p.z + p.w;
        case 1: return p.w - p.z;
        case 2: return kGuardBand * p.w + p.x;
        case 3: return kGuardBand * p.w - p.x;
        case 4: return kGuardBand * p.w + p.y;
        default: return kGuardBand * p.w - p.y;
    }
}

unsigned outcode(const glm::vec4& p) {
    unsigned code = 0;
    for (int i = 0; i < kPlaneCount; ++i)
        if (!(plane_distance(p, i) >= 0)) code |= 1u << i;
    return code;
}

// A convex polygon: a triangle grows by at most one vertex per plane.
struct Polygon {
    std::array<ClipVertex, 3 + kPlaneCount + 1> v;
    int n = 0;
    void push(const ClipVertex& c) { v[static_cast<std::size_t>(n++)] = c; }
};

// Always measured from the inside vertex towards the outside one, so two triangles
// sharing a clipped edge get the very same new vertex.
ClipVertex intersect(const ClipVertex& in, float d_in, const ClipVertex& out, float d_out) {
    const float t = d_in / (d_in - d_out);
    return {in.pos + (out.pos - in.pos) * t, in.uv + (out.uv - in.uv) * t};
}

void clip_polygon(Polygon& poly, unsigned planes) {
    for (int plane = 0; plane < kPlaneCount && poly.n >= 3; ++plane) {
        if (!(planes & (1u << plane))) continue;
        Polygon out;
        for (int i = 0; i < poly.n; ++i) {
            const ClipVertex& cur = poly.v[static_cast<std::size_t>(i)];
            const ClipVertex& prev = poly.v[static_cast<std::size_t>((i + poly.n - 1) % poly.n)];
            const float dc = plane_distance(cur.pos, plane);
            const float dp = plane_distance(prev.pos, plane);
            const bool cur_in = dc >= 0;
            const bool prev_in = dp >= 0;
            if (cur_in) {
                if (!prev_in) out.push(intersect(cur, dc, prev, dp));
                out.push(cur);
            } else if (prev_in) {
                out.push(intersect(prev, dp, cur, dc));
            }
        }
        poly = out;
    }
}

struct ScreenVertex {
    i64 x = 0, y = 0;      // 1/16 pixel, for coverage
    float fx = 0, fy = 0;  // exact pixels, for the attributes
    float inv_w = 0;
    float u_w = 0;  // u / w
    float v_w = 0;
};

// Far past any guard band; keeps the integer edge tests well inside 64 bits.
constexpr float kMaxScreenCoord = 1e7f;

ScreenVertex to_screen(const ClipVertex& c, float width, float height) {
    const float inv_w = 1.0f / c.pos.w;
    const float sx = (c.pos.x * inv_w * 0.5f + 0.5f) * width;
    const float sy = (c.pos.y * inv_w * 0.5f + 0.5f) * height;
    auto snap = [](float v) { return std::abs(v) < kMaxScreenCoord ? std::llround(v * kSubF) : i64{0}; };
    return {snap(sx), snap(sy), sx, sy, inv_w, c.uv.x * inv_w, c.uv.y * inv_w};
}

i64 floor_div(i64 n, i64 d) {
    i64 q = n / d;
    if ((n % d != 0) && ((n < 0) != (d < 0))) --q;
    return q;
}
i64 ceil_div(i64 n, i64 d) { return -floor_div(-n, d); }

// Perspective-correct values at a span's first pixel centre and their step per pixel.
struct SpanStart {
    float inv_w, inv_w_dx;
    float u_w, u_w_dx;
    float v_w, v_w_dx;
};

struct PixelBounds {
    int x0, y0, x1, y1;  // x1, y1 exclusive
};

// Calls span(y, x_first, x_last, start) for each row of pixel centres inside the
// triangle (top-left rule). Front faces are clockwise on screen; a back face is
// reversed first so its pixels come out the same way.
template <class Span>
void raster_triangle(const ScreenVertex& a, ScreenVertex b, ScreenVertex c, bool back, const PixelBounds& bounds,
                     Span&& span) {
    if (back) std::swap(b, c);
    const i64 area = (b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y);
    // Counter-clockwise here means a sliver that flipped when snapped: nothing to draw.
    if (area >= 0) return;

    struct Edge {
        i64 dx, dy, px, py, threshold;
    };
    auto make_edge = [](const ScreenVertex& p, const ScreenVertex& q) {
        const i64 dx = q.x - p.x;
        const i64 dy = q.y - p.y;
        // Pixel centres exactly on a left edge (going up) or a top edge (going right)
        // belong to this triangle, others to the neighbour.
        const bool top_left = dy > 0 || (dy == 0 && dx > 0);
        return Edge{dx, dy, p.x, p.y, top_left ? 0 : 1};
    };
    const Edge edges[3] = {make_edge(a, b), make_edge(b, c), make_edge(c, a)};

    const i64 y_min = std::min({a.y, b.y, c.y});
    const i64 y_max = std::max({a.y, b.y, c.y});
    const i64 x_min = std::min({a.x, b.x, c.x});
    const i64 x_max = std::max({a.x, b.x, c.x});
    const i64 row0 = std::max<i64>(ceil_div(y_min - kHalfSub, kSub), bounds.y0);
    const i64 row1 = std::min<i64>(floor_div(y_max - kHalfSub, kSub), bounds.y1 - 1);
    const i64 col0 = std::max<i64>(ceil_div(x_min - kHalfSub, kSub), bounds.x0);
    const i64 col1 = std::min<i64>(floor_div(x_max - kHalfSub, kSub), bounds.x1 - 1);
    if (row0 > row1 || col0 > col1) return;

    // Attribute planes over the exact positions: snapping moves coverage, not depth.
    const double ax = a.fx, ay = a.fy;
    const double bx = b.fx - ax, by = b.fy - ay;
    const double cx = c.fx - ax, cy = c.fy - ay;
    const double det = bx * cy - cx * by;
    if (!(det < 0)) return;
    struct Plane {
        double at_a, dx, dy;
        double at(double x, double y, double ox, double oy) const { return at_a + dx * (x - ox) + dy * (y - oy); }
    };
    auto plane = [&](float fa, float fb, float fc) {
        const double db = static_cast<double>(fb) - fa;
        const double dc = static_cast<double>(fc) - fa;
        return Plane{fa, (db * cy - dc * by) / det, (bx * dc - cx * db) / det};
    };
    const Plane p_inv_w = plane(a.inv_w, b.inv_w, c.inv_w);
    const Plane p_u = plane(a.u_w, b.u_w, c.u_w);
    const Plane p_v = plane(a.v_w, b.v_w, c.v_w);

    for (i64 row = row0; row <= row1; ++row) {
        const i64 sample_y = row * kSub + kHalfSub;
        i64 first = col0;
        i64 last = col1;
        bool empty = false;
        for (const Edge& e : edges) {
            // E(col) = k * col + m >= threshold, with E = dy * (x - px) - dx * (y - py).
            const i64 k = e.dy * kSub;
            const i64 m = e.dy * (kHalfSub - e.px) - e.dx * (sample_y - e.py);
            const i64 need = e.threshold - m;
            if (k > 0)
                first = std::max(first, ceil_div(need, k));
            else if (k < 0)
                last = std::min(last, floor_div(need, k));
            else if (m < e.threshold)
                empty = true;
        }
        if (empty || first > last) continue;
        const double px = static_cast<double>(first) + 0.5;
        const double py = static_cast<double>(row) + 0.5;
        const SpanStart s{static_cast<float>(p_inv_w.at(px, py, ax, ay)), static_cast<float>(p_inv_w.dx),
                          static_cast<float>(p_u.at(px, py, ax, ay)),     static_cast<float>(p_u.dx),
                          static_cast<float>(p_v.at(px, py, ax, ay)),     static_cast<float>(p_v.dx)};
        span(static_cast<int>(row), static_cast<int>(first), static_cast<int>(last), s);
    }
}

// The screen's size and the pixels one pass may write (a band of rows when the work is
// split between threads).
struct Band {
    float width, height;
    PixelBounds pixels;
};

// Clips one triangle and rasterizes what is left as a fan.
template <class Span>
void draw_clip_triangle(const ClipVertex& a, const ClipVertex& b, const ClipVertex& c, bool back, const Band& band,
                        Span&& span) {
    const unsigned oa = outcode(a.pos), ob = outcode(b.pos), oc = outcode(c.pos);
    if (oa & ob & oc) return;
    Polygon poly;
    poly.push(a);
    poly.push(b);
    poly.push(c);
    if (oa | ob | oc) clip_polygon(poly, oa | ob | oc);
    if (poly.n < 3) return;
    std::array<ScreenVertex, 3 + kPlaneCount + 1> sv;
    for (int i = 0; i < poly.n; ++i) {
        ScreenVertex& v = sv[static_cast<std::size_t>(i)];
        v = to_screen(poly.v[static_cast<std::size_t>(i)], band.width, band.height);
        // Only a NaN or an overflow gets past the guard band this far; the integer edge
        // tests must never see one.
        if (!(std::abs(v.fx) < kMaxScreenCoord && std::abs(v.fy) < kMaxScreenCoord)) return;
    }
    for (int i = 1; i + 1 < poly.n; ++i)
        raster_triangle(sv[0], sv[static_cast<std::size_t>(i)], sv[static_cast<std::size_t>(i + 1)], back, band.pixels,
                        span);
}

// The pixels a set of points can cover once projected: the whole screen when one of
// them is not in front of the camera, as clipping may then spread it anywhere.
PixelBounds screen_extent(std::span<const ClipVertex> points, int width, int height) {
    const PixelBounds whole{0, 0, width, height};
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    for (const ClipVertex& c : points) {
        if (!(c.pos.w > 0)) return whole;
        const float sx = (c.pos.x / c.pos.w * 0.5f + 0.5f) * static_cast<float>(width);
        const float sy = (c.pos.y / c.pos.w * 0.5f + 0.5f) * static_cast<float>(height);
        x0 = std::min(x0, sx), x1 = std::max(x1, sx);
        y0 = std::min(y0, sy), y1 = std::max(y1, sy);
    }
    auto clamp_to = [](float v, int hi) { return static_cast<int>(std::clamp(v, 0.0f, static_cast<float>(hi))); };
    // A pixel or two of margin covers the rounding in snapping.
    return {clamp_to(x0 - 2, width), clamp_to(y0 - 2, height), clamp_to(x1 + 3, width), clamp_to(y1 + 3, height)};
}

// Runs draw(band) over the extent, split into bands of rows for big ones.
template <class Draw>
void in_bands(const RenderTarget& target, const PixelBounds& extent, Draw&& draw) {
    if (extent.x0 >= extent.x1 || extent.y0 >= extent.y1) return;
    const float w = static_cast<float>(target.width()), h = static_cast<float>(target.height());
    target.bands().run(extent.y1 - extent.y0, extent.x1 - extent.x0, [&](int first, int end) {
        draw(Band{w, h, {extent.x0, extent.y0 + first, extent.x1, extent.y0 + end}});
    });
}

bool target_usable(const RenderTarget& t) {
    return !t.color().empty() && t.color().format() == TextureFormat::RGBA32 &&
           t.depth().size() == static_cast<std::size_t>(t.width()) * static_cast<std::size_t>(t.height());
}

// The camera as the target sees it, with a usable depth range and field of view.
CameraView sized_to(const CameraView& cam, const RenderTarget& t) {
    CameraView c = cam;
    c.width = t.width();
    c.height = t.height();
    if (!(c.near >= 1e-4f)) c.near = 1e-4f;
    if (!(c.far > c.near)) c.far = c.near + 1000;
    c.fov_y_degrees = std::clamp(std::isfinite(c.fov_y_degrees) ? c.fov_y_degrees : 60.0f, 0.01f, 179.0f);
    return c;
}

bool usable_texture(const Texture* t) { return t != nullptr && !t->empty(); }

// Opaque pixels: depth test, then `shade(pixel, depth, span, k)` (k pixels into the
// span) writes the colour and says whether it did, as cut-out texels do not; only
// written pixels write depth.
template <class Shade>
auto opaque_span(RenderTarget& target, Shade shade) {
    return [&target, shade](int y, int x0, int x1, const SpanStart& s) {
        float* z = target.depth_row(y);
        std::uint8_t* row = target.color().row(y);
        for (int x = x0; x <= x1; ++x) {
            const float k = static_cast<float>(x - x0);
            const float inv_w = s.inv_w + s.inv_w_dx * k;
            if (!(inv_w > 0)) continue;
            const float d = 1.0f / inv_w;
            if (!(d < z[x])) continue;
            std::uint8_t* px = row + static_cast<std::size_t>(x) * 4;
            if (shade(px, d, s, k)) z[x] = d;
        }
    };
}

}  // namespace

RenderTarget::RenderTarget() = default;

RenderTarget::RenderTarget(int width, int height) { resize(width, height); }

RenderTarget::RenderTarget(RenderTarget&&) noexcept = default;
RenderTarget& RenderTarget::operator=(RenderTarget&&) noexcept = default;
RenderTarget::~RenderTarget() = default;

void RenderTarget::resize(int width, int height) {
    color_.reinitialize(width, height, TextureFormat::RGBA32);
    depth_.assign(static_cast<std::size_t>(color_.width()) * static_cast<std::size_t>(color_.height()),
                  std::numeric_limits<float>::infinity());
}

float RenderTarget::depth_at(int x, int y) const {
    if (x < 0 || y < 0 || x >= width() || y >= height()) return std::numeric_limits<float>::infinity();
    return depth_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width()) + static_cast<std::size_t>(x)];
}

void RenderTarget::clear(Color32 c, float depth) {
    color_.fill(c);
    clear_depth(depth);
}

RowBands& RenderTarget::bands() const {
    if (!bands_) bands_ = std::make_unique<RowBands>();
    return *bands_;
}

void RenderTarget::clear_depth(float depth) { std::fill(depth_.begin(), depth_.end(), depth); }

float face_light(Vec3 normal) {
    const float len = glm::length(normal);
    if (!(len > 0)) return 1.0f;
    return kAmbient + (1.0f - kAmbient) * std::max(0.0f, glm::dot(normal / len, kToLight));
}

void draw_mesh(RenderTarget& target, const CameraView& camera, const Mesh& mesh, const glm::mat4& model,
               const MeshMaterial& material) {
    if (!target_usable(target)) return;
    const CameraView cam = sized_to(camera, target);
    const glm::mat4 view_proj = projection_matrix(cam) * view_matrix(cam);
    const std::size_t n = mesh.vertices.size();
    const bool has_uvs = mesh.uvs.size() == n;

    std::vector<Vec3> world(n);
    std::vector<ClipVertex> clip(n);
    for (std::size_t i = 0; i < n; ++i) {
        world[i] = Vec3(model * glm::vec4(mesh.vertices[i], 1.0f));
        clip[i] = {view_proj * glm::vec4(world[i], 1.0f), has_uvs ? mesh.uvs[i] : Vec2(0)};
    }

    // Facing and light once per triangle, before the work is split.
    struct Triangle {
        std::size_t a, b, c;
        bool reversed;  // clockwise on screen in the order a, c, b
        float light;
    };
    std::vector<Triangle> triangles;
    triangles.reserve(mesh.triangles.size() / 3);
    // A mirroring model matrix turns the winding round.
    const bool mirrored = glm::determinant(glm::mat3(model)) < 0;
    for (std::size_t t = 0; t + 2 < mesh.triangles.size(); t += 3) {
        const int ia = mesh.triangles[t], ib = mesh.triangles[t + 1], ic = mesh.triangles[t + 2];
        const auto in_range = [n](int i) { return i >= 0 && static_cast<std::size_t>(i) < n; };
        if (!in_range(ia) || !in_range(ib) || !in_range(ic)) continue;
        const auto a = static_cast<std::size_t>(ia), b = static_cast<std::size_t>(ib), c = static_cast<std::size_t>(ic);
        Vec3 normal = glm::cross(world[b] - world[a], world[c] - world[a]);
        if (mirrored) normal = -normal;
        const float facing = glm::dot(normal, cam.position - world[a]);
        if (!(facing != 0)) continue;
        const bool back = facing < 0;
        if (back && !material.two_sided) continue;
        const float light = material.unlit ? 1.0f : face_light(back ? -normal : normal);
        triangles.push_back({a, b, c, back != mirrored, light});
    }
    if (triangles.empty()) return;
    const PixelBounds extent = screen_extent(clip, target.width(), target.height());

    const Texture* tex = usable_texture(material.texture) ? material.texture : nullptr;
    if (tex == nullptr) {
        in_bands(target, extent, [&](const Band& band) {
            for (const Triangle& t : triangles) {
                const std::uint8_t rgba[4] = {static_cast<std::uint8_t>(sampling::to_byte(material.color.r * t.light)),
                                              static_cast<std::uint8_t>(sampling::to_byte(material.color.g * t.light)),
                                              static_cast<std::uint8_t>(sampling::to_byte(material.color.b * t.light)),
                                              255};
                draw_clip_triangle(clip[t.a], clip[t.b], clip[t.c], t.reversed, band,
                                   opaque_span(target, [&rgba](std::uint8_t* px, float, const SpanStart&, float) {
                                       std::memcpy(px, rgba, 4);
                                       return true;
                                   }));
            }
        });
        return;
    }

    sampling::with_channels(*tex, [&](auto channels) {
        const sampling::Sampler<decltype(channels)::value, TextureWrap::Repeat> sampler(*tex);
        const float tw = static_cast<float>(tex->width());
        const float th = static_cast<float>(tex->height());
        const TextureFilter filter = material.filter;
        const int alpha = sampling::to_byte(material.color.a);
        in_bands(target, extent, [&](const Band& band) {
            for (const Triangle& t : triangles) {
                const int mr = sampling::to_byte(material.color.r * t.light);
                const int mg = sampling::to_byte(material.color.g * t.light);
                const int mb = sampling::to_byte(material.color.b * t.light);
                draw_clip_triangle(
                    clip[t.a], clip[t.b], clip[t.c], t.reversed, band,
                    opaque_span(target, [&, mr, mg, mb](std::uint8_t* px, float d, const SpanStart& s, float k) {
                        const float u = (s.u_w + s.u_w_dx * k) * d;
                        const float v = (s.v_w + s.v_w_dx * k) * d;
                        const sampling::Rgba texel = sampler.sample(u * tw, v * th, filter);
                        if (texel.a * alpha < 128 * 255) return false;
                        px[0] = static_cast<std::uint8_t>(sampling::div255(texel.r * mr));
                        px[1] = static_cast<std::uint8_t>(sampling::div255(texel.g * mg));
                        px[2] = static_cast<std::uint8_t>(sampling::div255(texel.b * mb));
                        px[3] = 255;
                        return true;
                    }));
            }
        });
    });
}

void draw_sprite(RenderTarget& target, const CameraView& camera, const SpriteDraw& sprite) {
    if (!target_usable(target)) return;
    const CameraView cam = sized_to(camera, target);
    const glm::mat4 view_proj = projection_matrix(cam) * view_matrix(cam);

    const Quat rot = sprite.rotation ? glm::normalize(*sprite.rotation) : glm::normalize(cam.rotation);
    const Vec3 right = rot * Vec3(sprite.size.x, 0, 0);
    const Vec3 up = rot * Vec3(0, sprite.size.y, 0);
    const Vec3 origin = sprite.position - right * sprite.pivot.x - up * sprite.pivot.y;
    const Rect& uv = sprite.uv;
    auto corner = [&](float fx, float fy) {
        const Vec3 p = origin + right * fx + up * fy;
        return ClipVertex{view_proj * glm::vec4(p, 1.0f), {uv.x + uv.width * fx, uv.y + uv.height * fy}};
    };
    // Lower left, upper left, upper right, lower right: clockwise from the front.
    const std::array<ClipVertex, 4> quad{corner(0, 0), corner(0, 1), corner(1, 1), corner(1, 0)};
    const float facing = glm::dot(glm::cross(up, right), cam.position - origin);
    if (!(facing != 0)) return;
    const bool back = facing < 0;
    const PixelBounds extent = screen_extent(quad, target.width(), target.height());

    const int cr = sampling::to_byte(sprite.color.r), cg = sampling::to_byte(sprite.color.g),
              cb = sampling::to_byte(sprite.color.b), ca = sampling::to_byte(sprite.color.a);
    if (ca == 0) return;
    const bool depth_test = sprite.depth_test;

    auto blended_span = [&](auto shade) {
        return [&target, shade, depth_test](int y, int x0, int x1, const SpanStart& s) {
            const float* z = target.depth_row(y);
            std::uint8_t* row = target.color().row(y);
            for (int x = x0; x <= x1; ++x) {
                const float k = static_cast<float>(x - x0);
                const float inv_w = s.inv_w + s.inv_w_dx * k;
                if (!(inv_w > 0)) continue;
                const float d = 1.0f / inv_w;
                if (depth_test && !(d < z[x])) continue;
                shade(row + static_cast<std::size_t>(x) * 4, d, s, k);
            }
        };
    };
    auto draw_quad = [&](auto shade) {
        in_bands(target, extent, [&](const Band& band) {
            auto span = blended_span(shade);
            draw_clip_triangle(quad[0], quad[1], quad[2], back, band, span);
            draw_clip_triangle(quad[0], quad[2], quad[3], back, band, span);
        });
    };

    if (!usable_texture(sprite.texture)) {
        draw_quad(
            [=](std::uint8_t* px, float, const SpanStart&, float) { sampling::blend_over<4>(px, cr, cg, cb, ca); });
        return;
    }
    const Texture& tex = *sprite.texture;
    sampling::with_channels(tex, [&](auto channels) {
        const sampling::Sampler<decltype(channels)::value, TextureWrap::Clamp> sampler(tex);
        const float tw = static_cast<float>(tex.width());
        const float th = static_cast<float>(tex.height());
        const TextureFilter filter = sprite.filter;
        draw_quad([=](std::uint8_t* px, float d, const SpanStart& s, float k) {
            const float u = (s.u_w + s.u_w_dx * k) * d;
            const float v = (s.v_w + s.v_w_dx * k) * d;
            const sampling::Rgba t = sampler.sample(u * tw, v * th, filter);
            const int a = sampling::div255(t.a * ca);
            if (a == 0) return;
            sampling::blend_over<4>(px, sampling::div255(t.r * cr), sampling::div255(t.g * cg),
                                    sampling::div255(t.b * cb), a);
        });
    });
}

}  // namespace lbar

#include "platform/render/background.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <type_traits>
#include <vector>

#include "platform/render/row_bands.h"
#include "platform/render/sampling.h"

namespace lbar {

namespace {

struct Rgb {
    float r, g, b;  // 0..255
};

Rgb rgb(const Color& c) {
    return {std::clamp(c.r, 0.0f, 1.0f) * 255.0f, std::clamp(c.g, 0.0f, 1.0f) * 255.0f,
            std::clamp(c.b, 0.0f, 1.0f) * 255.0f};
}

Rgb mix(const Rgb& a, const Rgb& b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

void put(std::uint8_t* px, const Rgb& c) {
    px[0] = static_cast<std::uint8_t>(c.r + 0.5f);
    px[1] = static_cast<std::uint8_t>(c.g + 0.5f);
    px[2] = static_cast<std::uint8_t>(c.b + 0.5f);
    px[3] = 255;
}

// How much of a pixel whose footprint is `fw` wide (world units, along the axis) at
// coordinate `c` is covered by lines `Spacing` apart and `2 * half_width` wide: the
// box-filtered line, blending to the lines' average cover once several fall in one
// pixel.
template <int Spacing>
inline float line_cover(float c, float half_width, float fw) {
    constexpr float spacing = Spacing;
    constexpr float inv_spacing = 1.0f / spacing;
    const float average = 2 * half_width * inv_spacing;
    // So far out that a pixel spans many lines (and past where floats hold fractions).
    if (!(fw < spacing) || !(std::abs(c) < 1e6f)) return average;
    const float f = c * inv_spacing;
    const float d = std::abs(f - sampling::floor_fast(f + 0.5f)) * spacing;
    const float half_fw = fw * 0.5f;
    float box = 0;
    if (d < half_width + half_fw) {
        const float overlap = std::min(d + half_fw, half_width) - std::max(d - half_fw, -half_width);
        box = std::clamp(overlap / std::max(fw, 1e-6f), 0.0f, 1.0f);
    }
    if (fw <= spacing * 0.5f) return box;
    return box + (average - box) * (2 * fw * inv_spacing - 1);
}

constexpr float kMinorHalfWidth = 0.02f;
constexpr float kMajorHalfWidth = 0.05f;

}  // namespace

void draw_synthetic_world(RenderTarget& target, const CameraView& camera, const SyntheticWorldStyle& style) {
    Texture& color = target.color();
    if (color.empty() || color.format() != TextureFormat::RGBA32) return;
    const int w = color.width();
    const int h = color.height();
    CameraView cam = camera;
    cam.width = w;
    cam.height = h;

    const float tan_y = std::tan(glm::radians(cam.fov_y_degrees) * 0.5f);
    const float tan_x = tan_y * aspect_ratio(cam);
    const Vec3 fwd = camera_forward(cam);
    const Vec3 right = camera_right(cam);
    const Vec3 up = camera_up(cam);
    // The view ray (not unit length) is row_base + step_x * x on a row.
    const Vec3 step_x = right * (2 * tan_x / static_cast<float>(w));
    const Vec3 step_y = up * (2 * tan_y / static_cast<float>(h));
    const Vec3 corner = fwd - right * tan_x - up * tan_y + (step_x + step_y) * 0.5f;

    const float eye = std::max(cam.position.y - style.ground_height, style.min_eye_height);
    const float cam_x = cam.position.x;
    const float cam_z = cam.position.z;
    const Rgb zenith = rgb(style.sky_zenith), horizon = rgb(style.sky_horizon);
    const Rgb ground = rgb(style.ground), haze = rgb(style.ground_haze);
    const Rgb minor = rgb(style.grid_line), major = rgb(style.grid_line_major);
    const float haze_distance = std::max(style.haze_distance, 1e-3f);

    target.bands().run(h, w, [&](int first_row, int end_row) {
        for (int y = first_row; y < end_row; ++y) {
            std::uint8_t* row = color.row(y);
            const Vec3 row_base = corner + step_y * static_cast<float>(y);
            for (int x = 0; x < w; ++x) {
                const Vec3 d = row_base + step_x * static_cast<float>(x);
                const float len2 = d.x * d.x + d.y * d.y + d.z * d.z;
                std::uint8_t* px = row + static_cast<std::size_t>(x) * 4;
                if (d.y >= 0) {
                    // By the squared sine of the elevation: no root needed.
                    const float e2 = d.y * d.y / len2;
                    put(px, mix(horizon, zenith, e2 * (2 - e2)));
                    continue;
                }
                // The ground point under the ray and how far it moves from one pixel to the
                // next: hit = eye_pos + eye * d / -d.y.
                const float inv_dy = 1.0f / d.y;
                const float t = -eye * inv_dy;
                const float hit_x = cam_x + t * d.x;
                const float hit_z = cam_z + t * d.z;
                const float s = eye * inv_dy * inv_dy;
                const float dxx = s * (d.x * step_x.y - step_x.x * d.y);
                const float dzx = s * (d.z * step_x.y - step_x.z * d.y);
                const float dxy = s * (d.x * step_y.y - step_y.x * d.y);
                const float dzy = s * (d.z * step_y.y - step_y.z * d.y);
                const float fw_x = std::abs(dxx) + std::abs(dxy);
                const float fw_z = std::abs(dzx) + std::abs(dzy);
                const float minor_cover =
                    std::max(line_cover<1>(hit_x, kMinorHalfWidth, fw_x), line_cover<1>(hit_z, kMinorHalfWidth, fw_z));
                const float major_cover = std::max(line_cover<10>(hit_x, kMajorHalfWidth, fw_x),
                                                   line_cover<10>(hit_z, kMajorHalfWidth, fw_z));
                Rgb c = mix(ground, minor, minor_cover);
                c = mix(c, major, major_cover);
                const float dist = t * std::sqrt(len2);
                float fog = dist / (dist + haze_distance);
                if (!(fog <= 1)) fog = 1;  // a ray grazing the horizon can reach infinity
                put(px, mix(c, haze, fog));
            }
        }
    });
}

void draw_camera_picture(RenderTarget& target, const Texture& picture, int rotation_degrees, bool mirror_vertically) {
    Texture& color = target.color();
    if (color.empty() || picture.empty() || color.format() != TextureFormat::RGBA32) return;
    const float sw = static_cast<float>(color.width());
    const float sh = static_cast<float>(color.height());
    const float pw = static_cast<float>(picture.width());
    const float ph = static_cast<float>(picture.height());
    const int quarter_turns = ((static_cast<int>(std::lround(rotation_degrees / 90.0)) % 4) + 4) % 4;
    const bool sideways = quarter_turns % 2 == 1;
    const float rw = sideways ? ph : pw;  // the turned picture's size
    const float rh = sideways ? pw : ph;
    const float scale = std::max(sw / rw, sh / rh);

    // Screen point to picture texel coordinates; affine, so evaluated at three points.
    auto to_picture = [&](float sx, float sy) {
        const float ru = (sx - sw * 0.5f) / scale + rw * 0.5f;
        const float rv = (sy - sh * 0.5f) / scale + rh * 0.5f;
        Vec2 p;
        switch (quarter_turns) {
            case 0: p = {ru, rv}; break;
            case 1: p = {pw - rv, ru}; break;
            case 2: p = {pw - ru, ph - rv}; break;
            default: p = {rv, ph - ru}; break;
        }
        if (mirror_vertically) p.y = ph - p.y;
        return p;
    };
    const Vec2 origin = to_picture(0.5f, 0.5f);
    const Vec2 per_x = to_picture(1.5f, 0.5f) - origin;
    const Vec2 per_y = to_picture(0.5f, 1.5f) - origin;

    // Quarter turns keep each picture axis tied to one screen axis, so the bilinear
    // taps and weights are worked out once per screen column and once per row.
    struct Tap {
        int i0, i1;  // texel indices, clamped
        int w;       // weight of i1 in 1/256
    };
    auto tap = [](float coord, int size) {
        const float t = std::clamp(coord - 0.5f, -1.0f, static_cast<float>(size));
        const float f0 = sampling::floor_fast(t);
        const int i0 = static_cast<int>(f0);
        return Tap{std::clamp(i0, 0, size - 1), std::clamp(i0 + 1, 0, size - 1), static_cast<int>((t - f0) * 256.0f)};
    };
    const int w = color.width();
    const int h = color.height();
    // Along a screen row the picture moves in x (even turns) or in y (odd turns).
    const int across_size = sideways ? picture.height() : picture.width();
    const int down_size = sideways ? picture.width() : picture.height();
    std::vector<Tap> across(static_cast<std::size_t>(w));
    for (int x = 0; x < w; ++x) {
        const Vec2 p = origin + per_x * static_cast<float>(x);
        across[static_cast<std::size_t>(x)] = tap(sideways ? p.y : p.x, across_size);
    }

    auto fill_rows = [&](auto channels, auto turned, int first_row, int end_row) {
        constexpr int C = decltype(channels)::value;
        constexpr bool kSideways = decltype(turned)::value;
        const std::size_t stride = picture.stride();
        const std::uint8_t* base = picture.pixels().data();
        auto lerp = [](int a, int b, int t) { return a * (256 - t) + b * t; };
        for (int y = first_row; y < end_row; ++y) {
            const Vec2 p = origin + per_y * static_cast<float>(y);
            const Tap down = tap(kSideways ? p.x : p.y, down_size);
            std::uint8_t* out = color.row(y);
            for (int x = 0; x < w; ++x, out += 4) {
                const Tap& a = across[static_cast<std::size_t>(x)];
                // Which tap picks the texel column and which the row depends on the turn.
                const Tap& col = kSideways ? down : a;
                const Tap& row = kSideways ? a : down;
                const std::uint8_t* r0 = base + static_cast<std::size_t>(row.i0) * stride;
                const std::uint8_t* r1 = base + static_cast<std::size_t>(row.i1) * stride;
                const std::size_t o0 = static_cast<std::size_t>(col.i0) * C;
                const std::size_t o1 = static_cast<std::size_t>(col.i1) * C;
                for (int k = 0; k < 3; ++k) {
                    const int lo = lerp(r0[o0 + k], r0[o1 + k], col.w);
                    const int hi = lerp(r1[o0 + k], r1[o1 + k], col.w);
                    out[k] = static_cast<std::uint8_t>((lo * (256 - row.w) + hi * row.w + 32768) >> 16);
                }
                out[3] = 255;
            }
        }
    };
    target.bands().run(h, w, [&](int first_row, int end_row) {
        sampling::with_channels(picture, [&](auto channels) {
            if (sideways)
                fill_rows(channels, std::true_type{}, first_row, end_row);
            else
                fill_rows(channels, std::false_type{}, first_row, end_row);
        });
    });
}

}  // namespace lbar

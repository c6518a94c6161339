#include "platform/render/background.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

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
// coordinate `c` is covered by lines `spacing` apart and `2 * half_width` wide: the
// box-filtered line, blending to the lines' average cover once several fall in one
// pixel.
float line_cover(float c, float spacing, float half_width, float fw) {
    const float f = c / spacing;
    const float d = std::abs(f - std::round(f)) * spacing;
    fw = std::max(fw, 1e-6f);
    const float overlap = std::min(d + fw * 0.5f, half_width) - std::max(d - fw * 0.5f, -half_width);
    const float box = std::clamp(overlap / fw, 0.0f, 1.0f);
    const float average = 2 * half_width / spacing;
    const float k = std::clamp(2 * fw / spacing - 1, 0.0f, 1.0f);
    return box + (average - box) * k;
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

    for (int y = 0; y < h; ++y) {
        std::uint8_t* row = color.row(y);
        const Vec3 row_base = corner + step_y * static_cast<float>(y);
        for (int x = 0; x < w; ++x) {
            const Vec3 d = row_base + step_x * static_cast<float>(x);
            const float len = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
            const float elevation = d.y / len;  // sine of the angle above the horizon
            std::uint8_t* px = row + static_cast<std::size_t>(x) * 4;
            if (elevation >= 0) {
                put(px, mix(horizon, zenith, elevation * (2 - elevation)));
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
            const float minor_cover = std::max(line_cover(hit_x, 1, kMinorHalfWidth, fw_x),
                                               line_cover(hit_z, 1, kMinorHalfWidth, fw_z));
            const float major_cover = std::max(line_cover(hit_x, 10, kMajorHalfWidth, fw_x),
                                               line_cover(hit_z, 10, kMajorHalfWidth, fw_z));
            Rgb c = mix(ground, minor, minor_cover);
            c = mix(c, major, major_cover);
            const float dist = t * len;
            put(px, mix(c, haze, dist / (dist + haze_distance)));
        }
    }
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

    sampling::with_channels(picture, [&](auto channels) {
        const sampling::Sampler<decltype(channels)::value, TextureWrap::Clamp> sampler(picture);
        for (int y = 0; y < color.height(); ++y) {
            std::uint8_t* row = color.row(y);
            const Vec2 row_start = origin + per_y * static_cast<float>(y);
            for (int x = 0; x < color.width(); ++x) {
                const Vec2 p = row_start + per_x * static_cast<float>(x);
                const sampling::Rgba t = sampler.bilinear(p.x, p.y);
                std::uint8_t* px = row + static_cast<std::size_t>(x) * 4;
                px[0] = static_cast<std::uint8_t>(t.r);
                px[1] = static_cast<std::uint8_t>(t.g);
                px[2] = static_cast<std::uint8_t>(t.b);
                px[3] = 255;
            }
        }
    });
}

}  // namespace lbar

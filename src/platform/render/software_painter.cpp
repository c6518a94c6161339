#include "platform/render/software_painter.h"

#include "platform/render/row_bands.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace lbar {

namespace {

// The first pixel whose centre is at or past `v`, kept in int range.
int pixel_edge(float v) {
    if (!(v > -1e8f)) return -100000000;
    if (!(v < 1e8f)) return 100000000;
    return static_cast<int>(std::ceil(v - 0.5f));
}

RectInt pixel_rect(const Rect& r) {
    const int x0 = pixel_edge(r.x), x1 = pixel_edge(r.x + r.width);
    const int y0 = pixel_edge(r.y), y1 = pixel_edge(r.y + r.height);
    return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

RectInt intersect(const RectInt& a, const RectInt& b) {
    const int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const int x1 = std::min(a.x + a.width, b.x + b.width), y1 = std::min(a.y + a.height, b.y + b.height);
    return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

}  // namespace

SoftwarePainter::SoftwarePainter(Texture& screen, FontRenderer& fonts) : screen_(screen), fonts_(fonts) {}

RectInt SoftwarePainter::clip() const {
    const RectInt whole{0, 0, screen_.width(), screen_.height()};
    return clips_.empty() ? whole : intersect(clips_.back(), whole);
}

void SoftwarePainter::push_clip(const Rect& r) { clips_.push_back(intersect(pixel_rect(r), clip())); }

void SoftwarePainter::pop_clip() {
    if (!clips_.empty()) clips_.pop_back();
}

void SoftwarePainter::fill_rect(const Rect& r, Color c) {
    const RectInt box = intersect(pixel_rect(r), clip());
    const int a = sampling::to_byte(c.a);
    if (box.width == 0 || box.height == 0 || a == 0) return;
    const int cr = sampling::to_byte(c.r), cg = sampling::to_byte(c.g), cb = sampling::to_byte(c.b);
    sampling::with_channels(screen_, [&](auto channels) {
        constexpr int C = decltype(channels)::value;
        for (int y = box.y; y < box.y + box.height; ++y) {
            std::uint8_t* px = screen_.row(y) + static_cast<std::size_t>(box.x) * C;
            for (int x = 0; x < box.width; ++x, px += C) {
                if (a == 255) {
                    px[0] = static_cast<std::uint8_t>(cr);
                    px[1] = static_cast<std::uint8_t>(cg);
                    px[2] = static_cast<std::uint8_t>(cb);
                    if constexpr (C == 4) px[3] = 255;
                } else {
                    sampling::blend_over<C>(px, cr, cg, cb, a);
                }
            }
        }
    });
}

void SoftwarePainter::draw_texture(const Rect& dest, const Texture& tex, const Rect& uv, Color tint) {
    if (tex.empty() || !(dest.width > 0) || !(dest.height > 0)) return;
    const RectInt box = intersect(pixel_rect(dest), clip());
    const int ta = sampling::to_byte(tint.a);
    if (box.width == 0 || box.height == 0 || ta == 0) return;
    const int tr = sampling::to_byte(tint.r), tg = sampling::to_byte(tint.g), tb = sampling::to_byte(tint.b);
    // Texel coordinates are affine in the pixel: t = t0 + step * (pixel centre - dest corner).
    const float tw = static_cast<float>(tex.width()), th = static_cast<float>(tex.height());
    const float step_u = uv.width / dest.width * tw;
    const float step_v = uv.height / dest.height * th;
    const float u0 = uv.x * tw + (static_cast<float>(box.x) + 0.5f - dest.x) * step_u;
    const float v0 = uv.y * th + (static_cast<float>(box.y) + 0.5f - dest.y) * step_v;
    const TextureFilter filter = filter_;

    sampling::with_channels(screen_, [&](auto dst_channels) {
        constexpr int D = decltype(dst_channels)::value;
        sampling::with_channels(tex, [&](auto src_channels) {
            const sampling::Sampler<decltype(src_channels)::value, TextureWrap::Clamp> sampler(tex);
            // Rows are independent: a large picture (a camera feed) is drawn in bands.
            for_row_bands(box.height, box.width, [&](int first, int end) {
                for (int j = first; j < end; ++j) {
                    const float v = v0 + step_v * static_cast<float>(j);
                    std::uint8_t* px = screen_.row(box.y + j) + static_cast<std::size_t>(box.x) * D;
                    for (int i = 0; i < box.width; ++i, px += D) {
                        const sampling::Rgba t = sampler.sample(u0 + step_u * static_cast<float>(i), v, filter);
                        const int a = sampling::div255(t.a * ta);
                        if (a == 0) continue;
                        sampling::blend_over<D>(px, sampling::div255(t.r * tr), sampling::div255(t.g * tg),
                                                sampling::div255(t.b * tb), a);
                    }
                }
            });
        });
    });
}

void SoftwarePainter::draw_text(const Rect& r, std::string_view utf8, const TextStyle& style) {
    fonts_.draw_text(screen_, r, utf8, style, clip());
}

}  // namespace lbar

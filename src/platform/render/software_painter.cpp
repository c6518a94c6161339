/*
 * Draws rectangles, pictures and text into a texture in memory, within the current clip. Float
 * rectangles become whole pixel boxes first, and each box is cut to the clip, so the loops after
 * it need no bounds tests. Opaque, untinted pictures take a short path that works out the sampling
 * once per column and row, while others are sampled and blended pixel by pixel. Large opaque draws
 * also go through the picture cache when one is given: it is asked before the drawing and filled
 * from the screen after it. Picture rows may be shared out among the row bands.
 */
#include "platform/render/software_painter.h"

#include "platform/render/row_bands.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace lbar {

namespace {

// The first pixel whose centre is at or past `v`, kept in int range.
int pixel_edge(float v) {
    // Written as negated comparisons so that NaN ends here too. The limits also keep the
    // difference of two edges, at most 200000000, within int.
    if (!(v > -1e8f)) return -100000000;
    if (!(v < 1e8f)) return 100000000;
    return static_cast<int>(std::ceil(v - 0.5f));
}

// Rounds both edges rather than the width: x 0.4 with width 2 has edges 0.4 and 2.4, which give 0
// and 2, so columns 0 and 1 are drawn. A negative size comes out as zero.
RectInt pixel_rect(const Rect& r) {
    const int x0 = pixel_edge(r.x), x1 = pixel_edge(r.x + r.width);
    const int y0 = pixel_edge(r.y), y1 = pixel_edge(r.y + r.height);
    return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

// Boxes that don't meet give a width or height of 0, never a negative one, which is why callers
// can test for emptiness with == 0.
RectInt intersect(const RectInt& a, const RectInt& b) {
    const int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const int x1 = std::min(a.x + a.width, b.x + b.width), y1 = std::min(a.y + a.height, b.y + b.height);
    return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

// Below this many pixels a draw is cheap enough to do again each frame.
constexpr long long kCachedPixels = 1 << 16;

// Compares after rounding to bytes, so a tint of 0.999 counts as 1: blending with it would give
// the same pixels.
bool opaque_untinted(Color tint) {
    return sampling::to_byte(tint.r) == 255 && sampling::to_byte(tint.g) == 255 && sampling::to_byte(tint.b) == 255 &&
           sampling::to_byte(tint.a) == 255;
}

// Every texel fully opaque; looked at only when the texture is not much bigger than the
// pixels it is drawn to, so the look costs less than blending would.
bool opaque_texels(const Texture& t, long long drawn_pixels) {
    if (t.format() == TextureFormat::RGB24) return true;
    const auto texels = static_cast<long long>(t.width()) * t.height();
    // False here means "not looked at", not "transparent". The picture then takes the blending
    // path, which gives the same pixels for opaque texels, just more slowly.
    if (texels > 4 * drawn_pixels) return false;
    const std::uint8_t* p = t.pixels().data();
    const std::size_t n = t.pixels().size();
    for (std::size_t i = 3; i < n; i += 4)
        if (p[i] != 255) return false;
    return true;
}

// One axis of sampling worked out once per screen column or row, as the sampler does it
// per pixel: texel indices (clamped) and the weight of the second in 1/256.
struct Tap {
    int i0, i1, w;
};

// Follows Sampler::bilinear with clamping, so both paths of draw_texture agree. For coord 2.25 and
// size 4, t is 1.75: texels 1 and 2, with weight 192 of 256 on the second. Past an edge both
// indices clamp to the same texel, and NaN ends up at texel 0.
Tap bilinear_tap(float coord, int size) {
    float t = coord - 0.5f;
    if (!(t >= -1.0f)) t = -1.0f;
    if (!(t <= static_cast<float>(size))) t = static_cast<float>(size);
    const float f0 = sampling::floor_fast(t);
    const int w = static_cast<int>((t - f0) * 256.0f);
    const int i0 = static_cast<int>(f0);
    return {std::clamp(i0, 0, size - 1), std::clamp(i0 + 1, 0, size - 1), w};
}

Tap nearest_tap(float coord, int size) {
    float t = coord;
    if (!(t >= -1.0f)) t = -1.0f;
    if (!(t <= static_cast<float>(size))) t = static_cast<float>(size);
    const int i = std::clamp(static_cast<int>(sampling::floor_fast(t)), 0, size - 1);
    // Equal indices and zero weight make opaque_row return the texel unchanged, and let a
    // one-to-one draw qualify for copy_row.
    return {i, i, 0};
}

// One row of an opaque, untinted picture: each pixel is the sampled texel as it is.
template <int S, int D>
void opaque_row(const std::uint8_t* r0, const std::uint8_t* r1, int wy, const std::vector<Tap>& cols,
                std::uint8_t* out) {
    for (const Tap& c : cols) {
        const std::size_t o0 = static_cast<std::size_t>(c.i0) * S;
        const std::size_t o1 = static_cast<std::size_t>(c.i1) * S;
        for (int k = 0; k < 3; ++k) {
            const int lo = r0[o0 + k] * (256 - c.w) + r0[o1 + k] * c.w;
            const int hi = r1[o0 + k] * (256 - c.w) + r1[o1 + k] * c.w;
            // The weights of the four texels add up to 65536, so the shift brings the sum back to
            // a byte, and 32768 rounds it to nearest.
            out[k] = static_cast<std::uint8_t>((lo * (256 - wy) + hi * wy + 32768) >> 16);
        }
        if constexpr (D == 4) out[3] = 255;
        out += D;
    }
}

// `count` texels from `src` as they are (the copy a one-to-one draw comes to).
template <int S, int D>
void copy_row(const std::uint8_t* src, std::uint8_t* out, int count) {
    if constexpr (S == D) {
        // Between RGBA textures the alpha bytes are copied too; they are 255, as only pictures
        // that passed opaque_texels get here.
        std::memcpy(out, src, static_cast<std::size_t>(count) * S);
    } else {
        for (int i = 0; i < count; ++i, src += S, out += D) {
            out[0] = src[0];
            out[1] = src[1];
            out[2] = src[2];
            if constexpr (D == 4) out[3] = 255;
        }
    }
}

}  // namespace

bool PictureCache::redraw(const Placement& where, const Texture& picture, Texture& screen) {
    for (Entry& e : entries_) {
        // The sizes are compared first so that memcmp never reads past the shorter buffer. The
        // full comparison of pixels is what notices a new picture in the same texture.
        if (!(e.where == where) || e.picture.size() != picture.pixels().size() ||
            std::memcmp(e.picture.data(), picture.pixels().data(), e.picture.size()) != 0)
            continue;
        const std::size_t row_bytes = static_cast<std::size_t>(where.box.width) * static_cast<std::size_t>(screen.channels());
        const std::size_t offset = static_cast<std::size_t>(where.box.x) * static_cast<std::size_t>(screen.channels());
        // `drawn` holds the rows of the box packed together, while the screen's rows are longer,
        // hence one copy per row. The channel count is part of the placement, so row_bytes matches
        // what keep() stored.
        for (int j = 0; j < where.box.height; ++j)
            std::memcpy(screen.row(where.box.y + j) + offset, e.drawn.data() + static_cast<std::size_t>(j) * row_bytes,
                        row_bytes);
        e.used = ++clock_;
        ++redraws_;
        return true;
    }
    return false;
}

// Call it right after the draw, while the box still shows this picture alone, because the pixels
// are read back from the screen.
void PictureCache::keep(const Placement& where, const Texture& picture, const Texture& screen) {
    Entry* slot = nullptr;
    for (Entry& e : entries_)
        if (e.where == where) slot = &e;  // the same place shows another picture now
    if (!slot && entries_.size() < kEntries) slot = &entries_.emplace_back();
    // With all slots taken, the one used longest ago gives way: if A and B are kept, A is redrawn
    // and C arrives, C replaces B.
    if (!slot)
        slot = &*std::min_element(entries_.begin(), entries_.end(),
                                  [](const Entry& a, const Entry& b) { return a.used < b.used; });
    slot->where = where;
    slot->picture.assign(picture.pixels().begin(), picture.pixels().end());
    const std::size_t row_bytes = static_cast<std::size_t>(where.box.width) * static_cast<std::size_t>(screen.channels());
    const std::size_t offset = static_cast<std::size_t>(where.box.x) * static_cast<std::size_t>(screen.channels());
    slot->drawn.resize(row_bytes * static_cast<std::size_t>(where.box.height));
    for (int j = 0; j < where.box.height; ++j)
        std::memcpy(slot->drawn.data() + static_cast<std::size_t>(j) * row_bytes, screen.row(where.box.y + j) + offset,
                    row_bytes);
    slot->used = ++clock_;
}

SoftwarePainter::SoftwarePainter(Texture& screen, FontRenderer& fonts, RowBands* bands, PictureCache* cache)
    : screen_(screen), fonts_(fonts), bands_(bands), cache_(cache) {}

// The body must write only the rows it is given, because several bands may run at once. Without
// bands_ the caller does all rows.
template <class Body>
void SoftwarePainter::in_bands(int rows, int row_width, Body&& body) {
    if (bands_)
        bands_->run(rows, row_width, body);
    else
        body(0, rows);
}

RectInt SoftwarePainter::clip() const {
    const RectInt whole{0, 0, screen_.width(), screen_.height()};
    return clips_.empty() ? whole : intersect(clips_.back(), whole);
}

// Each entry is already cut by the one below it, so clip() needs only the top one, and popping
// brings back the outer clip.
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
        const std::size_t offset = static_cast<std::size_t>(box.x) * C;
        if (a == 255) {
            // One row by hand, then copies of it.
            std::uint8_t* first = screen_.row(box.y) + offset;
            const std::uint8_t px[4] = {static_cast<std::uint8_t>(cr), static_cast<std::uint8_t>(cg),
                                        static_cast<std::uint8_t>(cb), 255};
            // Copies just C bytes of the colour, so on an RGB screen the fourth byte is never
            // written.
            for (int x = 0; x < box.width; ++x) std::memcpy(first + static_cast<std::size_t>(x) * C, px, C);
            const std::size_t bytes = static_cast<std::size_t>(box.width) * C;
            for (int y = box.y + 1; y < box.y + box.height; ++y) std::memcpy(screen_.row(y) + offset, first, bytes);
            return;
        }
        for (int y = box.y; y < box.y + box.height; ++y) {
            std::uint8_t* px = screen_.row(y) + offset;
            for (int x = 0; x < box.width; ++x, px += C) sampling::blend_over<C>(px, cr, cg, cb, a);
        }
    });
}

std::optional<PictureCache::Placement> SoftwarePainter::cacheable(const Rect& dest, const Texture& tex, const Rect& uv,
                                                                  Color tint, int quarter_turns) const {
    // While turning_ is set, a nested draw_texture gets no placement, so the turned copy doesn't
    // take up a second entry.
    if (!cache_ || turning_ || tex.empty() || !opaque_untinted(tint)) return std::nullopt;
    const Rect drawn = turn_rect(dest, quarter_turns);
    if (!(drawn.width > 0) || !(drawn.height > 0)) return std::nullopt;
    const RectInt box = intersect(pixel_rect(drawn), clip());
    const long long pixels = static_cast<long long>(box.width) * box.height;
    // The size is tested before the texels, so small draws skip the scan. A box of 256 x 256 is
    // just large enough.
    if (pixels < kCachedPixels || !opaque_texels(tex, pixels)) return std::nullopt;
    // Holds all that the pixels depend on besides the picture itself. The box carries the clip, so
    // the same draw under another clip doesn't match.
    return PictureCache::Placement{dest,          uv,           quarter_turns,   filter_,     screen_.width(),
                                   screen_.height(), screen_.channels(), box, tex.width(), tex.height(), tex.format()};
}

void SoftwarePainter::draw_turned_texture(const Rect& dest, const Texture& tex, const Rect& uv, Color tint,
                                          int quarter_turns) {
    // Brings any count into 0..3, so -1 becomes 3 and 5 becomes 1, and equal turns share one
    // placement.
    const int turns = ((quarter_turns % 4) + 4) % 4;
    const auto where = cacheable(dest, tex, uv, tint, turns);
    if (where && cache_->redraw(*where, tex, screen_)) return;
    turning_ = where.has_value();
    Painter::draw_turned_texture(dest, tex, uv, tint, turns);
    turning_ = false;
    // Comes after the drawing, since keep() copies the finished pixels off the screen.
    if (where) cache_->keep(*where, tex, screen_);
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
    // Starts from the clipped box but measures from dest, so clipping cuts the picture without
    // shifting it. With 100 texels over 200 pixels the step is 0.5: the first pixel samples at
    // 0.25, and with 50 columns clipped away the first one left samples at 25.25.
    const float u0 = uv.x * tw + (static_cast<float>(box.x) + 0.5f - dest.x) * step_u;
    const float v0 = uv.y * th + (static_cast<float>(box.y) + 0.5f - dest.y) * step_v;
    const TextureFilter filter = filter_;
    const long long pixels = static_cast<long long>(box.width) * box.height;

    if (opaque_untinted(tint) && opaque_texels(tex, pixels)) {
        const auto where = cacheable(dest, tex, uv, tint, 0);
        if (where && cache_->redraw(*where, tex, screen_)) return;
        // Each texel lands as it is, so the sampling is worked out once per column and
        // per row; where every tap falls on a texel centre, rows are straight copies.
        auto tap = [filter](float coord, int size) {
            return filter == TextureFilter::Nearest ? nearest_tap(coord, size) : bilinear_tap(coord, size);
        };
        std::vector<Tap> cols(static_cast<std::size_t>(box.width));
        bool straight = true;
        for (int i = 0; i < box.width; ++i) {
            // Multiplied out from u0 instead of added up, so rounding errors don't grow along the
            // row.
            const Tap t = tap(u0 + step_u * static_cast<float>(i), tex.width());
            cols[static_cast<std::size_t>(i)] = t;
            // Straight means consecutive texels with no mixing. A tap clamped at the border
            // repeats an index and ends it, so copy_row never reads beyond the texture's row.
            straight = straight && t.w == 0 && t.i0 == cols[0].i0 + i;
        }
        sampling::with_channels(screen_, [&](auto dst_channels) {
            constexpr int D = decltype(dst_channels)::value;
            sampling::with_channels(tex, [&](auto src_channels) {
                constexpr int S = decltype(src_channels)::value;
                in_bands(box.height, box.width, [&](int first, int end) {
                    for (int j = first; j < end; ++j) {
                        const Tap row = tap(v0 + step_v * static_cast<float>(j), tex.height());
                        std::uint8_t* out = screen_.row(box.y + j) + static_cast<std::size_t>(box.x) * D;
                        // The rows need their own test: a picture stretched only vertically has
                        // straight columns but rows that fall between texels.
                        if (straight && row.w == 0)
                            copy_row<S, D>(tex.row(row.i0) + static_cast<std::size_t>(cols[0].i0) * S, out, box.width);
                        else
                            opaque_row<S, D>(tex.row(row.i0), tex.row(row.i1), row.w, cols, out);
                    }
                });
            });
        });
        // in_bands has returned, so every band is finished and the box is complete.
        if (where) cache_->keep(*where, tex, screen_);
        return;
    }

    sampling::with_channels(screen_, [&](auto dst_channels) {
        constexpr int D = decltype(dst_channels)::value;
        sampling::with_channels(tex, [&](auto src_channels) {
            // Clamping repeats the border texels where a sample falls outside the picture.
            const sampling::Sampler<decltype(src_channels)::value, TextureWrap::Clamp> sampler(tex);
            // Rows are independent: a large picture is drawn in bands.
            in_bands(box.height, box.width, [&](int first, int end) {
                for (int j = first; j < end; ++j) {
                    const float v = v0 + step_v * static_cast<float>(j);
                    std::uint8_t* px = screen_.row(box.y + j) + static_cast<std::size_t>(box.x) * D;
                    for (int i = 0; i < box.width; ++i, px += D) {
                        const sampling::Rgba t = sampler.sample(u0 + step_u * static_cast<float>(i), v, filter);
                        // Texel and tint alpha multiply: 128 and 128 give 64. A result of 0 would
                        // leave the pixel as it was, so it is skipped.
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

// Text is handed to the font renderer together with the clip, so pushed clips cut it like the
// other draws.
void SoftwarePainter::draw_text(const Rect& r, std::string_view utf8, const TextStyle& style) {
    fonts_.draw_text(screen_, r, utf8, style, clip());
}

}  // namespace lbar

#pragma once
// Texel reads and pixel blending shared by the software renderer's loops. Everything
// is inline and specialised on the channel count so the inner loops make no calls.
#include <cmath>
#include <cstdint>
#include <type_traits>

#include "platform/texture.h"

namespace lbar {

enum class TextureFilter { Nearest, Bilinear };
enum class TextureWrap { Clamp, Repeat };

namespace sampling {

struct Rgba {
    int r = 0, g = 0, b = 0, a = 255;  // each 0..255
};

// floor() without the library call the baseline instruction set needs for it. Floats
// of magnitude 2^23 and more are whole already (NaN passes through).
inline float floor_fast(float v) {
    if (!(std::abs(v) < 8388608.0f)) return v;
    const float t = static_cast<float>(static_cast<int>(v));
    return t > v ? t - 1.0f : t;
}

// x / 255 rounded, exact for 0 <= x <= 65535.
inline int div255(int x) { return (x + 128 + ((x + 128) >> 8)) >> 8; }

// Calls f(std::integral_constant<int, 3 or 4>) for the texture's channel count.
template <class F>
decltype(auto) with_channels(const Texture& t, F&& f) {
    if (t.channels() == 3) return f(std::integral_constant<int, 3>{});
    return f(std::integral_constant<int, 4>{});
}

// Reads texels of one texture; coordinates are in texels (u * width, v * height).
template <int C, TextureWrap W>
class Sampler {
public:
    explicit Sampler(const Texture& t)
        : data_(t.pixels().data()), width_(t.width()), height_(t.height()), stride_(t.stride()) {}

    Rgba texel(int x, int y) const {
        const std::uint8_t* p = data_ + static_cast<std::size_t>(y) * stride_ + static_cast<std::size_t>(x) * C;
        if constexpr (C == 4) return {p[0], p[1], p[2], p[3]};
        return {p[0], p[1], p[2], 255};
    }

    [[gnu::always_inline]] Rgba nearest(float x, float y) const { return texel(index(x, width_), index(y, height_)); }

    [[gnu::always_inline]] Rgba bilinear(float x, float y) const {
        // Texel centres sit at half-integers.
        x = bounded(x - 0.5f, width_);
        y = bounded(y - 0.5f, height_);
        const float fx0 = floor_fast(x);
        const float fy0 = floor_fast(y);
        const int wx = static_cast<int>((x - fx0) * 256.0f);
        const int wy = static_cast<int>((y - fy0) * 256.0f);
        int x0 = static_cast<int>(fx0);
        int y0 = static_cast<int>(fy0);
        int x1 = x0 + 1;
        int y1 = y0 + 1;
        wrap_pair(x0, x1, width_);
        wrap_pair(y0, y1, height_);
        const Rgba a = texel(x0, y0), b = texel(x1, y0), c = texel(x0, y1), d = texel(x1, y1);
        auto mix = [&](int va, int vb, int vc, int vd) {
            const int lo = va * (256 - wx) + vb * wx;
            const int hi = vc * (256 - wx) + vd * wx;
            return (lo * (256 - wy) + hi * wy + 32768) >> 16;
        };
        return {mix(a.r, b.r, c.r, d.r), mix(a.g, b.g, c.g, d.g), mix(a.b, b.b, c.b, d.b), mix(a.a, b.a, c.a, d.a)};
    }

    [[gnu::always_inline]] Rgba sample(float x, float y, TextureFilter f) const {
        return f == TextureFilter::Nearest ? nearest(x, y) : bilinear(x, y);
    }

private:
    // Keeps a coordinate in a range that converts to int safely (NaN included).
    static float bounded(float v, int size) {
        if constexpr (W == TextureWrap::Repeat) {
            const float s = static_cast<float>(size);
            v -= floor_fast(v / s) * s;
            return v >= 0 && v < s ? v : 0.0f;
        } else {
            const float hi = static_cast<float>(size);
            if (!(v >= -1.0f)) return -1.0f;
            if (!(v <= hi)) return hi;
            return v;
        }
    }

    static int index(float v, int size) {
        int i = static_cast<int>(floor_fast(bounded(v, size)));
        if (i < 0) i = 0;
        if (i >= size) i = size - 1;
        return i;
    }

    static void wrap_pair(int& i0, int& i1, int size) {
        if constexpr (W == TextureWrap::Repeat) {
            if (i0 >= size) i0 = 0;
            if (i1 >= size) i1 -= size;
        } else {
            i0 = i0 < 0 ? 0 : (i0 >= size ? size - 1 : i0);
            i1 = i1 < 0 ? 0 : (i1 >= size ? size - 1 : i1);
        }
    }

    const std::uint8_t* data_;
    int width_;
    int height_;
    std::size_t stride_;
};

// Straight-alpha "over" onto an RGB or RGBA pixel; a in 0..255.
template <int C>
inline void blend_over(std::uint8_t* dst, int r, int g, int b, int a) {
    const int ia = 255 - a;
    dst[0] = static_cast<std::uint8_t>(div255(r * a + dst[0] * ia));
    dst[1] = static_cast<std::uint8_t>(div255(g * a + dst[1] * ia));
    dst[2] = static_cast<std::uint8_t>(div255(b * a + dst[2] * ia));
    if constexpr (C == 4) dst[3] = static_cast<std::uint8_t>(a + div255(dst[3] * ia));
}

inline int to_byte(float v) {
    if (!(v > 0)) return 0;
    if (v >= 1) return 255;
    return static_cast<int>(v * 255.0f + 0.5f);
}

}  // namespace sampling
}  // namespace lbar

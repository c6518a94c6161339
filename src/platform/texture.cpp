#include "platform/texture.h"

#include <algorithm>
#include <cstring>

namespace lbar {

namespace {

constexpr Color32 kTransparentBlack{0, 0, 0, 0};

std::size_t byte_count(int width, int height, TextureFormat format) {
    const std::size_t channels = format == TextureFormat::RGB24 ? 3 : 4;
    return static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * channels;
}

// Copies `count` pixels of one row between formats; the same-format case is a memcpy
// (memmove, as a texture may copy within itself).
void convert_row(const std::uint8_t* src, TextureFormat src_format, std::uint8_t* dst,
                 TextureFormat dst_format, int count) {
    const auto n = static_cast<std::size_t>(count);
    if (src_format == dst_format) {
        std::memmove(dst, src, n * (src_format == TextureFormat::RGB24 ? 3 : 4));
        return;
    }
    if (n == 0) return;
    // Whole 4-byte moves with the last pixel done apart: each move spills one byte into
    // the next pixel, which the next move then writes (or, reading RGB, reads one byte
    // of the next pixel that the alpha store replaces).
    if (src_format == TextureFormat::RGBA32) {
        for (std::size_t i = 0; i + 1 < n; ++i) std::memcpy(dst + 3 * i, src + 4 * i, 4);
        std::memcpy(dst + 3 * (n - 1), src + 4 * (n - 1), 3);
    } else {
        for (std::size_t i = 0; i + 1 < n; ++i) {
            std::memcpy(dst + 4 * i, src + 3 * i, 4);
            dst[4 * i + 3] = 255;
        }
        std::memcpy(dst + 4 * (n - 1), src + 3 * (n - 1), 3);
        dst[4 * (n - 1) + 3] = 255;
    }
}

}  // namespace

Texture::Texture(int width, int height, TextureFormat format) { reinitialize(width, height, format); }

void Texture::reinitialize(int width, int height, TextureFormat format) {
    // A negative size is taken as none, so every texture keeps a consistent buffer.
    width_ = std::max(width, 0);
    height_ = std::max(height, 0);
    format_ = format;
    data_.assign(byte_count(width_, height_, format_), 0);
}

Color32 Texture::get_pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return kTransparentBlack;
    const std::uint8_t* p = row(y) + static_cast<std::size_t>(x) * static_cast<std::size_t>(channels());
    if (format_ == TextureFormat::RGB24) return {p[0], p[1], p[2], 255};
    return {p[0], p[1], p[2], p[3]};
}

void Texture::set_pixel(int x, int y, Color32 c) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    std::uint8_t* p = row(y) + static_cast<std::size_t>(x) * static_cast<std::size_t>(channels());
    p[0] = c.r;
    p[1] = c.g;
    p[2] = c.b;
    if (format_ == TextureFormat::RGBA32) p[3] = c.a;
}

void Texture::fill(Color32 c) {
    if (empty()) return;
    const std::size_t ch = static_cast<std::size_t>(channels());
    const std::uint8_t px[4] = {c.r, c.g, c.b, c.a};
    // One row by hand, then whole-row copies.
    std::uint8_t* first = row(0);
    for (std::size_t i = 0; i < stride(); i += ch) std::memcpy(first + i, px, ch);
    for (int y = 1; y < height_; ++y) std::memcpy(row(y), first, stride());
}

void Texture::read_pixels(const Texture& source, RectInt source_rect, int dest_x, int dest_y) {
    // Source pixel (sx, sy) lands at (dest_x + sx - rect.x, dest_y + sy - rect.y): clipping
    // trims the copy on either side and never shifts what remains.
    long long x0 = source_rect.x;
    long long y0 = source_rect.y;
    long long x1 = x0 + std::max(source_rect.width, 0);
    long long y1 = y0 + std::max(source_rect.height, 0);
    const long long dx = static_cast<long long>(dest_x) - x0;
    const long long dy = static_cast<long long>(dest_y) - y0;
    x0 = std::max({x0, 0LL, -dx});
    y0 = std::max({y0, 0LL, -dy});
    x1 = std::min({x1, static_cast<long long>(source.width_), static_cast<long long>(width_) - dx});
    y1 = std::min({y1, static_cast<long long>(source.height_), static_cast<long long>(height_) - dy});
    if (x0 >= x1 || y0 >= y1) return;

    const int count = static_cast<int>(x1 - x0);
    const auto src_ch = static_cast<std::size_t>(source.channels());
    const auto dst_ch = static_cast<std::size_t>(channels());
    const auto src_off = static_cast<std::size_t>(x0) * src_ch;
    const auto dst_off = static_cast<std::size_t>(x0 + dx) * dst_ch;

    if (&source == this && dy > 0) {
        // Copying upwards within one texture: go top down so no row is read after it
        // was overwritten.
        for (long long sy = y1 - 1; sy >= y0; --sy)
            convert_row(source.row(static_cast<int>(sy)) + src_off, source.format_,
                        row(static_cast<int>(sy + dy)) + dst_off, format_, count);
        return;
    }
    for (long long sy = y0; sy < y1; ++sy)
        convert_row(source.row(static_cast<int>(sy)) + src_off, source.format_,
                    row(static_cast<int>(sy + dy)) + dst_off, format_, count);
}

}  // namespace lbar

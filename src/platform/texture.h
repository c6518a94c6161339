#pragma once
// Textures: RGB24 or RGBA32 pixels, rows stored from the bottom up (pixel (0, 0) is
// the bottom-left corner, as screen coordinates are). Owned by value; a texture made
// from a capture or a file belongs to its component and is replaced, not edited.
#include <cstdint>
#include <span>
#include <vector>

#include "platform/color.h"

namespace lbar {

enum class TextureFormat { RGB24, RGBA32 };

struct RectInt {
    int x = 0, y = 0, width = 0, height = 0;
    friend bool operator==(const RectInt&, const RectInt&) = default;
};

class Texture {
public:
    Texture() = default;
    Texture(int width, int height, TextureFormat format = TextureFormat::RGBA32);

    int width() const { return width_; }
    int height() const { return height_; }
    TextureFormat format() const { return format_; }
    int channels() const { return format_ == TextureFormat::RGB24 ? 3 : 4; }
    bool empty() const { return width_ == 0 || height_ == 0; }

    // Row-major, bottom row first, `channels()` bytes a pixel, no padding.
    std::span<std::uint8_t> pixels() { return data_; }
    std::span<const std::uint8_t> pixels() const { return data_; }
    std::uint8_t* row(int y) { return data_.data() + static_cast<std::size_t>(y) * stride(); }
    const std::uint8_t* row(int y) const { return data_.data() + static_cast<std::size_t>(y) * stride(); }
    std::size_t stride() const { return static_cast<std::size_t>(width_) * static_cast<std::size_t>(channels()); }

    // Out-of-range reads give transparent black; out-of-range writes do nothing.
    Color32 get_pixel(int x, int y) const;
    void set_pixel(int x, int y, Color32 c);
    void fill(Color32 c);
    // Reallocates; the pixels become transparent black.
    void reinitialize(int width, int height, TextureFormat format);
    // Copies `source_rect` of `source` (clipped to it) to (dest_x, dest_y) here,
    // converting between formats (RGB24 reads with alpha 255).
    void read_pixels(const Texture& source, RectInt source_rect, int dest_x, int dest_y);

private:
    int width_ = 0;
    int height_ = 0;
    TextureFormat format_ = TextureFormat::RGBA32;
    std::vector<std::uint8_t> data_;
};

}  // namespace lbar

/*
 * Draws a texture rotated by quarter turns through the ordinary upright draw: pixels, uv rectangle
 * and destination are turned by the same count so that they still match.
 */
#include "platform/render/painter.h"

#include <algorithm>
#include <cstdint>

namespace lbar {

// Expects turns from 0 to 3. One turn moves pixel (2, 0) of a 3 x 2 texture to (1, 2) in a 2 x 3
// one.
Texture turn_quarters(const Texture& t, int turns) {
    const int w = t.width();
    const int h = t.height();
    const auto channels = static_cast<std::size_t>(t.channels());
    Texture out(turns % 2 ? h : w, turns % 2 ? w : h, t.format());
    // Straight copies of whole pixels.
    for (int y = 0; y < h; ++y) {
        const std::uint8_t* src = t.row(y);
        for (int x = 0; x < w; ++x, src += channels) {
            int nx = x, ny = y;
            if (turns == 1) { nx = h - 1 - y; ny = x; }
            if (turns == 2) { nx = w - 1 - x; ny = h - 1 - y; }
            if (turns == 3) { nx = y; ny = w - 1 - x; }
            std::copy_n(src, channels, out.row(ny) + static_cast<std::size_t>(nx) * channels);
        }
    }
    return out;
}

Rect turn_uv(const Rect& uv, int turns) {
    Rect r = uv;
    // Each pass maps (u, v) to (1 - v, u), so the left half {0, 0, 0.5, 1} becomes {0, 0, 1, 0.5}.
    for (int i = 0; i < turns; ++i) r = Rect{1 - (r.y + r.height), r.x, r.height, r.width};
    return r;
}

Rect turn_rect(const Rect& rect, int turns) {
    if (turns % 2 == 0) return rect;
    // Swaps the sides about the same centre: {0, 0, 4, 2} becomes {1, -1, 2, 4}.
    return Rect{rect.x + (rect.width - rect.height) / 2, rect.y + (rect.height - rect.width) / 2, rect.height,
                rect.width};
}

void Painter::draw_turned_texture(const Rect& dest, const Texture& tex, const Rect& uv, Color tint,
                                  int quarter_turns) {
    // The remainder keeps its sign in C++, so 4 is added: -1 becomes 3.
    const int turns = ((quarter_turns % 4) + 4) % 4;
    if (turns == 0) {
        draw_texture(dest, tex, uv, tint);
        return;
    }
    const Texture turned = turn_quarters(tex, turns);
    draw_texture(turn_rect(dest, turns), turned, turn_uv(uv, turns), tint);
}

}  // namespace lbar

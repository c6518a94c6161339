#pragma once
// 2D drawing onto the screen buffer, in screen pixels with the origin at the bottom
// left: what the UI toolkit draws with.
#include <string_view>

#include "platform/color.h"
#include "platform/math.h"
#include "platform/texture.h"

namespace lbar {

struct Rect {
    float x = 0, y = 0, width = 0, height = 0;
    bool contains(Vec2 p) const { return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height; }
    friend bool operator==(const Rect&, const Rect&) = default;
};

enum class TextAnchor {
    UpperLeft, UpperCenter, UpperRight,
    MiddleLeft, MiddleCenter, MiddleRight,
    LowerLeft, LowerCenter, LowerRight
};

struct TextStyle {
    float font_size = 14;  // pixels
    Color color{0, 0, 0, 1};
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool wrap = true;
    friend bool operator==(const TextStyle&, const TextStyle&) = default;
};

class Painter {
public:
    virtual ~Painter() = default;
    // Alpha-blended over what is there.
    virtual void fill_rect(const Rect& r, Color c) = 0;
    // `uv` selects the part of the texture (0..1, origin bottom left); tinted.
    virtual void draw_texture(const Rect& dest, const Texture& tex, const Rect& uv, Color tint) = 0;
    virtual void draw_text(const Rect& r, std::string_view utf8, const TextStyle& style) = 0;
    // The texture (its `uv` part) turned counter-clockwise by quarter turns about the
    // centre of `dest`, which is the rectangle before the turn. By default the texture
    // is turned first and drawn with draw_texture.
    virtual void draw_turned_texture(const Rect& dest, const Texture& tex, const Rect& uv, Color tint,
                                     int quarter_turns);
    // Drawing outside the clip rectangle is dropped (scroll views).
    virtual void push_clip(const Rect& r) = 0;
    virtual void pop_clip() = 0;
};

// The texture turned counter-clockwise by quarter turns (0 to 3).
Texture turn_quarters(const Texture& t, int turns);
// The same part of the picture once the texture is turned.
Rect turn_uv(const Rect& uv, int turns);
// Where a rectangle turned by quarter turns about its centre lies.
Rect turn_rect(const Rect& r, int turns);

}  // namespace lbar

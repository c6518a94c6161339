#pragma once
// Text drawing with a TrueType font: UTF-8 text laid out in a rectangle (word wrap,
// alignment) and blended onto a texture by glyph coverage. Sizes are in pixels per em.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/render/painter.h"
#include "platform/texture.h"

namespace lbar {

// Code points of UTF-8 text; a malformed sequence reads as U+FFFD and the decoding
// goes on at the next byte.
std::u32string decode_utf8(std::string_view utf8);

// Owns one font's bytes and a cache of rendered glyphs keyed by code point and size,
// so one instance serves every frame. Movable, not copyable.
class FontRenderer {
public:
    // The system font the build names; without it, nothing draws and widths are 0.
    FontRenderer();
    // An unreadable or malformed file gives a renderer that is not loaded.
    explicit FontRenderer(std::vector<std::uint8_t> font_file);
    static std::optional<FontRenderer> from_file(const std::string& path);
    FontRenderer(FontRenderer&&) noexcept;
    FontRenderer& operator=(FontRenderer&&) noexcept;
    FontRenderer(const FontRenderer&) = delete;
    FontRenderer& operator=(const FontRenderer&) = delete;
    ~FontRenderer();

    bool loaded() const;

    // Baseline to baseline.
    float line_height(float size) const;
    // Advance width of the text on one line; the widest line when it has line breaks.
    float measure_width(std::string_view utf8, float size) const;
    // The lines the text breaks into in a box `width` wide, as draw_text breaks them
    // (spaces at a wrap dropped).
    std::vector<std::u32string> wrap_lines(std::string_view utf8, float size, float width, bool wrap) const;
    // Width of the widest wrapped line and height of the lines.
    Vec2 measure_block(std::string_view utf8, const TextStyle& style, float width) const;

    // Lays the text out in `rect` (origin bottom left) per the style and blends it
    // onto `target` inside `clip` only; text may run out of `rect`.
    void draw_text(Texture& target, const Rect& rect, std::string_view utf8, const TextStyle& style,
                   const RectInt& clip);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace lbar

#pragma once
// The Painter over a texture in memory (the screen buffer), drawing with the CPU.
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/render/font.h"
#include "platform/render/painter.h"
#include "platform/render/sampling.h"
#include "platform/texture.h"

namespace lbar {

class RowBands;

// Large opaque pictures as last drawn (a camera feed scaled to the screen), kept from
// frame to frame: drawn again from the same pixels to the same place, they are copied
// instead of sampled. A picture is known by its pixels, never by its address.
class PictureCache {
public:
    // How a picture was drawn: everything but its pixels.
    struct Placement {
        Rect dest;
        Rect uv;
        int quarter_turns = 0;
        TextureFilter filter = TextureFilter::Bilinear;
        int screen_width = 0, screen_height = 0, screen_channels = 0;
        RectInt box;  // the pixels written
        int width = 0, height = 0;  // the picture's
        TextureFormat format = TextureFormat::RGBA32;
        friend bool operator==(const Placement&, const Placement&) = default;
    };

    // Copies the pixels kept for this picture and placement onto the screen; false when
    // none are kept.
    bool redraw(const Placement& where, const Texture& picture, Texture& screen);
    // Keeps what the box of the screen now shows as this picture at this placement.
    void keep(const Placement& where, const Texture& picture, const Texture& screen);
    // How many draws were copies so far.
    long long redraws() const { return redraws_; }

private:
    struct Entry {
        Placement where;
        std::vector<std::uint8_t> picture;  // its pixels
        std::vector<std::uint8_t> drawn;    // the box's rows
        long long used = 0;
    };
    static constexpr std::size_t kEntries = 2;  // the back and the front camera
    std::vector<Entry> entries_;
    long long clock_ = 0;
    long long redraws_ = 0;
};

// Draws onto `screen` and writes text with `fonts`; both must outlive the painter, as
// must the threads and the cache when given. A pixel is drawn when its centre lies in
// the rectangle (left and bottom edges in, right and top out), so rectangles that share
// an edge never overlap.
class SoftwarePainter : public Painter {
public:
    SoftwarePainter(Texture& screen, FontRenderer& fonts, RowBands* bands = nullptr, PictureCache* cache = nullptr);

    void fill_rect(const Rect& r, Color c) override;
    void draw_texture(const Rect& dest, const Texture& tex, const Rect& uv, Color tint) override;
    void draw_turned_texture(const Rect& dest, const Texture& tex, const Rect& uv, Color tint,
                             int quarter_turns) override;
    void draw_text(const Rect& r, std::string_view utf8, const TextStyle& style) override;
    // Nested clips intersect; popping with none pushed does nothing.
    void push_clip(const Rect& r) override;
    void pop_clip() override;

    // How draw_texture samples; bilinear unless set.
    void set_filter(TextureFilter filter) { filter_ = filter; }
    TextureFilter filter() const { return filter_; }
    // The pixels drawing may touch now: the screen within every pushed clip.
    RectInt clip() const;

private:
    template <class Body>
    void in_bands(int rows, int row_width, Body&& body);
    // The cache's placement when this draw may be kept: big, opaque and untinted.
    std::optional<PictureCache::Placement> cacheable(const Rect& dest, const Texture& tex, const Rect& uv, Color tint,
                                                     int quarter_turns) const;

    Texture& screen_;
    FontRenderer& fonts_;
    RowBands* bands_;
    PictureCache* cache_;
    bool turning_ = false;  // drawing the turned copy of a picture that the cache keeps unturned
    std::vector<RectInt> clips_;
    TextureFilter filter_ = TextureFilter::Bilinear;
};

}  // namespace lbar

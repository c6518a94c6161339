#pragma once
// The Painter over a texture in memory (the screen buffer), drawing with the CPU.
#include <vector>

#include "platform/render/font.h"
#include "platform/render/painter.h"
#include "platform/render/sampling.h"
#include "platform/texture.h"

namespace lbar {

// Draws onto `screen` and writes text with `fonts`; both must outlive the painter.
// A pixel is drawn when its centre lies in the rectangle (left and bottom edges in,
// right and top out), so rectangles that share an edge never overlap.
class SoftwarePainter : public Painter {
public:
    SoftwarePainter(Texture& screen, FontRenderer& fonts);

    void fill_rect(const Rect& r, Color c) override;
    void draw_texture(const Rect& dest, const Texture& tex, const Rect& uv, Color tint) override;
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
    Texture& screen_;
    FontRenderer& fonts_;
    std::vector<RectInt> clips_;
    TextureFilter filter_ = TextureFilter::Bilinear;
};

}  // namespace lbar

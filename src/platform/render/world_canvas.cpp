/*
 * Turns a world-space canvas into a texture and works out the quad that texture is shown on. A
 * canvas is first drawn into a recorder that only lists the paint calls, in canvas units. That
 * list and the pixel size are compared with those of the canvas's cached entry, and only a
 * difference causes the list to be replayed through the software painter, scaled to pixels.
 * Callers ask for each canvas's picture during a frame and then call end_frame, which drops the
 * entries nobody asked for.
 */
#include "platform/render/world_canvas.h"

#include <algorithm>
#include <cmath>
#include <deque>

#include "platform/engine.h"
#include "platform/render/software_painter.h"
#include "platform/ui/rect_transform.h"

namespace lbar {

namespace {

std::uint64_t hash_pixels(const Texture& t) {
    std::uint64_t h = 14695981039346656037ull;  // FNV-1a
    // Reads every byte of the texture each time it is recorded, so pixels edited in place show up
    // as a change even though address and size stay the same.
    for (std::uint8_t b : t.pixels()) h = (h ^ b) * 1099511628211ull;
    return h;
}

// Writes down what the canvas draws instead of drawing it.
class RecordingPainter : public Painter {
public:
    // Turned copies of pictures live in `kept` as long as the calls that name them.
    RecordingPainter(std::vector<CanvasPaintOp>& ops, std::deque<Texture>& kept) : ops_(ops), kept_(kept) {}

    void fill_rect(const Rect& r, Color c) override {
        CanvasPaintOp op;
        op.kind = CanvasPaintOp::Kind::Fill;
        op.rect = r;
        op.color = c;
        ops_.push_back(std::move(op));
    }
    void draw_texture(const Rect& dest, const Texture& tex, const Rect& uv, Color tint) override {
        CanvasPaintOp op;
        op.kind = CanvasPaintOp::Kind::Picture;
        op.rect = dest;
        op.color = tint;
        op.texture = &tex;
        op.texture_width = tex.width();
        op.texture_height = tex.height();
        op.texture_pixels = hash_pixels(tex);
        op.uv = uv;
        ops_.push_back(std::move(op));
    }
    void draw_turned_texture(const Rect& dest, const Texture& tex, const Rect& uv, Color tint,
                             int quarter_turns) override {
        // The remainder of a negative number is negative in C++, so 4 is added before the second
        // one: -1 gives 3, and 5 gives 1.
        const int turns = ((quarter_turns % 4) + 4) % 4;
        if (turns == 0) {
            draw_texture(dest, tex, uv, tint);
            return;
        }
        // A deque keeps its elements in place on push_back, so the addresses recorded for earlier
        // turned copies stay good; a growing vector would move them.
        kept_.push_back(turn_quarters(tex, turns));
        draw_texture(turn_rect(dest, turns), kept_.back(), turn_uv(uv, turns), tint);
    }
    void draw_text(const Rect& r, std::string_view utf8, const TextStyle& style) override {
        CanvasPaintOp op;
        op.kind = CanvasPaintOp::Kind::Text;
        op.rect = r;
        // Copied, because the list outlives this call: it is replayed later and then kept in the
        // entry for the next comparison.
        op.text = std::string(utf8);
        op.style = style;
        ops_.push_back(std::move(op));
    }
    void push_clip(const Rect& r) override {
        CanvasPaintOp op;
        op.kind = CanvasPaintOp::Kind::Clip;
        op.rect = r;
        ops_.push_back(std::move(op));
    }
    void pop_clip() override {
        CanvasPaintOp op;
        op.kind = CanvasPaintOp::Kind::Unclip;
        ops_.push_back(std::move(op));
    }

private:
    std::vector<CanvasPaintOp>& ops_;
    std::deque<Texture>& kept_;
};

// Replays the calls onto the picture, canvas units scaled to its pixels.
void replay(const std::vector<CanvasPaintOp>& ops, Vec2 scale, float font_scale, Painter& painter) {
    auto scaled = [&](const Rect& r) { return Rect{r.x * scale.x, r.y * scale.y, r.width * scale.x, r.height * scale.y}; };
    for (const auto& op : ops) {
        switch (op.kind) {
            case CanvasPaintOp::Kind::Fill: painter.fill_rect(scaled(op.rect), op.color); break;
            case CanvasPaintOp::Kind::Picture: painter.draw_texture(scaled(op.rect), *op.texture, op.uv, op.color); break;
            case CanvasPaintOp::Kind::Text: {
                TextStyle style = op.style;
                // Scaled on a copy, so the list keeps canvas units and can be compared with the
                // next recording.
                style.font_size *= font_scale;
                painter.draw_text(scaled(op.rect), op.text, style);
                break;
            }
            case CanvasPaintOp::Kind::Clip: painter.push_clip(scaled(op.rect)); break;
            case CanvasPaintOp::Kind::Unclip: painter.pop_clip(); break;
        }
    }
}

// Painting over transparent black leaves each pixel's colour multiplied by its
// coverage; the quad blends straight alpha, so the colour is divided back out.
void unpremultiply(Texture& t) {
    std::uint8_t* p = t.pixels().data();
    const std::size_t n = t.pixels().size();
    for (std::size_t i = 0; i + 3 < n; i += 4) {
        const int a = p[i + 3];
        if (a == 0 || a == 255) continue;
        // Adding a / 2 rounds to nearest: colour 64 at alpha 128 gives (16320 + 64) / 128 = 128.
        // The cap at 255 keeps a colour larger than its alpha from wrapping in the byte.
        for (std::size_t k = 0; k < 3; ++k) p[i + k] = static_cast<std::uint8_t>(std::min(255, (p[i + k] * 255 + a / 2) / a));
    }
}

}  // namespace

SpriteDraw world_canvas_quad(const GameObject& canvas_object) {
    const UiFrame frame = canvas_frame(canvas_object);
    const Vec3 scale = canvas_object.lossy_scale();
    SpriteDraw d;
    d.position = canvas_object.position();
    // Uses canvas units and not picture pixels, so the picture's resolution never changes the
    // quad's size: 200 x 100 at scale 0.01 covers 2 x 1 in the world.
    d.size = Vec2(frame.size.x * scale.x, frame.size.y * scale.y);
    d.pivot = frame.pivot;
    d.rotation = canvas_object.rotation();
    return d;
}

const Texture* WorldCanvasPictures::picture(const WorldCanvases& list, GameObject& canvas, FontRenderer& fonts,
                                            const SpriteResolver& sprites, RowBands* bands) {
    const UiFrame frame = canvas_frame(canvas);
    const Vec2 size = frame.size;
    // Written as a negated test so that NaN is turned away too. Returning before the entry is
    // marked used lets end_frame drop an older picture of this canvas.
    if (!(size.x > 0) || !(size.y > 0)) return nullptr;
    const Canvas* c = canvas.get_component<Canvas>();
    float ppu = c && c->pixels_per_unit > 0 ? c->pixels_per_unit : 1.0f;
    const float most = static_cast<float>(kMaxCanvasPicture);
    // One factor for both sides keeps the proportions: 4000 x 1000 at 1 pixel per unit drops to
    // 0.512 and becomes 2048 x 512.
    ppu = std::min({ppu, most / size.x, most / size.y});
    const int width = std::clamp(static_cast<int>(std::lround(size.x * ppu)), 1, kMaxCanvasPicture);
    const int height = std::clamp(static_cast<int>(std::lround(size.y * ppu)), 1, kMaxCanvasPicture);

    std::vector<CanvasPaintOp> ops;
    std::deque<Texture> turned;
    RecordingPainter recorder(ops, turned);
    list.draw(canvas, recorder, sprites);

    Entry& e = entries_[canvas.id()];
    e.used = true;
    // The size is checked as well because the list is in canvas units and stays equal when only
    // pixels_per_unit changes.
    if (e.picture.width() == width && e.picture.height() == height && e.ops == ops) return &e.picture;
    e.picture.reinitialize(width, height, TextureFormat::RGBA32);
    SoftwarePainter painter(e.picture, fonts, bands);
    // The scale comes from the rounded pixel size, so the canvas fills the picture exactly to its
    // edges. This must run while `turned` is alive, since the list points into it.
    replay(ops, Vec2(static_cast<float>(width) / size.x, static_cast<float>(height) / size.y), ppu, painter);
    unpremultiply(e.picture);
    // The textures' addresses are kept for comparing only, never read again.
    e.ops = std::move(ops);
    ++paints_;
    return &e.picture;
}

void WorldCanvasPictures::end_frame() {
    // Erasing comes before the flags are cleared; the other way round every picture would be
    // dropped.
    std::erase_if(entries_, [](const auto& kv) { return !kv.second.used; });
    for (auto& [id, e] : entries_) e.used = false;
}

}  // namespace lbar

#pragma once
// World-space canvases in the 3D scene: a canvas's widgets are painted with the UI
// painter into a picture of its own, and the picture is drawn as a quad that the
// canvas object's transform places, depth-tested and blended as a sprite is. A
// picture is painted again only when what the canvas draws has changed.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/render/font.h"
#include "platform/render/raster.h"
#include "platform/ui/ui_system.h"

namespace lbar {

class RowBands;

// The largest side of a canvas picture, in pixels.
inline constexpr int kMaxCanvasPicture = 2048;

// Where the canvas's rectangle lies in the world, as a quad still without its
// picture: the pivot at the object's world position, the rectangle's size times the
// object's scale, turned as the object is (seen from its -Z side, as a quad is).
SpriteDraw world_canvas_quad(const GameObject& canvas_object);

// One call a canvas made on its painter, in canvas units: what tells whether a
// canvas shows something else than last time.
struct CanvasPaintOp {
    enum class Kind { Fill, Picture, Text, Clip, Unclip };
    Kind kind = Kind::Fill;
    Rect rect;
    Color color;  // the fill, the tint or the text's colour
    const Texture* texture = nullptr;  // compared by address, size and pixels, not kept
    int texture_width = 0;
    int texture_height = 0;
    std::uint64_t texture_pixels = 0;  // a hash of them
    Rect uv;
    std::string text;
    TextStyle style;
    friend bool operator==(const CanvasPaintOp&, const CanvasPaintOp&) = default;
};

// The pictures of the world-space canvases, kept from frame to frame.
class WorldCanvasPictures {
public:
    // The canvas's picture, pixelsPerUnit pixels per canvas unit (at most
    // kMaxCanvasPicture a side), straight alpha; null when its rectangle has no area.
    // Valid until end_frame forgets it.
    const Texture* picture(const WorldCanvases& list, GameObject& canvas, FontRenderer& fonts,
                           const SpriteResolver& sprites, RowBands* bands = nullptr);
    // Forgets the pictures of canvases not asked for since the last call.
    void end_frame();
    // How many pictures were painted so far.
    long long paint_count() const { return paints_; }

private:
    struct Entry {
        std::vector<CanvasPaintOp> ops;
        Texture picture;
        bool used = false;
    };
    std::unordered_map<std::uint64_t, Entry> entries_;  // by object id
    long long paints_ = 0;
};

}  // namespace lbar

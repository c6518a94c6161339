#pragma once
#include <string>
// UI layout: each UI object's rectangle is placed in its parent's rectangle by
// anchors, pivot, position and size, up to a Canvas, whose rectangle is the screen
// (or, for a world-space canvas, its own rectangle in canvas units).
//
// The object's own transform takes part too: its local position (x, y) moves the
// pivot in the parent's units, on top of anchoredPosition, and its local scale (x, y)
// scales the rectangle about the pivot and everything below it. So code that slides
// a panel by its local position or animates its local scale moves the drawn panel.
// Rotation is not drawn: rectangles stay axis-aligned.
//
// An object under a Canvas without a RectTransform fills its parent (anchors (0, 0)
// and (1, 1)), so plain grouping objects need no layout of their own.
#include "platform/component.h"
#include "platform/math.h"
#include "platform/render/painter.h"

namespace lbar {

class RectTransform : public Component {
public:
    Vec2 anchor_min{0.5f, 0.5f};
    Vec2 anchor_max{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 anchored_position{0, 0};
    Vec2 size_delta{100, 100};

    // Screen pixels, origin bottom left (under a world-space canvas: canvas units,
    // origin at the canvas rectangle's lower left).
    Rect world_rect() const;

    // The corners relative to the anchors: lower left and upper right.
    Vec2 offset_min() const { return anchored_position - size_delta * pivot; }
    Vec2 offset_max() const { return anchored_position + size_delta * (Vec2(1, 1) - pivot); }
    // Move one corner, keeping the other in place.
    void set_offset_min(Vec2 v);
    void set_offset_max(Vec2 v);
};

// A canvas: the root of a UI. A screen-space canvas's rectangle is the whole screen,
// whatever its own transform says. Canvases draw in sortingOrder (ties: scene order);
// a Canvas inside another draws as its own canvas in that order, not as part of its
// parent's.
//
// A world-space canvas is a flat panel in the 3D scene instead: its rectangle is its
// RectTransform's sizeDelta in canvas units, about its pivot (anchors play no part),
// and its object's world position, rotation and scale place that rectangle in the
// world, one canvas unit being one world unit before the scale. It is drawn with the
// sprites, depth-tested, and takes no screen taps.
class Canvas : public Component {
public:
    int sorting_order = 0;
    // "ScreenSpaceOverlay": over the 3D content; "ScreenSpaceCamera": behind it, just
    // over the camera's background (a camera feed shown under the AR content);
    // "WorldSpace": in the 3D scene.
    std::string render_mode = "ScreenSpaceOverlay";
    // World space: picture pixels per canvas unit, the sharpness of the panel's text.
    float pixels_per_unit = 1;
    bool behind_scene() const { return render_mode == "ScreenSpaceCamera"; }
    bool world_space() const { return render_mode == "WorldSpace"; }

    // The content's way in: an unknown mode throws, naming the known ones.
    std::string get_render_mode() const { return render_mode; }
    void set_render_mode(std::string mode);
};

// How a UI object maps its own layout units to the screen: the screen point of its
// pivot, its unscaled size, its pivot and its accumulated scale.
struct UiFrame {
    Vec2 pivot_screen{0, 0};
    Vec2 size{0, 0};
    Vec2 pivot{0, 0};
    Vec2 scale{1, 1};

    // The frame's rectangle on the screen (widths are never negative).
    Rect screen_rect() const;
    // A point in the frame's units (origin at its rectangle's lower left) on the screen.
    Vec2 to_screen(Vec2 local) const { return pivot_screen + scale * (local - pivot * size); }
};

// The whole screen of the object's engine.
UiFrame screen_frame(const Engine& engine);
// The frame of an object with a Canvas: the screen, or for a world-space canvas its
// own rectangle in canvas units with its lower left at (0, 0).
UiFrame canvas_frame(const GameObject& canvas_object);
// The frame of `child` inside its parent's frame.
UiFrame child_frame(const UiFrame& parent, const GameObject& child);
// The frame of any object: a screen-space Canvas or an object outside every canvas
// is placed in the screen; an object under a world-space canvas in canvas units.
UiFrame ui_frame(const GameObject& object);
Rect world_rect(const GameObject& object);

// The nearest Canvas on the object or above it; null outside any canvas.
Canvas* find_canvas(const GameObject& object);

// Overlap of two rectangles (empty, at a's origin, when they do not overlap).
Rect intersect(const Rect& a, const Rect& b);

}  // namespace lbar

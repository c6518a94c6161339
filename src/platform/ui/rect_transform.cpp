/*
 * Resolves nested UI layout into rectangles by composing frames from the root down. ui_frame()
 * climbs to the nearest canvas or parentless object, then child_frame() applies each level's
 * anchors, offset and scale on the way back. Nothing is cached, so every query walks the chain
 * again and sees current values.
 */
#include "platform/ui/rect_transform.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <utility>

#include "platform/engine.h"

namespace lbar {

void RectTransform::set_offset_min(Vec2 v) {
    // With size 100, pivot 0.5 and position 0, moving the lower corner from -50 to -30 gives d =
    // 20, size 80 and position 10; the upper corner stays at 50.
    const Vec2 d = v - offset_min();
    size_delta -= d;
    anchored_position += d * (Vec2(1, 1) - pivot);
}

void RectTransform::set_offset_max(Vec2 v) {
    const Vec2 d = v - offset_max();
    size_delta += d;
    anchored_position += d * pivot;
}

void Canvas::set_render_mode(std::string mode) {
    // Checked before the assignment, so a rejected mode leaves the current one in place.
    if (mode != "ScreenSpaceOverlay" && mode != "ScreenSpaceCamera" && mode != "WorldSpace")
        throw std::invalid_argument("unknown render mode \"" + mode +
                                    "\" (known: \"ScreenSpaceOverlay\", \"ScreenSpaceCamera\", \"WorldSpace\")");
    render_mode = std::move(mode);
}

Rect RectTransform::world_rect() const { return lbar::world_rect(game_object()); }

Rect UiFrame::screen_rect() const {
    const Vec2 origin = to_screen(Vec2(0, 0));
    const Vec2 far = to_screen(size);
    // A negative scale swaps the two corners, hence the minimum and absolute difference.
    return Rect{std::min(origin.x, far.x), std::min(origin.y, far.y), std::abs(far.x - origin.x),
                std::abs(far.y - origin.y)};
}

UiFrame screen_frame(const Engine& engine) {
    const Screen& s = engine.device().screen();
    UiFrame f;
    f.size = Vec2(static_cast<float>(s.width), static_cast<float>(s.height));
    return f;
}

UiFrame canvas_frame(const GameObject& canvas_object) {
    const auto* canvas = canvas_object.get_component<Canvas>();
    if (!canvas || !canvas->world_space()) return screen_frame(canvas_object.engine());
    // Without a RectTransform: its defaults, 100 x 100 about the centre.
    UiFrame f;
    f.size = Vec2(100, 100);
    f.pivot = Vec2(0.5f, 0.5f);
    if (const auto* rt = canvas_object.get_component<RectTransform>()) {
        f.size = rt->size_delta;
        f.pivot = rt->pivot;
    }
    // Puts the rectangle's lower left at (0, 0), as scale is still 1 here.
    f.pivot_screen = f.pivot * f.size;
    return f;
}

UiFrame child_frame(const UiFrame& parent, const GameObject& child) {
    // A nested canvas starts afresh and takes nothing from the parent's frame.
    if (child.get_component<Canvas>()) return canvas_frame(child);
    Vec2 amin{0, 0}, amax{1, 1}, pivot{0.5f, 0.5f}, anchored{0, 0}, delta{0, 0};
    if (const auto* rt = child.get_component<RectTransform>()) {
        amin = rt->anchor_min;
        amax = rt->anchor_max;
        pivot = rt->pivot;
        anchored = rt->anchored_position;
        delta = rt->size_delta;
    }
    const Vec2 offset(child.local_position().x, child.local_position().y);
    // The pivot picks a point between the anchors, as a fraction of the parent. Anchors 0 and 1
    // with pivot 0.5 in a 400-wide parent give 200; a delta of -20 then makes the width 380.
    const Vec2 anchor_point = amin + (amax - amin) * pivot;
    UiFrame f;
    f.size = (amax - amin) * parent.size + delta;
    f.pivot = pivot;
    // Position and offset are in the parent's units, so the parent's scale applies to them but the
    // child's own does not.
    f.pivot_screen = parent.to_screen(anchor_point * parent.size + anchored + offset);
    f.scale = parent.scale * Vec2(child.local_scale().x, child.local_scale().y);
    return f;
}

UiFrame ui_frame(const GameObject& object) {
    if (object.get_component<Canvas>() || !object.parent()) return child_frame(screen_frame(object.engine()), object);
    return child_frame(ui_frame(*object.parent()), object);
}

Rect world_rect(const GameObject& object) { return ui_frame(object).screen_rect(); }

Canvas* find_canvas(const GameObject& object) {
    for (const GameObject* o = &object; o; o = o->parent())
        if (auto* c = o->get_component<Canvas>()) return c;
    return nullptr;
}

Rect intersect(const Rect& a, const Rect& b) {
    const float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const float x1 = std::min(a.x + a.width, b.x + b.width), y1 = std::min(a.y + a.height, b.y + b.height);
    // Rectangles that merely touch count as not overlapping: spans 0 to 10 and 10 to 20 give x1
    // equal to x0.
    if (x1 <= x0 || y1 <= y0) return Rect{a.x, a.y, 0, 0};
    return Rect{x0, y0, x1 - x0, y1 - y0};
}

}  // namespace lbar

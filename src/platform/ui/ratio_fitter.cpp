/*
 * Recomputes the rectangle's size on each late update, either deriving one side from the other or
 * sizing it from the parent's world rectangle.
 */
#include "platform/ui/ratio_fitter.h"

#include <algorithm>

#include "platform/ui/rect_transform.h"

namespace lbar {

void AspectRatioFitter::apply() {
    auto* rt = game_object().get_component<RectTransform>();
    if (!rt || aspectRatio <= 0 || aspectMode == "None") return;
    if (aspectMode == "WidthControlsHeight") {
        rt->size_delta.y = rt->size_delta.x / aspectRatio;
        return;
    }
    if (aspectMode == "HeightControlsWidth") {
        rt->size_delta.x = rt->size_delta.y * aspectRatio;
        return;
    }
    // Fit or envelope the parent: centred, sized from the parent's rectangle.
    const GameObject* parent = game_object().parent();
    const Rect p = parent ? world_rect(*parent) : Rect{};
    if (p.width <= 0 || p.height <= 0) return;
    const float by_width = p.width / aspectRatio;  // height when the width matches
    const bool envelope = aspectMode == "EnvelopeParent";
    // For a 200 x 100 parent and ratio 1, by_width is 200: fitting takes the height and gives 100
    // x 100, enveloping takes the width and gives 200 x 200.
    const bool width_matches = envelope ? by_width >= p.height : by_width <= p.height;
    const Vec2 size = width_matches ? Vec2(p.width, by_width) : Vec2(p.height * aspectRatio, p.height);
    // With both anchors at one point, size_delta is the whole size.
    rt->anchor_min = rt->anchor_max = rt->pivot = Vec2(0.5f, 0.5f);
    rt->anchored_position = Vec2(0, 0);
    rt->size_delta = size;
}

}  // namespace lbar

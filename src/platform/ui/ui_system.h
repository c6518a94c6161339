#pragma once
// The UI as a whole: drawing every canvas, hit tests, and the ways a person (or a
// scenario acting as one) works the controls. Nothing here holds state of its own:
// the canvases, widgets and the EventSystem are found among the engine's objects.
//
// Draw order: active canvases by sortingOrder (ties: scene order); inside a canvas,
// parents before children and later siblings over earlier ones; an object's
// graphics in component order. Hit tests go in the reverse order.
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "platform/engine.h"
#include "platform/render/painter.h"
#include "platform/resource_path.h"
#include "platform/texture.h"
#include "platform/ui/event_system.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/widgets.h"

namespace lbar {

// Finds the picture of an Image's sprite; null (or an empty resolver) draws the
// Image's colour instead.
using SpriteResolver = std::function<std::shared_ptr<const Texture>(const ResourcePath&)>;

// Which canvases to draw: those behind the 3D content or those over it; all when none.
// World-space canvases are never drawn here (see WorldCanvases).
enum class UiLayer { BehindScene, Overlay };
void draw_ui(const Engine& engine, Painter& painter, const SpriteResolver& sprites = {},
             std::optional<UiLayer> layer = std::nullopt);

// The world-space canvases shown now, found with the other canvases: the renderer
// draws them in the 3D scene. Valid for the frame it is made in.
class WorldCanvases {
public:
    explicit WorldCanvases(const Engine& engine);
    // Active canvases with an enabled Canvas, by sortingOrder (ties: scene order).
    const std::vector<GameObject*>& canvases() const { return canvases_; }
    // Draws one of them as draw_ui draws a canvas, in canvas units with the lower left
    // of the canvas's rectangle at (0, 0).
    void draw(GameObject& canvas, Painter& painter, const SpriteResolver& sprites = {}) const;

private:
    std::vector<GameObject*> canvases_;
    std::unordered_set<const GameObject*> hidden_;
};

struct UiHit {
    GameObject* object;
    Component* widget;  // the graphic that was hit
};

// The topmost graphic under the point that takes hits, on screen-space canvases only:
// world-space ones are tapped through the colliders of the 3D scene.
std::optional<UiHit> ui_raycast(const Engine& engine, Vec2 screen_point);
bool is_pointer_over_ui(const Engine& engine, Vec2 point);
// Whether a finger is over the UI, as game code asks before it acts on a touch: never
// without an EventSystem in the scene, else a hit test at the touch's position.
bool is_touch_over_ui(const Engine& engine, const Touch& touch);

enum class ClickResult { Clicked, Hidden, Covered, NotInteractable, NotAButton };
std::string_view click_result_name(ClickResult r);

// Taps the centre of the control's rectangle as a person would:
// - NotAButton: the object has no Button, Toggle, Dropdown or InputField;
// - Hidden: the object is not shown (inactive, its graphic disabled, not under an
//   enabled canvas, scaled to nothing, its centre off the screen or outside its
//   scroll view, or a check mark of a toggle that is off);
// - Covered: the topmost hit at the centre is not the object or something below it;
// - NotInteractable: the control is disabled or not interactable.
// A click on another control than the focused input field drops the focus first.
ClickResult click(Engine& engine, GameObject& control_object);

// A touch at the point: the first control found walking up from the topmost hit
// handles it, if interactable. A tap anywhere but on the focused input field drops
// the focus. True when the point is over a graphic that takes hits.
bool tap(Engine& engine, Vec2 point);

// Focuses the field, replaces its text (within its character limit), ends the edit
// and drops the focus, the keyboard closing as Done. False, doing nothing, when the
// object has no InputField or it is not active, enabled and interactable.
bool type_text(Engine& engine, GameObject& field, std::string_view text);

// False when the object has no such control or it is not active, enabled and
// interactable (select_option: also for an index out of range). The change calls run
// only when the value changes.
bool set_toggle(Engine& engine, GameObject& toggle, bool on);
bool select_option(Engine& engine, GameObject& dropdown, int index);

// RectTransform, Canvas, Text, Image, RawImage, Button, Toggle, Dropdown,
// InputField, ScrollRect, EventSystem.
void register_ui_types(TypeRegistry& types);

}  // namespace lbar

/*
 * Turns the engine's canvases into draw calls, hit tests and control actions. scan_ui finds and
 * orders the canvases, and walk_object descends each tree, handing rectangles and clips to a
 * visitor that either paints (DrawVisitor) or records (UiSnapshot). Because both share one walk,
 * the topmost hit is the last recorded target that contains the point. click and tap reach a
 * control through such a hit, while type_text, set_toggle and select_option go straight to the
 * component. A snapshot is built anew for each query, and its pointers hold only while the objects
 * live.
 */
#include "platform/ui/ui_system.h"

#include "platform/ui/ratio_fitter.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace lbar {

namespace {

using Clip = std::optional<Rect>;
// Check marks of toggles that are off: not drawn, not hit.
using HiddenSet = std::unordered_set<const GameObject*>;

// Asks nothing about the object's active state; scan_ui and walk_object test that themselves.
bool live(const Component& c) { return c.enabled() && !c.destroyed(); }

// The live canvases and the hidden check marks, found in one walk over the objects.
struct UiScan {
    std::vector<GameObject*> screen;  // draw order
    std::vector<GameObject*> world;   // sorting order, ties in scene order
    HiddenSet hidden;
};

UiScan scan_ui(const Engine& engine) {
    // Canvases behind the 3D content come first, then by sorting order.
    std::vector<std::pair<std::pair<int, int>, GameObject*>> found;
    std::vector<std::pair<int, GameObject*>> world;
    UiScan scan;
    engine.visit_objects([&](GameObject& o) {
        // Stands before the active test, so a toggle that is off hides its check mark even when
        // the toggle itself is inactive or disabled and the mark sits elsewhere in the scene.
        if (auto* t = o.get_component<Toggle>(); t && !t->destroyed() && !t->is_on)
            if (GameObject* g = t->graphic.get()) scan.hidden.insert(g);
        if (!o.active_in_hierarchy()) return;
        auto* c = o.get_component<Canvas>();
        if (!c || !live(*c)) return;
        if (c->world_space())
            world.emplace_back(c->sorting_order, &o);
        else
            found.emplace_back(std::pair{c->behind_scene() ? 0 : 1, c->sorting_order}, &o);
    });
    // The pair compares the layer before the sorting order: a canvas behind the scene with order
    // 10 has the key (0, 10) and comes before an overlay with (1, -5). The sort must be stable,
    // because equal keys keep the visiting order.
    std::stable_sort(found.begin(), found.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::stable_sort(world.begin(), world.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& f : found) scan.screen.push_back(f.second);
    for (const auto& w : world) scan.world.push_back(w.second);
    // A canvas that is itself a hidden check mark is not drawn.
    auto is_hidden = [&](GameObject* g) { return scan.hidden.count(g) > 0; };
    // This waits until the visit is over, since the toggle that hides a canvas may be visited
    // after that canvas.
    std::erase_if(scan.screen, is_hidden);
    std::erase_if(scan.world, is_hidden);
    return scan;
}

// Walks the UI in draw order. The visitor sees each shown object (before its
// graphics and children), each enabled graphic, and the scroll views' clips.
template <class V>
void walk_object(GameObject& o, const UiFrame& parent, const Clip& clip, const HiddenSet& hidden, V& v) {
    const UiFrame frame = child_frame(parent, o);
    const Rect rect = frame.screen_rect();
    // The object call must come before the graphics and children: DrawVisitor notes here which
    // text a field or dropdown shows in a Text further down.
    v.object(o, rect, clip);
    // Graphics get the inherited clip, so a scroll view's own background is not cut by the view's
    // own rectangle; only its children get the narrower one.
    for (std::size_t i = 0; i < o.components().size(); ++i)
        if (auto* g = dynamic_cast<Graphic*>(o.components()[i].get()); g && live(*g)) v.graphic(o, *g, rect, clip);
    const auto* scroll = o.get_component<ScrollRect>();
    const bool clips = scroll && live(*scroll);
    Clip inner = clip;
    if (clips) {
        // Nested views narrow the clip: an outer clip spanning x 0 to 100 and a view spanning 50
        // to 150 leave 50 to 100 for the children.
        inner = clip ? intersect(*clip, rect) : rect;
        v.push_clip(*inner);
    }
    // A skipped child takes its whole subtree with it. The child's own active flag is enough here,
    // because the walk starts at a canvas that is active in the hierarchy and tests each level on
    // the way down.
    for (std::size_t i = 0; i < o.children().size(); ++i) {
        GameObject& ch = *o.children()[i];
        // A canvas inside this one is drawn in its own turn.
        if (ch.destroyed() || !ch.active_self() || ch.get_component<Canvas>() || hidden.count(&ch)) continue;
        walk_object(ch, frame, inner, hidden, v);
    }
    if (clips) v.pop_clip();
}

// The screen-space canvases; world-space ones are drawn in the 3D scene and never hit.
template <class V>
void walk_ui(const Engine& engine, V& v, std::optional<UiLayer> layer = std::nullopt) {
    const UiScan scan = scan_ui(engine);
    const UiFrame screen = screen_frame(engine);
    for (GameObject* canvas : scan.screen) {
        const bool behind = canvas->get_component<Canvas>()->behind_scene();
        // BehindScene skips canvases whose flag is false, Overlay those whose flag is true, and no
        // layer lets both through in scan order.
        if (layer && (*layer == UiLayer::BehindScene) != behind) continue;
        walk_object(*canvas, screen, std::nullopt, scan.hidden, v);
    }
}

bool has_area(const Rect& r) { return r.width > 0 && r.height > 0; }

// UI rotation is drawn only in whole quarter turns about Z (counter-clockwise).
int quarter_turns(const GameObject& o) {
    const float z = o.euler_angles().z;
    // Rounds to the nearest quarter turn and accepts it within half a degree: 269.8 gives 3, while
    // 45 rounds to 1, is 45 degrees off and counts as unturned.
    const int turns = static_cast<int>(std::lround(z / 90.0f));
    if (std::abs(z - static_cast<float>(turns) * 90.0f) > 0.5f) return 0;
    // The remainder keeps the sign of turns, hence the second step: -90 degrees gives -1 and then
    // 3, and 360 gives 0.
    return ((turns % 4) + 4) % 4;
}

// Paints as the walk goes on. It keeps references to the painter and the resolver, so both must
// outlive it.
class DrawVisitor {
public:
    DrawVisitor(Painter& p, const SpriteResolver& s) : painter_(p), sprites_(s) {}

    // Entries are keyed by the Text's address and read when the walk reaches that Text. When two
    // controls resolve to the same Text, the entry written last wins.
    void object(GameObject& o, const Rect&, const Clip&) {
        // Fields and dropdowns show their state through the first Text below them.
        if (auto* f = o.get_component<InputField>(); f && !f->destroyed())
            if (Text* t = f->text_component())
                shown_[t] = f->text.empty() ? Shown{f->placeholder, true} : Shown{f->text, false};
        // An index outside the options writes no entry, so the Text then shows its own text.
        if (auto* d = o.get_component<Dropdown>(); d && !d->destroyed())
            if (Text* t = d->caption(); t && d->value >= 0 && static_cast<std::size_t>(d->value) < d->options.size())
                shown_[t] = Shown{d->options[static_cast<std::size_t>(d->value)], false};
    }

    void graphic(GameObject& o, Graphic& g, const Rect& rect, const Clip&) {
        if (!has_area(rect)) return;
        if (auto* t = dynamic_cast<Text*>(&g)) {
            TextStyle style = t->style();
            std::string_view text = t->text;
            // The substitute affects this drawing only and is not stored in the Text. A field
            // whose text was assigned without set_text is therefore still drawn with its current
            // text.
            if (auto it = shown_.find(t); it != shown_.end()) {
                text = it->second.text;
                // style is a local copy, so halving its alpha leaves the Text's colour alone; an
                // alpha of 1 is drawn at 0.5.
                if (it->second.placeholder) style.color.a *= 0.5f;
            }
            if (!text.empty()) painter_.draw_text(rect, text, style);
        } else if (auto* im = dynamic_cast<Image*>(&g)) {
            // Held as a shared pointer so that a texture from the resolver stays alive until it is
            // drawn.
            std::shared_ptr<const Texture> tex = im->texture;
            if (!tex && !im->sprite.empty() && sprites_) tex = sprites_(im->sprite);
            if (tex && !tex->empty())
                painter_.draw_texture(rect, *tex, Rect{0, 0, 1, 1}, im->color);
            else
                painter_.fill_rect(rect, im->color);
        } else if (auto* raw = dynamic_cast<RawImage*>(&g)) {
            // Only this branch looks at the rotation; Text and Image are drawn upright, and so is
            // the plain colour fill of a RawImage without a picture.
            const int turns = quarter_turns(o);
            if (raw->texture && !raw->texture->empty() && turns != 0) {
                // A picture turned by quarter turns (a camera feed): drawn turned about
                // the rectangle's centre.
                painter_.draw_turned_texture(rect, *raw->texture, raw->uv_rect, raw->color, turns);
            } else if (raw->texture && !raw->texture->empty()) {
                painter_.draw_texture(rect, *raw->texture, raw->uv_rect, raw->color);
            } else {
                painter_.fill_rect(rect, raw->color);
            }
        }
    }

    void push_clip(const Rect& r) { painter_.push_clip(r); }
    void pop_clip() { painter_.pop_clip(); }

private:
    struct Shown {
        std::string text;
        bool placeholder;
    };
    Painter& painter_;
    const SpriteResolver& sprites_;
    std::unordered_map<const Text*, Shown> shown_;
};

// Everything shown, and the graphics that take hits, in draw order.
struct UiSnapshot {
    // A record of the layout at the time of the walk: the rectangle and clip are copies, the
    // pointers do not own anything.
    struct Item {
        GameObject* object;
        // Null in objects, the graphic in targets.
        Component* widget;
        Rect rect;
        Clip clip;
        // The clip matters as much as the rectangle: a row scrolled out of its view still has a
        // rectangle, yet must not take hits.
        bool contains(Vec2 p) const { return rect.contains(p) && (!clip || clip->contains(p)); }
    };
    // Holds each visited object, with or without a graphic, so that find can tell a shown object
    // from a skipped one.
    std::vector<Item> objects;
    std::vector<Item> targets;

    void object(GameObject& o, const Rect& r, const Clip& c) { objects.push_back({&o, nullptr, r, c}); }
    void graphic(GameObject& o, Graphic& g, const Rect& r, const Clip& c) {
        if (g.raycast_target) targets.push_back({&o, &g, r, c});
    }
    // No clip stack is needed here, since each item carries the clip it was visited with.
    void push_clip(const Rect&) {}
    void pop_clip() {}

    std::optional<UiHit> hit(Vec2 p) const {
        // Goes backwards through the draw order, so the first match is the one painted last.
        for (auto it = targets.rbegin(); it != targets.rend(); ++it)
            if (it->contains(p)) return UiHit{it->object, it->widget};
        return std::nullopt;
    }
    // Null means the walk did not reach the object, which click reports as Hidden.
    const Item* find(const GameObject& o) const {
        for (const auto& i : objects)
            if (i.object == &o) return &i;
        return nullptr;
    }
};

// Passes no layer, so canvases behind the scene can be hit too, though any overlay target at the
// same point wins.
UiSnapshot snapshot(const Engine& engine) {
    UiSnapshot s;
    walk_ui(engine, s);
    return s;
}

// Takes the first control in component order and does not ask whether it is enabled. tap relies on
// this: a disabled control still stops the search for one further up.
Selectable* selectable_of(const GameObject& o) {
    for (const auto& c : o.components())
        if (auto* s = dynamic_cast<Selectable*>(c.get()); s && !s->destroyed()) return s;
    return nullptr;
}

// The object itself counts as below the top; a null object gives false.
bool is_at_or_below(const GameObject* o, const GameObject& top) {
    for (; o; o = o->parent())
        if (o == &top) return true;
    return false;
}

void activate_control(Engine& engine, Selectable& s) {
    // The comparison is by address: the focused field keeps its focus when it is activated again,
    // and for any other control the focus is dropped before the control acts.
    if (focused_field(engine) != &s) drop_focus(engine);
    s.activate();
}

template <class T>
T* usable(const GameObject& o) {
    // No layout or hit test is involved, so a control that is covered or off the screen still
    // qualifies.
    auto* c = o.get_component<T>();
    return c && c->is_active_and_enabled() && c->interactable ? c : nullptr;
}

}  // namespace

void draw_ui(const Engine& engine, Painter& painter, const SpriteResolver& sprites, std::optional<UiLayer> layer) {
    DrawVisitor v(painter, sprites);
    walk_ui(engine, v, layer);
}

WorldCanvases::WorldCanvases(const Engine& engine) {
    // The canvases and the hidden check marks come from the same scan, because draw needs the
    // marks when it walks a canvas later.
    UiScan scan = scan_ui(engine);
    canvases_ = std::move(scan.world);
    hidden_ = std::move(scan.hidden);
}

void WorldCanvases::draw(GameObject& canvas, Painter& painter, const SpriteResolver& sprites) const {
    DrawVisitor v(painter, sprites);
    // Uses the check marks found at construction: a toggle switched since then is still drawn in
    // its former state.
    walk_object(canvas, screen_frame(canvas.engine()), std::nullopt, hidden_, v);
}

std::optional<UiHit> ui_raycast(const Engine& engine, Vec2 screen_point) {
    return snapshot(engine).hit(screen_point);
}

bool is_pointer_over_ui(const Engine& engine, Vec2 point) { return ui_raycast(engine, point).has_value(); }

bool is_touch_over_ui(const Engine& engine, const Touch& touch) {
    return find_event_system(engine) != nullptr && is_pointer_over_ui(engine, touch.position);
}

std::string_view click_result_name(ClickResult r) {
    switch (r) {
        case ClickResult::Clicked: return "clicked";
        case ClickResult::Hidden: return "it is hidden";
        case ClickResult::Covered: return "it is covered by another element";
        case ClickResult::NotInteractable: return "it is not interactable";
        case ClickResult::NotAButton: return "it is not a button, toggle, choice list or text field";
    }
    return "it is not a button, toggle, choice list or text field";
}

// The order of the checks decides the answer when several reasons hold: a covered control with
// interactable off is reported as Covered, not NotInteractable.
ClickResult click(Engine& engine, GameObject& control_object) {
    Selectable* control = selectable_of(control_object);
    if (!control) return ClickResult::NotAButton;
    if (!control_object.active_in_hierarchy()) return ClickResult::Hidden;
    // Only the first graphic that is not destroyed counts. A control with no graphic of its own
    // passes and depends on graphics below it to take the hit.
    for (const auto& c : control_object.components())
        if (auto* g = dynamic_cast<Graphic*>(c.get()); g && !g->destroyed()) {
            if (!g->enabled()) return ClickResult::Hidden;
            break;
        }
    // One snapshot serves both the lookup and the hit test, so the two agree on the layout.
    const UiSnapshot ui = snapshot(engine);
    const UiSnapshot::Item* shown = ui.find(control_object);
    if (!shown || !has_area(shown->rect)) return ClickResult::Hidden;
    const Vec2 centre(shown->rect.x + shown->rect.width / 2, shown->rect.y + shown->rect.height / 2);
    const Screen& screen = engine.device().screen();
    const Rect screen_rect{0, 0, static_cast<float>(screen.width), static_cast<float>(screen.height)};
    // Only the centre counts: a control partly off the screen can be clicked as long as its middle
    // is visible.
    if (!screen_rect.contains(centre) || (shown->clip && !shown->clip->contains(centre))) return ClickResult::Hidden;
    const auto hit = ui.hit(centre);
    // A label inside a button may be the topmost hit and still counts as the button. A hit on a
    // parent or sibling does not, and neither does no hit at all, as when raycast_target is off on
    // all of the control's graphics.
    if (!hit || !is_at_or_below(hit->object, control_object)) return ClickResult::Covered;
    if (!control->is_interactable()) return ClickResult::NotInteractable;
    // The control's handlers may change or destroy objects, so neither the control nor the
    // snapshot is used after this call.
    activate_control(engine, *control);
    return ClickResult::Clicked;
}

bool tap(Engine& engine, Vec2 point) {
    const auto hit = ui_raycast(engine, point);
    if (!hit) {
        drop_focus(engine);
        return false;
    }
    Selectable* control = nullptr;
    // Stops at the nearest object with a control, usable or not: a disabled button inside a toggle
    // takes the tap, and the toggle does not flip.
    for (GameObject* o = hit->object; o && !control; o = o->parent()) control = selectable_of(*o);
    if (control && control->is_interactable())
        activate_control(engine, *control);
    else
        drop_focus(engine);
    // True even when no control acted, since a plain panel with raycast_target on is a hit as
    // well.
    return true;
}

bool type_text(Engine& engine, GameObject& field_object, std::string_view text) {
    InputField* field = usable<InputField>(field_object);
    if (!field) return false;
    focus_field(engine, *field);
    field->set_text(std::string(text));
    // The open keyboard has a text of its own, updated before the focus goes. It gets the field's
    // text rather than the argument: with a limit of 3, "hello" leaves "hel" in both.
    if (EventSystem* es = find_event_system(engine); es && es->keyboard && es->keyboard->open)
        es->keyboard->text = field->text;
    drop_focus(engine, KeyboardState::Status::Done);
    return true;
}

bool set_toggle(Engine&, GameObject& toggle_object, bool on) {
    Toggle* t = usable<Toggle>(toggle_object);
    if (!t) return false;
    // An unchanged state also returns true: the result tells whether the toggle could be used, not
    // whether it flipped.
    t->set_is_on(on);
    return true;
}

bool select_option(Engine&, GameObject& dropdown_object, int index) {
    Dropdown* d = usable<Dropdown>(dropdown_object);
    // Choosing the option that is already selected counts as success, as select returns true for
    // it.
    return d && d->select(index);
}

// The strings are the names that content and probes use. They are separate from the C++ names, so
// a member can be renamed without touching content, but a string cannot.
void register_ui_types(TypeRegistry& types) {
    types.add<AspectRatioFitter>("AspectRatioFitter")
        .field("aspectMode", &AspectRatioFitter::aspectMode)
        .field("aspectRatio", &AspectRatioFitter::aspectRatio);
    types.add<RectTransform>("RectTransform")
        .field("anchorMin", &RectTransform::anchor_min)
        .field("anchorMax", &RectTransform::anchor_max)
        .field("pivot", &RectTransform::pivot)
        .field("anchoredPosition", &RectTransform::anchored_position)
        .field("sizeDelta", &RectTransform::size_delta);
    types.add<Canvas>("Canvas")
        .field("sortingOrder", &Canvas::sorting_order)
        .property("renderMode", &Canvas::get_render_mode, &Canvas::set_render_mode)
        .field("pixelsPerUnit", &Canvas::pixels_per_unit);
    // color and raycastTarget are inherited, so &Text::color has the type Color Graphic::*. Their
    // field type is therefore spelled out, as it is for interactable on the controls, while
    // members declared in the class itself do without.
    types.add<Text>("Text")
        .field("text", &Text::text)
        .field("fontSize", &Text::font_size)
        .field<Color>("color", &Text::color)
        .field("alignment", &Text::alignment)
        .field<bool>("raycastTarget", &Text::raycast_target);
    types.add<Image>("Image")
        .field<Color>("color", &Image::color)
        .field("sprite", &Image::sprite)
        .computed("texture",
                  [](const Image& im) {
                      // Probes see [width, height] of a texture set by code, or null without one;
                      // a picture found through sprite does not appear here.
                      if (!im.texture) return Value();
                      return Value(Value::Array{Value(im.texture->width()), Value(im.texture->height())});
                  })
        .field<bool>("raycastTarget", &Image::raycast_target);
    types.add<RawImage>("RawImage")
        .field<Color>("color", &RawImage::color)
        .computed("texture",
                  [](const RawImage& r) {
                      if (!r.texture) return Value();
                      return Value(Value::Array{Value(r.texture->width()), Value(r.texture->height())});
                  })
        .field("uvRect", &RawImage::uv_rect)
        .field<bool>("raycastTarget", &RawImage::raycast_target);
    types.add<Button>("Button")
        .field<bool>("interactable", &Button::interactable)
        .field("onClick", &Button::on_click);
    // isOn is bound to the bare member and so bypasses the change calls; the operation SetIsOn
    // goes through set_is_on, which runs them.
    types.add<Toggle>("Toggle")
        .field("isOn", &Toggle::is_on)
        .field<bool>("interactable", &Toggle::interactable)
        .field("graphic", &Toggle::graphic)
        .field("onValueChanged", &Toggle::on_value_changed)
        .op("SetIsOn", &Toggle::set_is_on);
    // value is also a bare member, without the range check of select, which is why DrawVisitor
    // tests the index before using it.
    types.add<Dropdown>("Dropdown")
        .field("options", &Dropdown::options)
        .field("value", &Dropdown::value)
        .field<bool>("interactable", &Dropdown::interactable)
        .field("onValueChanged", &Dropdown::on_value_changed)
        .op("SetValue", &Dropdown::set_value);
    // text is the bare member and is not cut to characterLimit; SetText cuts it and updates the
    // Text below.
    types.add<InputField>("InputField")
        .field("text", &InputField::text)
        .field("placeholder", &InputField::placeholder)
        .field("characterLimit", &InputField::character_limit)
        .field("keyboardType", &InputField::keyboard_type)
        .field<bool>("interactable", &InputField::interactable)
        .computed("isFocused", [](const InputField& f) { return Value(f.is_focused()); })
        .field("onEndEdit", &InputField::on_end_edit)
        .op("SetText", &InputField::set_text)
        .op("ActivateInputField", &InputField::activate_input_field)
        .op("DeactivateInputField", &InputField::deactivate_input_field);
    types.add<ScrollRect>("ScrollRect")
        .field("content", &ScrollRect::content)
        .field("horizontal", &ScrollRect::horizontal)
        .field("vertical", &ScrollRect::vertical)
        .field("normalizedPosition", &ScrollRect::normalized_position);
    types.add<EventSystem>("EventSystem").computed("selected", [](const EventSystem& es) {
        return FieldCodec<ObjectRef>::write(es.selected);
    });
}

}  // namespace lbar

/*
 * Carries out what the widgets do when content, code or a person works them: changing state,
 * announcing it, moving focus and placing scrolled content. A control stores its new state first,
 * then runs content's calls through invoke_calls and last the listeners added by code. Both lists
 * are copied before they run, as a handler may alter them. InputField keeps no focus flag of its
 * own; it asks focused_field and goes through focus_field and drop_focus.
 */
#include "platform/ui/widgets.h"

#include "platform/engine.h"
#include "platform/json.h"
#include "platform/ui/event_system.h"
#include "platform/ui/rect_transform.h"

namespace lbar {

Value FieldCodec<UiCall>::write(const UiCall& c) {
    Value o = Value::object();
    o.set("target", FieldCodec<ObjectRef>::write(c.target));
    o.set("operation", c.operation);
    // A null argument is left out, and read leaves the argument null when the key is missing, so a
    // call survives the round trip.
    if (!c.argument.is_null()) o.set("argument", c.argument);
    return o;
}

void FieldCodec<UiCall>::read(const Value& v, UiCall& c, const FieldContext& ctx) {
    if (!v.is_object()) throw_kind_mismatch("call {\"target\", \"operation\", \"argument\"}", v);
    const Value* target = v.find("target");
    if (!target || target->is_null()) throw JsonError("a call needs a \"target\"");
    const Value* op = v.find("operation");
    if (!op || !op->is_string() || op->as_string().empty())
        throw JsonError("a call needs an \"operation\" text");
    // Filled aside and moved into place at the end, so a call refused halfway leaves c unchanged.
    UiCall out;
    FieldCodec<ObjectRef>::read(*target, out.target, ctx);
    out.operation = op->as_string();
    if (const Value* arg = v.find("argument")) {
        // Lists and objects are refused. An explicit null is accepted and means the same as
        // leaving the argument out.
        if (!arg->is_null() && !arg->is_string() && !arg->is_number() && !arg->is_bool())
            throw_kind_mismatch("text, number or flag argument", *arg);
        out.argument = *arg;
    }
    c = std::move(out);
}

Value FieldCodec<std::vector<UiCall>>::write(const std::vector<UiCall>& cs) {
    Value a = Value::array();
    for (const auto& c : cs) a.push_back(FieldCodec<UiCall>::write(c));
    return a;
}

void FieldCodec<std::vector<UiCall>>::read(const Value& v, std::vector<UiCall>& cs, const FieldContext& ctx) {
    if (!v.is_array()) throw_kind_mismatch("list of calls", v);
    // One bad entry refuses the whole list, and cs keeps its former calls.
    std::vector<UiCall> out;
    for (const auto& e : v.as_array()) {
        UiCall c;
        FieldCodec<UiCall>::read(e, c, ctx);
        out.push_back(std::move(c));
    }
    cs = std::move(out);
}

void invoke_calls(Engine& engine, const std::vector<UiCall>& calls, const Value& value) {
    // A call may change the list (a handler rebinding the button) or destroy its owner.
    const std::vector<UiCall> copy = calls;
    for (const auto& c : copy) {
        // Looked up just before its own call, because an earlier call in the list may have
        // destroyed it.
        GameObject* target = c.target.get();
        if (!target) {
            engine.log().error("UI call " + c.operation + ": its target object is gone");
            continue;
        }
        // The call's own argument wins: a toggle switched on sends true, but a call written with
        // argument 2 sends 2.
        const Value& argument = c.argument.is_null() ? value : c.argument;
        if (c.operation == kSetActiveCall) {
            // The object's own operation, not a component's: shows or hides the target.
            if (auto on = flag_argument(argument))
                target->set_active(*on);
            else
                engine.log().error("UI call SetActive on \"" + target->name() + "\": needs a flag argument, not " +
                                   to_json(argument));
            continue;
        }
        engine.send_message(*target, c.operation, argument);
    }
}

TextStyle Text::style() const {
    TextStyle s;
    s.font_size = static_cast<float>(font_size);
    s.color = color;
    s.alignment = alignment;
    s.wrap = true;
    return s;
}

void Button::press() {
    invoke_calls(engine(), on_click);
    // Copied after the calls have run, so a listener they add takes part in this press, while one
    // added by another listener waits for the next. Empty functions are skipped, since calling one
    // would throw.
    const auto listeners = click_listeners;
    for (const auto& l : listeners)
        if (l) l();
}

void Toggle::set_is_on(bool on) {
    if (on == is_on) return;
    // Stored before anything is announced: a handler sees the new state, and one that sets the
    // same state again stops at the test above instead of recursing.
    is_on = on;
    invoke_calls(engine(), on_value_changed, Value(on));
    const auto listeners = change_listeners;
    for (const auto& l : listeners)
        if (l) l(on);
}

bool Dropdown::select(int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= options.size()) return false;
    if (index == value) return true;
    value = index;
    // The caption changes before the calls run, so handlers find the new text in place. Without a
    // Text below, the value still changes.
    if (Text* t = caption()) t->text = options[static_cast<std::size_t>(index)];
    invoke_calls(engine(), on_value_changed, Value(index));
    const auto listeners = change_listeners;
    for (const auto& l : listeners)
        if (l) l(index);
    return true;
}

void Dropdown::activate() {
    if (options.empty()) return;
    const int next = value + 1;
    // With three options, 0 moves to 1, and 2 gives 3, which is out of range and wraps to 0. With
    // one option and value 0, select finds no change and runs no calls.
    select(next >= 0 && static_cast<std::size_t>(next) < options.size() ? next : 0);
}

namespace {
// The first Text strictly below the object, depth first, active ones only.
Text* first_text_below(const GameObject& o) {
    for (const auto& ch : o.children()) {
        if (ch->destroyed() || !ch->active_self()) continue;
        if (auto* t = ch->get_component<Text>()) return t;
        if (auto* t = first_text_below(*ch)) return t;
    }
    return nullptr;
}
}  // namespace

Text* Dropdown::caption() const { return first_text_below(game_object()); }
Text* InputField::text_component() const { return first_text_below(game_object()); }

std::string limit_characters(std::string_view text, int limit) {
    if (limit <= 0) return std::string(text);
    int count = 0;
    // The counter moves only at the first byte of a character, so the cut never splits one. With
    // limit 2, "aéb" counts a and é, reaches b at byte 3 with the count at 2, and returns the 3
    // bytes of "aé".
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A byte that does not continue a UTF-8 sequence starts a character.
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 && count++ == limit)
            return std::string(text.substr(0, i));
    }
    return std::string(text);
}

bool InputField::is_focused() const {
    return is_active_and_enabled() && focused_field(engine()) == this;
}

void InputField::set_text(const std::string& t) {
    text = limit_characters(t, character_limit);
    if (Text* shown = text_component()) shown->text = text;
}

void InputField::activate_input_field() {
    if (is_active_and_enabled()) focus_field(engine(), *this);
}

void InputField::deactivate_input_field() {
    if (focused_field(engine()) == this) drop_focus(engine());
}

void InputField::end_edit() {
    // Copied so that the calls and every listener get the same text, even if one of them clears
    // the field.
    const std::string value = text;
    invoke_calls(engine(), on_end_edit, Value(value));
    const auto listeners = end_edit_listeners;
    for (const auto& l : listeners)
        if (l) l(value);
}

void ScrollRect::apply_layout() {
    GameObject* c = content.get();
    if (!c || (!horizontal && !vertical)) return;
    const Rect view = world_rect(game_object());
    const Rect r = world_rect(*c);
    Vec2 delta{0, 0};
    // The distance from where the content is to where it belongs. With a view at x 0 of width 100
    // and content of width 300, position 0 puts the content's left edge at 0, 0.5 at -100 and 1 at
    // -200.
    if (horizontal) delta.x = view.x - normalized_position.x * (r.width - view.width) - r.x;
    // Content smaller than the view works too: height 50 in a view of 100 at position 1 gives an
    // offset of +50, which aligns the tops.
    if (vertical) delta.y = view.y - normalized_position.y * (r.height - view.height) - r.y;
    if (delta == Vec2(0, 0)) return;
    // The move is made in the units of the content's parent.
    const Vec2 scale = c->parent() ? ui_frame(*c->parent()).scale : Vec2(1, 1);
    // A parent scaled to nothing has no units to move in, and the division below would be by zero.
    if (scale.x == 0 || scale.y == 0) return;
    delta /= scale;
    // With a parent scale of 2, a distance of 20 arrives here as 10. Without a RectTransform the
    // local position moves instead, keeping its z.
    if (auto* rt = c->get_component<RectTransform>())
        rt->anchored_position += delta;
    else
        c->set_local_position(c->local_position() + Vec3(delta.x, delta.y, 0));
}

}  // namespace lbar

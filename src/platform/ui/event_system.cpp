/*
 * Keeps input focus and the simulated keyboard in step through one EventSystem found in the scene.
 * Each function looks that component up again, so no focus state is held here. Focus moves through
 * drop_focus(), which ends the old field's edit before focus_field() selects the next, and typed
 * text goes to the keyboard and then the focused field.
 */
#include "platform/ui/event_system.h"

#include "platform/engine.h"
#include "platform/ui/widgets.h"

namespace lbar {

std::string_view keyboard_status_name(KeyboardState::Status s) {
    switch (s) {
        case KeyboardState::Status::Visible: return "Visible";
        case KeyboardState::Status::Done: return "Done";
        case KeyboardState::Status::Canceled: return "Canceled";
        case KeyboardState::Status::LostFocus: return "LostFocus";
    }
    return "Visible";
}

EventSystem* find_event_system(const Engine& engine) {
    EventSystem* found = nullptr;
    engine.visit_objects([&](GameObject& o) {
        // The visitor keeps being called after a match, so this check preserves the first one.
        if (found || !o.active_in_hierarchy()) return;
        for (const auto& c : o.components())
            if (auto* es = dynamic_cast<EventSystem*>(c.get()); es && es->enabled() && !es->destroyed()) {
                found = es;
                return;
            }
    });
    return found;
}

EventSystem& ensure_event_system(Engine& engine) {
    // A disabled or inactive EventSystem is not found, so a new one is created beside it.
    if (EventSystem* es = find_event_system(engine)) return *es;
    return engine.create_object("EventSystem").add_component<EventSystem>();
}

InputField* focused_field(const Engine& engine) {
    const EventSystem* es = find_event_system(engine);
    GameObject* o = es ? es->selected.get() : nullptr;
    if (!o) return nullptr;
    auto* f = o->get_component<InputField>();
    return f && f->is_active_and_enabled() ? f : nullptr;
}

void focus_field(Engine& engine, InputField& field) {
    // Focusing the same field again leaves its edit and the keyboard's current text alone.
    if (focused_field(engine) == &field) return;
    drop_focus(engine);
    ensure_event_system(engine).selected = field.game_object().ref();
    if (field.keyboard_type != InputField::kNoKeyboard) open_keyboard(engine, field.text, field.keyboard_type);
}

void drop_focus(Engine& engine, KeyboardState::Status how) {
    EventSystem* es = find_event_system(engine);
    if (!es) return;
    // A field hidden while it had the focus just loses it, without an edit.
    InputField* field = focused_field(engine);
    // Cleared before end_edit(), so focused_field() no longer returns this field while its edit
    // ends. The pointer was fetched beforehand for that reason.
    es->selected = ObjectRef();
    // Without a live focused field the keyboard is left as it is.
    if (es->keyboard && es->keyboard->open && field) {
        es->keyboard->open = false;
        es->keyboard->status = how;
    }
    if (field) field->end_edit();
}

std::shared_ptr<KeyboardState> open_keyboard(Engine& engine, std::string_view text, int type) {
    EventSystem& es = ensure_event_system(engine);
    // Reopening reuses the same object, so holders of the earlier pointer see the new text and
    // status.
    if (!es.keyboard) es.keyboard = std::make_shared<KeyboardState>();
    es.keyboard->open = true;
    es.keyboard->text = std::string(text);
    es.keyboard->type = type;
    es.keyboard->status = KeyboardState::Status::Visible;
    return es.keyboard;
}

std::optional<KeyboardState> keyboard_state(const Engine& engine) {
    const EventSystem* es = find_event_system(engine);
    if (!es || !es->keyboard) return std::nullopt;
    return *es->keyboard;
}

void keyboard_input(Engine& engine, std::string_view text) {
    EventSystem* es = find_event_system(engine);
    if (!es || !es->keyboard || !es->keyboard->open) return;
    es->keyboard->text = std::string(text);
    if (InputField* f = focused_field(engine)) {
        f->set_text(std::string(text));
        // Reads back what the field kept: if set_text() cuts "abcd" to "abc", the keyboard shows
        // "abc" too.
        es->keyboard->text = f->text;
    }
}

void close_keyboard(Engine& engine, KeyboardState::Status how) {
    EventSystem* es = find_event_system(engine);
    if (!es || !es->keyboard || !es->keyboard->open) return;
    // With a focused field, closing goes through drop_focus() so the edit ends as well; otherwise
    // only the keyboard changes.
    if (focused_field(engine)) {
        drop_focus(engine, how);
    } else {
        es->keyboard->open = false;
        es->keyboard->status = how;
    }
}

}  // namespace lbar

#pragma once
// Input focus and the on-screen keyboard. Both live on an EventSystem component in
// the scene, so they belong to one engine and end with the scene. A scene may carry
// one; when an input field takes the focus (or a keyboard is opened) in a scene
// without one, an object "EventSystem" carrying it is added at the top of the scene.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/component.h"

namespace lbar {

class InputField;

// The simulated system keyboard, as a phone reports it.
struct KeyboardState {
    enum class Status { Visible, Done, Canceled, LostFocus };
    bool open = false;
    std::string text;
    int type = 0;
    Status status = Status::Visible;
};

// "Visible", "Done", "Canceled", "LostFocus".
std::string_view keyboard_status_name(KeyboardState::Status s);

class EventSystem : public Component {
public:
    // The object whose input field has the focus.
    ObjectRef selected;
    // Made by the first open_keyboard; the same state is handed out afterwards.
    std::shared_ptr<KeyboardState> keyboard;
};

// The first active, enabled EventSystem; null when there is none.
EventSystem* find_event_system(const Engine& engine);
EventSystem& ensure_event_system(Engine& engine);

// The focused input field, if it is still active and enabled.
InputField* focused_field(const Engine& engine);
// Gives the field the focus (the previous one loses it first) and opens the
// keyboard with the field's text, unless its keyboard_type is -1.
void focus_field(Engine& engine, InputField& field);
// The focused field, if any, loses the focus and ends its edit; an open keyboard
// closes with `how`.
void drop_focus(Engine& engine, KeyboardState::Status how = KeyboardState::Status::LostFocus);

// Opens (or re-opens) the keyboard: open, with that text and type, status Visible.
std::shared_ptr<KeyboardState> open_keyboard(Engine& engine, std::string_view text, int type);
// A copy of the keyboard's state; none before a keyboard was opened in this scene.
std::optional<KeyboardState> keyboard_state(const Engine& engine);
// The person types: the open keyboard's text becomes `text`, and so does the
// focused field's (within its character limit). Ignored while the keyboard is closed.
void keyboard_input(Engine& engine, std::string_view text);
// The person closes the keyboard (Done or Canceled): the focused field ends its edit
// and loses the focus.
void close_keyboard(Engine& engine, KeyboardState::Status how);

}  // namespace lbar

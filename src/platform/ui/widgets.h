#pragma once
// The UI widgets: graphics (Text, Image, RawImage), the controls a person taps
// (Button, Toggle, Dropdown, InputField) and the scroll view. Their registered
// fields are what content sets and probes show; draw, hit-test and tap handling
// live in ui_system.h.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/color.h"
#include "platform/component.h"
#include "platform/registry.h"
#include "platform/render/painter.h"
#include "platform/resource_path.h"
#include "platform/texture.h"
#include "platform/ui/ui_codecs.h"

namespace lbar {

// One entry of a widget's event list, as content writes it:
//   {"target": "Canvas/Panel", "operation": "NextSlide", "argument": 2}
// The operation is called on every component of the target that has it.
struct UiCall {
    ObjectRef target;
    std::string operation;
    Value argument;  // null: none (change events pass their new value instead)
};

template <>
struct FieldCodec<UiCall> {
    static Value write(const UiCall& c);
    static void read(const Value& v, UiCall& c, const FieldContext& ctx);
};

template <>
struct FieldCodec<std::vector<UiCall>> {
    static Value write(const std::vector<UiCall>& cs);
    static void read(const Value& v, std::vector<UiCall>& cs, const FieldContext& ctx);
};

// Sends the calls in order. A call without its own argument gets `value` (null for
// a button, the new state for change events). A call whose target is gone is
// reported in the log and skipped. The operation "SetActive" is the target object's
// own: its flag argument shows or hides the object.
inline constexpr std::string_view kSetActiveCall = "SetActive";
void invoke_calls(Engine& engine, const std::vector<UiCall>& calls, const Value& value = Value());

// Something drawn. Hit tests see only graphics with raycast_target on, on active
// objects, enabled.
class Graphic : public Component {
public:
    Color color{1, 1, 1, 1};
    bool raycast_target = true;
};

class Text : public Graphic {
public:
    Text() {
        color = Color{0, 0, 0, 1};
        raycast_target = false;
    }
    std::string text;
    int font_size = 14;
    TextAnchor alignment = TextAnchor::UpperLeft;

    TextStyle style() const;
};

// A colour or a sprite (a content image) tinted by the colour. Code may show a
// picture of its own (a photo) instead: `texture` wins over `sprite`.
class Image : public Graphic {
public:
    ResourcePath sprite;
    std::shared_ptr<const Texture> texture;
};

// A texture that code sets (a camera picture, a photo); without one it draws its colour.
class RawImage : public Graphic {
public:
    std::shared_ptr<const Texture> texture;
    Rect uv_rect{0, 0, 1, 1};
};

// A control a person can tap. A disabled control, or one with interactable off,
// ignores taps (and still blocks them from what is under it).
class Selectable : public Component {
public:
    bool interactable = true;
    bool is_interactable() const { return interactable && enabled() && !destroyed(); }
    // What a tap on the control does.
    virtual void activate() = 0;
};

class Button : public Selectable {
public:
    std::vector<UiCall> on_click;
    std::vector<std::function<void()>> click_listeners;

    // Runs the calls, then the listeners.
    void press();
    void activate() override { press(); }
};

// A tap flips it. `graphic` (the check mark) is drawn only while it is on.
class Toggle : public Selectable {
public:
    bool is_on = true;
    ObjectRef graphic;
    std::vector<UiCall> on_value_changed;
    std::vector<std::function<void(bool)>> change_listeners;

    // The change calls run only when the state changes.
    void set_is_on(bool on);
    void activate() override { set_is_on(!is_on); }
};

// A choice among texts. Its first Text below it shows the chosen option. A tap
// moves to the next option (after the last: the first), since there is no pop-up list.
class Dropdown : public Selectable {
public:
    std::vector<std::string> options;
    int value = 0;
    std::vector<UiCall> on_value_changed;
    std::vector<std::function<void(int)>> change_listeners;

    // False (and nothing changes) when the index is out of range; the change calls
    // run only when the value changes.
    bool select(int index);
    void set_value(int index) { select(index); }
    void activate() override;
    Text* caption() const;
};

// A text entry. Its first Text below it shows the text, or the placeholder while the
// text is empty. Taking the focus opens the on-screen keyboard, unless keyboard_type
// is -1; losing it ends the edit (on_end_edit gets the text).
class InputField : public Selectable {
public:
    static constexpr int kNoKeyboard = -1;

    std::string text;
    std::string placeholder;
    int character_limit = 0;  // in characters; 0: none
    int keyboard_type = 0;
    std::vector<UiCall> on_end_edit;
    std::vector<std::function<void(const std::string&)>> end_edit_listeners;

    bool is_focused() const;
    // Keeps at most character_limit characters (UTF-8 aware) and shows the text in
    // the text child.
    void set_text(const std::string& t);
    void activate_input_field();
    void deactivate_input_field();
    void activate() override { activate_input_field(); }
    // Runs the end-edit calls and listeners with the current text.
    void end_edit();
    Text* text_component() const;
};

// A scroll view: its own rectangle is the viewport, and what is below it is drawn
// and hit only inside it. After each frame the content object is placed by
// normalized_position: (0, 0) shows the content's lower-left corner, (1, 1) its
// upper-right one, along the axes that scroll.
class ScrollRect : public Component {
public:
    ObjectRef content;
    bool horizontal = true;
    bool vertical = true;
    Vec2 normalized_position{0, 1};

    void late_update() override { apply_layout(); }
    void apply_layout();
};

// UTF-8 text cut to at most `limit` characters (0: no limit).
std::string limit_characters(std::string_view text, int limit);

}  // namespace lbar

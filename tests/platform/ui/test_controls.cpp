// Working the controls as a person would: clicks and their refusals, toggles,
// dropdowns, text entry with the on-screen keyboard, and taps.
#include <gtest/gtest.h>

#include "platform/ui/ui_test_support.h"

namespace lbar::ui_testing {
namespace {

// JSON for single components, joined into the scenes below. The image gives a control the graphic
// that a click can hit; a button without an enabled one counts as hidden.
const std::string kImage = R"({"type": "Image"})";
const std::string kButton = R"({"type": "Button", "fields": {"onClick": [{"target": "Target", "operation": "Ping"}]}})";

// Holds one working button and, beside it, objects that each fail a click for a different reason.
// The recorder on Target notes the calls it receives, so a test can tell a refused click from one
// that went through.
class ClickTest : public UiTest {
protected:
    void SetUp() override {
        // Positions are offsets from the canvas centre. Under and Cover share one rectangle, and
        // the later sibling lies on top. Tiny is scaled to nothing, and Away lies beyond the
        // canvas edge. Asleep is inactive, while Dim is active but has its image disabled. Icon
        // fills Go, so a click there meets the child first and must still reach the parent's
        // button.
        load(R"({"objects": [
        {"name": "Target", "components": [{"type": "UiTestRecorder"}]},
        {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
          {"name": "Go", "components": [)" + centred(0, 500, 200, 100) + "," + kImage + R"(,
             {"type": "Button", "fields": {"onClick": [
               {"target": "Target", "operation": "Say", "argument": "hi"},
               {"target": "Target", "operation": "Num", "argument": 2},
               {"target": "Target", "operation": "Ping"}]}}],
           "children": [{"name": "Icon", "components": [)" + stretch() + "," + kImage + R"(]}]},
          {"name": "Asleep", "active": false, "components": [)" + centred(0, 300, 100, 100) + "," + kImage + "," +
             kButton + R"(]},
          {"name": "Dim", "components": [)" + centred(0, 300, 100, 100) + R"(, {"type": "Image", "enabled": false}, )" +
             kButton + R"(]},
          {"name": "Under", "components": [)" + centred(0, -500, 100, 100) + "," + kImage + "," + kButton + R"(]},
          {"name": "Cover", "components": [)" + centred(0, -500, 100, 100) + "," + kImage + R"(]},
          {"name": "Locked", "components": [)" + centred(300, 0, 100, 100) + "," + kImage +
             R"(, {"type": "Button", "fields": {"interactable": false}}]},
          {"name": "Plain", "components": [)" + centred(-300, 0, 100, 100) + "," + kImage + R"(]},
          {"name": "Tiny", "scale": [0, 0, 1], "components": [)" + centred(0, -800, 100, 100) + "," + kImage + "," +
             kButton + R"(]},
          {"name": "Away", "components": [)" + centred(2000, 0, 100, 100) + "," + kImage + "," + kButton + R"(]}
        ]}]})");
    }
};

TEST_F(ClickTest, ClickSendsTheCallsInOrderThenTheListeners) {
    // Added in code, so it runs after the three calls from the scene data.
    comp<Button>("Canvas/Go").click_listeners.push_back([this] { recorded().push_back("listener"); });
    EXPECT_EQ(click(engine(), obj("Canvas/Go")), ClickResult::Clicked);  // the hit is its child Icon
    EXPECT_EQ(recorded(), (std::vector<std::string>{"Say:hi", "Num:2", "Ping", "listener"}));
    EXPECT_TRUE(fx->errors().empty());
}

TEST_F(ClickTest, RefusedClicksSayWhyAndSendNothing) {
    struct Case {
        const char* path;
        ClickResult want;
    };
    // Target has no graphic and no canvas above it, yet the answer is NotAButton and not Hidden:
    // the missing button is what gets reported.
    const Case cases[] = {
        {"Canvas/Asleep", ClickResult::Hidden},  {"Canvas/Dim", ClickResult::Hidden},
        {"Canvas/Tiny", ClickResult::Hidden},    {"Canvas/Away", ClickResult::Hidden},
        {"Canvas/Under", ClickResult::Covered},  {"Canvas/Locked", ClickResult::NotInteractable},
        {"Canvas/Plain", ClickResult::NotAButton}, {"Target", ClickResult::NotAButton},
    };
    // Comparing names instead of enum values makes a failure print readable words.
    for (const auto& c : cases)
        EXPECT_EQ(click_result_name(click(engine(), obj(c.path))), click_result_name(c.want)) << c.path;
    // Disabling the canvas hides everything on it, even a button that is itself fine. It is
    // enabled again so that the next check sees the effect of the button alone.
    comp<Canvas>("Canvas").set_enabled(false);
    EXPECT_EQ(click(engine(), obj("Canvas/Go")), ClickResult::Hidden);
    comp<Canvas>("Canvas").set_enabled(true);
    // A disabled Button is reported as NotInteractable, while a disabled Image, as on Dim, is
    // reported as Hidden. The graphic decides whether the control can be seen, the button whether
    // it can be used.
    comp<Button>("Canvas/Go").set_enabled(false);
    EXPECT_EQ(click(engine(), obj("Canvas/Go")), ClickResult::NotInteractable);
    EXPECT_TRUE(recorded().empty());
}

TEST_F(ClickTest, CallToADestroyedTargetIsReportedAndTheRestRun) {
    auto& b = comp<Button>("Canvas/Go");
    GameObject& gone = engine().create_object("Gone");
    // The reference is taken while the object is alive, and the call goes in front of the others.
    // If a dead target stopped the list, none of the three later calls would be recorded.
    b.on_click.insert(b.on_click.begin(), UiCall{gone.ref(), "Ping", Value()});
    engine().destroy_immediate(gone);
    EXPECT_EQ(click(engine(), obj("Canvas/Go")), ClickResult::Clicked);
    // Say, Num and Ping from the scene data still arrive, and the click as a whole still counts as
    // Clicked.
    EXPECT_EQ(recorded().size(), 3u);
    EXPECT_TRUE(fx->logged(LogLevel::Error, "target object is gone"));
}

class ControlsTest : public UiTest {
protected:
    void SetUp() override {
        // Sound gives no isOn, and the tests rely on a toggle being on by default. Caption and
        // Label are the child texts that show the dropdown's choice and the field's content. Code
        // has keyboardType -1, which asks for no on-screen keyboard, and Frozen cannot be used.
        load(R"({"objects": [
        {"name": "Target", "components": [{"type": "UiTestRecorder"}]},
        {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
          {"name": "Sound", "components": [)" + centred(0, 600, 100, 100) + "," + kImage +
             R"(, {"type": "Toggle", "fields": {"onValueChanged": [{"target": "Target", "operation": "Flag"}]}}]},
          {"name": "Lang", "components": [)" + centred(0, 400, 100, 100) + "," + kImage +
             R"(, {"type": "Dropdown", "fields": {"options": ["en", "de", "fr"],
                  "onValueChanged": [{"target": "Target", "operation": "Num"}]}}],
           "children": [{"name": "Caption", "components": [)" + stretch() + R"(, {"type": "Text", "fields": {"text": "en"}}]}]},
          {"name": "Name", "components": [)" + centred(0, 0, 400, 100) + "," + kImage +
             R"(, {"type": "InputField", "fields": {"characterLimit": 5, "placeholder": "name",
                  "onEndEdit": [{"target": "Target", "operation": "Say"}]}}],
           "children": [{"name": "Label", "components": [)" + stretch() + R"(, {"type": "Text"}]}]},
          {"name": "Code", "components": [)" + centred(0, -300, 400, 100) + "," + kImage +
             R"(, {"type": "InputField", "fields": {"keyboardType": -1}}]},
          {"name": "Frozen", "components": [)" + centred(0, -600, 400, 100) + "," + kImage +
             R"(, {"type": "InputField", "fields": {"interactable": false}}]}
        ]}]})");
    }
    // Takes the point from the laid-out rectangle, so the taps follow the scene if its positions
    // are changed.
    Vec2 centre_of(const std::string& path) {
        const Rect r = world_rect(obj(path));
        return {r.x + r.width / 2, r.y + r.height / 2};
    }
};

TEST_F(ControlsTest, ToggleCallsOnlyOnChange) {
    // The result says whether the toggle could be set, not whether it changed. Setting the state
    // it already has succeeds and sends no call.
    EXPECT_TRUE(set_toggle(engine(), obj("Canvas/Sound"), true));  // already on
    EXPECT_TRUE(recorded().empty());
    EXPECT_TRUE(set_toggle(engine(), obj("Canvas/Sound"), false));
    EXPECT_EQ(click(engine(), obj("Canvas/Sound")), ClickResult::Clicked);
    // The message may carry its flag as text: "0" means false. The toggle went off, the click
    // turned it on, and this turns it off again, which gives the three recorded calls.
    engine().send_message(obj("Canvas/Sound"), "SetIsOn", Value("0"));
    EXPECT_EQ(recorded(), (std::vector<std::string>{"Flag:false", "Flag:true", "Flag:false"}));
    EXPECT_FALSE(comp<Toggle>("Canvas/Sound").is_on);
    EXPECT_FALSE(set_toggle(engine(), obj("Canvas/Lang"), true));  // no toggle there
    comp<Toggle>("Canvas/Sound").interactable = false;
    // A toggle that is not interactable refuses the change and sends nothing, so the count stays
    // at three.
    EXPECT_FALSE(set_toggle(engine(), obj("Canvas/Sound"), true));
    EXPECT_EQ(recorded().size(), 3u);
}

TEST_F(ControlsTest, DropdownSelectsInRangeAndCallsOnChange) {
    GameObject& lang = obj("Canvas/Lang");
    // With three options the valid indexes are 0 to 2. An index outside them is refused and not
    // clamped, so the first option stays chosen.
    EXPECT_FALSE(select_option(engine(), lang, 3));
    EXPECT_FALSE(select_option(engine(), lang, -1));
    EXPECT_TRUE(select_option(engine(), lang, 0));  // already chosen
    EXPECT_TRUE(recorded().empty());
    EXPECT_TRUE(select_option(engine(), lang, 2));
    EXPECT_EQ(comp<Text>("Canvas/Lang/Caption").text, "fr");
    // A click steps to the next option. From index 2 it wraps round to 0, and that change is sent
    // like any other.
    EXPECT_EQ(click(engine(), lang), ClickResult::Clicked);  // past the last option: the first
    EXPECT_EQ(comp<Dropdown>("Canvas/Lang").value, 0);
    EXPECT_EQ(recorded(), (std::vector<std::string>{"Num:2", "Num:0"}));
}

TEST_F(ControlsTest, TypingKeepsTheLimitEndsTheEditAndClosesTheKeyboard) {
    // type_text runs a whole edit: it focuses the field, enters the text, ends the edit and closes
    // the keyboard. The checks below look at what remains of each step.
    EXPECT_TRUE(type_text(engine(), obj("Canvas/Name"), "Zoë Smith"));
    auto& field = comp<InputField>("Canvas/Name");
    // The limit of 5 keeps Z, o, ë, the space and S. In UTF-8 that is 6 bytes, because ë takes
    // two, so counting bytes would have lost the S.
    EXPECT_EQ(field.text, "Zoë S");  // five characters, not bytes
    EXPECT_EQ(comp<Text>("Canvas/Name/Label").text, "Zoë S");
    EXPECT_FALSE(field.is_focused());
    EXPECT_EQ(recorded(), std::vector<std::string>{"Say:Zoë S"});
    // The keyboard state stays readable after closing, with the final text and the reason it
    // closed.
    auto kb = keyboard_state(engine());
    ASSERT_TRUE(kb);
    EXPECT_FALSE(kb->open);
    EXPECT_EQ(kb->status, KeyboardState::Status::Done);
    EXPECT_EQ(kb->text, "Zoë S");

    // The three refusals are a field that is not interactable, an object without a field and an
    // inactive object. None of them may send an end-of-edit call, so the single record stays
    // alone.
    EXPECT_FALSE(type_text(engine(), obj("Canvas/Frozen"), "x"));
    EXPECT_FALSE(type_text(engine(), obj("Canvas/Sound"), "x"));
    obj("Canvas/Name").set_active(false);
    EXPECT_FALSE(type_text(engine(), obj("Canvas/Name"), "x"));
    EXPECT_EQ(recorded().size(), 1u);
}

TEST_F(ControlsTest, FieldWithoutKeyboardTypeOpensNoKeyboard) {
    EXPECT_TRUE(type_text(engine(), obj("Canvas/Code"), "1234"));
    EXPECT_EQ(comp<InputField>("Canvas/Code").text, "1234");
    // There is no state at all, as opposed to the closed state that an ordinary field leaves
    // behind.
    EXPECT_FALSE(keyboard_state(engine()));
}

TEST_F(ControlsTest, TapFocusesAFieldAndATapElsewhereEndsTheEdit) {
    auto& field = comp<InputField>("Canvas/Name");
    EXPECT_TRUE(tap(engine(), centre_of("Canvas/Name")));
    EXPECT_TRUE(field.is_focused());
    // The focus can also be read by field name through the type information, and it must agree
    // with is_focused().
    EXPECT_EQ(field.type().find_field("isFocused")->get(field), Value(true));
    auto kb = keyboard_state(engine());
    ASSERT_TRUE(kb);
    EXPECT_TRUE(kb->open);
    EXPECT_EQ(keyboard_status_name(kb->status), "Visible");

    keyboard_input(engine(), "Kiwi fruit");
    // Input from the keyboard obeys the same limit of 5, and the space counts as the fifth
    // character.
    EXPECT_EQ(field.text, "Kiwi ");
    EXPECT_TRUE(tap(engine(), centre_of("Canvas/Name")));  // again: still editing
    EXPECT_TRUE(recorded().empty());

    // The return value tells whether the tap met any UI. It is false here, but the tap still takes
    // the focus away and ends the edit.
    EXPECT_FALSE(tap(engine(), {10, 10}));  // nothing there
    EXPECT_FALSE(field.is_focused());
    // LostFocus separates this ending from Done, which is what the keyboard reports when it is
    // closed on purpose.
    EXPECT_EQ(keyboard_state(engine())->status, KeyboardState::Status::LostFocus);
    EXPECT_EQ(recorded(), std::vector<std::string>{"Say:Kiwi "});

    // Focus moves away when another control is used: the edit ends before the toggle acts.
    EXPECT_TRUE(tap(engine(), centre_of("Canvas/Name")));
    // One tap does two things in a fixed order: it ends the open edit, then flips the toggle,
    // which was on. The text is sent again although it did not change, because the end of an edit
    // is reported even then.
    EXPECT_TRUE(tap(engine(), centre_of("Canvas/Sound")));
    EXPECT_EQ(recorded(), (std::vector<std::string>{"Say:Kiwi ", "Say:Kiwi ", "Flag:false"}));

    // Closing the keyboard as done ends the edit too.
    engine().send_message(obj("Canvas/Name"), "ActivateInputField", Value());
    // The field can also be focused by a message, without a tap.
    EXPECT_TRUE(field.is_focused());
    close_keyboard(engine(), KeyboardState::Status::Done);
    EXPECT_FALSE(field.is_focused());
    EXPECT_EQ(recorded().back(), "Say:Kiwi ");
    EXPECT_EQ(keyboard_state(engine())->status, KeyboardState::Status::Done);
    // The focus and the keyboard live on an EventSystem added to the scene.
    EXPECT_NE(engine().find("EventSystem"), nullptr);
}

TEST_F(ControlsTest, TapOnANonInteractableControlStillCountsAsUi) {
    // The field refuses the focus, but its image is still hit, so the tap does not fall through to
    // whatever lies behind the UI.
    EXPECT_TRUE(tap(engine(), centre_of("Canvas/Frozen")));
    EXPECT_FALSE(comp<InputField>("Canvas/Frozen").is_focused());
}

// Content shows and hides objects straight from a control: "SetActive" is the target
// object's own operation, taking its flag from the call or from the toggle.
class SetActiveCallTest : public UiTest {
protected:
    void SetUp() override {
        // The buttons cover the forms the flag can take: a JSON true, the text "0" and none at
        // all. Switch gives no argument either, but a toggle passes its own new state in its
        // place.
        load(R"({"objects": [
        {"name": "Panel", "active": false},
        {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
          {"name": "Show", "components": [)" + centred(0, 500, 200, 100) + "," + kImage + R"(,
             {"type": "Button", "fields": {"onClick": [{"target": "Panel", "operation": "SetActive", "argument": true}]}}]},
          {"name": "Hide", "components": [)" + centred(0, 300, 200, 100) + "," + kImage + R"(,
             {"type": "Button", "fields": {"onClick": [{"target": "Panel", "operation": "SetActive", "argument": "0"}]}}]},
          {"name": "Bare", "components": [)" + centred(0, 100, 200, 100) + "," + kImage + R"(,
             {"type": "Button", "fields": {"onClick": [{"target": "Panel", "operation": "SetActive"}]}}]},
          {"name": "Switch", "components": [)" + centred(0, -100, 200, 100) + "," + kImage + R"(,
             {"type": "Toggle", "fields": {"isOn": false, "onValueChanged": [{"target": "Panel", "operation": "SetActive"}]}}]}
        ]}]})");
    }
    // Reads the panel's own flag, which is the one SetActive changes.
    bool panel_shown() { return obj("Panel").active_self(); }
};

TEST_F(SetActiveCallTest, ButtonsAndTogglesShowAndHideTheTarget) {
    // Panel is inactive from the moment the scene loads, so the call has to resolve its target
    // among inactive objects as well.
    EXPECT_EQ(click(engine(), obj("Canvas/Show")), ClickResult::Clicked);
    EXPECT_TRUE(panel_shown()) << "a hidden target is found and shown";
    EXPECT_EQ(click(engine(), obj("Canvas/Hide")), ClickResult::Clicked);
    EXPECT_FALSE(panel_shown()) << "a text flag";
    // Switch starts off, so the first click passes true and the second passes false.
    EXPECT_EQ(click(engine(), obj("Canvas/Switch")), ClickResult::Clicked);
    EXPECT_TRUE(panel_shown()) << "the toggle's new state";
    EXPECT_EQ(click(engine(), obj("Canvas/Switch")), ClickResult::Clicked);
    EXPECT_FALSE(panel_shown());
    EXPECT_TRUE(fx->errors().empty());

    // A button has no state to pass, so the missing argument arrives as null. The click itself
    // still succeeds; the call fails with an error and leaves the panel as it was.
    EXPECT_EQ(click(engine(), obj("Canvas/Bare")), ClickResult::Clicked);
    EXPECT_FALSE(panel_shown());
    ASSERT_EQ(fx->errors().size(), 1u);
    EXPECT_EQ(fx->errors()[0], "UI call SetActive on \"Panel\": needs a flag argument, not null");
}

}  // namespace
}  // namespace lbar::ui_testing

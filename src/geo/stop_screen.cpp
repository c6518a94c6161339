#include "geo/stop_screen.h"

#include "geo/lbar_global_settings.h"
#include "platform/engine.h"
#include "platform/settings_store.h"
#include "platform/ui/widgets.h"

namespace lbar::geo {

namespace {

// The named object, hidden ones included (the buttons start hidden); an object the
// scene does not have keeps what the field held.
void find_into(const Engine& e, const char* name, ObjectRef& field) {
    if (GameObject* o = e.find_any(name)) field = o->ref();
}

void set_message(const Log& log, const ObjectRef& message, const char* text) {
    GameObject* o = message.get();
    Text* label = o ? o->get_component<Text>() : nullptr;
    if (o && !label) label = o->get_component_in_children<Text>(true);
    if (!label) {
        log.error("StoppedARScript: no \"Message\" text to show: " + std::string(text));
        return;
    }
    label->text = text;
}

}  // namespace

void StoppedARScript::start() {
    Engine& e = engine();
    find_into(e, "Message", message);
    find_into(e, "Replay", replayButton);
    find_into(e, "Unlock", unlockButton);
    if (GameObject* unlock = unlockButton.get()) unlock->set_active(LBARGlobalSettings::debugMode);

    const SettingsStore& store = e.settings();
    if (auto v = store.get_int(kStoppedLocationKey)) locationIsValid = *v == 1;
    if (auto v = store.get_int(kStoppedTimeKey)) timeIsValid = *v == 1;

    // Leaving the area wins: its message is the one the viewer can act on.
    if (!locationIsValid) {
        set_message(log(), message, kLeftLocationMessage);
    } else if (!timeIsValid) {
        if (GameObject* replay = replayButton.get()) replay->set_active(true);
        set_message(log(), message, kTimeEndedMessage);
    }
}

void StoppedARScript::Replay() { engine().load_scene(kInitScene); }

void StoppedARScript::Unlock() { engine().settings().set_int(kUnlockStoppedKey, 1); }

void LBARIntro::Play() { engine().load_scene(kInitScene); }

}  // namespace lbar::geo

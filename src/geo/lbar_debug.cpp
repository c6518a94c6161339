/*
 * Lets an author edit the placement record of a registered object in a form and store it as JSON.
 * OpenSetupPanel resolves the dropdown's selection and fills the form from the object's record;
 * Save parses the form into a new record, stores it and has the object reset itself. The object
 * being edited is held in targetScript, so Save and ResetToDefault do nothing until an opening has
 * found one. Registered names feed the dropdown, and registered references let viewing timers be
 * held while the form is open. The two variants differ in how they prepare their panels and treat
 * the dropdown.
 */
#include "geo/lbar_debug.h"

#include <limits>
#include <stdexcept>

#include "geo/lbar_global_settings.h"
#include "geo/lbar_object_new.h"
#include "geo/lbar_viewing_timer.h"
#include "platform/engine.h"
#include "platform/json_record.h"
#include "platform/settings_store.h"
#include "platform/ui/widgets.h"

namespace lbar::geo {

namespace {

// Takes null, so the result of a failed lookup can be passed straight in.
void set_shown(GameObject* o, bool shown) {
    if (o) o->set_active(shown);
}

// The text a person typed: an input field's text, or a plain text's.
const std::string& typed_text(const GameObject& o, std::string_view name) {
    // The result refers to the component's own string, so it is good only while the component
    // lives and its text is unchanged.
    if (const auto* field = o.get_component<InputField>()) return field->text;
    if (const auto* text = o.get_component<Text>()) return text->text;
    throw std::runtime_error("setup panel: \"" + std::string(name) + "\" has no input field");
}

// Throws instead of taking a missing toggle for "off", which would drop a restriction from the
// saved record unnoticed.
Toggle& toggle_of(GameObject& o, std::string_view name) {
    if (auto* t = o.get_component<Toggle>()) return *t;
    throw std::runtime_error("setup panel: \"" + std::string(name) + "\" has no toggle");
}

}  // namespace

// ---- widgets

GameObject* LBARDebugBase::widget(ObjectRef& ref, std::string_view name) {
    // The name search runs only while the reference gives no object, and a hit is kept in ref. A
    // miss leaves ref as it was, so the next call searches again.
    if (GameObject* o = ref.get()) return o;
    GameObject* found = engine().find(name);
    if (found) ref = found->ref();
    return found;
}

// The strict form of widget, for what the form cannot work without. Optional displays use widget
// itself and pass its possible null on to set_shown or set_shown_text.
GameObject& LBARDebugBase::required(ObjectRef& ref, std::string_view name) {
    if (GameObject* o = widget(ref, name)) return *o;
    throw std::runtime_error("setup panel: no scene object \"" + std::string(name) + "\"");
}

// An input field has precedence over a plain text on the same object. An object with neither is
// left alone.
void LBARDebugBase::set_shown_text(GameObject* o, const std::string& text) const {
    if (!o) return;
    if (auto* field = o->get_component<InputField>())
        field->set_text(text);
    else if (auto* label = o->get_component<Text>())
        label->text = text;
}

void LBARDebugBase::set_status(const std::string& text) {
    set_shown_text(widget(ValidationStatusText, "ValidationStatusText"), text);
}

// Looked up anew on each call. Null means that no target is held, that it no longer resolves, or
// that it lacks the component.
LBARObjectNew* LBARDebugBase::target_component() const {
    const GameObject* o = targetScript.get();
    return o ? o->get_component<LBARObjectNew>() : nullptr;
}

std::optional<LBARObjectParameters> LBARDebugBase::read_record(const std::string& key) const {
    return read_stored_parameters(engine(), key, type_name());
}

// ---- start and the GPS display

void LBARDebugBase::start() {
    // Runs before the routine, so the panels are in their opening state when the first pass asks
    // whether the form is active.
    find_panels();
    start_routine(gps_display());
}

// Loops without end. While the form is closed a pass writes nothing but the waiting goes on, so
// after an opening the coordinates are refreshed within about one updateInterval.
Routine LBARDebugBase::gps_display() {
    for (;;) {
        const GameObject* form = widget(SetupPanel, "SetupPanel");
        if (form && form->active_in_hierarchy()) {
            const Culture& culture = engine().culture();
            set_shown_text(widget(GPSLat, "GPSLat"), culture.format(engine().location().latitude()));
            set_shown_text(widget(GPSLon, "GPSLon"), culture.format(engine().location().longitude()));
        }
        co_await WaitSeconds{updateInterval};
    }
}

// Called every frame by LBARDebug but does its work only after a registration has cleared
// dropdownUpdated, so several registrations in one frame cost one refresh.
void LBARDebugBase::refresh_dropdown() {
    if (dropdownUpdated) return;
    if (GameObject* o = widget(SetupDropdown, "SetupDropdown")) {
        if (auto* dropdown = o->get_component<Dropdown>()) {
            dropdown->options = registeredObjects;
            // Names are only appended, so a selection still in range still names its object.
            if (dropdown->value < 0 || static_cast<std::size_t>(dropdown->value) >= registeredObjects.size())
                dropdown->value = 0;
            // The caption is set by hand to match the selection. With two names and a value of 5,
            // the value has just become 0 and the caption is the first name; with no names, index
            // 0 would be out of range, so the caption is emptied.
            if (Text* caption = dropdown->caption())
                caption->text = registeredObjects.empty()
                                    ? std::string()
                                    : registeredObjects[static_cast<std::size_t>(dropdown->value)];
        }
    }
    dropdownUpdated = true;
}

// The name is listed even when no object bears it, but only found objects join registeredRefs. The
// two lists can therefore differ in length and must not be matched by index.
void LBARDebugBase::RegisterObject(const std::string& name) {
    registeredObjects.push_back(name);
    dropdownUpdated = false;
    GameObject* o = engine().find(name);
    if (!o) return;
    registeredRefs.push_back(o->ref());
    // A form the scene shows from the start (the demo panel) holds the time as well.
    if (form_open())
        if (auto* timer = o->get_component<LBARViewingTimer>()) timer->setupOpen = true;
}

// Asks for the state in the hierarchy, so a form under an inactive parent counts as closed.
bool LBARDebugBase::form_open() {
    const GameObject* form = widget(SetupPanel, "SetupPanel");
    return form && form->active_in_hierarchy();
}

// The author standing in front of an object with the form open is calibrating it,
// not viewing it: the viewing time waits until the form is closed.
void LBARDebugBase::hold_viewing_times(bool open) const {
    // References are resolved at each use, since a registered object may be gone or carry no
    // timer.
    for (const ObjectRef& ref : registeredRefs)
        if (GameObject* o = ref.get())
            if (auto* timer = o->get_component<LBARViewingTimer>()) timer->setupOpen = open;
}

// ---- the form

void LBARDebugBase::OpenSetupPanel(const std::string& /*targetObjectName: the dropdown decides*/) {
    // A scene without the dropdown object throws here, before any panel is changed. The name is
    // cleared first, so a selection out of range leaves it empty instead of keeping the one from
    // the last opening.
    const auto* dropdown = required(SetupDropdown, "SetupDropdown").get_component<Dropdown>();
    targetObjectName.clear();
    if (dropdown && dropdown->value >= 0 && static_cast<std::size_t>(dropdown->value) < dropdown->options.size())
        targetObjectName = dropdown->options[static_cast<std::size_t>(dropdown->value)];

    set_shown(widget(SetupPanel, "SetupPanel"), true);
    set_shown(widget(ToolbarPanel, "ToolbarPanel"), false);
    hold_viewing_times(true);
    // The results are ignored: these calls fill the references through which gps_display writes.
    widget(GPSLat, "GPSLat");
    widget(GPSLon, "GPSLon");
    show_demo_start();
    set_status("");

    GameObject* target = targetObjectName.empty() ? nullptr : engine().find(targetObjectName);
    // targetObject follows this selection even when that makes it empty, whereas targetScript
    // changes only if an object was found. After a miss the form below shows the earlier target's
    // record, and Save writes to that target.
    targetObject = target ? target->ref() : ObjectRef();
    if (!target)
        set_status("Could not find setup target");  // the previous target, if any, stays
    else
        targetScript = target->get_component<LBARObjectNew>() ? target->ref() : ObjectRef();
    // Null if nothing was ever targeted or the object has no LBARObjectNew. The message below then
    // replaces the one set above.
    const LBARObjectNew* script = target_component();
    if (!script) {
        set_status("Could not find setup target script");
        return;
    }

    // An unreadable parameter key shows the defaults, which the object stands by then.
    auto record = read_record(script->InitParamsKey());
    if (!record) record = read_record(script->InitDeafaultParamsKey());
    if (record) fill_form(*record);  // else the form keeps what it showed
}

// Numbers are written in the engine's current culture, the one Save parses with, so a shown value
// can be read back. Each field is required: a missing one throws and leaves the fields after it as
// they were.
void LBARDebugBase::fill_form(LBARObjectParameters record) {
    const Culture& c = engine().culture();
    auto show = [&](ObjectRef& ref, std::string_view name, const std::string& text) {
        set_shown_text(&required(ref, name), text);
    };
    show(TargetLat, "TargetLat", c.format(record.targetLatitude));
    show(TargetLon, "TargetLon", c.format(record.targetLongitude));
    show(CoordinateY, "CoordinateY", c.format(record.coordinateY));
    show(InitialRotationAxisX, "InitialRotationAxisX", c.format(record.initialRotationX));
    show(InitialRotationAxisY, "InitialRotationAxisY", c.format(record.initialRotationY));
    show(InitialRotationAxisZ, "InitialRotationAxisZ", c.format(record.initialRotationZ));
    show(ScaleX, "ScaleX", c.format(record.scaleX));
    show(ScaleY, "ScaleY", c.format(record.scaleY));
    show(ScaleZ, "ScaleZ", c.format(record.scaleZ));
    // These two names are easily swapped: direction goes with displayDirectionLockDistance and
    // distance with distanceChangeLockDistance. Save has to pair them the same way.
    show(LockDirectionChange, "LockDirectionChange", c.format(record.displayDirectionLockDistance));
    show(LockDistanceChange, "LockDistanceChange", c.format(record.distanceChangeLockDistance));
    toggle_of(required(ToggleLocation, "ToggleLocation"), "ToggleLocation")
        .set_is_on(record.viewingLocationsRestrictionEnabled);
    show(ViewingLat, "ViewingLat", c.format(record.viewingLocationLatitude));
    show(ViewingLon, "ViewingLon", c.format(record.viewingLocationLongitude));
    show(ViewingRadius, "ViewingRadius", c.format(record.viewingLocationRadius));
    toggle_of(required(ToggleTime, "ToggleTime"), "ToggleTime").set_is_on(record.viewingTimeRestrictionEnabled);
    show(ViewingTime, "ViewingTime", c.format(record.viewingTimeSeconds));
    UpdateCopyConfig(record);
}

// Parses the whole form into a local record before storing anything, so a refused field leaves
// both the store and the object as they were. Without a target it returns with no message.
void LBARDebugBase::Save() {
    LBARObjectNew* script = target_component();
    if (!script) return;
    // A fresh record: what the form does not edit (coordsOnly, photoFocusHeight) stays off.
    LBARObjectParameters p(script->uid);
    const Culture& c = engine().culture();
    // Only what can be stored and read back is taken: a float beyond the float range
    // would be stored as null, and a latitude beyond 90 degrees is a mistyped one (a
    // point groups digits in a comma culture: "48.855775" reads as 48855775 there).
    auto refused = [&](std::string_view name, const std::string& text, const std::string& range) {
        // The panel shows just one general error line, so the log is where the field, its text and
        // the culture can be found. The result is false in every case, which lets the readers
        // return it directly.
        log().warning(type_name() + ".Save: " + std::string(name) + ": \"" + text + "\" is not a number " +
                      range + " in " + c.name);
        return false;
    };
    // Writes out only on success, so a refused text never reaches the record. The bound applies on
    // both sides of zero.
    auto read_double = [&](ObjectRef& ref, std::string_view name, double bound, double& out) {
        const std::string& text = typed_text(required(ref, name), name);
        const auto v = c.parse_double_in(text, -bound, bound);
        if (!v) return refused(name, text, "from " + c.format(-bound) + " to " + c.format(bound));
        out = *v;
        return true;
    };
    auto read_float = [&](ObjectRef& ref, std::string_view name, float& out) {
        constexpr float max = std::numeric_limits<float>::max();
        const std::string& text = typed_text(required(ref, name), name);
        const auto v = c.parse_float_in(text, -max, max);
        if (!v) return refused(name, text, "of the float range");
        out = *v;
        return true;
    };
    constexpr double kLatitudes = 90, kLongitudes = 180;
    // The chain stops at the first refusal, so one Save logs at most one field. A TargetLat of
    // "95" is out of range, for instance, and TargetLon is then not read.
    bool ok = read_double(TargetLat, "TargetLat", kLatitudes, p.targetLatitude) &&
              read_double(TargetLon, "TargetLon", kLongitudes, p.targetLongitude) &&
              read_float(CoordinateY, "CoordinateY", p.coordinateY) &&
              read_float(InitialRotationAxisX, "InitialRotationAxisX", p.initialRotationX) &&
              read_float(InitialRotationAxisY, "InitialRotationAxisY", p.initialRotationY) &&
              read_float(InitialRotationAxisZ, "InitialRotationAxisZ", p.initialRotationZ) &&
              read_float(ScaleX, "ScaleX", p.scaleX) && read_float(ScaleY, "ScaleY", p.scaleY) &&
              read_float(ScaleZ, "ScaleZ", p.scaleZ) &&
              read_float(LockDistanceChange, "LockDistanceChange", p.distanceChangeLockDistance) &&
              read_float(LockDirectionChange, "LockDirectionChange", p.displayDirectionLockDistance);
    // Both toggles are stored whether on or off. Values behind a toggle that is off stay as the
    // record's constructor set them, so what was stored for them earlier is not carried over.
    if (ok) {
        p.viewingLocationsRestrictionEnabled =
            toggle_of(required(ToggleLocation, "ToggleLocation"), "ToggleLocation").is_on;
        // With the restriction off the viewing fields may hold anything: they are not read.
        if (p.viewingLocationsRestrictionEnabled)
            ok = read_double(ViewingLat, "ViewingLat", kLatitudes, p.viewingLocationLatitude) &&
                 read_double(ViewingLon, "ViewingLon", kLongitudes, p.viewingLocationLongitude) &&
                 read_float(ViewingRadius, "ViewingRadius", p.viewingLocationRadius);
    }
    if (ok) {
        p.viewingTimeRestrictionEnabled = toggle_of(required(ToggleTime, "ToggleTime"), "ToggleTime").is_on;
        if (p.viewingTimeRestrictionEnabled) ok = read_float(ViewingTime, "ViewingTime", p.viewingTimeSeconds);
    }
    if (!ok) {
        set_status("Error reading values");
        return;
    }
    // An error line from an earlier try would tell the author this Save failed too.
    set_status("");
    // The record goes under the key that OpenSetupPanel tries first, so the next opening shows it,
    // and the default key stays untouched. This write must come before ResetValues, which would
    // otherwise apply the old record.
    SettingsStore& store = engine().settings();
    store.set_text(script->InitParamsKey(), record_to_json(p));
    UpdateCopyConfig(p);
    // The edited object takes up the cleared unlock at once, when ResetValues applies the record.
    store.set_int("unlock-stopped", 0);
    script->ResetValues();
    // Placed anew, the object is viewed from now on: the time spent before the Save,
    // calibrating or not, no longer counts.
    if (auto* timer = script->game_object().get_component<LBARViewingTimer>()) timer->RestartViewing();
}

// Changes the form only: nothing is stored and the object stays as it is until Save. Without a
// readable default record the form keeps its contents.
void LBARDebugBase::ResetToDefault() {
    const LBARObjectNew* script = target_component();
    if (!script) return;
    if (auto record = read_record(script->InitDeafaultParamsKey())) fill_form(*record);
}

// Reverses what OpenSetupPanel did to the panels and timers. Unsaved text is not stored, and
// targetScript stays set.
void LBARDebugBase::Close() {
    set_shown(widget(SetupPanel, "SetupPanel"), false);
    set_shown(widget(ToolbarPanel, "ToolbarPanel"), true);
    hold_viewing_times(false);
}

// Puts the device's position into the form only; it reaches the object through Save.
void LBARDebugBase::CopyGPSCoordinates() {
    const Culture& c = engine().culture();
    set_shown_text(&required(TargetLat, "TargetLat"), c.format(engine().location().latitude()));
    set_shown_text(&required(TargetLon, "TargetLon"), c.format(engine().location().longitude()));
}

// The same for the viewing point, which Save reads only while ToggleLocation is on.
void LBARDebugBase::CopyGPSCoordinatesLocationRestriction() {
    const Culture& c = engine().culture();
    set_shown_text(&required(ViewingLat, "ViewingLat"), c.format(engine().location().latitude()));
    set_shown_text(&required(ViewingLon, "ViewingLon"), c.format(engine().location().longitude()));
}

// Uses the same conversion as Save, so the text to copy is the text that gets stored.
void LBARDebugBase::UpdateCopyConfig(const LBARObjectParameters& initParams) {
    set_shown_text(&required(CopyConfig, "CopyConfig"), record_to_json(initParams));
}

// Goes through a record, so what appears is that record written out anew and not the given text.
void LBARDebugBase::UpdateCopyConfig(const std::string& initParamsJson) {
    UpdateCopyConfig(record_from_json<LBARObjectParameters>(initParamsJson));
}

void LBARDebugBase::Return() { engine().load_scene("Start"); }

// ---- LBARDebug

void LBARDebug::find_panels() {
    // The references are taken before the form is hidden, so later calls need no search by name.
    // The form is hidden in either mode; debugMode decides about the toolbar alone.
    GameObject* form = widget(SetupPanel, "SetupPanel");
    set_shown(widget(ToolbarPanel, "ToolbarPanel"), LBARGlobalSettings::debugMode);
    widget(ValidationStatusText, "ValidationStatusText");
    set_shown(form, false);
}

// Read at each opening, so the fields show the demo start in force at that time. A scene without
// these fields is passed over.
void LBARDebug::show_demo_start() {
    const Culture& c = engine().culture();
    set_shown_text(widget(DemoLat, "DemoLat"), c.format(LBARGlobalSettings::demoStartLat));
    set_shown_text(widget(DemoLon, "DemoLon"), c.format(LBARGlobalSettings::demoStartLon));
}

void LBARDebug::update() { refresh_dropdown(); }

// ---- LBARDebugDemo

void LBARDebugDemo::find_panels() {
    // Apart from hiding the object layer, these calls just fill the references. The form stays as
    // the scene has it, which may be open.
    widget(SetupPanel, "SetupPanel");
    widget(ARMap, "ARMap");
    set_shown(widget(LBARDemoObjects, "LBARDemoObjects"), false);
    widget(ToolbarPanel, "ToolbarPanel");
    widget(ValidationStatusText, "ValidationStatusText");
}

// The dropdown keeps its authored options; registrations are only collected.
void LBARDebugDemo::update() { dropdownUpdated = true; }

void LBARDebugDemo::ToggleNavLayer() {
    GameObject& map = required(ARMap, "ARMap");
    // Reads the object's own flag, so each call flips it even under an inactive parent.
    map.set_active(!map.active_self());
}

void LBARDebugDemo::ToggleLBARLayer() {
    // find_panels hides this layer at the start, so the first toggle normally shows it.
    GameObject& layer = required(LBARDemoObjects, "LBARDemoObjects");
    layer.set_active(!layer.active_self());
}

}  // namespace lbar::geo

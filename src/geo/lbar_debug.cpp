#include "geo/lbar_debug.h"

#include <stdexcept>

#include "geo/lbar_global_settings.h"
#include "geo/lbar_object_new.h"
#include "platform/engine.h"
#include "platform/json_record.h"
#include "platform/settings_store.h"
#include "platform/ui/widgets.h"

namespace lbar::geo {

namespace {

void set_shown(GameObject* o, bool shown) {
    if (o) o->set_active(shown);
}

// The text a person typed: an input field's text, or a plain text's.
const std::string& typed_text(const GameObject& o, std::string_view name) {
    if (const auto* field = o.get_component<InputField>()) return field->text;
    if (const auto* text = o.get_component<Text>()) return text->text;
    throw std::runtime_error("setup panel: \"" + std::string(name) + "\" has no input field");
}

Toggle& toggle_of(GameObject& o, std::string_view name) {
    if (auto* t = o.get_component<Toggle>()) return *t;
    throw std::runtime_error("setup panel: \"" + std::string(name) + "\" has no toggle");
}

}  // namespace

// ---- widgets

GameObject* LBARDebugBase::widget(ObjectRef& ref, std::string_view name) {
    if (GameObject* o = ref.get()) return o;
    GameObject* found = engine().find(name);
    if (found) ref = found->ref();
    return found;
}

GameObject& LBARDebugBase::required(ObjectRef& ref, std::string_view name) {
    if (GameObject* o = widget(ref, name)) return *o;
    throw std::runtime_error("setup panel: no scene object \"" + std::string(name) + "\"");
}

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

LBARObjectNew* LBARDebugBase::target_component() const {
    const GameObject* o = targetScript.get();
    return o ? o->get_component<LBARObjectNew>() : nullptr;
}

std::optional<LBARObjectParameters> LBARDebugBase::read_record(const std::string& key) const {
    return read_stored_parameters(engine(), key, type_name());
}

// ---- start and the GPS display

void LBARDebugBase::start() {
    find_panels();
    start_routine(gps_display());
}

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

void LBARDebugBase::refresh_dropdown() {
    if (dropdownUpdated) return;
    if (GameObject* o = widget(SetupDropdown, "SetupDropdown")) {
        if (auto* dropdown = o->get_component<Dropdown>()) {
            dropdown->options = registeredObjects;
            // Names are only appended, so a selection still in range still names its object.
            if (dropdown->value < 0 || static_cast<std::size_t>(dropdown->value) >= registeredObjects.size())
                dropdown->value = 0;
            if (Text* caption = dropdown->caption())
                caption->text = registeredObjects.empty()
                                    ? std::string()
                                    : registeredObjects[static_cast<std::size_t>(dropdown->value)];
        }
    }
    dropdownUpdated = true;
}

void LBARDebugBase::RegisterObject(const std::string& name) {
    registeredObjects.push_back(name);
    dropdownUpdated = false;
}

// ---- the form

void LBARDebugBase::OpenSetupPanel(const std::string& /*targetObjectName: the dropdown decides*/) {
    const auto* dropdown = required(SetupDropdown, "SetupDropdown").get_component<Dropdown>();
    targetObjectName.clear();
    if (dropdown && dropdown->value >= 0 && static_cast<std::size_t>(dropdown->value) < dropdown->options.size())
        targetObjectName = dropdown->options[static_cast<std::size_t>(dropdown->value)];

    set_shown(widget(SetupPanel, "SetupPanel"), true);
    set_shown(widget(ToolbarPanel, "ToolbarPanel"), false);
    widget(GPSLat, "GPSLat");
    widget(GPSLon, "GPSLon");
    show_demo_start();
    set_status("");

    GameObject* target = targetObjectName.empty() ? nullptr : engine().find(targetObjectName);
    targetObject = target ? target->ref() : ObjectRef();
    if (!target)
        set_status("Could not find setup target");  // the previous target, if any, stays
    else
        targetScript = target->get_component<LBARObjectNew>() ? target->ref() : ObjectRef();
    const LBARObjectNew* script = target_component();
    if (!script) {
        set_status("Could not find setup target script");
        return;
    }

    const SettingsStore& store = engine().settings();
    std::string key = script->InitParamsKey();
    if (!store.has(key)) key = script->InitDeafaultParamsKey();
    if (!store.has(key)) return;  // the form keeps what it showed
    if (auto record = read_record(key)) fill_form(*record);
}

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

void LBARDebugBase::Save() {
    LBARObjectNew* script = target_component();
    if (!script) return;
    // A fresh record: what the form does not edit (coordsOnly, photoFocusHeight) stays off.
    LBARObjectParameters p(script->uid);
    const Culture& c = engine().culture();
    auto read_double = [&](ObjectRef& ref, std::string_view name, double& out) {
        const auto v = c.parse_double(typed_text(required(ref, name), name));
        if (v) out = *v;
        return v.has_value();
    };
    auto read_float = [&](ObjectRef& ref, std::string_view name, float& out) {
        const auto v = c.parse_float(typed_text(required(ref, name), name));
        if (v) out = *v;
        return v.has_value();
    };
    bool ok = read_double(TargetLat, "TargetLat", p.targetLatitude) &&
              read_double(TargetLon, "TargetLon", p.targetLongitude) &&
              read_float(CoordinateY, "CoordinateY", p.coordinateY) &&
              read_float(InitialRotationAxisX, "InitialRotationAxisX", p.initialRotationX) &&
              read_float(InitialRotationAxisY, "InitialRotationAxisY", p.initialRotationY) &&
              read_float(InitialRotationAxisZ, "InitialRotationAxisZ", p.initialRotationZ) &&
              read_float(ScaleX, "ScaleX", p.scaleX) && read_float(ScaleY, "ScaleY", p.scaleY) &&
              read_float(ScaleZ, "ScaleZ", p.scaleZ) &&
              read_float(LockDistanceChange, "LockDistanceChange", p.distanceChangeLockDistance) &&
              read_float(LockDirectionChange, "LockDirectionChange", p.displayDirectionLockDistance);
    if (ok) {
        p.viewingLocationsRestrictionEnabled =
            toggle_of(required(ToggleLocation, "ToggleLocation"), "ToggleLocation").is_on;
        // With the restriction off the viewing fields may hold anything: they are not read.
        if (p.viewingLocationsRestrictionEnabled)
            ok = read_double(ViewingLat, "ViewingLat", p.viewingLocationLatitude) &&
                 read_double(ViewingLon, "ViewingLon", p.viewingLocationLongitude) &&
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
    SettingsStore& store = engine().settings();
    store.set_text(script->InitParamsKey(), record_to_json(p));
    UpdateCopyConfig(p);
    // The edited object takes up the cleared unlock at once, when ResetValues applies the record.
    store.set_int("unlock-stopped", 0);
    script->ResetValues();
}

void LBARDebugBase::ResetToDefault() {
    const LBARObjectNew* script = target_component();
    if (!script) return;
    if (auto record = read_record(script->InitDeafaultParamsKey())) fill_form(*record);
}

void LBARDebugBase::Close() {
    set_shown(widget(SetupPanel, "SetupPanel"), false);
    set_shown(widget(ToolbarPanel, "ToolbarPanel"), true);
}

void LBARDebugBase::CopyGPSCoordinates() {
    const Culture& c = engine().culture();
    set_shown_text(&required(TargetLat, "TargetLat"), c.format(engine().location().latitude()));
    set_shown_text(&required(TargetLon, "TargetLon"), c.format(engine().location().longitude()));
}

void LBARDebugBase::CopyGPSCoordinatesLocationRestriction() {
    const Culture& c = engine().culture();
    set_shown_text(&required(ViewingLat, "ViewingLat"), c.format(engine().location().latitude()));
    set_shown_text(&required(ViewingLon, "ViewingLon"), c.format(engine().location().longitude()));
}

void LBARDebugBase::UpdateCopyConfig(const LBARObjectParameters& initParams) {
    set_shown_text(&required(CopyConfig, "CopyConfig"), record_to_json(initParams));
}

void LBARDebugBase::UpdateCopyConfig(const std::string& initParamsJson) {
    UpdateCopyConfig(record_from_json<LBARObjectParameters>(initParamsJson));
}

void LBARDebugBase::Return() { engine().load_scene("Start"); }

// ---- LBARDebug

void LBARDebug::find_panels() {
    GameObject* form = widget(SetupPanel, "SetupPanel");
    set_shown(widget(ToolbarPanel, "ToolbarPanel"), LBARGlobalSettings::debugMode);
    widget(ValidationStatusText, "ValidationStatusText");
    set_shown(form, false);
}

void LBARDebug::show_demo_start() {
    const Culture& c = engine().culture();
    set_shown_text(widget(DemoLat, "DemoLat"), c.format(LBARGlobalSettings::demoStartLat));
    set_shown_text(widget(DemoLon, "DemoLon"), c.format(LBARGlobalSettings::demoStartLon));
}

void LBARDebug::update() { refresh_dropdown(); }

// ---- LBARDebugDemo

void LBARDebugDemo::find_panels() {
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
    map.set_active(!map.active_self());
}

void LBARDebugDemo::ToggleLBARLayer() {
    GameObject& layer = required(LBARDemoObjects, "LBARDemoObjects");
    layer.set_active(!layer.active_self());
}

}  // namespace lbar::geo

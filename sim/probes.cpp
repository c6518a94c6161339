/*
 * Describes the current state of the engine and the simulated device as Value trees. take_probe is
 * the way in: it matches the target against the fixed @ names, and treats anything else as an
 * object path with an optional component type after a colon. The helpers above it each build one
 * kind of tree from what they are handed and keep nothing between calls, so a probe shows the
 * moment it was taken. A failed probe gives an empty optional and a reason in why, which is left
 * alone on success.
 */
#include "sim/probes.h"

#include "geo/lbar_global_settings.h"
#include "platform/settings_store.h"

namespace lbar::sim {

namespace {

// Vectors appear in probes as plain arrays in the order x, y, z.
Value vec3(const Vec3& v) { return Value(Value::Array{Value(v.x), Value(v.y), Value(v.z)}); }

// Names come in component order, and a type attached twice is listed twice. Destroyed components
// can still be in the object's list, so they are skipped.
Value component_names(const GameObject& o) {
    Value a = Value::array();
    for (const auto& c : o.components())
        if (!c->destroyed()) a.push_back(c->type_name());
    return a;
}

// Calls itself for each child, so the result nests as deep as the hierarchy. A destroyed child is
// dropped together with everything below it.
Value object_tree(const GameObject& o) {
    Value v = Value::object();
    v.set("name", o.name());
    // The object's own flag: a child can show true here while a parent is inactive. object_probe
    // adds activeInHierarchy for the combined answer.
    v.set("active", o.active_self());
    v.set("components", component_names(o));
    Value children = Value::array();
    for (const auto& c : o.children())
        if (!c->destroyed()) children.push_back(object_tree(*c));
    v.set("children", std::move(children));
    return v;
}

Value object_probe(const GameObject& o) {
    Value v = Value::object();
    v.set("name", o.name());
    v.set("active", o.active_self());
    v.set("activeInHierarchy", o.active_in_hierarchy());
    v.set("position", vec3(o.position()));
    v.set("rotation", vec3(o.euler_angles()));
    // This is the local scale, although position and rotation beside it have no "local" in their
    // source; the local position has a key of its own further down.
    v.set("scale", vec3(o.local_scale()));
    v.set("components", component_names(o));
    v.set("localPosition", vec3(o.local_position()));
    // Widget values (text, sprite, toggles, choice lists) come from components that
    // expose fields under those names.
    for (const auto& c : o.components()) {
        if (c->destroyed()) continue;
        // The first component that has a field of this name wins, because a key already in v is
        // not set again: with two components that both expose "text", the earlier one is shown. A
        // name that no component exposes leaves its key out altogether.
        for (const char* key : {"text", "sprite", "isOn", "value", "options", "interactable"})
            if (const FieldInfo* f = c->type().find_field(key); f && !v.find(key)) v.set(key, f->get(*c));
    }
    return v;
}

// Lists what the component's type registers as fields, in the order of that table; state that is
// not registered there does not show up.
Value component_probe(const Component& c) {
    Value v = Value::object();
    for (const auto& f : c.type().fields) v.set(f.name, f.get(c));
    return v;
}

Value time_probe(const GameTime& t) {
    Value v = Value::object();
    v.set("time", t.time);
    v.set("unscaledTime", t.unscaled_time);
    v.set("timeScale", t.time_scale);
    v.set("frameCount", t.frame_count);
    v.set("targetFrameRate", t.target_frame_rate);
    return v;
}

// Gathers the session's state, its history, the planes and images it holds, this frame's image
// changes and the setup it was given. Some parts are optional or change type, as noted below, so a
// reader of the result should not assume a fixed shape.
Value ar_probe(const SimulatedArSession& ar) {
    Value v = Value::object();
    v.set("state", std::string(ar_state_name(ar.state())));
    v.set("checking", ar.checking());
    v.set("installing", ar.installing_provider());
    v.set("resets", ar.resets());
    Value history = Value::array();
    // One entry per recorded change, with the frame it happened in, so that a scenario's author
    // can follow the session over time and not just see its present state.
    for (const auto& change : ar.history()) {
        Value c = Value::object();
        c.set("frame", change.frame);
        c.set("state", std::string(ar_state_name(change.state)));
        history.push_back(std::move(c));
    }
    v.set("history", std::move(history));
    Value planes = Value::array();
    for (const auto& p : ar.planes()) {
        Value e = Value::object();
        e.set("id", p.id);
        e.set("center", vec3(p.center));
        e.set("size", Value(Value::Array{Value(p.size.x), Value(p.size.y)}));
        // Scaled to unit length for the output, so a plane given the normal (0, 2, 0) is shown
        // with (0, 1, 0).
        e.set("normal", vec3(normalized(p.normal)));
        const Quat r = p.rotation();
        // A quaternion in the order x, y, z, w, unlike the three Euler angles that object_probe
        // gives under the same key.
        e.set("rotation", Value(Value::Array{Value(r.x), Value(r.y), Value(r.z), Value(r.w)}));
        // The key is present only for planes with an outline; the others are described by center
        // and size alone.
        if (!p.polygon.empty()) {
            Value poly = Value::array();
            for (const auto& q : p.polygon) poly.push_back(Value(Value::Array{Value(q.x), Value(q.y)}));
            e.set("polygon", std::move(poly));
        }
        e.set("estimated", p.estimated);
        planes.push_back(std::move(e));
    }
    v.set("planes", std::move(planes));
    const auto image = [](const ArTrackedImage& i) {
        Value e = Value::object();
        e.set("id", i.id);
        e.set("name", i.name);
        e.set("state", std::string(ar_tracking_state_name(i.state)));
        e.set("position", vec3(i.pose.position));
        const Quat& r = i.pose.rotation;
        e.set("rotation", Value(Value::Array{Value(r.x), Value(r.y), Value(r.z), Value(r.w)}));
        e.set("size", Value(Value::Array{Value(i.size.x), Value(i.size.y)}));
        return e;
    };
    Value images = Value::array();
    for (const auto& i : ar.tracked_images()) images.push_back(image(i));
    v.set("images", std::move(images));
    // This frame's report, by image name.
    const auto names = [](const std::vector<ArTrackedImage>& list) {
        // Just the names, to keep the report short; pose and size of the images currently tracked
        // are under "images".
        Value a = Value::array();
        for (const auto& i : list) a.push_back(Value(i.name));
        return a;
    };
    const auto& changed = ar.tracked_images_changed();
    Value rep = Value::object();
    rep.set("added", names(changed.added));
    rep.set("updated", names(changed.updated));
    rep.set("removed", names(changed.removed));
    v.set("images_changed", std::move(rep));
    // What the scenario made of the device, for its author to check.
    const SimulatedArSetup& setup = ar.setup();
    Value d = Value::object();
    d.set("availability", std::string(ar_state_name(setup.availability)));
    d.set("check_frames", setup.check_frames);
    d.set("install", setup.install_succeeds ? "succeeds" : "fails");
    d.set("install_frames", setup.install_frames);
    d.set("installing_frames", setup.installing_frames);
    // An empty setting means that initialising does not end, shown as the text "forever"; a
    // setting of 30 is shown as the number 30. Both sides are wrapped in Value because the
    // conditional needs one common type.
    d.set("initialising_frames", setup.initialising_frames ? Value(*setup.initialising_frames) : Value("forever"));
    v.set("device", std::move(d));
    return v;
}

Value device_probe(const SimulatedDeviceSensors& device) {
    Value v = Value::object();
    v.set("model", device.info().model);
    v.set("platform", device.info().platform);
    Value cameras = Value::array();
    for (const auto& c : device.camera_devices()) cameras.push_back(Value(c.name));
    v.set("cameras", std::move(cameras));
    // An object keyed by permission name, so a reader can look one up directly; the cameras above
    // are an array because only their names are given.
    Value permissions = Value::object();
    for (const auto& p : device.permissions().states())
        permissions.set(p.name, std::string(permission_state_name(p.state)));
    v.set("permissions", std::move(permissions));
    // Only the name of the state; the "@ar" probe has the details.
    v.set("ar", std::string(ar_state_name(device.simulated_ar().state())));
    // Indexed directly by the number of the touch's phase, so the names must stay in the enum's
    // order, and a phase added to the enum needs a name here too.
    static constexpr const char* kPhases[] = {"began", "moved", "stationary", "ended", "canceled"};
    Value touches = Value::array();
    for (const auto& t : device.touches()) {
        Value e = Value::object();
        e.set("finger", t.finger_id);
        e.set("position", Value(Value::Array{Value(t.position.x), Value(t.position.y)}));
        e.set("phase", kPhases[static_cast<int>(t.phase)]);
        e.set("overUI", t.over_ui);
        touches.push_back(std::move(e));
    }
    v.set("touches", std::move(touches));
    return v;
}

}  // namespace

// The type is stored next to the value because the value alone may not tell an int 1 from a float
// 1.
Value settings_snapshot(const SettingsStore& store) {
    Value v = Value::object();
    for (const auto& [key, entry] : store.all()) {
        Value e = Value::object();
        e.set("type", SettingsStore::type_name(SettingsStore::type_of(entry)));
        // The lambda is compiled for each alternative of the entry, so a new kind of setting also
        // needs a Value constructor that takes it.
        std::visit([&](const auto& x) { e.set("value", Value(x)); }, entry);
        v.set(key, std::move(e));
    }
    return v;
}

std::optional<Value> take_probe(Engine& engine, const SimulatedDeviceSensors& device,
                                const SimulatedLocationProvider& location, const std::string& target, std::string& why) {
    if (target == "@globals") return geo::LBARGlobalSettings::Snapshot();
    if (target == "@settings") return settings_snapshot(engine.settings());
    if (target == "@time") return time_probe(engine.time());
    if (target == "@location") {
        Value v = Value::object();
        // Latitude and longitude are what the engine's location service reports to the module,
        // while "true" below comes from the simulated provider; the two can differ.
        v.set("lat", engine.location().latitude());
        v.set("lon", engine.location().longitude());
        v.set("started", engine.location().started());
        v.set("fix", engine.location().has_fix());
        v.set("accuracy", engine.location().accuracy());
        // Stays a default Value when the provider has no true position, so the "true" key is there
        // in either case.
        Value truth;
        if (const auto& t = location.truth()) {
            truth = Value::array();
            truth.push_back((*t)[0]);
            truth.push_back((*t)[1]);
        }
        v.set("true", std::move(truth));
        return v;
    }
    if (target == "@device") return device_probe(device);
    if (target == "@ar") return ar_probe(device.simulated_ar());
    if (target == "@scene") {
        Value v = Value::object();
        v.set("name", engine.active_scene_name());
        Value objects = Value::array();
        // Starts at the scene's root objects; object_tree takes in the rest from there.
        for (const auto& r : engine.roots())
            if (!r->destroyed()) objects.push_back(object_tree(*r));
        v.set("objects", std::move(objects));
        return v;
    }
    // Any @ name still unmatched ends here, so a slip such as "@tme" is reported as an unknown
    // probe and not as a missing object. The list in the message is written by hand and must
    // follow the tests above.
    if (!target.empty() && target[0] == '@') {
        why = "unknown probe \"" + target + "\" (@globals, @settings, @scene, @time, @location, @device, @ar)";
        return std::nullopt;
    }
    // "PATH:Type" is one component's fields; PATH may be "#Type" too.
    std::string path = target;
    std::optional<std::string> type;
    // Splits at the last colon, so "A:B:C" means the component C of the object "A:B". Without a
    // colon, type stays empty and the whole object is described.
    if (const auto colon = target.rfind(':'); colon != std::string::npos) {
        path = target.substr(0, colon);
        type = target.substr(colon + 1);
    }
    // The true includes inactive objects in the search.
    const auto found = engine.find_by_path(path, true);
    if (!found.object) {
        why = "probe " + target + ": " + found.missing;
        return std::nullopt;
    }
    if (!type) return object_probe(*found.object);
    Component* c = found.object->get_component(*type);
    if (!c) {
        why = "probe " + target + ": object \"" + path + "\" has no " + *type + " component";
        return std::nullopt;
    }
    return component_probe(*c);
}

}  // namespace lbar::sim

/*
 * Turns scenario events, GPS fixes and attitudes into lists of named members for the input record.
 * Members are appended in a fixed order, and an optional part that is absent is left out rather
 * than written as a null. input_of picks its branch by the event's kind and then reads the payload
 * with std::get, so kind and payload type have to agree: a mismatch throws
 * std::bad_variant_access. Fixes and attitudes do not pass through it; fix_input and
 * attitude_input build their members from the values themselves.
 */
#include "sim/input_record.h"

namespace lbar::sim {

namespace {

// The array keeps argument order and carries no names: callers here pass latitude before longitude
// and x before y, and readers depend on that.
Value pair(double a, double b) {
    Value v = Value::array();
    v.push_back(a);
    v.push_back(b);
    return v;
}

Value vec3(const Vec3& p) {
    Value v = Value::array();
    for (int i = 0; i < 3; ++i) v.push_back(p[i]);
    return v;
}

}  // namespace

// The delivered position goes in as two named members and the true one as an array, so one record
// shows how far they differ.
Value::Object fix_input(const GpsFix& fix, const char* source) {
    return {{"lat", fix.delivered.lat},
            {"lon", fix.delivered.lon},
            {"accuracy", fix.accuracy},
            {"true", pair(fix.truth.lat, fix.truth.lon)},
            {"source", source}};
}

// The components go out as x, y, z, w; reading them back with w first would give another rotation.
// yaw and pitch are either both present or both absent.
Value::Object attitude_input(const Quat& q, const char* source, std::optional<Vec2> yaw_pitch) {
    Value xyzw = Value::array();
    for (float c : {q.x, q.y, q.z, q.w}) xyzw.push_back(c);
    Value::Object o{{"attitude", std::move(xyzw)}, {"source", source}};
    if (yaw_pitch) {
        o.emplace_back("yaw", yaw_pitch->x);
        o.emplace_back("pitch", yaw_pitch->y);
    }
    return o;
}

std::optional<std::pair<std::string, Value::Object>> input_of(const ScenarioEvent& ev) {
    using K = ScenarioEvent::Kind;
    using Out = std::pair<std::string, Value::Object>;
    switch (ev.kind) {
        case K::Host:
        // Both kinds carry a MessageEvent, so only the record's name tells them apart.
        case K::Send: {
            const auto& m = std::get<MessageEvent>(ev.payload);
            return Out{ev.kind == K::Host ? "host" : "send",
                       {{"object", m.object}, {"operation", m.operation}, {"text", m.text}}};
        }
        case K::Control: return Out{"control", {{"word", std::get<ControlEvent>(ev.payload).word}}};
        case K::Tap: {
            const auto& t = std::get<TapEvent>(ev.payload);
            return Out{"tap", {{"position", pair(t.x, t.y)}}};
        }
        case K::Hold: {
            const auto& h = std::get<HoldEvent>(ev.payload);
            Value::Object o{{"position", pair(h.x, h.y)}, {"for", h.seconds}};
            // A hold at (10, 20) for 2 seconds gives position [10, 20] and for 2; "to" follows
            // only when the event has a second point.
            if (h.to) o.emplace_back("to", pair(h.to->x, h.to->y));
            return Out{"hold", std::move(o)};
        }
        case K::Click: return Out{"click", {{"path", std::get<ClickEvent>(ev.payload).path}}};
        case K::Type: {
            const auto& t = std::get<TypeEvent>(ev.payload);
            return Out{"type", {{"path", t.path}, {"text", t.text}}};
        }
        case K::Toggle: {
            const auto& t = std::get<ToggleEvent>(ev.payload);
            return Out{"toggle", {{"path", t.path}, {"on", t.on}}};
        }
        case K::Select: {
            const auto& t = std::get<SelectEvent>(ev.payload);
            return Out{"select", {{"path", t.path}, {"index", t.index}}};
        }
        case K::App:
            return Out{"app", {{"state", std::get<AppEvent>(ev.payload).background ? "background" : "foreground"}}};
        case K::ArPlane: {
            const auto& e = std::get<ArPlaneEvent>(ev.payload);
            const char* op = e.op == ArPlaneEvent::Op::Add ? "add" : e.op == ArPlaneEvent::Op::Update ? "update" : "remove";
            Value::Object o{{"id", e.id}, {"op", op}};
            // These three are tested separately, so the record holds just the ones the event sets.
            if (e.center) o.emplace_back("center", vec3(*e.center));
            if (e.size) o.emplace_back("size", pair(e.size->x, e.size->y));
            if (e.normal) o.emplace_back("normal", vec3(*e.normal));
            // Only an added plane records its outline and its estimated flag. An empty polygon is
            // left out, while the flag is written even when false.
            if (e.op == ArPlaneEvent::Op::Add) {
                if (!e.polygon.empty()) {
                    Value poly = Value::array();
                    for (const auto& p : e.polygon) poly.push_back(pair(p.x, p.y));
                    o.emplace_back("polygon", std::move(poly));
                }
                o.emplace_back("estimated", e.estimated);
            }
            return Out{"ar_plane", std::move(o)};
        }
        case K::ArImage: {
            const auto& e = std::get<ArImageEvent>(ev.payload);
            // A removal has "op" and no "state"; the other form has "state" and no "op", which is
            // how a reader distinguishes them.
            if (e.remove) return Out{"ar_image", {{"name", e.name}, {"op", "remove"}}};
            Value::Object o{{"name", e.name}, {"state", ar_tracking_state_name(e.state)}};
            if (e.position) o.emplace_back("position", vec3(*e.position));
            if (e.rotation) {
                Value r = Value::array();
                for (float c : {e.rotation->x, e.rotation->y, e.rotation->z, e.rotation->w}) r.push_back(c);
                o.emplace_back("rotation", std::move(r));
            }
            return Out{"ar_image", std::move(o)};
        }
        case K::Gps: {
            const auto& g = std::get<GpsEvent>(ev.payload);
            switch (g.op) {
                case GpsEvent::Op::Lost: return Out{"gps", {{"state", "lost"}}};
                case GpsEvent::Op::Back: return Out{"gps", {{"state", "back"}}};
                case GpsEvent::Op::Jump: return Out{"gps", {{"jump", pair(g.lat, g.lon)}, {"for", g.seconds}}};
                case GpsEvent::Op::Accuracy: return Out{"gps", {{"accuracy_m", g.accuracy_m}}};
            }
            // Reached only when op holds none of the four values above.
            return std::nullopt;
        }
        // Listed by name instead of under a default, so a compiler that checks enum switches can
        // point out a kind added later.
        case K::Location:
        case K::Walk:
        case K::Gpx:
        case K::Attitude:
        case K::Look:
        case K::Aim:
        case K::Probe: return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace lbar::sim

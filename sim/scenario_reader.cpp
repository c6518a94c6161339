/*
 * Turns scenario JSON into a checked Scenario, or one JSON value into a live ScenarioEvent,
 * refusing unknown fields and out-of-range values with a ScenarioError that names the place. Text
 * is parsed into a Value, then Reader walks it: scenario() goes through the top-level fields and
 * hands nested parts to smaller readers, and event() picks a payload reader by the event's kind.
 * The Reader's problems pointer chooses between two modes: null stops at the first error, and a
 * list collects errors with their lines where these can be found. The file functions add reading
 * from disk and resolving picture paths, while a live event skips the parsing and goes straight to
 * event().
 */
#include <cmath>
#include <limits>

#include "platform/input_file.h"
#include "platform/json.h"
#include "platform/number_text.h"  // to_float
#include "sim/gpx_reader.h"
#include "sim/json_lines.h"
#include "sim/scenario.h"

namespace lbar::sim {

namespace {

// The cast to a whole number keeps the message short, because std::to_string on a floating-point
// value would append six decimals.
std::string seconds_limit() { return std::to_string(static_cast<long long>(kMaxSimulatedSeconds)) + " seconds (a day)"; }

// Holds the context that the checks share, so that an error can name its source without every
// method taking the label. The methods are const and return what they read; the one thing they
// change is the list behind problems. label is a reference and source a view, so the strings
// behind both must outlive the Reader.
struct Reader {
    const std::string& label;
    std::filesystem::path base_dir;  // what GPX file names are relative to
    // When set, a problem with one field or event is noted here, with its line, and
    // reading goes on with the next, so that a check lists them all.
    std::vector<std::string>* problems = nullptr;
    // The raw JSON text, kept only so that note() can look up the line of a value. It may be empty
    // when problems is null, since note() then throws before using it.
    std::string_view source;

    // Decides what becomes of a caught error: thrown on when nothing is being collected, otherwise
    // stored and swallowed so that the caller's loop goes on. path leads from the root to the
    // faulty value, for example {"events", 2} for the third event.
    void note(const ScenarioError& e, const std::vector<JsonStep>& path) const {
        if (!problems) throw e;
        std::string msg = e.what();
        const std::string prefix = label + ": ";
        if (const auto line = json_value_line(source, path); line && msg.starts_with(prefix))
            msg = label + ":" + std::to_string(*line) + ": " + msg.substr(prefix.size());
        problems->push_back(std::move(msg));
    }

    // The message layout "label: where: what" is a contract with note(), which looks for the
    // "label: " prefix. Being [[noreturn]], it lets a method such as setting() end on a failure
    // without a return value.
    [[noreturn]] void fail(const std::string& where, const std::string& what) const {
        throw ScenarioError(label + ": " + where + ": " + what);
    }

    // Infinity and NaN are stopped here, so the range checks in the callers can use plain < and >
    // without a NaN slipping through as "not less and not greater".
    double number(const Value& v, const std::string& where) const {
        if (!v.is_number()) fail(where, "expected a number, got " + std::string(Value::kind_name(v.kind())));
        const double d = v.as_double();
        if (!std::isfinite(d)) fail(where, "the number is not finite");
        return d;
    }

    // A number the simulator keeps as a float: one that a float can hold.
    float float_number(const Value& v, const std::string& where) const {
        const double d = number(v, where);
        // to_float() gives an empty result for a value a float cannot represent, so such a number
        // is reported instead of turning into infinity or zero.
        const auto f = to_float(d);
        if (!f)
            fail(where, "the number is out of the range of a float (magnitudes from about 1.4e-45 to 3.4e38, or 0)");
        return *f;
    }

    // Accepts an empty string. Callers that need a name or path test for emptiness themselves.
    std::string text(const Value& v, const std::string& where) const {
        if (!v.is_string()) fail(where, "expected a text, got " + std::string(Value::kind_name(v.kind())));
        return v.as_string();
    }

    // Reads an array of exactly n numbers, so callers may index 0 to n-1 of the result without a
    // size check. shape is the layout quoted in the error, such as "[x, y, z]".
    std::vector<double> numbers(const Value& v, std::size_t n, const std::string& where,
                                const std::string& shape) const {
        if (!v.is_array() || v.as_array().size() != n) fail(where, "expected " + shape);
        std::vector<double> out;
        for (const auto& e : v.as_array()) {
            // number() would refuse a non-number as well, but testing here first gives a message
            // that shows the whole expected layout.
            if (!e.is_number()) fail(where, "expected " + shape);
            out.push_back(number(e, where));
        }
        return out;
    }

    // Latitude comes first, the reverse of the x, y habit. Both ends of each range are accepted,
    // so [90, 180] passes and [91, 0] does not; a swapped pair is caught only when the first
    // number leaves the latitude range.
    std::array<double, 2> lat_lon(const Value& v, const std::string& where) const {
        auto n = numbers(v, 2, where, "[latitude, longitude]");
        if (n[0] < -90 || n[0] > 90) fail(where, "latitude must be between -90 and 90");
        if (n[1] < -180 || n[1] > 180) fail(where, "longitude must be between -180 and 180");
        return {n[0], n[1]};
    }

    // Shared by the "host" and "send" events, which have the same layout. The object and operation
    // must not be empty, but the third text may be, as in ["Door", "Open", ""].
    MessageEvent message(const Value& v, const std::string& where) const {
        const char* shape = "[object, operation, text]";
        if (!v.is_array() || v.as_array().size() != 3) fail(where, std::string("expected ") + shape);
        // Checks the kinds of all three elements before any as_string() below, so the emptiness
        // tests and the returned value work on texts.
        for (const auto& e : v.as_array())
            if (!e.is_string()) fail(where, std::string("expected ") + shape + " (three texts)");
        const auto& a = v.as_array();
        if (a[0].as_string().empty()) fail(where, "the object name is empty");
        if (a[1].as_string().empty()) fail(where, "the operation name is empty");
        return {a[0].as_string(), a[1].as_string(), a[2].as_string()};
    }

    // Needs "to", while "speed" may be left out and then keeps the value WalkEvent starts with. An
    // unknown key is an error, so a misspelt "sped" is reported and not silently ignored.
    WalkEvent walk(const Value& v, const std::string& where) const {
        if (!v.is_object()) fail(where, "expected {\"to\": [latitude, longitude], \"speed\": metres a second}");
        WalkEvent out;
        // Tracks presence separately, because lat and lon are plain numbers and 0, 0 is a valid
        // target.
        bool has_target = false;
        for (const auto& [key, f] : v.as_object()) {
            if (key == "to") {
                const auto ll = lat_lon(f, where + " \"to\"");
                out.lat = ll[0];
                out.lon = ll[1];
                has_target = true;
            } else if (key == "speed") {
                out.speed = number(f, where + " \"speed\"");
                if (out.speed <= 0) fail(where, "\"speed\" must be more than 0 metres a second");
            } else {
                fail(where, "unknown walk field \"" + key + "\" (\"to\", \"speed\")");
            }
        }
        if (!has_target) fail(where, "\"to\" ([latitude, longitude]) is missing");
        return out;
    }

    // An accuracy in metres: from 0 (exact) to a kilometre, past which no fix is of use.
    double accuracy(const Value& v, const std::string& where) const {
        const double a = number(v, where);
        if (a < 0 || a > 1000) fail(where, "the accuracy must be from 0 to 1000 metres");
        return a;
    }

    // Fields that are left out keep what GpsSetup starts with, so an empty object is accepted.
    // where is used just for a value that is not an object; errors in a field name it by its full
    // path, such as "device.gps.rate_hz".
    GpsSetup gps_setup(const Value& v, const std::string& where) const {
        if (!v.is_object())
            fail(where, "expected {\"accuracy_m\", \"noise\", \"correlation_s\", \"rate_hz\"}");
        GpsSetup g;
        for (const auto& [k, f] : v.as_object()) {
            const std::string w = "\"device.gps." + k + "\"";
            if (k == "accuracy_m") {
                g.accuracy_m = accuracy(f, w);
            } else if (k == "noise") {
                const std::string n = text(f, w);
                if (n == "gauss-markov") g.noise = GpsSetup::Noise::GaussMarkov;
                else if (n == "white") g.noise = GpsSetup::Noise::White;
                else fail(w, "must be \"gauss-markov\" or \"white\"");
            } else if (k == "correlation_s") {
                g.correlation_s = number(f, w);
                if (!(g.correlation_s > 0) || g.correlation_s > 86400)
                    fail(w, "must be more than 0 and at most 86400 seconds");
            } else if (k == "rate_hz") {
                g.rate_hz = number(f, w);
                if (!(g.rate_hz >= 0.01) || g.rate_hz > 100) fail(w, "must be from 0.01 to 100 fixes a second");
            } else {
                fail(w, "unknown GPS field (accuracy_m, noise, correlation_s, rate_hz)");
            }
        }
        return g;
    }

    // An event is either one of two bare words or an object of one of two forms. The object forms
    // are told apart by which keys turned up, so the keys are collected first and their
    // combination is judged after the loop.
    GpsEvent gps_event(const Value& v, const std::string& w) const {
        const char* shape = "expected \"lost\", \"back\", {\"jump\": [latitude, longitude], \"for\": seconds} "
                            "or {\"accuracy_m\": metres}";
        GpsEvent g;
        if (v.is_string()) {
            if (v.as_string() == "lost") g.op = GpsEvent::Op::Lost;
            else if (v.as_string() == "back") g.op = GpsEvent::Op::Back;
            else fail(w, shape);
            // The bare words carry no further data, so the combination test further down is not
            // reached for them.
            return g;
        }
        if (!v.is_object()) fail(w, shape);
        bool jump = false, has_for = false, acc = false;
        for (const auto& [k, f] : v.as_object()) {
            if (k == "jump") {
                const auto ll = lat_lon(f, w + " \"jump\"");
                g.lat = ll[0];
                g.lon = ll[1];
                jump = true;
            } else if (k == "for") {
                g.seconds = number(f, w + " \"for\"");
                if (!(g.seconds > 0) || g.seconds > 86400) fail(w, "\"for\" must be more than 0 and at most 86400 seconds");
                has_for = true;
            } else if (k == "accuracy_m") {
                g.accuracy_m = accuracy(f, w + " \"accuracy_m\"");
                acc = true;
            } else {
                fail(w, "unknown field \"" + k + "\" (jump, for, accuracy_m)");
            }
        }
        // Both tests together leave two valid sets: "jump" with "for", or "accuracy_m" alone. jump
        // == acc rejects an empty object and a mix of the two; has_for != jump rejects a jump
        // without a time and an accuracy with one. For {"accuracy_m": 5, "for": 3}, jump is false
        // and has_for is true, so it fails.
        if (jump == acc || has_for != jump) fail(w, shape);
        g.op = jump ? GpsEvent::Op::Jump : GpsEvent::Op::Accuracy;
        return g;
    }

    // Each number is tested against the float range before the narrowing casts in the return, so
    // the casts cannot overflow.
    Vec3 vec3(const Value& v, const std::string& where) const {
        const auto n = numbers(v, 3, where, "[x, y, z]");
        for (double d : n)
            if (!to_float(d)) fail(where, "the number is out of the range of a float");
        return {static_cast<float>(n[0]), static_cast<float>(n[1]), static_cast<float>(n[2])};
    }

    // Reads the fields in whatever order they come and checks afterwards which of them suit the
    // operation, since "op" may stand last in the object. An add needs center, size and normal, an
    // update may give any of these three, and a remove takes just the id.
    ArPlaneEvent ar_plane(const Value& v, const std::string& w) const {
        if (!v.is_object()) fail(w, "expected {\"id\", \"op\", \"center\", \"size\", \"normal\"}");
        ArPlaneEvent e;
        bool has_op = false;
        for (const auto& [k, f] : v.as_object()) {
            // Errors about a field's value are reported against fw, which names the field, and
            // errors about the event as a whole against w.
            const std::string fw = w + " \"" + k + "\"";
            if (k == "id") {
                e.id = text(f, fw);
            } else if (k == "op") {
                const std::string op = text(f, fw);
                // Needed because e.op is a plain enum: without the flag, a missing "op" could not
                // be told from the value it starts with.
                has_op = true;
                if (op == "add") e.op = ArPlaneEvent::Op::Add;
                else if (op == "update") e.op = ArPlaneEvent::Op::Update;
                else if (op == "remove") e.op = ArPlaneEvent::Op::Remove;
                else fail(fw, "must be \"add\", \"update\" or \"remove\"");
            } else if (k == "center") {
                e.center = vec3(f, fw);
            } else if (k == "normal") {
                e.normal = vec3(f, fw);
                // A zero vector has no direction. Other lengths are accepted, and the vector is
                // stored as given, not scaled to unit length.
                if (glm::length(*e.normal) < 1e-6f) fail(fw, "the normal has zero length");
            } else if (k == "size") {
                const auto n = numbers(f, 2, fw, "[width, length] in metres");
                if (!(n[0] > 0 && n[1] > 0) || !to_float(n[0]) || !to_float(n[1]))
                    fail(fw, "width and length must be more than 0 metres");
                e.size = Vec2(static_cast<float>(n[0]), static_cast<float>(n[1]));
            } else if (k == "polygon") {
                // At least three points are needed to enclose an area. It also means that a
                // polygon which was given is never empty, and the test for add-only fields below
                // relies on that.
                if (!f.is_array() || f.as_array().size() < 3) fail(fw, "expected a list of at least three [x, z] points");
                for (const auto& p : f.as_array()) {
                    const auto n = numbers(p, 2, fw, "[x, z] points in metres from the centre");
                    e.polygon.emplace_back(static_cast<float>(n[0]), static_cast<float>(n[1]));
                }
            } else if (k == "estimated") {
                if (!f.is_bool()) fail(fw, "must be true or false");
                e.estimated = f.as_bool();
            } else {
                fail(w, "unknown field \"" + k + "\" (id, op, center, size, normal, polygon, estimated)");
            }
        }
        if (!has_op) fail(w, "\"op\" (\"add\", \"update\" or \"remove\") is missing");
        if (e.id.empty()) fail(w, "\"id\" is missing or empty");
        if (e.op == ArPlaneEvent::Op::Add && (!e.center || !e.size || !e.normal))
            fail(w, "an add needs \"center\", \"size\" and \"normal\"");
        // "estimated" is looked up in the JSON because the stored bool cannot show whether the
        // field was given: an explicit false on an update must be refused too.
        if (e.op != ArPlaneEvent::Op::Add && (!e.polygon.empty() || v.find("estimated")))
            fail(w, "\"polygon\" and \"estimated\" go with an add only");
        if (e.op == ArPlaneEvent::Op::Remove && (e.center || e.size || e.normal))
            fail(w, "a remove takes only \"id\"");
        return e;
    }

    // Handles two forms: showing or updating an image, where state, position and rotation are each
    // optional, and removing it, where only the name is allowed.
    ArImageEvent ar_image(const Value& v, const std::string& w) const {
        if (!v.is_object()) fail(w, "expected {\"name\", \"state\", \"position\", \"rotation\"} or {\"name\", \"op\": \"remove\"}");
        ArImageEvent e;
        bool has_state = false;
        for (const auto& [k, f] : v.as_object()) {
            const std::string fw = w + " \"" + k + "\"";
            if (k == "name") {
                e.name = text(f, fw);
            } else if (k == "op") {
                if (text(f, fw) != "remove") fail(fw, "must be \"remove\" (leave it out to show the image)");
                e.remove = true;
            } else if (k == "state") {
                const std::string st = text(f, fw);
                // Remembers that a state was written, which e.state cannot show by itself. The
                // remove test after the loop depends on it.
                has_state = true;
                if (st == "tracking") e.state = ArTrackingState::Tracking;
                else if (st == "limited") e.state = ArTrackingState::Limited;
                else if (st == "none") e.state = ArTrackingState::None;
                else fail(fw, "must be \"tracking\", \"limited\" or \"none\"");
            } else if (k == "position") {
                e.position = vec3(f, fw);
            } else if (k == "rotation") {
                const auto q = numbers(f, 4, fw, "[x, y, z, w]");
                // The length is computed in double and the division done before narrowing, so the
                // stored quaternion is a unit one to float precision even if the file's numbers
                // are rounded.
                const double len = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
                if (len < 1e-6) fail(fw, "the rotation quaternion has zero length");
                // The file's order is x, y, z, w, but this constructor takes w first, hence q[3]
                // in front. For [0, 0, 0, 2] the length is 2 and the result is w = 1 with x, y and
                // z at 0.
                e.rotation = Quat(static_cast<float>(q[3] / len), static_cast<float>(q[0] / len),
                                  static_cast<float>(q[1] / len), static_cast<float>(q[2] / len));
            } else {
                fail(w, "unknown field \"" + k + "\" (name, state, position, rotation, op)");
            }
        }
        if (e.name.empty()) fail(w, "\"name\" (the reference image's) is missing or empty");
        if (e.remove && (has_state || e.position || e.rotation)) fail(w, "a remove takes only \"name\"");
        return e;
    }

    // timed: the event has its "at"; otherwise it is carried out at the next frame and
    // must not have one.
    ScenarioEvent event(const Value& v, std::size_t index, bool timed = true) const {
        // Indices count from 0 in the list, so "event 0" in a message is the first one.
        const std::string where = "event " + std::to_string(index);
        if (!v.is_object()) fail(where, "an event is a JSON object");
        ScenarioEvent ev;
        ev.index = index;
        const Value* at = v.find("at");
        if (timed) {
            if (!at) fail(where, "\"at\" (seconds) is missing");
            // The time is read before the payload, wherever "at" stands in the object, because the
            // GPX case below adds the track's length to it.
            ev.at = number(*at, where + " \"at\"");
            if (ev.at < 0) fail(where, "\"at\" must not be negative");
            if (ev.at > kMaxSimulatedSeconds) fail(where, "\"at\" must be at most " + seconds_limit());
        } else if (at) {
            fail(where, "has an \"at\": a live event is carried out at the next frame");
        }
        // Maps the JSON key to the event kind. A new kind needs a row here, a case in the switch
        // below and its name in the "has no kind" message.
        static const std::pair<const char*, ScenarioEvent::Kind> kinds[] = {
            {"host", ScenarioEvent::Kind::Host},         {"control", ScenarioEvent::Kind::Control},
            {"send", ScenarioEvent::Kind::Send},         {"location", ScenarioEvent::Kind::Location},
            {"walk", ScenarioEvent::Kind::Walk},         {"gpx", ScenarioEvent::Kind::Gpx},
            {"attitude", ScenarioEvent::Kind::Attitude}, {"tap", ScenarioEvent::Kind::Tap},
            {"app", ScenarioEvent::Kind::App},           {"probe", ScenarioEvent::Kind::Probe},
            {"click", ScenarioEvent::Kind::Click},       {"type", ScenarioEvent::Kind::Type},
            {"toggle", ScenarioEvent::Kind::Toggle},     {"select", ScenarioEvent::Kind::Select},
            {"look", ScenarioEvent::Kind::Look},         {"aim", ScenarioEvent::Kind::Aim},
            {"ar_plane", ScenarioEvent::Kind::ArPlane}, {"ar_image", ScenarioEvent::Kind::ArImage},
            {"hold", ScenarioEvent::Kind::Hold},         {"gps", ScenarioEvent::Kind::Gps}};
        // Points into v and doubles as the sign that a kind has been found. A second kind key
        // finds it already set, so {"at": 1, "tap": [5, 5], "walk": {...}} is refused with both
        // names in the message.
        const Value* payload = nullptr;
        std::string kind_name;
        for (const auto& [key, val] : v.as_object()) {
            // Only the event's own "at" is skipped here. The "at" of a hold is a screen position
            // inside its payload and is read in that case below.
            if (key == "at") continue;
            bool known = false;
            for (const auto& [name, kind] : kinds)
                if (key == name) {
                    if (payload) fail(where, "has two kinds, \"" + kind_name + "\" and \"" + key + "\"");
                    payload = &val;
                    kind_name = key;
                    ev.kind = kind;
                    known = true;
                }
            if (!known) fail(where, "unknown event kind \"" + key + "\"");
        }
        // Past this test payload is not null and ev.kind and kind_name belong to it, so the switch
        // can dereference it freely.
        if (!payload)
            fail(where, "has no kind (host, control, send, location, walk, gpx, attitude, tap, app, probe, click, type, "
                        "toggle, select, look, aim, ar_plane, ar_image, hold, gps)");
        const std::string w = where + " (\"" + kind_name + "\")";
        switch (ev.kind) {
            case ScenarioEvent::Kind::Host:
            // Both kinds store the same MessageEvent type, so ev.kind is what tells them apart
            // later; the payload alone does not.
            case ScenarioEvent::Kind::Send: ev.payload = message(*payload, w); break;
            case ScenarioEvent::Kind::Control: {
                const std::string word = text(*payload, w);
                if (word != "pause" && word != "resume" && word != "unload" && word != "quit")
                    fail(w, "the control word must be \"pause\", \"resume\", \"unload\" or \"quit\"");
                ev.payload = ControlEvent{word};
                break;
            }
            case ScenarioEvent::Kind::Location: {
                auto ll = lat_lon(*payload, w);
                ev.payload = LocationEvent{ll[0], ll[1]};
                break;
            }
            case ScenarioEvent::Kind::Walk: ev.payload = walk(*payload, w); break;
            case ScenarioEvent::Kind::Gps: ev.payload = gps_event(*payload, w); break;
            // The track is read in full while the scenario is being read, so a missing or broken
            // GPX file is reported before the run and not in the middle of it.
            case ScenarioEvent::Kind::Gpx: {
                const std::string name = text(*payload, w);
                if (name.empty()) fail(w, "the GPX file name is empty");
                const std::filesystem::path file = base_dir / name;  // an absolute name stays as it is
                GpxEvent gpx;
                try {
                    gpx = GpxEvent{file, read_gpx_file(file)};
                } catch (const GpxError& e) {
                    // Turned into a ScenarioError so that it gets the event's place in its message
                    // and reaches the handlers that collect problems, which catch only that type.
                    fail(w, e.what());
                }
                // The last fix's time is taken as the length of the track. An event at 10 s with a
                // track of 90 s ends at 100 s, and it is this sum that must stay within the limit,
                // not just the start.
                if (const double span = gpx.fixes.back().time; ev.at + span > kMaxSimulatedSeconds)
                    fail(w, file.string() + ": the track lasts " + number_text(span) + " s and would end " +
                                number_text(ev.at + span) + " s into the run, past " + seconds_limit());
                ev.payload = std::move(gpx);
                break;
            }
            case ScenarioEvent::Kind::Attitude: {
                auto q = numbers(*payload, 4, w, "[x, y, z, w]");
                // Normalised like an image's rotation, but kept in the file's x, y, z, w order:
                // [0, 0, 3, 4] has length 5 and is stored as 0, 0, 0.6, 0.8.
                const double len = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
                if (len < 1e-6) fail(w, "the attitude quaternion has zero length");
                AttitudeEvent a;
                for (int i = 0; i < 4; ++i) a.xyzw[static_cast<std::size_t>(i)] = static_cast<float>(q[static_cast<std::size_t>(i)] / len);
                ev.payload = a;
                break;
            }
            case ScenarioEvent::Kind::Look: {
                if (!payload->is_object()) fail(w, "expected {\"yaw\": degrees from north, \"pitch\": degrees up}");
                LookEvent look;
                // Either angle may be left out and then keeps LookEvent's starting value. Yaw has
                // no limit beyond fitting in a float, so 370 is accepted, while pitch is confined
                // to straight down through straight up.
                for (const auto& [k, f] : payload->as_object()) {
                    if (k == "yaw") {
                        look.yaw = float_number(f, w + " \"yaw\"");
                    } else if (k == "pitch") {
                        look.pitch = static_cast<float>(number(f, w + " \"pitch\""));
                        if (look.pitch < -90 || look.pitch > 90) fail(w, "\"pitch\" must be from -90 to 90 degrees");
                    } else {
                        fail(w, "unknown field \"" + k + "\" (yaw, pitch)");
                    }
                }
                ev.payload = look;
                break;
            }
            case ScenarioEvent::Kind::Aim: {
                // Only an empty path is caught here. Whether the object exists cannot be known
                // while reading, as the Reader has no scene to look in.
                const std::string path = text(*payload, w);
                if (path.empty()) fail(w, "the object path is empty");
                ev.payload = AimEvent{path};
                break;
            }
            case ScenarioEvent::Kind::Tap: {
                if (!payload->is_array() || payload->as_array().size() != 2) fail(w, "expected [x, y] (screen pixels)");
                const auto& p = payload->as_array();
                ev.payload = TapEvent{float_number(p[0], w), float_number(p[1], w)};
                break;
            }
            // "at" and "for" are required and "to" is optional, so their presence is tracked by
            // flags, as 0, 0 is a valid screen position.
            case ScenarioEvent::Kind::Hold: {
                if (!payload->is_object()) fail(w, "expected {\"at\": [x, y], \"for\": seconds, \"to\": [x, y]}");
                HoldEvent h;
                bool has_at = false, has_for = false;
                for (const auto& [k, f] : payload->as_object()) {
                    if (k == "at" || k == "to") {
                        const auto n = numbers(f, 2, w + " \"" + k + "\"", "[x, y] (screen pixels)");
                        const Vec2 p(static_cast<float>(n[0]), static_cast<float>(n[1]));
                        if (k == "at") {
                            h.x = p.x;
                            h.y = p.y;
                            has_at = true;
                        } else {
                            h.to = p;
                        }
                    } else if (k == "for") {
                        h.seconds = number(f, w + " \"for\"");
                        // A day: longer than any visit, short enough to be a mistake past it.
                        if (!(h.seconds > 0) || h.seconds > 86400)
                            fail(w, "\"for\" must be more than 0 and at most 86400 seconds");
                        has_for = true;
                    } else {
                        fail(w, "unknown field \"" + k + "\" (at, for, to)");
                    }
                }
                if (!has_at || !has_for) fail(w, "needs \"at\" [x, y] and \"for\" seconds");
                ev.payload = h;
                break;
            }
            case ScenarioEvent::Kind::App: {
                const std::string s = text(*payload, w);
                if (s != "background" && s != "foreground") fail(w, "must be \"background\" or \"foreground\"");
                // Reduced to one flag, true for "background"; the test above has left "foreground"
                // as the only other word.
                ev.payload = AppEvent{s == "background"};
                break;
            }
            case ScenarioEvent::Kind::Click: {
                const std::string path = text(*payload, w);
                if (path.empty()) fail(w, "the object path is empty");
                ev.payload = ClickEvent{path};
                break;
            }
            case ScenarioEvent::Kind::Type: {
                // The tests rely on short-circuit order: elements 0 and 1 are looked at only once
                // the value is known to be an array of two. The toggle and select cases do the
                // same.
                if (!payload->is_array() || payload->as_array().size() != 2 || !payload->as_array()[0].is_string() ||
                    !payload->as_array()[1].is_string())
                    fail(w, "expected [field path, text]");
                ev.payload = TypeEvent{payload->as_array()[0].as_string(), payload->as_array()[1].as_string()};
                break;
            }
            case ScenarioEvent::Kind::Toggle: {
                if (!payload->is_array() || payload->as_array().size() != 2 || !payload->as_array()[0].is_string() ||
                    !payload->as_array()[1].is_bool())
                    fail(w, "expected [toggle path, true or false]");
                ev.payload = ToggleEvent{payload->as_array()[0].as_string(), payload->as_array()[1].as_bool()};
                break;
            }
            case ScenarioEvent::Kind::Select: {
                if (!payload->is_array() || payload->as_array().size() != 2 || !payload->as_array()[0].is_string() ||
                    payload->as_array()[1].kind() != Value::Kind::Int || payload->as_array()[1].as_int() < 0)
                    fail(w, "expected [choice list path, index from 0]");
                // Compared in the wider integer type before the cast to int, so an index such as
                // 3000000000 is refused and not turned into some other number.
                if (payload->as_array()[1].as_int() > std::numeric_limits<int>::max())
                    fail(w, "the index " + std::to_string(payload->as_array()[1].as_int()) + " is too large (at most " +
                                std::to_string(std::numeric_limits<int>::max()) + ")");
                ev.payload = SelectEvent{payload->as_array()[0].as_string(),
                                         static_cast<int>(payload->as_array()[1].as_int())};
                break;
            }
            case ScenarioEvent::Kind::ArPlane: ev.payload = ar_plane(*payload, w); break;
            case ScenarioEvent::Kind::ArImage: ev.payload = ar_image(*payload, w); break;
            case ScenarioEvent::Kind::Probe: {
                const std::string t = text(*payload, w);
                if (t.empty()) fail(w, "the probe target is empty");
                ev.payload = ProbeEvent{t};
                break;
            }
        }
        return ev;
    }

    // Returns the cameras in the file's order and numbers them from 0 in messages. The count is
    // checked before anything is built, so an overlong list fails at once.
    std::vector<CameraSetup> cameras(const Value& v, const std::string& where) const {
        if (!v.is_array()) fail(where, "expected a list of cameras");
        if (v.as_array().size() > kMaxCameras)
            fail(where, std::to_string(v.as_array().size()) + " cameras; a device has at most " +
                            std::to_string(kMaxCameras));
        std::vector<CameraSetup> out;
        for (std::size_t i = 0; i < v.as_array().size(); ++i) {
            const Value& c = v.as_array()[i];
            const std::string w = where + " camera " + std::to_string(i);
            if (!c.is_object()) fail(w, "a camera is an object {\"name\", \"size\", ...}");
            CameraSetup cam;
            for (const auto& [k, f] : c.as_object()) {
                if (k == "name") {
                    cam.name = text(f, w + " \"name\"");
                } else if (k == "front") {
                    if (!f.is_bool()) fail(w, "\"front\" must be true or false");
                    cam.front = f.as_bool();
                } else if (k == "size") {
                    auto n = numbers(f, 2, w + " \"size\"", "[width, height] in pixels");
                    if (n[0] < 1 || n[1] < 1 || n[0] > kMaxCameraSide || n[1] > kMaxCameraSide)
                        fail(w, "width and height must be from 1 to " + std::to_string(kMaxCameraSide));
                    cam.size = std::array<int, 2>{static_cast<int>(n[0]), static_cast<int>(n[1])};
                } else if (k == "rotation") {
                    const double r = number(f, w + " \"rotation\"");
                    // Quarter turns of up to 270 either way are accepted, and the sign is kept:
                    // -90 is stored as -90, not as 270. A full turn of 360 is refused.
                    if (r != 0 && r != 90 && r != 180 && r != 270 && r != -90 && r != -180 && r != -270)
                        fail(w, "\"rotation\" must be a multiple of 90 degrees");
                    cam.rotation = static_cast<int>(r);
                } else if (k == "mirrored") {
                    if (!f.is_bool()) fail(w, "\"mirrored\" must be true or false");
                    cam.mirrored = f.as_bool();
                } else if (k == "picture") {
                    // Stored as written. A relative name is joined to the scenario's folder later,
                    // in read_file(), and only for scenarios that come from a file.
                    cam.picture = text(f, w + " \"picture\"");
                } else {
                    fail(w, "unknown camera field \"" + k + "\"");
                }
            }
            if (cam.name.empty()) fail(w, "\"name\" is missing");
            out.push_back(std::move(cam));
        }
        return out;
    }

    // A count of frames: a whole number from 0 to a day at 1000 fps.
    int frames(const Value& v, const std::string& where) const {
        constexpr long long most = 86'400'000;
        if (v.kind() != Value::Kind::Int || v.as_int() < 0 || v.as_int() > most)
            fail(where, "expected a whole number of frames from 0 to " + std::to_string(most));
        return static_cast<int>(v.as_int());
    }

    // Each field is optional and keeps SimulatedArSetup's starting value when left out. Errors
    // name the field by its full path, such as "device.ar.check_frames".
    SimulatedArSetup ar(const Value& v, const std::string& where) const {
        if (!v.is_object()) fail(where, "expected an object {\"availability\", \"check_frames\", ...}");
        SimulatedArSetup out;
        for (const auto& [k, f] : v.as_object()) {
            const std::string w = "\"device.ar." + k + "\"";
            if (k == "availability") {
                // The spellings come from ar_state_name(), so this list alone decides which states
                // a file may name. A state missing from it is rejected even if it has a name.
                static constexpr ArSessionState states[] = {
                    ArSessionState::Ready,        ArSessionState::Unsupported,         ArSessionState::NeedsInstall,
                    ArSessionState::Installing,   ArSessionState::SessionInitializing, ArSessionState::None,
                    ArSessionState::CheckingAvailability};
                const std::string name = text(f, w);
                std::string names;
                bool known = false;
                // The loop does not stop at a match, because it also builds the list of accepted
                // names for the error message, which must be complete when nothing matched.
                for (const auto s : states) {
                    if (ar_state_name(s) == name) {
                        out.availability = s;
                        known = true;
                    }
                    names += std::string(names.empty() ? "" : ", ") + "\"" + std::string(ar_state_name(s)) + "\"";
                }
                if (!known) fail(w, "unknown availability \"" + name + "\" (" + names + ")");
            } else if (k == "check_frames") {
                out.check_frames = frames(f, w);
            } else if (k == "install") {
                const std::string s = text(f, w);
                if (s != "succeeds" && s != "fails") fail(w, "must be \"succeeds\" or \"fails\"");
                out.install_succeeds = s == "succeeds";
            } else if (k == "install_frames") {
                out.install_frames = frames(f, w);
            } else if (k == "installing_frames") {
                out.installing_frames = frames(f, w);
            } else if (k == "initialising_frames") {
                if (f.is_string()) {
                    if (f.as_string() != "forever") fail(w, "expected a whole number of frames or \"forever\"");
                    // An empty optional stands for "forever". It is assigned explicitly, so it
                    // replaces whatever number the setup starts with.
                    out.initialising_frames = std::nullopt;
                } else {
                    out.initialising_frames = frames(f, w);
                }
            } else {
                fail(w, "unknown AR field (availability, check_frames, install, install_frames, installing_frames, "
                        "initialising_frames)");
            }
        }
        return out;
    }

    // Translates the short names of the file into full permission names, so code that uses the
    // result compares against the full form. The pairs keep the file's order.
    std::vector<std::pair<std::string, PermissionReply>> permissions(const Value& v, const std::string& where) const {
        if (!v.is_object()) fail(where, "expected an object {\"location\": reply, \"camera\": reply}");
        std::vector<std::pair<std::string, PermissionReply>> out;
        for (const auto& [k, f] : v.as_object()) {
            const std::string w = "\"device.permissions." + k + "\"";
            const auto full = permission_by_short_name(k);
            if (!full) fail(w, "unknown permission (location, camera)");
            const auto reply = permission_reply_from_name(text(f, w));
            if (!reply) fail(w, "must be \"granted\" (granted already), \"grant\" or \"deny\" (the user's answer when asked)");
            out.emplace_back(*full, *reply);
        }
        return out;
    }

    // The one key of the object names the type and its value is the setting, as in {"int": 3} or
    // {"text": "on"}. The type must be spelled out because it selects which alternative of the
    // Entry is stored.
    SettingsStore::Entry setting(const std::string& key, const Value& v) const {
        const std::string where = "settings \"" + key + "\"";
        // Exactly one field is required, which is what makes the front() below valid and the type
        // unambiguous.
        if (!v.is_object() || v.as_object().size() != 1)
            fail(where, "expected {\"int\": n}, {\"float\": x} or {\"text\": \"...\"}");
        const auto& [type, val] = v.as_object().front();
        if (type == "int") {
            if (val.kind() != Value::Kind::Int) fail(where, "an int setting needs a whole number");
            return val.as_int();
        }
        if (type == "float") return float_number(val, where);
        if (type == "text") return text(val, where);
        fail(where, "unknown setting type \"" + type + "\" (int, float or text)");
    }

    // Reads each top-level field in its own try block, so in checking mode one bad field does not
    // hide the problems of the next. A result with noted problems may be partial, with a failed
    // field left at its start value or at the refused one, so it is fit for reporting and not for
    // running.
    Scenario scenario(const Value& root) const {
        // Lies outside the per-field try blocks, so it leaves this method even in checking mode;
        // read_scenario() catches it there.
        if (!root.is_object()) fail("top level", "a scenario is a JSON object");
        Scenario s;
        for (const auto& [key, v] : root.as_object()) {
          try {
            if (key == "seed") {
                if (v.kind() != Value::Kind::Int || v.as_int() < 0) fail("\"seed\"", "expected a whole number >= 0");
                s.seed = static_cast<std::uint64_t>(v.as_int());
            } else if (key == "fps") {
                if (v.kind() != Value::Kind::Int || v.as_int() < 1 || v.as_int() > 1000)
                    fail("\"fps\"", "expected a whole number from 1 to 1000");
                s.fps = static_cast<int>(v.as_int());
            } else if (key == "start_scene") {
                s.start_scene = text(v, "\"start_scene\"");
            } else if (key == "duration") {
                s.duration = number(v, "\"duration\"");
                if (*s.duration <= 0 || *s.duration > kMaxSimulatedSeconds)
                    fail("\"duration\"", "must be more than 0 seconds and at most " + seconds_limit());
            } else if (key == "until_scene") {
                s.until_scene = text(v, "\"until_scene\"");
            } else if (key == "device") {
                // The device is one step for error collection: its first bad field ends the
                // reading of the whole object, and the line noted is that of "device". Events are
                // finer, with one step each.
                if (!v.is_object()) fail("\"device\"", "expected an object");
                for (const auto& [dk, dv] : v.as_object()) {
                    const std::string w = "\"device." + dk + "\"";
                    if (dk == "screen") {
                        auto n = numbers(dv, 2, w, "[width, height] in pixels");
                        if (n[0] < 1 || n[1] < 1 || n[0] > kMaxScreenSide || n[1] > kMaxScreenSide)
                            fail(w, "width and height must be from 1 to " + std::to_string(kMaxScreenSide));
                        s.device.screen = {static_cast<int>(n[0]), static_cast<int>(n[1])};
                    } else if (dk == "safe_area") {
                        auto n = numbers(dv, 4, w, "[x, y, width, height] in pixels");
                        if (n[0] < 0 || n[1] < 0 || n[2] < 0 || n[3] < 0)
                            fail(w, "the safe area cannot have negative values");
                        s.device.safe_area = std::array<float, 4>{static_cast<float>(n[0]), static_cast<float>(n[1]),
                                                                  static_cast<float>(n[2]), static_cast<float>(n[3])};
                    } else if (dk == "cameras") {
                        s.device.cameras = cameras(dv, w);
                    } else if (dk == "model") {
                        s.device.model = text(dv, w);
                    } else if (dk == "platform") {
                        s.device.platform = text(dv, w);
                        if (s.device.platform != "android" && s.device.platform != "iphone")
                            fail(w, "must be \"android\" or \"iphone\"");
                    } else if (dk == "locale") {
                        s.device.locale = text(dv, w);
                    } else if (dk == "location") {
                        s.device.location = lat_lon(dv, w);
                    } else if (dk == "gps") {
                        s.device.gps = gps_setup(dv, w);
                    } else if (dk == "ar") {
                        s.device.ar = ar(dv, w);
                    } else if (dk == "permissions") {
                        s.device.permissions = permissions(dv, w);
                    } else {
                        fail(w, "unknown device field");
                    }
                }
                // Done after the loop because "screen" may come after "safe_area" in the file.
                // Without a "screen" field the default size is used. On a screen 1920 high, y = 80
                // with height 1840 just fits, and 1841 does not.
                if (const auto& sa = s.device.safe_area;
                    sa && ((*sa)[0] + (*sa)[2] > static_cast<float>(s.device.screen[0]) ||
                           (*sa)[1] + (*sa)[3] > static_cast<float>(s.device.screen[1])))
                    fail("\"device.safe_area\"", "the safe area must lie within the screen");
            } else if (key == "settings") {
                if (!v.is_object()) fail("\"settings\"", "expected an object of key -> {type: value}");
                for (const auto& [sk, sv] : v.as_object()) s.settings.emplace_back(sk, setting(sk, sv));
            } else if (key == "events") {
                if (!v.is_array()) fail("\"events\"", "expected a list");
                for (std::size_t i = 0; i < v.as_array().size(); ++i) {
                    // The inner try gives each event its own entry and line. When errors are not
                    // being collected, note() throws again, the outer handler catches that and its
                    // note() throws it on, so the first bad event still ends the reading. A bad
                    // event is left out of s.events, but the later ones keep their index from the
                    // file.
                    try {
                        s.events.push_back(event(v.as_array()[i], i));
                    } catch (const ScenarioError& e) {
                        note(e, {std::string("events"), i});
                    }
                }
            } else if (key == "description" || key == "name") {
                // Free text for the reader of the file.
            } else {
                fail("\"" + key + "\"", "unknown scenario field");
            }
          } catch (const ScenarioError& e) {
            note(e, {key});
          }
        }
        return s;
    }
};

}  // namespace

// Matches the short name exactly, including case, and gives an empty result for anything else,
// which permissions() turns into an error. The full names are Android's, whatever platform the
// scenario's device has.
std::optional<std::string> permission_by_short_name(std::string_view short_name) {
    static constexpr std::pair<std::string_view, const char*> names[] = {
        {"location", "android.permission.ACCESS_FINE_LOCATION"}, {"camera", "android.permission.CAMERA"}};
    for (const auto& [short_form, name] : names)
        if (short_name == short_form) return std::string(name);
    return std::nullopt;
}

// How long the run may last, in order of precedence: the given duration; the overall maximum when
// the run waits for a scene; otherwise the end of the last event plus one second. Events at 2 and
// 5 and a 10 s GPX track starting at 4 give 14 + 1 = 15; no events give 1.
double Scenario::time_limit() const {
    if (duration) return *duration;
    if (until_scene) return kMaxSimulatedSeconds;
    double last = 0;
    for (const auto& e : events) {
        // Takes the maximum and not the last element, since events need not be listed in order of
        // time.
        last = std::max(last, e.at);
        if (const auto* gpx = std::get_if<GpxEvent>(&e.payload); gpx && !gpx->fixes.empty())
            last = std::max(last, e.at + gpx->fixes.back().time);
    }
    return last + 1.0;
}

namespace {

// Common core of the text and file entry points. With problems null the first error is thrown;
// with a list, field and event errors go into it and a Scenario is still returned. Invalid JSON is
// thrown in both modes, because there is no tree to go on with.
Scenario read_scenario(const std::string& text, const std::string& file_label, const std::filesystem::path& base_dir,
                       std::vector<std::string>* problems = nullptr) {
    Value root;
    try {
        root = parse_json(text);
    } catch (const JsonError& e) {
        // Keeps the parser's line and column directly after the label, the same "label:line" form
        // that note() produces for field errors.
        throw ScenarioError(file_label + ":" + std::to_string(e.line()) + ":" + std::to_string(e.column()) +
                            ": not valid JSON: " + e.what());
    }
    // The values follow the order in which Reader declares its members, so reordering those fields
    // means changing this line and the one in read_live_event(). text and file_label belong to the
    // caller and outlive the Reader.
    Reader reader{file_label, base_dir, problems, text};
    if (!problems) return reader.scenario(root);
    try {
        return reader.scenario(root);
    } catch (const ScenarioError& e) {
        problems->push_back(e.what());  // not an object: nothing further to read
        return Scenario{};
    }
}

}  // namespace

// With no folder to start from, a relative GPX name is resolved against the process's working
// directory, and camera pictures stay as written.
Scenario read_scenario_text(const std::string& text, const std::string& file_label) {
    return read_scenario(text, file_label, {});
}

// Reads one event that has already been parsed, to be carried out at the next frame, so an "at" is
// refused. index and label serve the messages. Without a problems list, any error is thrown as a
// ScenarioError.
ScenarioEvent read_live_event(const Value& event, std::size_t index, const std::string& label,
                              const std::filesystem::path& base_dir) {
    Reader reader{label, base_dir, nullptr, {}};
    return reader.event(event, index, false);
}

namespace {

// Does the work for both file functions. A null problems means throwing at the first error.
Scenario read_file(const std::filesystem::path& file, std::vector<std::string>* problems) {
    std::string text;
    try {
        text = read_input_file(file, kMaxScenarioFileBytes, "scenario file");
    } catch (const InputFileError& e) {
        // Converted so that callers have a single exception type to handle, whether the file could
        // not be read or its content was wrong.
        throw ScenarioError(e.what());
    }
    // The path serves as the label at the head of each message, and its folder as the base for GPX
    // names, which are resolved during this call; pictures follow below.
    Scenario s = read_scenario(text, file.string(), file.parent_path(), problems);
    s.file = file;
    // Pictures are named relative to the scenario.
    for (auto& cam : s.device.cameras)
        if (cam.picture && cam.picture->is_relative()) cam.picture = file.parent_path() / *cam.picture;
    return s;
}

}  // namespace

Scenario read_scenario_file(const std::filesystem::path& file) { return read_file(file, nullptr); }

// Appends to problems without clearing it, so a caller that wants the result for one file should
// pass an empty list. Errors that stop the reading altogether, such as an unreadable file or
// invalid JSON, are caught here and added as well, with a default Scenario returned. Success
// therefore shows in the list staying as it was, not in the returned value.
Scenario check_scenario_file(const std::filesystem::path& file, std::vector<std::string>& problems) {
    try {
        return read_file(file, &problems);
    } catch (const ScenarioError& e) {
        problems.push_back(e.what());
        return Scenario{};
    }
}

}  // namespace lbar::sim

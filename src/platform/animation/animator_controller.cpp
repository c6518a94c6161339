/*
 * Turns a controller resource's JSON into an AnimatorControllerDef and checks it on the way, so
 * that a definition that comes back names only states and parameters it holds. The entry point
 * finds and parses the text, then reads parameters, root motion and layers in that order, because
 * the later parts look parameters up in the definition being filled. Inside a layer, states come
 * before transitions for the same reason. The read functions share one Reader, whose checks throw
 * ContentError at the first problem, so no half-read definition gets out.
 */
#include "platform/animation/animator_controller.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "platform/content.h"
#include "platform/json.h"

namespace lbar {

// The switch has no default case, which lets a compiler point out an enumerator without a name;
// the return after it serves only values outside the enumeration.
std::string_view animator_parameter_type_name(AnimatorParameterType t) {
    switch (t) {
        case AnimatorParameterType::Float: return "float";
        case AnimatorParameterType::Int: return "int";
        case AnimatorParameterType::Bool: return "bool";
        case AnimatorParameterType::Trigger: return "trigger";
    }
    return "float";
}

// Mixing the three pieces one after the other gives the same hash as the joined text, without
// building that string. The arithmetic is unsigned so that the multiplication wraps at 32 bits,
// which is well defined.
std::int32_t animator_state_hash(std::string_view layer, std::string_view state) {
    std::uint32_t h = 2166136261u;
    auto mix = [&](std::string_view s) {
        // Bytes are taken as unsigned: a signed char above 127 would be sign-extended before the
        // xor and change the hash on some platforms.
        for (unsigned char c : s) {
            h ^= c;
            h *= 16777619u;
        }
    };
    mix(layer);
    mix(".");
    mix(state);
    // Hashes from 2^31 up come out negative; 2166136261, for example, would become -2128831035.
    return static_cast<std::int32_t>(h);
}

// The result points into `states`, so it holds only until that vector grows or moves. While a
// layer is still being read, it is used just as a yes or no.
const AnimatorStateDef* AnimatorLayerDef::state(std::string_view n) const {
    for (const auto& s : states)
        if (s.name == n) return &s;
    return nullptr;
}

// Matches the exact spelling, upper and lower case included. The pointer is good as long as
// `parameters` doesn't change, which is the case once the layers are being read.
const AnimatorParameterDef* AnimatorControllerDef::parameter(std::string_view n) const {
    for (const auto& p : parameters)
        if (p.name == n) return &p;
    return nullptr;
}

namespace {

// Checked access to JSON values: each getter returns a value of the wanted kind or throws, so
// callers need no error path. `where` is the place within the file, put together by the caller for
// the message.
class Reader {
public:
    explicit Reader(std::string file) : file_(std::move(file)) {}

    [[noreturn]] void fail(const std::string& where, const std::string& what) const {
        throw ContentError(file_ + ": " + (where.empty() ? "" : where + ": ") + what);
    }

    // Called before an object's fields are looked up. It makes a misspelt optional field, such as
    // "exittime", an error instead of a silently used default. Required fields are left to the
    // caller.
    void only(const Value& v, const std::string& where, std::initializer_list<const char*> keys) const {
        if (!v.is_object()) fail(where, "expected an object");
        for (const auto& [k, val] : v.as_object()) {
            if (std::none_of(keys.begin(), keys.end(), [&name = k](const char* key) { return name == key; })) {
                std::string list;
                for (const char* key : keys) list += (list.empty() ? "" : ", ") + std::string(key);
                fail(where, "unknown field \"" + k + "\" (" + list + ")");
            }
        }
    }

    std::string text(const Value& v, const std::string& where) const {
        if (!v.is_string() || v.as_string().empty()) fail(where, "expected a text that is not empty");
        return v.as_string();
    }

    double number(const Value& v, const std::string& where) const {
        if (!v.is_number() || !std::isfinite(v.as_double())) fail(where, "expected a number");
        return v.as_double();
    }

    // The range is 0 to 1e6, with 0 itself accepted only on request: a blend may take no time, but
    // a pass of a state's clips may not.
    float positive(const Value& v, const std::string& where, bool zero_allowed) const {
        const double d = number(v, where);
        if (d < 0 || (!zero_allowed && d == 0) || d > 1e6) fail(where, zero_allowed ? "must be 0 or more" : "must be more than 0");
        return static_cast<float>(d);
    }

    const std::string& file() const { return file_; }

private:
    std::string file_;
};

// Whatever its type, the default is kept as a double, with flags and triggers as 1 or 0. JSON
// kinds aren't mixed: 1 is refused for a flag, and true for a number. Without "default" the value
// stays 0.
AnimatorParameterDef read_parameter(const Reader& r, const Value& v, const std::string& where) {
    r.only(v, where, {"name", "type", "default"});
    AnimatorParameterDef p;
    const Value* name = v.find("name");
    const Value* type = v.find("type");
    if (!name || !type) r.fail(where, "needs \"name\" and \"type\"");
    p.name = r.text(*name, where + " \"name\"");
    const std::string t = r.text(*type, where + " \"type\"");
    if (t == "float") p.type = AnimatorParameterType::Float;
    else if (t == "int") p.type = AnimatorParameterType::Int;
    else if (t == "bool") p.type = AnimatorParameterType::Bool;
    else if (t == "trigger") p.type = AnimatorParameterType::Trigger;
    else r.fail(where, "\"type\" must be \"float\", \"int\", \"bool\" or \"trigger\"");
    if (const Value* d = v.find("default")) {
        if (p.type == AnimatorParameterType::Bool || p.type == AnimatorParameterType::Trigger) {
            if (!d->is_bool()) r.fail(where, "\"default\" must be true or false");
            p.default_value = d->as_bool() ? 1 : 0;
        } else {
            p.default_value = r.number(*d, where + " \"default\"");
            if (p.type == AnimatorParameterType::Int) {
                // 3.0 passes and 3.5 doesn't. The limit keeps the value inside a 32-bit int.
                if (p.default_value != std::floor(p.default_value) || std::abs(p.default_value) > 2147483647.0)
                    r.fail(where, "\"default\" must be a whole number");
            }
        }
    }
    return p;
}

// The length of the array picks the form and the parameter's type decides whether that form is
// allowed. With a float "Forward", ["Forward", ">", 0.1] gives Greater with threshold 0.1, while
// ["Forward"] alone is refused. The parameters must have been read already.
AnimatorCondition read_condition(const Reader& r, const AnimatorControllerDef& c, const Value& v,
                                 const std::string& where) {
    if (!v.is_array() || v.as_array().empty() || v.as_array().size() > 3)
        r.fail(where, "expected [parameter], [parameter, \"not\"] or [parameter, \">\" | \"<\" | \"==\" | \"!=\", number]");
    const auto& a = v.as_array();
    AnimatorCondition cond;
    cond.parameter = r.text(a[0], where);
    const AnimatorParameterDef* p = c.parameter(cond.parameter);
    if (!p) r.fail(where, "no parameter \"" + cond.parameter + "\"");
    const bool flag = p->type == AnimatorParameterType::Bool || p->type == AnimatorParameterType::Trigger;
    if (a.size() == 1) {
        if (!flag) r.fail(where, "\"" + cond.parameter + "\" is a number: compare it with \">\", \"<\", \"==\" or \"!=\"");
        // The test keeps its initial value, IsSet.
        return cond;
    }
    const std::string op = r.text(a[1], where);
    if (a.size() == 2) {
        // A trigger is refused here too: it can be tested only for being set.
        if (op != "not" || p->type != AnimatorParameterType::Bool) r.fail(where, "only a flag can be tested with \"not\"");
        cond.test = AnimatorCondition::Test::IsNotSet;
        return cond;
    }
    if (flag) r.fail(where, "\"" + cond.parameter + "\" is a flag or trigger: test it as [name] or [name, \"not\"]");
    // Equality is limited to whole numbers, since a float that changes gradually may never hit an
    // exact value.
    if (op == ">") cond.test = AnimatorCondition::Test::Greater;
    else if (op == "<") cond.test = AnimatorCondition::Test::Less;
    else if (op == "==" && p->type == AnimatorParameterType::Int) cond.test = AnimatorCondition::Test::Equals;
    else if (op == "!=" && p->type == AnimatorParameterType::Int) cond.test = AnimatorCondition::Test::NotEqual;
    else r.fail(where, "the test must be \">\" or \"<\" (and \"==\" or \"!=\" for whole numbers)");
    cond.threshold = r.number(a[2], where);
    return cond;
}

AnimatorLayerDef read_layer(const Reader& r, const AnimatorControllerDef& c, const Value& v, const std::string& where) {
    r.only(v, where, {"name", "default", "states", "transitions"});
    AnimatorLayerDef layer;
    const Value* name = v.find("name");
    const Value* states = v.find("states");
    if (!name || !states || !states->is_array() || states->as_array().empty())
        r.fail(where, "needs \"name\" and a list of \"states\"");
    layer.name = r.text(*name, where + " \"name\"");
    for (std::size_t i = 0; i < states->as_array().size(); ++i) {
        const Value& s = states->as_array()[i];
        const std::string w = where + " state " + std::to_string(i);
        r.only(s, w, {"name", "clips", "length", "loop"});
        AnimatorStateDef st;
        const Value* sn = s.find("name");
        if (!sn) r.fail(w, "needs a \"name\"");
        st.name = r.text(*sn, w + " \"name\"");
        // Looked up before the new state is added, so it can't match itself.
        if (layer.state(st.name)) r.fail(w, "the state \"" + st.name + "\" is there twice");
        if (const Value* clips = s.find("clips")) {
            if (!clips->is_array()) r.fail(w, "\"clips\" must be a list of names");
            for (const auto& clip : clips->as_array()) st.clips.push_back(r.text(clip, w + " \"clips\""));
        }
        if (const Value* len = s.find("length")) st.length = r.positive(*len, w + " \"length\"", false);
        if (const Value* loop = s.find("loop")) {
            if (!loop->is_bool()) r.fail(w, "\"loop\" must be true or false");
            st.loop = loop->as_bool();
        }
        // The layer's name goes into the hash, so states of the same name in two layers get
        // different hashes as long as the layers' names differ.
        st.full_path_hash = animator_state_hash(layer.name, st.name);
        layer.states.push_back(std::move(st));
    }
    // The first state is the start unless "default" names another; the check above for an empty
    // list makes front() valid.
    layer.default_state = layer.states.front().name;
    if (const Value* d = v.find("default")) {
        layer.default_state = r.text(*d, where + " \"default\"");
        if (!layer.state(layer.default_state)) r.fail(where, "no state \"" + layer.default_state + "\" to start in");
    }
    // Read after all the states, so a transition may name a state listed anywhere in the layer.
    // Their order is kept because it decides which is tried first.
    if (const Value* ts = v.find("transitions")) {
        if (!ts->is_array()) r.fail(where, "\"transitions\" must be a list");
        for (std::size_t i = 0; i < ts->as_array().size(); ++i) {
            const Value& t = ts->as_array()[i];
            const std::string w = where + " transition " + std::to_string(i);
            r.only(t, w, {"from", "to", "when", "duration", "exitTime"});
            AnimatorTransitionDef tr;
            const Value* from = t.find("from");
            const Value* to = t.find("to");
            if (!from || !to) r.fail(w, "needs \"from\" (a state or \"Any\") and \"to\"");
            const std::string f = r.text(*from, w + " \"from\"");
            // "Any" leaves `from` empty. The word is tested before the state names, so it can't
            // pick out a single state as the source.
            if (f != "Any") {
                if (!layer.state(f)) r.fail(w, "no state \"" + f + "\"");
                tr.from = f;
            }
            tr.to = r.text(*to, w + " \"to\"");
            if (!layer.state(tr.to)) r.fail(w, "no state \"" + tr.to + "\"");
            if (const Value* when = t.find("when")) {
                if (!when->is_array()) r.fail(w, "\"when\" must be a list of conditions");
                for (std::size_t k = 0; k < when->as_array().size(); ++k)
                    tr.conditions.push_back(read_condition(r, c, when->as_array()[k], w + " condition " + std::to_string(k)));
            }
            if (const Value* d = t.find("duration")) tr.duration = r.positive(*d, w + " \"duration\"", true);
            if (const Value* e = t.find("exitTime")) tr.exit_time = r.positive(*e, w + " \"exitTime\"", true);
            // This tests whether an exit time was given, not its value: "exitTime": 0 without
            // "when" is accepted.
            if (tr.conditions.empty() && !tr.exit_time) r.fail(w, "needs \"when\" or \"exitTime\": it would never end");
            layer.transitions.push_back(std::move(tr));
        }
    }
    return layer;
}

}  // namespace

AnimatorControllerDef read_animator_controller(const Content& content, std::string_view path) {
    const auto file = content.resource_file(path);
    // There is no file to name yet, so the message spells out the path where the resource was
    // expected.
    if (!file)
        throw ContentError((content.root() / "resources" / std::string(path)).string() +
                           ".json: no animation controller \"" + std::string(path) + "\"");
    const Reader r(file->string());
    const auto text = content.text_resource(path);
    if (!text) r.fail("", "cannot be read");
    Value v;
    // A syntax error is turned into a ContentError with its line and column, so callers have one
    // exception type to handle for bad content.
    try {
        v = parse_json(*text);
    } catch (const JsonError& e) {
        r.fail("line " + std::to_string(e.line()) + ", column " + std::to_string(e.column()), e.what());
    }
    r.only(v, "", {"parameters", "rootMotion", "layers"});
    AnimatorControllerDef c;
    c.name = std::string(path);
    if (const Value* ps = v.find("parameters")) {
        if (!ps->is_array()) r.fail("\"parameters\"", "must be a list");
        for (std::size_t i = 0; i < ps->as_array().size(); ++i) {
            auto p = read_parameter(r, ps->as_array()[i], "parameter " + std::to_string(i));
            // Lookups stop at the first match, so a second parameter of the same name could never
            // be reached.
            if (c.parameter(p.name)) r.fail("parameter " + std::to_string(i), "\"" + p.name + "\" is there twice");
            c.parameters.push_back(std::move(p));
        }
    }
    if (const Value* rm = v.find("rootMotion")) {
        r.only(*rm, "\"rootMotion\"", {"forward", "metresPerSecond", "turn", "degreesPerSecond"});
        RootMotionDef m;
        if (const Value* f = rm->find("forward")) m.forward_parameter = r.text(*f, "\"rootMotion\" \"forward\"");
        if (const Value* t = rm->find("turn")) m.turn_parameter = r.text(*t, "\"rootMotion\" \"turn\"");
        // Read without a lower limit, so a negative rate is accepted and reverses the movement.
        if (const Value* s = rm->find("metresPerSecond"))
            m.metres_per_second = static_cast<float>(r.number(*s, "\"rootMotion\" \"metresPerSecond\""));
        if (const Value* s = rm->find("degreesPerSecond"))
            m.degrees_per_second = static_cast<float>(r.number(*s, "\"rootMotion\" \"degreesPerSecond\""));
        // The defaults are checked as well: a "rootMotion" without "forward" still needs a float
        // parameter called "Forward".
        for (const std::string* name : {&m.forward_parameter, &m.turn_parameter}) {
            const AnimatorParameterDef* p = c.parameter(*name);
            if (!p || p->type != AnimatorParameterType::Float)
                r.fail("\"rootMotion\"", "no float parameter \"" + *name + "\"");
        }
        c.root_motion = m;
    }
    const Value* layers = v.find("layers");
    if (!layers || !layers->is_array() || layers->as_array().empty()) r.fail("", "needs a list of \"layers\"");
    // Each layer gets the definition with its parameters complete, which the conditions of its
    // transitions are checked against.
    for (std::size_t i = 0; i < layers->as_array().size(); ++i)
        c.layers.push_back(read_layer(r, c, layers->as_array()[i], "layer " + std::to_string(i)));
    return c;
}

}  // namespace lbar

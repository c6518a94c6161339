/*
 * Resolves component types, fields and operations by name and converts loosely typed values into
 * what they take. A type enters through insert, which owns its TypeInfo and indexes it by name and
 * by C++ type; lookups then hand out plain pointers into that storage, null when nothing matches.
 * A call runs in two steps: the argument is first converted to the operation's kind, and the
 * operation runs only if that succeeded. Object references take their own route, through the
 * context's path lookup, and report bad input by throwing.
 */
#include "platform/registry.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "platform/json.h"

namespace lbar {

Value FieldCodec<ObjectRef>::write(const ObjectRef& r) {
    const GameObject* o = r.get();
    return o ? Value(o->name()) : Value();
}

void FieldCodec<ObjectRef>::read(const Value& v, ObjectRef& r, const FieldContext& ctx) {
    if (v.is_null()) {
        r = ObjectRef();
        return;
    }
    if (!v.is_string()) throw_kind_mismatch("object path", v);
    // With no resolver in the context, every path counts as not found and throws below; only null
    // can be read.
    GameObject* o = ctx.find_object ? ctx.find_object(v.as_string()) : nullptr;
    if (!o) throw JsonError("no object \"" + v.as_string() + "\"");
    r = o->ref();
}

Value FieldCodec<std::vector<ObjectRef>>::write(const std::vector<ObjectRef>& rs) {
    Value a = Value::array();
    for (const auto& r : rs) a.push_back(FieldCodec<ObjectRef>::write(r));
    return a;
}

void FieldCodec<std::vector<ObjectRef>>::read(const Value& v, std::vector<ObjectRef>& rs,
                                              const FieldContext& ctx) {
    if (!v.is_array()) throw_kind_mismatch("list of object paths", v);
    // Clearing comes first, so a bad element that throws leaves the references read before it in
    // the list.
    rs.clear();
    for (const auto& e : v.as_array()) {
        ObjectRef r;
        FieldCodec<ObjectRef>::read(e, r, ctx);
        rs.push_back(r);
    }
}

const FieldInfo* TypeInfo::find_field(std::string_view n) const {
    // The first match wins if a name was added twice. The pointer aims into the vector, so adding
    // another field can invalidate it.
    for (const auto& f : fields)
        if (f.name == n) return &f;
    return nullptr;
}

const OperationInfo* TypeInfo::find_operation(std::string_view n) const {
    for (const auto& o : operations)
        if (o.name == n) return &o;
    return nullptr;
}

std::optional<bool> flag_argument(const Value& arg) {
    if (arg.is_bool()) return arg.as_bool();
    if (arg.is_number()) return arg.as_double() != 0;
    if (arg.is_string()) {
        const std::string& s = arg.as_string();
        if (s == "true" || s == "True" || s == "1") return true;
        if (s == "false" || s == "False" || s == "0") return false;
    }
    return std::nullopt;
}

namespace {
std::optional<Value> convert_argument(const Value& arg, ArgKind kind, const Culture& culture) {
    switch (kind) {
        case ArgKind::None: return Value();
        case ArgKind::Text:
            if (arg.is_string()) return arg;
            if (arg.is_null()) return Value(std::string());
            if (arg.is_bool()) return Value(std::string(arg.as_bool() ? "True" : "False"));
            if (arg.is_number()) return Value(culture.format(arg.as_double()));
            return std::nullopt;
        case ArgKind::Number:
        case ArgKind::Integer: {
            std::optional<double> d;
            if (arg.is_number()) d = arg.as_double();
            if (arg.is_string()) d = culture.parse_double(arg.as_string());
            if (!d) return std::nullopt;
            if (kind == ArgKind::Integer) {
                const double whole = std::trunc(*d);
                // Written as a negated range test so that NaN, which fails every comparison, is
                // refused too. The fraction is already gone: 2147483647.9 passes as 2147483647,
                // while 2147483648 is refused.
                if (!(whole >= std::numeric_limits<int>::min() && whole <= std::numeric_limits<int>::max()))
                    return std::nullopt;
                return Value(whole);
            }
            constexpr double kFloatMax = std::numeric_limits<float>::max();
            // The float operations narrow this double with a static_cast, which is undefined
            // beyond float's range; 1e39 therefore becomes infinity here and -1e39 minus infinity.
            if (std::isfinite(*d) && std::fabs(*d) > kFloatMax) return Value(std::copysign(HUGE_VAL, *d));
            return Value(*d);
        }
        case ArgKind::Flag:
            if (auto flag = flag_argument(arg)) return Value(*flag);
            return std::nullopt;
    }
    return std::nullopt;
}
}  // namespace

CallResult call_operation(Component& c, const OperationInfo& op, const Value& arg,
                          const Culture& culture) {
    auto converted = convert_argument(arg, op.arg, culture);
    if (!converted) return CallResult::BadArgument;
    op.call(c, *converted);
    return CallResult::Done;
}

const TypeInfo* TypeRegistry::find(std::string_view name) const {
    auto it = by_name_.find(name);
    return it == by_name_.end() ? nullptr : it->second;
}

const TypeInfo* TypeRegistry::find(std::type_index type) const {
    auto it = by_type_.find(type);
    return it == by_type_.end() ? nullptr : it->second;
}

std::vector<std::string> TypeRegistry::names() const {
    std::vector<std::string> out;
    for (const auto& t : types_) out.push_back(t->name);
    std::sort(out.begin(), out.end());
    return out;
}

void TypeRegistry::insert(std::unique_ptr<TypeInfo> info) {
    if (by_name_.count(info->name))
        throw std::logic_error("component type \"" + info->name + "\" registered twice");
    // Both maps take the raw pointer before the move empties info; moving the unique_ptr leaves
    // the TypeInfo at its address, so they stay valid.
    by_name_[info->name] = info.get();
    by_type_[info->type] = info.get();
    types_.push_back(std::move(info));
}

}  // namespace lbar

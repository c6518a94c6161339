#include "platform/value.h"

#include <cmath>

#include "platform/json.h"
#include "platform/value_codec.h"

namespace lbar {

namespace {

// Truncation toward zero that stays defined for NaN and out-of-range values.
std::int64_t truncate_to_int(double d) {
    if (std::isnan(d)) return 0;
    // 2^63 is exactly representable; anything at or beyond it saturates.
    constexpr double limit = 9223372036854775808.0;
    if (d >= limit) return INT64_MAX;
    if (d < -limit) return INT64_MIN;
    return static_cast<std::int64_t>(d);
}

}  // namespace

std::int64_t Value::as_int() const {
    switch (kind()) {
        case Kind::Int: return std::get<std::int64_t>(data_);
        case Kind::Float: return truncate_to_int(static_cast<double>(std::get<float>(data_)));
        case Kind::Double: return truncate_to_int(std::get<double>(data_));
        default: throw_kind_mismatch("number", *this);
    }
}

double Value::as_double() const {
    switch (kind()) {
        case Kind::Int: return static_cast<double>(std::get<std::int64_t>(data_));
        case Kind::Float: return static_cast<double>(std::get<float>(data_));
        case Kind::Double: return std::get<double>(data_);
        default: throw_kind_mismatch("number", *this);
    }
}

const Value* Value::find(std::string_view key) const {
    if (!is_object()) return nullptr;
    for (const auto& [k, v] : as_object())
        if (k == key) return &v;
    return nullptr;
}

Value* Value::find(std::string_view key) {
    if (!is_object()) return nullptr;
    for (auto& [k, v] : as_object())
        if (k == key) return &v;
    return nullptr;
}

Value& Value::set(std::string_view key, Value v) {
    if (is_null()) data_ = Object{};
    if (!is_object()) throw_kind_mismatch("object", *this);
    if (Value* existing = find(key)) {
        *existing = std::move(v);
        return *existing;
    }
    return as_object().emplace_back(std::string(key), std::move(v)).second;
}

Value& Value::push_back(Value v) {
    if (is_null()) data_ = Array{};
    if (!is_array()) throw_kind_mismatch("list", *this);
    as_array().push_back(std::move(v));
    return as_array().back();
}

const char* Value::kind_name(Kind k) {
    switch (k) {
        case Kind::Null: return "null";
        case Kind::Bool: return "flag";
        case Kind::Int:
        case Kind::Float:
        case Kind::Double: return "number";
        case Kind::String: return "text";
        case Kind::Array: return "list";
        case Kind::Object: return "object";
    }
    return "value";
}

}  // namespace lbar

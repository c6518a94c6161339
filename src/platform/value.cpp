/*
 * Converts stored numbers on request, finds object members by key, and grows objects and lists in
 * place. Both find overloads and set locate a member through position_of, which answers with the
 * member count for an absent key, so callers compare its result with the size. The key index is
 * only a shortcut beside the member vector: set builds and extends it, and lookups scan the
 * members when there is none.
 */
#include "platform/value.h"

#include <cmath>
#include <utility>

#include "platform/json.h"
#include "platform/value_codec.h"

namespace lbar {

namespace {

// Truncation toward zero that stays defined for NaN and out-of-range values.
std::int64_t truncate_to_int(double d) {
    // NaN compares false with both limits below and would reach the cast, which is undefined for
    // it.
    if (std::isnan(d)) return 0;
    // 2^63 is exactly representable; anything at or beyond it saturates.
    constexpr double limit = 9223372036854775808.0;
    if (d >= limit) return INT64_MAX;
    // Strictly less, because -2^63 is itself a valid result and may go through the cast.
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

// The value must already hold an object; std::get throws std::bad_variant_access otherwise, so
// callers check the kind first.
std::size_t Value::position_of(std::string_view key) const {
    const auto& members = std::get<Object>(data_);
    if (index_) {
        const auto it = index_->find(key);
        return it == index_->end() ? members.size() : it->second;
    }
    for (std::size_t i = 0; i < members.size(); ++i)
        if (members[i].first == key) return i;
    return members.size();
}

// The pointer refers into the member vector, so a later set that appends can leave it dangling.
const Value* Value::find(std::string_view key) const {
    if (!is_object()) return nullptr;
    const auto& members = std::get<Object>(data_);
    const std::size_t i = position_of(key);
    return i < members.size() ? &members[i].second : nullptr;
}

Value* Value::find(std::string_view key) {
    return const_cast<Value*>(std::as_const(*this).find(key));
}

Value& Value::set(std::string_view key, Value v) {
    if (is_null()) data_ = Object{};
    if (!is_object()) throw_kind_mismatch("object", *this);
    auto& members = std::get<Object>(data_);
    // With distinct keys set one by one, the 17th call finds 16 members and builds the index, with
    // room for 32.
    if (!index_ && members.size() >= kIndexFrom) {
        index_ = std::make_unique<Index>();
        index_->reserve(members.size() * 2);
        // The first of repeated keys (possible after direct edits) is the one found.
        for (std::size_t i = 0; i < members.size(); ++i) index_->emplace(members[i].first, i);
    }
    const std::size_t i = position_of(key);
    if (i < members.size()) {
        // Key and position stay the same, so the index needs no update.
        members[i].second = std::move(v);
        return members[i].second;
    }
    members.emplace_back(std::string(key), std::move(v));
    if (index_) index_->emplace(members.back().first, members.size() - 1);
    return members.back().second;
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

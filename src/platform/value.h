#pragma once
// A JSON-shaped value tree used across the engine: content fields, probe output,
// component fields and JSON records. It keeps float and double apart so that a
// float field is written at float precision (0.1, not 0.10000000149011612), and
// keeps object members in insertion order.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

namespace lbar {

class Value {
public:
    enum class Kind { Null, Bool, Int, Float, Double, String, Array, Object };
    using Array = std::vector<Value>;
    using Member = std::pair<std::string, Value>;
    using Object = std::vector<Member>;

    Value() = default;
    Value(std::nullptr_t) {}
    Value(bool b) : data_(b) {}
    Value(int i) : data_(static_cast<std::int64_t>(i)) {}
    Value(long i) : data_(static_cast<std::int64_t>(i)) {}
    Value(long long i) : data_(static_cast<std::int64_t>(i)) {}
    Value(unsigned i) : data_(static_cast<std::int64_t>(i)) {}
    // Sizes and counts; the rare value beyond the Int range is kept as a Double.
    Value(unsigned long i) : Value(static_cast<unsigned long long>(i)) {}
    Value(unsigned long long i) {
        if (i <= static_cast<unsigned long long>(INT64_MAX))
            data_ = static_cast<std::int64_t>(i);
        else
            data_ = static_cast<double>(i);
    }
    Value(float f) : data_(f) {}
    Value(double d) : data_(d) {}
    Value(const char* s) : data_(std::string(s)) {}
    Value(std::string s) : data_(std::move(s)) {}
    Value(std::string_view s) : data_(std::string(s)) {}
    Value(Array a) : data_(std::move(a)) {}
    Value(Object o) : data_(std::move(o)) {}

    // A copy leaves the member index behind; it is built again when needed.
    Value(const Value& other) : data_(other.data_) {}
    Value(Value&&) noexcept = default;
    Value& operator=(const Value& other) {
        if (this != &other) {
            data_ = other.data_;
            index_.reset();
        }
        return *this;
    }
    Value& operator=(Value&&) noexcept = default;
    ~Value() = default;

    static Value array() { return Value(Array{}); }
    static Value object() { return Value(Object{}); }

    Kind kind() const { return static_cast<Kind>(data_.index()); }
    bool is_null() const { return kind() == Kind::Null; }
    bool is_bool() const { return kind() == Kind::Bool; }
    bool is_number() const {
        return kind() == Kind::Int || kind() == Kind::Float || kind() == Kind::Double;
    }
    bool is_string() const { return kind() == Kind::String; }
    bool is_array() const { return kind() == Kind::Array; }
    bool is_object() const { return kind() == Kind::Object; }

    bool as_bool() const { return std::get<bool>(data_); }
    // Whole numbers; a float or double is truncated toward zero (saturating, NaN -> 0).
    // Both throw JsonError on a value that is no number.
    std::int64_t as_int() const;
    double as_double() const;  // any number kind
    const std::string& as_string() const { return std::get<std::string>(data_); }
    const Array& as_array() const { return std::get<Array>(data_); }
    Array& as_array() { return std::get<Array>(data_); }
    const Object& as_object() const { return std::get<Object>(data_); }
    // The members for editing. The member index is dropped, since the caller may rename,
    // remove or reorder members; edits made through a reference kept across a later set
    // are not seen by find.
    Object& as_object() {
        index_.reset();
        return std::get<Object>(data_);
    }

    // Object access. find returns null when the member is absent or this is no object.
    // A large object that grows by set keeps an index by key, so that building it and
    // looking its members up take time in proportion to its size.
    const Value* find(std::string_view key) const;
    Value* find(std::string_view key);
    // Replaces an existing member or appends a new one at the end; returns the stored
    // member. A null value becomes an empty object first; other kinds throw JsonError.
    Value& set(std::string_view key, Value v);
    // Array append; returns the stored element. A null value becomes an empty array
    // first; other kinds throw JsonError.
    Value& push_back(Value v);

    // A short name of the kind, for error messages ("number", "text", ...).
    static const char* kind_name(Kind k);

    friend bool operator==(const Value& a, const Value& b) { return a.data_ == b.data_; }

private:
    struct KeyHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view k) const { return std::hash<std::string_view>{}(k); }
    };
    // Key to member position; kept only for objects with many members.
    using Index = std::unordered_map<std::string, std::size_t, KeyHash, std::equal_to<>>;
    static constexpr std::size_t kIndexFrom = 16;
    std::size_t position_of(std::string_view key) const;  // the member count when absent

    std::variant<std::monostate, bool, std::int64_t, float, double, std::string, Array, Object>
        data_;
    std::unique_ptr<Index> index_;
};

}  // namespace lbar

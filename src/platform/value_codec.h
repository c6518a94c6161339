/*
 * Pairs each supported C++ type with a static write that builds a Value and a static read that
 * fills an existing variable, selected at compile time by specialisation. Container codecs call
 * the codec of their element type, so nested types need no code of their own. The readers test the
 * kind before they take the payload, so a mismatch becomes a JsonError instead of a variant access
 * error. List and map readers empty their target and fill it entry by entry, so a bad entry leaves
 * the earlier ones in place when it throws.
 */
#pragma once
// Conversion between C++ field types and Value, shared by JSON records and by the
// component field registry. A read that meets a value of the wrong kind throws
// JsonError naming what it expected.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec4.hpp>

#include "platform/json.h"
#include "platform/value.h"

namespace lbar {

[[noreturn]] void throw_kind_mismatch(const char* expected, const Value& got);
// The float a JSON number gives; throws JsonError for one beyond the float range,
// which would be infinity: a value that cannot be written back.
float float_from_number(double d);

// Declared but not defined, so using a type without a codec fails to compile. Enable gives partial
// specialisations a place for a condition on T.
template <class T, class Enable = void>
struct ValueCodec;  // specialised below; records specialise it through RecordSchema

template <>
struct ValueCodec<bool> {
    static Value write(bool b) { return b; }
    static void read(const Value& v, bool& out) {
        if (!v.is_bool()) throw_kind_mismatch("flag", v);
        out = v.as_bool();
    }
};

template <>
struct ValueCodec<int> {
    static Value write(int i) { return i; }
    // Fractions are accepted and cut toward zero by as_int, so 2.9 reads as 2 and -2.9 as -2.
    static void read(const Value& v, int& out) {
        if (!v.is_number()) throw_kind_mismatch("number", v);
        out = static_cast<int>(v.as_int());
    }
};

template <>
struct ValueCodec<long long> {
    static Value write(long long i) { return i; }
    static void read(const Value& v, long long& out) {
        if (!v.is_number()) throw_kind_mismatch("number", v);
        // A stored Int is returned without passing through double, so whole numbers above 2^53
        // keep all their digits.
        out = v.as_int();
    }
};

template <>
struct ValueCodec<float> {
    static Value write(float f) { return f; }
    static void read(const Value& v, float& out) {
        if (!v.is_number()) throw_kind_mismatch("number", v);
        // as_double also takes whole numbers, so 3 fills a float field, while 1e39 is refused.
        out = float_from_number(v.as_double());
    }
};

template <>
struct ValueCodec<double> {
    static Value write(double d) { return d; }
    static void read(const Value& v, double& out) {
        if (!v.is_number()) throw_kind_mismatch("number", v);
        out = v.as_double();
    }
};

template <>
struct ValueCodec<std::string> {
    static Value write(const std::string& s) { return s; }
    static void read(const Value& v, std::string& out) {
        if (!v.is_string()) throw_kind_mismatch("text", v);
        out = v.as_string();
    }
};

template <class T>
struct ValueCodec<std::optional<T>> {
    static Value write(const std::optional<T>& o) {
        return o ? ValueCodec<T>::write(*o) : Value();
    }
    static void read(const Value& v, std::optional<T>& out) {
        if (v.is_null()) {
            out.reset();
            return;
        }
        // Read into a temporary, so out keeps its old content if the inner read throws.
        T t{};
        ValueCodec<T>::read(v, t);
        out = std::move(t);
    }
};

template <class T>
struct ValueCodec<std::vector<T>> {
    static Value write(const std::vector<T>& xs) {
        Value a = Value::array();
        for (const auto& x : xs) a.push_back(ValueCodec<T>::write(x));
        return a;
    }
    static void read(const Value& v, std::vector<T>& out) {
        if (!v.is_array()) throw_kind_mismatch("list", v);
        // Cleared only after the kind check, so a value of the wrong kind leaves out untouched.
        out.clear();
        for (const auto& e : v.as_array()) {
            T t{};
            ValueCodec<T>::read(e, t);
            out.push_back(std::move(t));
        }
    }
};

// Maps from text keep their members sorted by key (std::map), as the quest marker
// table is sorted by id.
template <class T>
struct ValueCodec<std::map<std::string, T>> {
    static Value write(const std::map<std::string, T>& m) {
        Value o = Value::object();
        for (const auto& [k, x] : m) o.set(k, ValueCodec<T>::write(x));
        return o;
    }
    static void read(const Value& v, std::map<std::string, T>& out) {
        if (!v.is_object()) throw_kind_mismatch("object", v);
        out.clear();
        for (const auto& [k, e] : v.as_object()) {
            T t{};
            ValueCodec<T>::read(e, t);
            // For a repeated key the last value wins here, whereas Value::find returns the first.
            out[k] = std::move(t);
        }
    }
};

// Maps that keep their members in the order they were written.
template <class T>
using OrderedMap = std::vector<std::pair<std::string, T>>;

// More specialised than the plain vector codec, so a vector of string-keyed pairs is written as an
// object and not as a list.
template <class T>
struct ValueCodec<std::vector<std::pair<std::string, T>>> {
    static Value write(const OrderedMap<T>& m) {
        Value o = Value::object();
        // Repeated keys collapse in set: a=1, b=2, a=3 is written as a=3, b=2, with a in its first
        // position.
        for (const auto& [k, x] : m) o.set(k, ValueCodec<T>::write(x));
        return o;
    }
    static void read(const Value& v, OrderedMap<T>& out) {
        if (!v.is_object()) throw_kind_mismatch("object", v);
        out.clear();
        for (const auto& [k, e] : v.as_object()) {
            T t{};
            ValueCodec<T>::read(e, t);
            // Appends without looking for the key, so repeated members stay separate entries in
            // their order.
            out.emplace_back(k, std::move(t));
        }
    }
};

// Shared by the glm vectors: V is deduced from the argument and only needs indexing from 0 to N -
// 1.
template <int N>
struct VecCodec {
    template <class V>
    static Value write(const V& vec) {
        Value a = Value::array();
        for (int i = 0; i < N; ++i) a.push_back(vec[i]);
        return a;
    }
    template <class V>
    static void read(const Value& v, V& out) {
        // The kind is tested first because as_array throws on anything but a list. A list of the
        // wrong length is reported as, for example, "expected [x, y, z], got list".
        if (!v.is_array() || v.as_array().size() != static_cast<std::size_t>(N))
            throw_kind_mismatch(N == 2 ? "[x, y]" : N == 3 ? "[x, y, z]" : "[x, y, z, w]", v);
        for (int i = 0; i < N; ++i) {
            const Value& e = v.as_array()[static_cast<std::size_t>(i)];
            if (!e.is_number()) throw_kind_mismatch("number", e);
            out[i] = float_from_number(e.as_double());
        }
    }
};

template <>
struct ValueCodec<glm::vec2> : VecCodec<2> {};
template <>
struct ValueCodec<glm::vec3> : VecCodec<3> {};
template <>
struct ValueCodec<glm::vec4> : VecCodec<4> {};

// Quaternions as [x, y, z, w].
template <>
struct ValueCodec<glm::quat> {
    static Value write(const glm::quat& q) { return Value(Value::Array{Value(q.x), Value(q.y), Value(q.z), Value(q.w)}); }
    static void read(const Value& v, glm::quat& out) {
        glm::vec4 xyzw{0, 0, 0, 1};
        VecCodec<4>::read(v, xyzw);
        // The glm constructor takes w first while the list holds it last, so [0, 0, 0, 1] becomes
        // quat(1, 0, 0, 0), the identity.
        out = glm::quat(xyzw.w, xyzw.x, xyzw.y, xyzw.z);
    }
};

}  // namespace lbar

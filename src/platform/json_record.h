#pragma once
// JSON records: a schema over member pointers. Fields are written in declaration
// order; reading sets the members whose keys match, ignores unknown keys and leaves
// missing ones at the value they had (the default of a freshly made record).
//
//   template <> struct RecordTraits<Point> {
//       static const RecordSchema<Point>& schema() {
//           static const auto s = RecordSchema<Point>().field("x", &Point::x);
//           return s;
//       }
//   };
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/json.h"
#include "platform/value_codec.h"

namespace lbar {

template <class T>
struct RecordTraits;  // specialise with a static schema()

template <class T>
class RecordSchema {
public:
    template <class M>
    RecordSchema&& field(std::string name, M T::*member) && {
        add(std::move(name), member);
        return std::move(*this);
    }
    template <class M>
    RecordSchema& field(std::string name, M T::*member) & {
        add(std::move(name), member);
        return *this;
    }

    Value write(const T& rec) const {
        Value o = Value::object();
        for (const auto& f : fields_) o.as_object().emplace_back(f.name, f.write(rec));
        return o;
    }

    void read(const Value& v, T& rec) const {
        if (!v.is_object()) throw_kind_mismatch("object", v);
        for (const auto& [key, member] : v.as_object()) {
            for (const auto& f : fields_) {
                if (f.name != key) continue;
                try {
                    f.read(member, rec);
                } catch (const JsonError& e) {
                    throw JsonError("field \"" + key + "\": " + e.what());
                }
                break;
            }
        }
    }

    std::vector<std::string> field_names() const {
        std::vector<std::string> names;
        for (const auto& f : fields_) names.push_back(f.name);
        return names;
    }

private:
    struct Field {
        std::string name;
        std::function<Value(const T&)> write;
        std::function<void(const Value&, T&)> read;
    };

    template <class M>
    void add(std::string name, M T::*member) {
        fields_.push_back(Field{
            std::move(name),
            [member](const T& r) { return ValueCodec<M>::write(r.*member); },
            [member](const Value& v, T& r) { ValueCodec<M>::read(v, r.*member); }});
    }

    std::vector<Field> fields_;
};

// Records nest: a member whose type has RecordTraits is written as an object.
template <class T>
struct ValueCodec<T, std::void_t<decltype(RecordTraits<T>::schema())>> {
    static Value write(const T& rec) { return RecordTraits<T>::schema().write(rec); }
    static void read(const Value& v, T& out) { RecordTraits<T>::schema().read(v, out); }
};

template <class T>
std::string record_to_json(const T& rec) {
    return to_json(RecordTraits<T>::schema().write(rec));
}

// Starts from a default-made record; throws JsonError on text that does not parse or
// on a member of the wrong kind.
template <class T>
T record_from_json(std::string_view text) {
    T rec{};
    RecordTraits<T>::schema().read(parse_json(text), rec);
    return rec;
}

}  // namespace lbar

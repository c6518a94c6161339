#pragma once
// A field that names a resource of the content (a text, a sprite, a template) by its
// path without extension, as "hero_images/ghost00". Empty means none.
#include <string>

#include "platform/value_codec.h"

namespace lbar {

struct ResourcePath {
    std::string path;
    bool empty() const { return path.empty(); }
    friend bool operator==(const ResourcePath&, const ResourcePath&) = default;
};

template <>
struct ValueCodec<ResourcePath> {
    static Value write(const ResourcePath& r) { return r.empty() ? Value() : Value(r.path); }
    static void read(const Value& v, ResourcePath& out) {
        if (v.is_null()) {
            out.path.clear();
            return;
        }
        if (!v.is_string()) throw_kind_mismatch("resource path", v);
        out.path = v.as_string();
    }
};

}  // namespace lbar

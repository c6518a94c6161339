/*
 * Converts colours, rectangles and text anchors to and from Value by specialising ValueCodec. Each
 * read checks the shape and the elements first and assigns the result last, so input that is
 * refused leaves the caller's object as it was. Numbers are read as double and narrowed to float.
 */
#pragma once
// Content and probe forms of the UI toolkit's value types: colours as [r, g, b, a]
// (a may be left out), rectangles as [x, y, width, height], text alignment by name
// ("MiddleCenter").
#include <array>
#include <string_view>

#include "platform/color.h"
#include "platform/render/painter.h"
#include "platform/value_codec.h"

namespace lbar {

template <>
struct ValueCodec<Color> {
    static Value write(const Color& c) {
        Value a = Value::array();
        for (float f : {c.r, c.g, c.b, c.a}) a.push_back(f);
        return a;
    }
    static void read(const Value& v, Color& out) {
        if (!v.is_array() || (v.as_array().size() != 3 && v.as_array().size() != 4))
            throw_kind_mismatch("[r, g, b, a]", v);
        // Alpha starts at 1, so [0.2, 0.4, 0.6] reads as an opaque colour; a fourth element
        // replaces it.
        float parts[4] = {0, 0, 0, 1};
        for (std::size_t i = 0; i < v.as_array().size(); ++i) {
            const Value& e = v.as_array()[i];
            if (!e.is_number()) throw_kind_mismatch("number", e);
            parts[i] = static_cast<float>(e.as_double());
        }
        out = Color{parts[0], parts[1], parts[2], parts[3]};
    }
};

template <>
struct ValueCodec<Rect> {
    static Value write(const Rect& r) {
        Value a = Value::array();
        for (float f : {r.x, r.y, r.width, r.height}) a.push_back(f);
        return a;
    }
    static void read(const Value& v, Rect& out) {
        if (!v.is_array() || v.as_array().size() != 4) throw_kind_mismatch("[x, y, width, height]", v);
        float parts[4] = {};
        for (std::size_t i = 0; i < 4; ++i) {
            const Value& e = v.as_array()[i];
            if (!e.is_number()) throw_kind_mismatch("number", e);
            parts[i] = static_cast<float>(e.as_double());
        }
        out = Rect{parts[0], parts[1], parts[2], parts[3]};
    }
};

// The index is the enumerator's numeric value in both directions, so the order must follow
// TextAnchor: "MiddleCenter" is written for value 4 and read back as 4.
inline constexpr std::array<std::string_view, 9> kTextAnchorNames = {
    "UpperLeft", "UpperCenter", "UpperRight", "MiddleLeft", "MiddleCenter",
    "MiddleRight", "LowerLeft", "LowerCenter", "LowerRight"};

template <>
struct ValueCodec<TextAnchor> {
    // The value must be 0 to 8, since it indexes the table directly.
    static Value write(TextAnchor a) { return Value(kTextAnchorNames[static_cast<std::size_t>(a)]); }
    static void read(const Value& v, TextAnchor& out) {
        // Names must match exactly, letter case included. A value that is not text and an unknown
        // name end in the same mismatch error.
        if (v.is_string())
            for (std::size_t i = 0; i < kTextAnchorNames.size(); ++i)
                if (kTextAnchorNames[i] == v.as_string()) {
                    out = static_cast<TextAnchor>(i);
                    return;
                }
        throw_kind_mismatch("text alignment (\"UpperLeft\" ... \"LowerRight\")", v);
    }
};

}  // namespace lbar

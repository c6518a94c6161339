#pragma once
// JSON text <-> Value. The only place that includes the JSON library.
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/value.h"

namespace lbar {

// A JSON text that does not parse, or a value of the wrong shape for its reader.
// line and column are 1-based; 0 when the error is not about a place in a text.
class JsonError : public std::runtime_error {
public:
    JsonError(const std::string& what, int line = 0, int column = 0)
        : std::runtime_error(what), line_(line), column_(column) {}
    int line() const { return line_; }
    int column() const { return column_; }

private:
    int line_;
    int column_;
};

// Arrays and objects nested deeper than this are refused: Value trees are copied,
// compared, written and destroyed recursively, and this keeps that off the stack limit.
inline constexpr int json_max_depth = 512;

// Whole numbers read as Int, others as Double. Throws JsonError with line and column.
Value parse_json(std::string_view text);

namespace detail {
// The two readers parse_json combines, for the tests that hold them to each other: the
// fast one for well-formed common text (none: it leaves the text to the other), and
// the library's, which takes every text and reports every fault.
std::optional<Value> parse_json_simple(std::string_view text);
Value parse_json_library(std::string_view text);
}  // namespace detail

// Compact form (no white space) unless indent >= 0. Floats and doubles are written
// in plain decimal form, the shortest text that reads back to the same value at
// their own precision, whole values with ".0". Non-finite numbers are written null.
std::string to_json(const Value& v, int indent = -1);

}  // namespace lbar

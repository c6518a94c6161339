#pragma once
// A large JSON document parsed on several threads: the elements of its one long array
// are read side by side. Scenes hold most of their text in their "objects" list, and
// the longest scene would otherwise be read by one thread while the others wait.
#include <cstddef>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/value.h"

namespace lbar {

// Where the array that is the member `key` of the object `text` holds stands, as byte
// offsets: its brackets and each element's text. None when the text is not an object
// (white space aside) with that member once, an array of at least one element, or when
// anything about it would make the pieces read differently from the whole (a key at the
// top written with escapes, nesting beyond the parser's limit, text after the object).
// It reads only structure: the pieces themselves may still fail to parse.
struct MemberArray {
    std::size_t open = 0;   // the '['
    std::size_t close = 0;  // the ']'
    std::vector<std::pair<std::size_t, std::size_t>> elements;  // [begin, end) of each
};
std::optional<MemberArray> find_member_array(std::string_view text, std::string_view key);

// parse_json's value, and its error (the same text, line and column) when the text does
// not parse. When the member `key` of the object is an array whose largest element is no
// more than `largest_share` of it, its elements are parsed on up to `threads` threads (the
// caller's among them); otherwise, or without threads, as parse_json does.
Value parse_json_parallel(std::string_view text, std::string_view key, unsigned threads, double largest_share = 0.6);

}  // namespace lbar

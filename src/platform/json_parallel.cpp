/*
 * Reads one long array inside a JSON object on several threads. A structural scan first finds
 * where the array and its elements lie in the text. The elements are then parsed side by side, the
 * rest of the object is parsed with the array left empty, and the results are moved into that gap
 * in document order. Whenever the scan or a parse meets anything doubtful, the whole text goes to
 * parse_json, so errors and odd input come out exactly as it gives them.
 */
#include "platform/json_parallel.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <numeric>
#include <string>
#include <system_error>
#include <thread>

#include "platform/json.h"

namespace lbar {

namespace {

bool is_space(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }

}  // namespace

// One pass that tracks only depth and strings. With key "a", {"a":[1, 2]} gives open 5, elements
// [6,7) and [9,10), close 10.
std::optional<MemberArray> find_member_array(std::string_view text, std::string_view key) {
    const std::size_t n = text.size();
    MemberArray found;
    int depth = 0;
    int names = 0;             // members at the top named `key`
    bool expect_key = false;   // at the top, the next string is a member's name
    bool key_named = false;    // the name just read at the top is `key`
    bool next_is_target = false;
    bool in_target = false;    // inside the array found
    bool element_open = false;
    bool after_comma = false;  // in the array, a comma and no element yet
    std::size_t element_begin = 0;
    auto end_element = [&](std::size_t at) {
        // White space before the comma or bracket is not part of the element; leading space was
        // skipped before element_begin was set.
        std::size_t end = at;
        while (end > element_begin && is_space(text[end - 1])) --end;
        found.elements.emplace_back(element_begin, end);
        element_open = false;
    };
    for (std::size_t i = 0; i < n; ++i) {
        const char c = text[i];
        if (is_space(c)) continue;
        if (depth == 0 && c != '{') return std::nullopt;
        if (depth == 1) {
            if (expect_key && c != '"' && c != '}') return std::nullopt;
            // Later characters of a number or word also come here, harmlessly: key_named is
            // cleared at the value's first character.
            if (!expect_key && c != ':' && c != ',' && c != '}') {
                // A member's value starts here.
                if (key_named && c != '[') return std::nullopt;
                next_is_target = key_named;
                key_named = false;
            }
        }
        // Must come before the switch, which moves i past a string and raises depth at a bracket.
        // The array's own '[' is not taken for an element, as in_target is still false here.
        if (in_target && depth == 2 && !element_open && c != ']' && c != ',') {
            element_begin = i;
            element_open = true;
            after_comma = false;
        }
        switch (c) {
            case '"': {
                const std::size_t start = i + 1;
                bool escaped = false;
                // Runs to the closing quote, so brackets and commas inside strings never reach the
                // switch.
                for (++i; i < n && text[i] != '"'; ++i) {
                    if (text[i] == '\\') {
                        // The character after a backslash is skipped, so \" does not end the
                        // string.
                        escaped = true;
                        if (++i == n) return std::nullopt;
                    }
                }
                if (i == n) return std::nullopt;
                if (depth == 1 && expect_key) {
                    // A name with escapes might spell the key another way.
                    if (escaped) return std::nullopt;
                    if (text.substr(start, i - start) == key) {
                        // With a repeated name it would be unclear which member the elements
                        // belong to.
                        if (++names > 1) return std::nullopt;
                        key_named = true;
                    }
                    expect_key = false;
                }
                break;
            }
            case '{':
            case '[':
                // Checked here because a piece parsed alone has lost two levels: an element nested
                // 511 deep would pass by itself, yet stands 513 deep in the whole.
                if (++depth > json_max_depth) return std::nullopt;
                if (depth == 1) {
                    expect_key = true;
                } else if (depth == 2 && next_is_target) {
                    next_is_target = false;
                    in_target = true;
                    found.open = i;
                }
                break;
            case '}':
            case ']':
                if (in_target && depth == 2) {
                    // Mismatched brackets elsewhere are left to the parser, which meets them in a
                    // piece or in the surrounding object.
                    if (c != ']' || after_comma) return std::nullopt;
                    if (element_open) end_element(i);
                    in_target = false;
                    found.close = i;
                }
                if (--depth == 0) {
                    for (++i; i < n; ++i)
                        if (!is_space(text[i])) return std::nullopt;
                    if (names != 1 || found.elements.empty()) return std::nullopt;
                    return found;
                }
                break;
            case ',':
                if (depth == 1) {
                    expect_key = true;
                } else if (in_target && depth == 2) {
                    if (!element_open) return std::nullopt;  // an empty element: the parser says so
                    end_element(i);
                    after_comma = true;
                }
                break;
            default:
                break;
        }
    }
    return std::nullopt;
}

Value parse_json_parallel(std::string_view text, std::string_view key, unsigned threads, double largest_share) {
    // With one thread the scan would gain nothing, so it is skipped.
    const auto found = threads > 1 ? find_member_array(text, key) : std::nullopt;
    if (!found || found->elements.size() < 2) return parse_json(text);
    const auto& elements = found->elements;
    const auto size_of = [&](std::size_t k) { return elements[k].second - elements[k].first; };
    std::vector<std::size_t> order(elements.size());
    std::iota(order.begin(), order.end(), 0);
    // The largest first, so that none is left to start last.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return size_of(a) > size_of(b); });
    std::size_t total = 0;
    for (std::size_t k = 0; k < elements.size(); ++k) total += size_of(k);
    // One dominant element would keep a single thread busy while the rest wait. Sizes 70, 20 and
    // 10 with a share of 0.6 give 70 > 60, so the text is read whole.
    if (static_cast<double>(size_of(order.front())) > largest_share * static_cast<double>(total)) return parse_json(text);

    // Each slot is written by the one thread that drew its index from next, so the slots need no
    // lock.
    std::vector<std::optional<Value>> parsed(elements.size());
    std::atomic<std::size_t> next{0};
    std::atomic<bool> failed{false};
    auto work = [&] {
        for (std::size_t t; !failed && (t = next++) < order.size();) {
            const std::size_t k = order[t];
            try {
                parsed[k] = parse_json(text.substr(elements[k].first, size_of(k)));
            } catch (const JsonError&) {
                failed = true;  // the whole text is read again for its error's place
            }
        }
    };
    {
        // The closing brace joins the helpers, so failed and parsed are read only after every
        // thread is done.
        std::vector<std::jthread> helpers;
        // The caller is one of the threads: 8 threads and 3 elements start 2 helpers.
        const unsigned wanted = std::min<unsigned>(threads, static_cast<unsigned>(elements.size())) - 1;
        try {
            for (unsigned h = 0; h < wanted; ++h) helpers.emplace_back(work);
        } catch (const std::system_error&) {
            // Fewer threads share the elements.
        }
        work();
    }
    if (failed) return parse_json(text);
    // The object around the array, read with the array left empty.
    std::string around;
    around.reserve(found->open + 1 + (text.size() - found->close));
    // Both brackets are kept: {"a":[1,2],"b":3} becomes {"a":[],"b":3}.
    around.append(text.substr(0, found->open + 1));
    around.append(text.substr(found->close));
    Value whole;
    try {
        whole = parse_json(around);
    } catch (const JsonError&) {
        // An error in the shortened text would carry the wrong place.
        return parse_json(text);
    }
    Value* array = whole.find(key);
    if (!array || !array->is_array()) return parse_json(text);
    Value::Array& items = array->as_array();
    items.reserve(parsed.size());
    // Without a failure every index was drawn and parsed, so no slot is empty. Going by slot, not
    // by order, restores the document's sequence.
    for (auto& p : parsed) items.push_back(std::move(*p));
    return whole;
}

}  // namespace lbar

/*
 * Finds the line of a value by walking the raw text once from the start, without building a tree.
 * json_value_line applies the path one step at a time: enter moves to the chosen child and passes
 * over the siblings before it with skip_value. Position and line count live in the shared Scanner,
 * so each step continues where the last one stopped.
 */
#include "sim/json_lines.h"

namespace lbar::sim {

namespace {

// line goes up as newlines are passed, so code that moves i across whitespace or string text has
// to keep it in step.
struct Scanner {
    std::string_view t;
    std::size_t i = 0;
    int line = 1;

    bool done() const { return i >= t.size(); }
    void skip_space() {
        while (!done() && (t[i] == ' ' || t[i] == '\t' || t[i] == '\r' || t[i] == '\n')) {
            if (t[i] == '\n') ++line;
            ++i;
        }
    }
    // A string's raw text between its quotes (escapes kept, which is enough to compare
    // plain member names).
    std::optional<std::string> string() {
        if (done() || t[i] != '"') return std::nullopt;
        std::string out;
        for (++i; !done(); ++i) {
            // An escaped character is copied together with its backslash, so \" does not end the
            // string.
            if (t[i] == '\\' && i + 1 < t.size()) {
                out += t[i];
                out += t[++i];
            } else if (t[i] == '"') {
                ++i;
                return out;
            } else {
                if (t[i] == '\n') ++line;
                out += t[i];
            }
        }
        return std::nullopt;
    }
    // Passes over one whole value, calling itself for nested ones. On false, i stays where the
    // scan failed and is not put back.
    bool skip_value() {
        skip_space();
        if (done()) return false;
        const char c = t[i];
        if (c == '"') return string().has_value();
        if (c == '{' || c == '[') {
            const char close = c == '{' ? '}' : ']';
            ++i;
            skip_space();
            // An empty container has to be caught here, since the loop below expects a member or
            // element first.
            if (!done() && t[i] == close) {
                ++i;
                return true;
            }
            while (true) {
                if (c == '{') {
                    skip_space();
                    if (!string()) return false;
                    skip_space();
                    if (done() || t[i] != ':') return false;
                    ++i;
                }
                if (!skip_value()) return false;
                skip_space();
                if (done()) return false;
                if (t[i] == ',') {
                    ++i;
                    continue;
                }
                if (t[i] == close) {
                    ++i;
                    return true;
                }
                return false;
            }
        }
        // Numbers and bare words run to the next separator; their spelling is not checked.
        while (!done() && t[i] != ',' && t[i] != '}' && t[i] != ']' && t[i] != ' ' && t[i] != '\n' && t[i] != '\r' &&
               t[i] != '\t')
            ++i;
        return true;
    }
    // Moves to the start of the member or element `step` of the value here.
    bool enter(const JsonStep& step) {
        skip_space();
        if (done()) return false;
        if (const auto* key = std::get_if<std::string>(&step)) {
            if (t[i] != '{') return false;
            ++i;
            while (true) {
                skip_space();
                const auto name = string();
                if (!name) return false;
                skip_space();
                if (done() || t[i] != ':') return false;
                ++i;
                skip_space();
                // With duplicate names the first one wins. Whitespace after the colon is already
                // passed, so a value on the next line gets that line.
                if (*name == *key) return true;
                if (!skip_value()) return false;
                skip_space();
                if (done() || t[i] != ',') return false;
                ++i;
            }
        }
        if (t[i] != '[') return false;
        ++i;
        for (std::size_t n = 0;; ++n) {
            skip_space();
            // Index 2 in [10, 20, 30] skips 10 and 20 with their commas and stops at 30. Index 0
            // in [] meets the bracket and fails; index 1 in [10] fails below for want of a comma.
            if (n == std::get<std::size_t>(step)) return !done() && t[i] != ']';
            if (!skip_value()) return false;
            skip_space();
            if (done() || t[i] != ',') return false;
            ++i;
        }
    }
};

}  // namespace

std::optional<int> json_value_line(std::string_view text, const std::vector<JsonStep>& path) {
    Scanner s{text};
    for (const auto& step : path)
        if (!s.enter(step)) return std::nullopt;
    // An empty path enters nothing, so this is what moves to the first value of the text.
    s.skip_space();
    return s.line;
}

}  // namespace lbar::sim

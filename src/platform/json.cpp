#include "platform/json.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/number_text.h"

namespace lbar {

namespace {

using Json = nlohmann::ordered_json;

// Builds the Value tree straight from the parser's events, so whole numbers stay
// Int and doubles are never reformatted on the way.
class ValueBuilder {
public:
    struct Failure {
        std::size_t position;  // bytes read when the parser gave up, the bad one included
        std::string message;
    };

    // Moves the tree out, so call it once, after sax_parse has returned true.
    Value take_root() { return std::move(root_); }
    const std::optional<Failure>& failure() const { return failure_; }
    // Set when the builder itself stops the parse. The library does not call parse_error in that
    // case, so failure() stays empty and this flag is the only trace of the reason.
    bool too_deep() const { return too_deep_; }

    bool null() { return add(nullptr); }
    bool boolean(bool b) { return add(b); }
    bool number_integer(Json::number_integer_t i) { return add(static_cast<std::int64_t>(i)); }
    // The library reports non-negative whole numbers here and negative ones through
    // number_integer. 9223372036854775807 still becomes an Int; 9223372036854775808 becomes a
    // Double.
    bool number_unsigned(Json::number_unsigned_t u) {
        // Beyond the Int range the value is kept as the nearest double.
        if (u > static_cast<Json::number_unsigned_t>(std::numeric_limits<std::int64_t>::max()))
            return add(static_cast<double>(u));
        return add(static_cast<std::int64_t>(u));
    }
    bool number_float(Json::number_float_t d, const Json::string_t& /*text*/) {
        return add(static_cast<double>(d));
    }
    bool string(Json::string_t& s) { return add(std::move(s)); }
    bool binary(Json::binary_t& /*bytes*/) { return false; }  // not produced by JSON text

    bool start_object(std::size_t /*size*/) { return open(Value::object()); }
    // Held until the value event that follows. Keys of a nested object may overwrite it, because
    // place() has used the outer key by the time that object is open.
    bool key(Json::string_t& k) {
        key_ = std::move(k);
        return true;
    }
    bool end_object() { return close(); }
    bool start_array(std::size_t /*size*/) { return open(Value::array()); }
    bool end_array() { return close(); }

    // Keeps the details for parse_json_with_library, which has the text needed to turn the
    // position into a line and column. Returning false makes sax_parse return false.
    bool parse_error(std::size_t position, const std::string& /*last_token*/,
                     const nlohmann::detail::exception& ex) {
        failure_ = Failure{position, ex.what()};
        return false;
    }

private:
    // Makes a value from x in the innermost open container (or as the root) and
    // returns it. Built in place: moving a scalar Value around here makes GCC 12 warn
    // falsely (-Wmaybe-uninitialized) in sanitizer builds.
    template <class X>
    Value& place(X&& x) {
        // No open container means this is the document's single top-level value.
        if (open_.empty()) {
            root_ = Value(std::forward<X>(x));
            return root_;
        }
        // The reference returned from here must be to the stored value, not a temporary, since
        // open() keeps its address.
        Value& parent = *open_.back();
        if (parent.is_array()) return parent.as_array().emplace_back(std::forward<X>(x));
        // A repeated key keeps its first place and takes the last value; set keeps an
        // index for large objects, so many members parse in linear time.
        return parent.set(key_, Value(std::forward<X>(x)));
    }
    template <class X>
    bool add(X&& x) {
        place(std::forward<X>(x));
        return true;
    }
    bool open(Value container) {
        // The size counts the containers already open, so json_max_depth nested levels are
        // accepted and the next opening bracket is refused.
        if (open_.size() >= static_cast<std::size_t>(json_max_depth)) {
            too_deep_ = true;
            return false;
        }
        // A parent only grows after its open child is closed, so these stay valid.
        open_.push_back(&place(std::move(container)));
        return true;
    }
    // The container already sits in its parent, so closing it only makes the parent the target for
    // the next value.
    bool close() {
        open_.pop_back();
        return true;
    }

    Value root_;
    // The path from the root to the innermost open container. The pointers lead into root_, which
    // must stay in place during the parse.
    std::vector<Value*> open_;
    std::string key_;
    std::optional<Failure> failure_;
    bool too_deep_ = false;
};

// 1-based line and column of a byte offset; columns count characters, not bytes.
std::pair<int, int> line_and_column(std::string_view text, std::size_t offset) {
    // An error at the end of the input may point past the last byte.
    if (offset > text.size()) offset = text.size();
    int line = 1;
    std::size_t line_start = 0;
    for (std::size_t i = 0; i < offset; ++i) {
        if (text[i] == '\n') {
            ++line;
            line_start = i + 1;
        }
    }
    int column = 1;
    for (std::size_t i = line_start; i < offset; ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if ((byte & 0xC0) != 0x80) ++column;  // skip UTF-8 continuation bytes
    }
    return {line, column};
}

// The library's message without its "[json.exception...] parse error at ...: " prefix,
// which carries its own idea of the place.
std::string parse_detail(const std::string& what) {
    // The cut is at the first colon and space after the bracket, so later colons in the detail
    // survive. A message lacking either mark is returned whole.
    const auto bracket = what.find(']');
    if (bracket == std::string::npos) return what;
    const auto colon = what.find(": ", bracket);
    if (colon == std::string::npos) return what;
    return what.substr(colon + 2);
}

// Offset of the bracket that opens nesting level depth; only called once the parser has
// seen that level, so the text up to there is well formed.
std::size_t offset_of_depth(std::string_view text, int depth) {
    // Brackets inside strings do not count: in [{"[":[1]}] level 3 opens at offset 6, not at the
    // quoted bracket at offset 3.
    int level = 0;
    bool in_string = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (in_string) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                in_string = false;
        } else if (c == '"') {
            in_string = true;
        } else if (c == '[' || c == '{') {
            if (++level == depth) return i;
        } else if (c == ']' || c == '}') {
            --level;
        }
    }
    return text.size();
}

// The place goes into the message and also, as separate numbers, into the exception.
[[noreturn]] void throw_at(std::string_view text, std::size_t offset, const std::string& detail) {
    const auto [line, column] = line_and_column(text, offset);
    throw JsonError("invalid JSON at line " + std::to_string(line) + ", column " +
                        std::to_string(column) + ": " + detail,
                    line, column);
}

// The length of the well-formed UTF-8 sequence that starts a non-ASCII byte at the
// front of `s` (2 to 4), or 0 when the bytes there are not one.
std::size_t utf8_sequence_length(std::string_view s) {
    const auto b0 = static_cast<unsigned char>(s.front());
    std::size_t n = 0;
    unsigned char lo = 0x80, hi = 0xBF;
    if (b0 >= 0xC2 && b0 <= 0xDF) n = 1;
    else if (b0 == 0xE0) { n = 2; lo = 0xA0; }
    else if ((b0 >= 0xE1 && b0 <= 0xEC) || b0 == 0xEE || b0 == 0xEF) n = 2;
    else if (b0 == 0xED) { n = 2; hi = 0x9F; }
    else if (b0 == 0xF0) { n = 3; lo = 0x90; }
    else if (b0 >= 0xF1 && b0 <= 0xF3) n = 3;
    else if (b0 == 0xF4) { n = 3; hi = 0x8F; }
    else return 0;
    if (s.size() <= n) return 0;
    for (std::size_t i = 1; i <= n; ++i) {
        const auto b = static_cast<unsigned char>(s[i]);
        if (b < (i == 1 ? lo : 0x80) || b > (i == 1 ? hi : 0xBF)) return 0;
    }
    return n + 1;
}

// Texts may hold bytes that are not UTF-8 (an error message quoting a broken input,
// a host's text): each such byte is written as U+FFFD, so every text written is JSON.
void write_escaped(std::string& out, std::string_view s) {
    static constexpr char hex[] = "0123456789abcdef";
    out += '"';
    for (std::size_t i = 0; i < s.size(); ++i) {
        // Plain ASCII text is copied in runs, not a character at a time; other bytes are
        // checked as UTF-8 one sequence at a time below.
        std::size_t end = i;
        while (end < s.size()) {
            const auto b = static_cast<unsigned char>(s[end]);
            if (b < 0x20 || b >= 0x80 || b == '"' || b == '\\') break;
            ++end;
        }
        out.append(s.data() + i, end - i);
        if (end == s.size()) break;
        i = end;
        const char c = s[i];
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\b': out += "\\b"; break;
            case '\f': out += "\\f"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default: {  // the other control characters and UTF-8 sequences
                const auto byte = static_cast<unsigned char>(c);
                if (byte < 0x20) {
                    out += "\\u00";
                    out += hex[byte >> 4];
                    out += hex[byte & 0x0F];
                } else if (byte < 0x80) {
                    out += c;
                } else if (const std::size_t n = utf8_sequence_length(s.substr(i))) {
                    out.append(s.data() + i, n);
                    i += n - 1;
                } else {
                    out += "\\ufffd";
                }
            }
        }
    }
    out += '"';
}

// JSON has no form for NaN or the infinities, so they are written as null and read back as Null,
// not as a number.
template <class F>
void write_floating(std::string& out, F f) {
    if (std::isfinite(f))
        out += number_text(f);
    else
        out += "null";
}

class Writer {
public:
    // A negative indent gives compact text on one line, zero gives line breaks without leading
    // spaces, and a positive one is the number of spaces per level. With 2, the 1 in {"a":[1]}
    // stands at depth 2 after four spaces.
    explicit Writer(int indent) : indent_(indent) {}

    void write(const Value& v, int depth) {
        switch (v.kind()) {
            case Value::Kind::Null: out_ += "null"; break;
            case Value::Kind::Bool: out_ += v.as_bool() ? "true" : "false"; break;
            case Value::Kind::Int: {
                char digits[24];
                const auto end = std::to_chars(digits, digits + sizeof digits, v.as_int()).ptr;
                out_.append(digits, end);
                break;
            }
            case Value::Kind::Float: write_floating(out_, static_cast<float>(v.as_double())); break;
            case Value::Kind::Double: write_floating(out_, v.as_double()); break;
            case Value::Kind::String: write_escaped(out_, v.as_string()); break;
            case Value::Kind::Array: {
                const auto& items = v.as_array();
                if (items.empty()) {
                    out_ += "[]";
                    break;
                }
                out_ += '[';
                for (std::size_t i = 0; i < items.size(); ++i) {
                    if (i > 0) out_ += ',';
                    new_line(depth + 1);
                    write(items[i], depth + 1);
                }
                new_line(depth);
                out_ += ']';
                break;
            }
            case Value::Kind::Object: {
                const auto& members = v.as_object();
                if (members.empty()) {
                    out_ += "{}";
                    break;
                }
                out_ += '{';
                for (std::size_t i = 0; i < members.size(); ++i) {
                    if (i > 0) out_ += ',';
                    new_line(depth + 1);
                    write_escaped(out_, members[i].first);
                    out_ += indent_ >= 0 ? ": " : ":";
                    write(members[i].second, depth + 1);
                }
                new_line(depth);
                out_ += '}';
                break;
            }
        }
    }

    std::string take() { return std::move(out_); }

private:
    void new_line(int depth) {
        if (indent_ < 0) return;
        out_ += '\n';
        out_.append(static_cast<std::size_t>(indent_) * static_cast<std::size_t>(depth), ' ');
    }

    int indent_;
    std::string out_;
};

}  // namespace

namespace {

// A plain reader for well-formed text, several times faster than the library's
// parser: it takes the common forms (no \u escapes, numbers within range) and gives
// up on anything else, which the library then reads, errors and all. What it
// accepts it reads exactly as the library does.
class SimpleReader {
public:
    // Keeps pointers into the text, which must outlive the reader.
    explicit SimpleReader(std::string_view text) : p_(text.data()), end_(text.data() + text.size()) {}

    std::optional<Value> read() {
        skip_space();
        std::optional<Value> root(value(0));
        skip_space();
        if (failed_ || p_ != end_) return std::nullopt;
        return root;
    }

private:
    // Beyond this many members an object is built by Value::set, which keeps an index
    // by key, so that repeated keys are found in linear time.
    static constexpr std::size_t kLargeObject = 16;

    static std::uint64_t load8(const char* p) {
        std::uint64_t w;
        std::memcpy(&w, p, sizeof w);
        return w;
    }
    static constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
    static constexpr std::uint64_t kHighs = 0x8080808080808080ULL;
    // Nonzero when some byte of w is zero; exact about whether any is.
    static std::uint64_t zero_byte(std::uint64_t w) { return (w - kOnes) & ~w & kHighs; }

    void skip_space() {
        // Every byte that can start or end a value is above the space.
        if (p_ != end_ && static_cast<unsigned char>(*p_) > ' ') return;
        for (;;) {
            // Indentation comes in long runs of spaces: eight at a time, then straight
            // to the first byte that is none.
            while (end_ - p_ >= 8) {
                const std::uint64_t others = load8(p_) ^ (kOnes * ' ');
                if (others != 0) {
                    if constexpr (std::endian::native == std::endian::little) p_ += std::countr_zero(others) / 8;
                    break;
                }
                p_ += 8;
            }
            if (p_ == end_ || (*p_ != ' ' && *p_ != '\n' && *p_ != '\r' && *p_ != '\t')) return;
            ++p_;
        }
    }
    bool literal(std::string_view word) {
        if (static_cast<std::size_t>(end_ - p_) < word.size() || std::string_view(p_, word.size()) != word) return false;
        p_ += word.size();
        return true;
    }
    // A form it does not take sets failed_; what it returns then is of no use. Values
    // are returned, not assigned, so that each is made where it is kept.
    Value fail() {
        failed_ = true;
        return {};
    }
    Value value(int depth) {
        if (p_ == end_) return fail();
        switch (*p_) {
            case '{': return object(depth + 1);
            case '[': return array(depth + 1);
            case '"':
                if (!string(text_)) return fail();
                return Value(std::string(text_));  // at its size, not at the capacity it grew to
            case 't': return literal("true") ? Value(true) : fail();
            case 'f': return literal("false") ? Value(false) : fail();
            case 'n': return literal("null") ? Value() : fail();
            default: return number();
        }
    }
    // Members and elements are gathered on stacks shared by every level, then moved
    // into a container of their exact size: one allocation each, none wasted on growth.
    Value object(int depth) {
        if (depth > json_max_depth) return fail();
        ++p_;
        skip_space();
        if (p_ != end_ && *p_ == '}') {
            ++p_;
            return Value::object();
        }
        const std::size_t base = members_.size();
        Value large;  // the object once it has many members
        for (;;) {
            skip_space();
            if (p_ == end_ || *p_ != '"' || !string(text_)) return fail();
            std::string key(text_);
            skip_space();
            if (p_ == end_ || *p_ != ':') return fail();
            ++p_;
            skip_space();
            Value v = value(depth);
            if (failed_) return {};
            // A repeated key keeps its first place and takes the last value.
            if (large.is_object()) {
                large.set(key, std::move(v));
            } else {
                const auto first = members_.begin() + static_cast<std::ptrdiff_t>(base);
                const auto same = std::find_if(first, members_.end(), [&](const Value::Member& m) { return m.first == key; });
                if (same != members_.end()) {
                    same->second = std::move(v);
                } else if (members_.size() - base < kLargeObject) {
                    members_.emplace_back(std::move(key), std::move(v));
                } else {
                    large = Value::object();
                    for (auto m = first; m != members_.end(); ++m) large.set(m->first, std::move(m->second));
                    members_.resize(base);
                    large.set(key, std::move(v));
                }
            }
            skip_space();
            if (p_ == end_) return fail();
            if (*p_ == '}') {
                ++p_;
                break;
            }
            if (*p_++ != ',') return fail();
        }
        if (large.is_object()) return large;
        const auto first = members_.begin() + static_cast<std::ptrdiff_t>(base);
        Value::Object members(std::make_move_iterator(first), std::make_move_iterator(members_.end()));
        members_.erase(first, members_.end());
        return Value(std::move(members));
    }
    Value array(int depth) {
        if (depth > json_max_depth) return fail();
        ++p_;
        skip_space();
        if (p_ != end_ && *p_ == ']') {
            ++p_;
            return Value::array();
        }
        const std::size_t base = items_.size();
        for (;;) {
            skip_space();
            items_.push_back(value(depth));
            if (failed_) return {};
            skip_space();
            if (p_ == end_) return fail();
            if (*p_ == ']') {
                ++p_;
                break;
            }
            if (*p_++ != ',') return fail();
        }
        const auto first = items_.begin() + static_cast<std::ptrdiff_t>(base);
        Value::Array items(std::make_move_iterator(first), std::make_move_iterator(items_.end()));
        items_.erase(first, items_.end());
        return Value(std::move(items));
    }
    // Well-formed UTF-8 only (RFC 3629): the library refuses the rest.
    bool utf8(std::string& s) {
        const std::size_t n = utf8_sequence_length({p_, static_cast<std::size_t>(end_ - p_)});
        // The closing quote must still follow.
        if (n == 0 || static_cast<std::size_t>(end_ - p_) == n) return false;
        s.append(p_, n);
        p_ += n;
        return true;
    }
    // Into s, cleared first.
    bool string(std::string& s) {
        s.clear();
        ++p_;
        for (;;) {
            const char* run = p_;
            // Eight plain bytes at a time: none a quote, a backslash, a control or non-ASCII.
            while (end_ - p_ >= 8) {
                const std::uint64_t w = load8(p_);
                if (zero_byte(w ^ (kOnes * '"')) | zero_byte(w ^ (kOnes * '\\')) | zero_byte(w & (kOnes * 0xE0)) |
                    (w & kHighs))
                    break;
                p_ += 8;
            }
            while (p_ != end_ && static_cast<unsigned char>(*p_) >= 0x20 && static_cast<unsigned char>(*p_) < 0x80 &&
                   *p_ != '"' && *p_ != '\\')
                ++p_;
            s.append(run, static_cast<std::size_t>(p_ - run));
            if (p_ == end_) return false;
            const char c = *p_;
            if (c == '"') {
                ++p_;
                return true;
            }
            if (c == '\\') {
                if (++p_ == end_) return false;
                switch (*p_++) {
                    case '"': s += '"'; break;
                    case '\\': s += '\\'; break;
                    case '/': s += '/'; break;
                    case 'b': s += '\b'; break;
                    case 'f': s += '\f'; break;
                    case 'n': s += '\n'; break;
                    case 'r': s += '\r'; break;
                    case 't': s += '\t'; break;
                    default: return false;  // \u escapes and faults: the library's
                }
                continue;
            }
            if (static_cast<unsigned char>(c) < 0x20 || !utf8(s)) return false;
        }
    }
    // Numbers of a few digits, as content has them, are made from their digits: a
    // whole number directly, a decimal one as digits / 10^places, which is correctly
    // rounded while both are exact doubles (Clinger's fast path). Others go to from_chars.
    Value number() {
        const char* start = p_;
        const bool negative = p_ != end_ && *p_ == '-';
        if (negative) ++p_;
        std::uint64_t mantissa = 0;  // wraps when long; then it is not used
        int count = 0;
        auto digits = [&] {
            const char* d = p_;
            for (; p_ != end_ && *p_ >= '0' && *p_ <= '9'; ++p_) mantissa = mantissa * 10 + static_cast<unsigned>(*p_ - '0');
            count += static_cast<int>(p_ - d);
            return p_ - d;
        };
        if (p_ == end_) return fail();
        if (*p_ == '0') {
            ++p_;
            ++count;
        } else if (digits() == 0) {
            return fail();
        }
        int places = -1;
        if (p_ != end_ && *p_ == '.') {
            ++p_;
            places = static_cast<int>(digits());
            if (places == 0) return fail();
        }
        bool exponent = false;
        if (p_ != end_ && (*p_ == 'e' || *p_ == 'E')) {
            ++p_;
            if (p_ != end_ && (*p_ == '+' || *p_ == '-')) ++p_;
            if (digits() == 0) return fail();
            exponent = true;
        }
        if (places < 0 && !exponent) {
            if (count <= 18) {
                const auto m = static_cast<std::int64_t>(mantissa);
                return Value(static_cast<long long>(negative ? -m : m));
            }
            std::int64_t i = 0;
            const auto r = std::from_chars(start, p_, i);
            if (r.ec != std::errc() || r.ptr != p_) return fail();  // beyond the Int range
            return Value(static_cast<long long>(i));
        }
        if (!exponent && count <= 15) {
            static constexpr double kTens[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11,
                                               1e12, 1e13, 1e14, 1e15};
            const double d = static_cast<double>(mantissa) / kTens[places];
            return Value(negative ? -d : d);
        }
        double d = 0;
        const auto r = std::from_chars(start, p_, d);
        if (r.ec != std::errc() || r.ptr != p_ || !std::isfinite(d)) return fail();
        return Value(d);
    }

    const char* p_;
    const char* end_;
    std::vector<Value::Member> members_;
    std::vector<Value> items_;
    std::string text_;  // the string being read
    bool failed_ = false;
};

}  // namespace

namespace detail {

// An empty result means that this reader did not handle the text, not that the text is invalid.
std::optional<Value> parse_json_simple(std::string_view text) { return SimpleReader(text).read(); }

}  // namespace detail

namespace {

Value parse_json_with_library(std::string_view text) {
    ValueBuilder builder;
    // A false result comes either from the parser, which has then called parse_error, or from the
    // builder refusing a level. The two are told apart below.
    const bool ok = Json::sax_parse(text.begin(), text.end(), &builder);
    if (!ok) {
        if (const auto& failure = builder.failure()) {
            // The reported position counts the offending byte itself.
            const std::size_t offset = failure->position > 0 ? failure->position - 1 : 0;
            throw_at(text, offset, parse_detail(failure->message));
        }
        if (builder.too_deep())
            throw_at(text, offset_of_depth(text, json_max_depth + 1),
                     "nested deeper than " + std::to_string(json_max_depth) + " levels");
        throw JsonError("invalid JSON");
    }
    return builder.take_root();
}

}  // namespace

namespace detail {

Value parse_json_library(std::string_view text) { return parse_json_with_library(text); }

}  // namespace detail

// Text the simple reader gives up on is read again from the start, so such input costs up to two
// passes.
Value parse_json(std::string_view text) {
    if (auto v = detail::parse_json_simple(text)) return std::move(*v);
    return parse_json_with_library(text);
}

// The top-level value is at depth 0, so its closing bracket is never indented. No line feed is
// added after it.
std::string to_json(const Value& v, int indent) {
    Writer writer(indent);
    writer.write(v, 0);
    return writer.take();
}

}  // namespace lbar

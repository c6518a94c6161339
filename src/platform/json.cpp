#include "platform/json.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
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

    Value take_root() { return std::move(root_); }
    const std::optional<Failure>& failure() const { return failure_; }
    bool too_deep() const { return too_deep_; }

    bool null() { return add(nullptr); }
    bool boolean(bool b) { return add(b); }
    bool number_integer(Json::number_integer_t i) { return add(static_cast<std::int64_t>(i)); }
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
    bool key(Json::string_t& k) {
        key_ = std::move(k);
        return true;
    }
    bool end_object() { return close(); }
    bool start_array(std::size_t /*size*/) { return open(Value::array()); }
    bool end_array() { return close(); }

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
        if (open_.empty()) {
            root_ = Value(std::forward<X>(x));
            return root_;
        }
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
        if (open_.size() >= static_cast<std::size_t>(json_max_depth)) {
            too_deep_ = true;
            return false;
        }
        // A parent only grows after its open child is closed, so these stay valid.
        open_.push_back(&place(std::move(container)));
        return true;
    }
    bool close() {
        open_.pop_back();
        return true;
    }

    Value root_;
    std::vector<Value*> open_;
    std::string key_;
    std::optional<Failure> failure_;
    bool too_deep_ = false;
};

// 1-based line and column of a byte offset; columns count characters, not bytes.
std::pair<int, int> line_and_column(std::string_view text, std::size_t offset) {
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
    const auto bracket = what.find(']');
    if (bracket == std::string::npos) return what;
    const auto colon = what.find(": ", bracket);
    if (colon == std::string::npos) return what;
    return what.substr(colon + 2);
}

// Offset of the bracket that opens nesting level depth; only called once the parser has
// seen that level, so the text up to there is well formed.
std::size_t offset_of_depth(std::string_view text, int depth) {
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

[[noreturn]] void throw_at(std::string_view text, std::size_t offset, const std::string& detail) {
    const auto [line, column] = line_and_column(text, offset);
    throw JsonError("invalid JSON at line " + std::to_string(line) + ", column " +
                        std::to_string(column) + ": " + detail,
                    line, column);
}

void write_escaped(std::string& out, std::string_view s) {
    static constexpr char hex[] = "0123456789abcdef";
    out += '"';
    for (const char c : s) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\b': out += "\\b"; break;
            case '\f': out += "\\f"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default: {
                const auto byte = static_cast<unsigned char>(c);
                if (byte < 0x20) {
                    out += "\\u00";
                    out += hex[byte >> 4];
                    out += hex[byte & 0x0F];
                } else {
                    out += c;  // UTF-8 sequences pass through unchanged
                }
            }
        }
    }
    out += '"';
}

template <class F>
void write_floating(std::string& out, F f) {
    if (std::isfinite(f))
        out += number_text(f);
    else
        out += "null";
}

class Writer {
public:
    explicit Writer(int indent) : indent_(indent) {}

    void write(const Value& v, int depth) {
        switch (v.kind()) {
            case Value::Kind::Null: out_ += "null"; break;
            case Value::Kind::Bool: out_ += v.as_bool() ? "true" : "false"; break;
            case Value::Kind::Int: out_ += std::to_string(v.as_int()); break;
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

Value parse_json(std::string_view text) {
    ValueBuilder builder;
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

std::string to_json(const Value& v, int indent) {
    Writer writer(indent);
    writer.write(v, 0);
    return writer.take();
}

}  // namespace lbar

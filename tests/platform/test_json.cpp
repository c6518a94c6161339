/*
 * Pins down the Value tree and the JSON text that goes in and out of it. Value is tested by itself
 * first, then parse_json and to_json against fixed texts, error places and a nesting limit.
 * Objects of some two thousand members then check that lookup by key agrees with member order
 * after copies, moves and direct edits. The last tests run the two readers in detail,
 * parse_json_simple and parse_json_library, side by side and require the same tree from both
 * wherever the first one gives a result.
 */
#include "platform/json.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <limits>
#include <string>
#include <vector>

#include "platform/value.h"

namespace lbar {
namespace {

TEST(Value, ObjectMembersKeepInsertionOrderAndSetReplacesInPlace) {
    Value o;  // null becomes an object on first set
    o.set("b", 1);
    o.set("a", 2);
    o.set("b", "again");
    ASSERT_TRUE(o.is_object());
    ASSERT_EQ(o.as_object().size(), 2u);
    EXPECT_EQ(o.as_object()[0].first, "b");
    EXPECT_EQ(o.as_object()[0].second, Value("again"));
    EXPECT_EQ(o.as_object()[1].first, "a");
    ASSERT_NE(o.find("a"), nullptr);
    EXPECT_EQ(o.find("a")->as_int(), 2);
    EXPECT_EQ(o.find("missing"), nullptr);
    // Looking a key up in something that is no object gives nullptr; set on the wrong kind throws
    // instead.
    EXPECT_EQ(Value(3).find("a"), nullptr);

    // set returns a reference to the stored member, not to a copy, so the push_back below shows up
    // through o.
    Value& nested = o.set("n", Value::array());
    nested.push_back(1.5);
    EXPECT_EQ(o.find("n")->as_array().size(), 1u);
}

TEST(Value, ContainerOperationsOnTheWrongKindThrow) {
    // Only null turns into an object on set. An array keeps its kind and throws.
    Value a = Value::array();
    EXPECT_THROW(a.set("k", 1), JsonError);
    Value s("text");
    EXPECT_THROW(s.push_back(1), JsonError);
    try {
        (void)Value("x").as_double();
        FAIL();
    } catch (const JsonError& e) {
        EXPECT_STREQ(e.what(), "expected number, got text");
    }
}

// Conversion to Int cuts toward zero, stops at the ends of the range and turns NaN into 0. A bare
// cast of 1e300 or NaN to a 64-bit integer is undefined in C++, so as_int has to deal with those
// values before it casts.
TEST(Value, NumberConversions) {
    EXPECT_EQ(Value(2.9).as_int(), 2);
    EXPECT_EQ(Value(-2.9f).as_int(), -2);
    EXPECT_EQ(Value(1e300).as_int(), std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(Value(std::numeric_limits<double>::quiet_NaN()).as_int(), 0);
    EXPECT_EQ(Value(7).as_double(), 7.0);
    // Widening keeps the float's own value, about 0.1000000015, which is not the double 0.1.
    EXPECT_EQ(Value(0.1f).as_double(), static_cast<double>(0.1f));
    EXPECT_EQ(Value(std::size_t{5}).kind(), Value::Kind::Int);
    // Float and double stay apart, so the same number in two kinds is not equal.
    EXPECT_NE(Value(0.5f), Value(0.5));
}

// The spelling decides the kind: a fraction or an exponent makes a Double even when the value is
// whole, as in 1.0 and 1e2. The sixth number is 2^63 - 1, the largest Int. The seventh, 2^64 - 1,
// would fit an unsigned 64-bit integer but not Int, so it becomes a Double and loses exactness.
TEST(Json, NumbersReadAsIntOrDouble) {
    const Value v = parse_json(R"([1, -3, 1.0, 1e2, 0.5, 9223372036854775807, 18446744073709551615])");
    const auto& a = v.as_array();
    EXPECT_EQ(a[0].kind(), Value::Kind::Int);
    EXPECT_EQ(a[1].as_int(), -3);
    EXPECT_EQ(a[2].kind(), Value::Kind::Double);
    EXPECT_EQ(a[3].kind(), Value::Kind::Double);
    EXPECT_EQ(a[3].as_double(), 100.0);
    EXPECT_EQ(a[4].as_double(), 0.5);
    EXPECT_EQ(a[5].as_int(), std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(a[6].kind(), Value::Kind::Double);  // beyond the Int range
}

// The default nlohmann::json object sorts its keys and would put alpha first, so a tree that
// passed through it would fail here.
TEST(Json, ObjectMemberOrderIsKept) {
    const Value v = parse_json(R"({"zeta": 1, "alpha": 2, "mid": {"y": 1, "x": 2}})");
    ASSERT_EQ(v.as_object().size(), 3u);
    EXPECT_EQ(v.as_object()[0].first, "zeta");
    EXPECT_EQ(v.as_object()[1].first, "alpha");
    EXPECT_EQ(to_json(v), R"({"zeta":1,"alpha":2,"mid":{"y":1,"x":2}})");
}

TEST(Json, RepeatedKeyTakesLastValueAtFirstPlace) {
    // The later 3 lands in the slot of the first "a", ahead of "b", the same rule Value::set
    // follows.
    EXPECT_EQ(to_json(parse_json(R"({"a":1,"b":2,"a":3})")), R"({"a":3,"b":2})");
}

TEST(Json, CompactAndPrettyForms) {
    Value v = Value::object();
    v.set("name", "gate");
    v.set("list", Value(Value::Array{1, true, Value()}));
    v.set("empty", Value::array());
    v.set("none", Value::object());
    EXPECT_EQ(to_json(v), R"({"name":"gate","list":[1,true,null],"empty":[],"none":{}})");
    // Empty containers stay on one line even in the indented form.
    EXPECT_EQ(to_json(v, 2),
              "{\n"
              "  \"name\": \"gate\",\n"
              "  \"list\": [\n"
              "    1,\n"
              "    true,\n"
              "    null\n"
              "  ],\n"
              "  \"empty\": [],\n"
              "  \"none\": {}\n"
              "}");
    // An indent of 0 is not the compact form: it still breaks lines and puts a space after the
    // colon, but adds no leading spaces. The ten characters compared are the brace, the line
    // break, the quoted name, the colon and the space.
    EXPECT_EQ(to_json(v, 0).substr(0, 10), "{\n\"name\": ");
    EXPECT_EQ(to_json(Value(Value::Array{1})), "[1]");
    EXPECT_EQ(to_json(Value()), "null");
}

TEST(Json, FloatingPointTexts) {
    Value v = Value::array();
    v.push_back(0.1f);
    v.push_back(0.1);
    v.push_back(3.0);
    v.push_back(3);
    v.push_back(-7.0f);
    v.push_back(1e21);
    v.push_back(std::numeric_limits<double>::quiet_NaN());
    v.push_back(-std::numeric_limits<float>::infinity());
    v.push_back(std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(to_json(v),
              "[0.1,0.1,3.0,3,-7.0,1000000000000000000000.0,null,null,-9223372036854775808]");
}

TEST(Json, RoundTripKeepsTheTree) {
    // This text is already in the writer's compact form, with no spaces, 25.0 with its fraction
    // and the tiny number without an exponent. Only because of that can the output be compared
    // with it character for character.
    const std::string text =
        R"({"id":"q1","pos":[52.52,13.405,-0.5],"count":3,"ok":false,"tags":[],)"
        R"("meta":{"radius":25.0,"tiny":0.0000001,"note":null}})";
    const Value v = parse_json(text);
    EXPECT_EQ(to_json(v), text);
    EXPECT_EQ(parse_json(to_json(v, 4)), v);
}

TEST(Json, StringEscapes) {
    const std::string raw = std::string("q\"b\\s/\n\r\t\b\f") + '\x01' + '\x1f' + "\xC3\xA9\xE2\x82\xAC";
    const std::string text = to_json(Value(raw));
    EXPECT_EQ(text, "\"q\\\"b\\\\s/\\n\\r\\t\\b\\f\\u0001\\u001f\xC3\xA9\xE2\x82\xAC\"");
    EXPECT_EQ(parse_json(text).as_string(), raw);
    // \u escapes, a surrogate pair among them, arrive as UTF-8.
    EXPECT_EQ(parse_json(R"("\u00e9\ud83d\ude00\/")").as_string(), "\xC3\xA9\xF0\x9F\x98\x80/");
    // Keys are escaped like values.
    Value o = Value::object();
    o.set("a\"b", 1);
    EXPECT_EQ(to_json(o), R"({"a\"b":1})");
}

TEST(Json, BytesThatAreNotUTF8AreWrittenAsReplacementCharacters) {
    // Every text written is JSON a strict reader takes, whatever bytes a message quotes.
    struct Case {
        std::string raw;
        std::string written;
    };
    // The writer puts out the six-character escape, not the three UTF-8 bytes of U+FFFD.
    const std::string fffd = "\\ufffd";
    // Replacement goes byte by byte, not once for a whole broken sequence. In the surrogate case
    // ED is refused, then A0 and 80 are met as lone continuation bytes, which makes three. After a
    // stray C3 the parenthesis is kept, because reading resumes at the very next byte. The literal
    // with FF is split since a following b would count as another hex digit of the escape.
    const std::vector<Case> cases = {
        {"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"},  // 2, 3 and 4 bytes
        {std::string("a\xFF") + "b", "a" + fffd + "b"},  // a byte no sequence starts with
        {"\xC3(", fffd + "("},                        // a sequence cut short
        {"x\xE2\x82", "x" + fffd + fffd},            // cut at the end of the text
        {"\xC0\xAF", fffd + fffd},                   // an overlong form
        {"\xED\xA0\x80", fffd + fffd + fffd},       // a surrogate's code point
        {"\xF4\x90\x80\x80", fffd + fffd + fffd + fffd},  // beyond U+10FFFF
        {"\x80\xC3\xA9", fffd + "\xC3\xA9"},          // a lone continuation byte, then a letter
    };
    for (const auto& c : cases) {
        const std::string text = to_json(Value(c.raw));
        EXPECT_EQ(text, "\"" + c.written + "\"") << c.raw;
        // The library's parser refuses text that is not valid UTF-8, so it serves as the strict
        // reader here.
        EXPECT_NO_THROW(nlohmann::json::parse(text)) << text;
        Value o = Value::object();
        o.set(c.raw, 1);
        EXPECT_NO_THROW(nlohmann::json::parse(to_json(o))) << "keys too: " << to_json(o);
    }
}

// The place expected for a fault; line and column both count from 1.
struct ErrorCase {
    const char* text;
    int line;
    int column;
};

TEST(Json, ErrorsCarryLineAndColumn) {
    // The place is the character that cannot be accepted. In the second case x follows two spaces,
    // "a", a colon and a space, hence column 8. A text that ends too early is placed one past its
    // last character, so the four characters of "[1,2" give column 5. For a bad escape it is the
    // letter after the backslash.
    const ErrorCase cases[] = {
        {"", 1, 1},
        {"{\n  \"a\": x}", 2, 8},
        {"[1,2", 1, 5},
        {"[1,\n2,\n]", 3, 1},
        {"{\"a\":1} extra", 1, 9},
        {"{\"\xC3\xA9\": ?}", 1, 7},  // columns count characters, not bytes
        {"{\"a\" 1}", 1, 6},
        {"\"bad \\q\"", 1, 7},
    };
    for (const auto& c : cases) {
        try {
            parse_json(c.text);
            ADD_FAILURE() << "parsed: " << c.text;
        } catch (const JsonError& e) {
            EXPECT_EQ(e.line(), c.line) << c.text << " -> " << e.what();
            EXPECT_EQ(e.column(), c.column) << c.text << " -> " << e.what();
            const std::string where =
                "line " + std::to_string(c.line) + ", column " + std::to_string(c.column);
            EXPECT_NE(std::string(e.what()).find(where), std::string::npos) << e.what();
            // The library's exception texts carry this prefix; it must not leak into a JsonError.
            EXPECT_EQ(std::string(e.what()).find("json.exception"), std::string::npos) << e.what();
        }
    }
}

TEST(Json, NestingIsLimited) {
    const auto nested = [](int depth) {
        return std::string(static_cast<std::size_t>(depth), '[') +
               std::string(static_cast<std::size_t>(depth), ']');
    };
    const Value v = parse_json(nested(json_max_depth));
    const Value* inner = &v;
    // The outermost array is itself a level, so the count starts at 1 and the loop ends at the
    // innermost, empty array.
    int seen = 1;
    while (!inner->as_array().empty()) {
        inner = &inner->as_array()[0];
        ++seen;
    }
    EXPECT_EQ(seen, json_max_depth);

    // The place is the bracket one level too deep, found past strings holding brackets.
    const std::string text = R"({"k[\"{":)" "\n" + nested(json_max_depth + 5) + "}";
    try {
        parse_json(text);
        FAIL();
    } catch (const JsonError& e) {
        EXPECT_EQ(e.line(), 2);
        EXPECT_EQ(e.column(), json_max_depth);
        EXPECT_NE(std::string(e.what()).find("nested deeper than"), std::string::npos);
    }
}

}  // namespace
}  // namespace lbar

namespace lbar {
namespace {

// Objects large enough to be looked up by key, not by a walk through their members.
constexpr int kMany = 2000;

std::string key_of(int i) { return "key" + std::to_string(i); }

TEST(LargeObjects, ParsingKeepsOrderAndARepeatedKeyTakesTheLastValueAtItsFirstPlace) {
    std::string text = "{";
    for (int i = 0; i < kMany; ++i) text += "\"" + key_of(i) + "\":" + std::to_string(i) + ",";
    // Every tenth key again, late, with a new value; then one last new key.
    for (int i = 0; i < kMany; i += 10) text += "\"" + key_of(i) + "\":\"again\",";
    // Both loops leave a trailing comma, so a final member is needed to make the text valid.
    text += "\"last\":true}";
    const Value v = parse_json(text);
    const auto& members = v.as_object();
    ASSERT_EQ(members.size(), static_cast<std::size_t>(kMany + 1));
    for (int i = 0; i < kMany; ++i) {
        ASSERT_EQ(members[static_cast<std::size_t>(i)].first, key_of(i));
        EXPECT_EQ(members[static_cast<std::size_t>(i)].second, i % 10 == 0 ? Value("again") : Value(i)) << i;
    }
    EXPECT_EQ(members.back().first, "last");
    EXPECT_EQ(*v.find(key_of(1234)), Value(1234));
    EXPECT_EQ(*v.find(key_of(1230)), Value("again"));
    EXPECT_EQ(v.find("key20000"), nullptr);
}

TEST(LargeObjects, SetAndFindStayRightThroughCopiesAndDirectEdits) {
    Value o = Value::object();
    for (int i = 0; i < kMany; ++i) o.set(key_of(i), i);
    o.set(key_of(7), "seven");
    ASSERT_EQ(o.as_object().size(), static_cast<std::size_t>(kMany));
    EXPECT_EQ(o.as_object()[7].second, Value("seven")) << "set replaces in place";
    EXPECT_EQ(*o.find(key_of(kMany - 1)), Value(kMany - 1));

    // A copy is equal and independent.
    Value copy = o;
    EXPECT_EQ(copy, o);
    copy.set(key_of(3), "three");
    copy.set("extra", 1);
    EXPECT_EQ(*o.find(key_of(3)), Value(3));
    EXPECT_EQ(o.find("extra"), nullptr);
    EXPECT_EQ(copy.as_object().back().first, "extra");
    EXPECT_EQ(*copy.find(key_of(3)), Value("three"));

    // Members edited, removed or reordered directly are found where they are now.
    auto& members = o.as_object();
    members[0].first = "renamed";
    members.erase(members.begin() + 1);
    std::swap(members[10], members[20]);
    EXPECT_EQ(o.find(key_of(0)), nullptr);
    EXPECT_EQ(*o.find("renamed"), Value(0));
    EXPECT_EQ(o.find(key_of(1)), nullptr);
    EXPECT_EQ(o.find(key_of(11)), &o.as_object()[20].second);
    // key1 was erased above, so this set appends a new member at the end.
    o.set(key_of(1), "back");
    EXPECT_EQ(o.as_object().back().first, key_of(1));
    o.set(key_of(21), "changed");
    EXPECT_EQ(o.as_object()[10].second, Value("changed"));

    // Moving keeps the members findable.
    Value moved = std::move(o);
    EXPECT_EQ(*moved.find(key_of(1)), Value("back"));
    moved.set(key_of(2), 22);
    // The renamed member is at 0 and key1 is gone from the front, so key2 sits at 1.
    EXPECT_EQ(moved.as_object()[1].second, Value(22));
}

}  // namespace
}  // namespace lbar

namespace lbar {
namespace {

// The fast reader gives what the library's gives for every text it takes, and leaves
// every text it cannot read exactly so to the library (errors included).
TEST(JsonReaders, TheFastReaderReadsAsTheLibraryDoesOrLeavesTheTextToIt) {
    const char* texts[] = {
        R"({"a": 1, "b": -0, "c": 1.5, "d": 1e3, "e": -2.5E-3, "f": 0.1, "g": 9007199254740993.0})",
        R"([true, false, null, "x", "", [], {}, [[1], {"k": [2]}]])",
        R"({"dup": 1, "other": 2, "dup": 3})",
        R"({"esc": "a\"b\\c\/d\b\f\n\r\t", "utf8": "tūī, wētā 🐦"})",
        "  \n\t{\"ws\" :\r\n [ 1 , 2 ]\t}  ",
        "9223372036854775807", "-9223372036854775808", "9223372036854775808", "-9223372036854775809",
        "1e400", "1e-400", "123456789012345678901234567890",
        R"("\u00e9")", R"("\ud83d\ude00")", "\"\xc3\"", "\"\xed\xa0\x80\"", "\"\xf4\x90\x80\x80\"", "\"\xc0\xaf\"",
        "{", "[1,]", "{\"a\" 1}", "01", "1.", ".5", "-", "+1", "1e", "tru", "nul", "\"a\nb\"", "[1] x", "",
        R"({"a": [1, 2, {"b": "c"}], "d": {"e": null}})",
        // Nesting that fills and empties the reader's member and element stacks.
        R"([[1,[2,[3,{"a":[4,5],"b":{"c":[{}]},"a":[6]}]]],[],[[]],{"d":{"d":[{"d":1}]},"d":2}])",
    };
    std::vector<std::string> all(std::begin(texts), std::end(texts));
    // The reader takes plain text and indentation eight bytes at a time: what ends a
    // run, good or bad, at each place in a block.
    for (std::size_t at = 0; at <= 9; ++at) {
        const std::string run(at, 'a');
        for (const char* next : {"\",\"", "\\n", "\\u0041", "\x01", "\x7f", "t\xc5\xab\xc4\xab", "\xc0\xaf", "\xf4\x90\x80\x80"})
            all.push_back("[\"" + run + next + "bcdefghijk\"]");
        // An unclosed string, so the text itself ends at each place in a block.
        all.push_back("\"" + run);
        all.push_back("[" + std::string(at, ' ') + "1," + std::string(at + 8, ' ') + "\t2\n" + std::string(at, ' ') + "]");
        // The bracket after a comma is a fault, met here only after a long run of spaces.
        all.push_back("[1," + std::string(at + 7, ' ') + "]");
    }
    // Objects about the size where the reader starts to index them, a key repeated
    // before and after that point.
    for (int members = 14; members <= 19; ++members) {
        // The range 14 to 19 has to surround the size at which indexing starts; if that size
        // moves, these bounds move with it. key0 is repeated from the front and the highest key
        // from the end.
        std::string text = "{";
        for (int i = 0; i < members; ++i) text += "\"" + key_of(i) + "\":" + std::to_string(i) + ",";
        text += "\"" + key_of(0) + "\":\"again\",\"" + key_of(members - 1) + "\":[],\"last\":null}";
        all.push_back(text);
    }
    for (const std::string& text : all) {
        SCOPED_TRACE(text);
        // An empty result means the reader declined the text, not that the text is bad.
        const auto fast = detail::parse_json_simple(text);
        std::optional<Value> slow;
        std::string error;
        try {
            slow = detail::parse_json_library(text);
        } catch (const JsonError& e) {
            error = e.what();
        }
        // The check goes one way: the fast reader may decline valid text, but must not accept text
        // the library refuses.
        if (fast) {
            ASSERT_TRUE(slow.has_value()) << "the fast reader took a text the library refuses: " << error;
            EXPECT_EQ(*fast, *slow);
            // The texts are compared as well, since 0.0 and -0.0 are equal as doubles but can
            // still be written differently.
            EXPECT_EQ(to_json(*fast), to_json(*slow));
        }
        // Whatever the fast reader leaves, parse_json reads or refuses as the library does.
        if (slow) {
            EXPECT_EQ(parse_json(text), *slow);
        } else {
            EXPECT_THROW(parse_json(text), JsonError);
        }
    }
    // A fast reader that declined everything would pass the loop above, so one ordinary text must
    // be taken.
    EXPECT_TRUE(detail::parse_json_simple(R"({"a": [1, "tūī"]})").has_value()) << "the common forms go fast";
}

TEST(JsonReaders, EveryContentFileReadsTheSameBothWays) {
    int files = 0;
    for (const auto& e : std::filesystem::recursive_directory_iterator(LBAR_CONTENT_DIR)) {
        if (!e.is_regular_file() || e.path().extension() != ".json") continue;
        std::ifstream in(e.path(), std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        SCOPED_TRACE(e.path().string());
        const auto fast = detail::parse_json_simple(text);
        // Stricter than the test above: declining a content file is a failure here. ASSERT also
        // guards the dereference below.
        ASSERT_TRUE(fast.has_value());
        EXPECT_EQ(*fast, detail::parse_json_library(text));
        ++files;
    }
    // Without a minimum, an empty or wrong folder would pass with nothing compared.
    EXPECT_GT(files, 30);
}

}  // namespace
}  // namespace lbar

/*
 * Holds parse_json_parallel to the result of parse_json on the same text: the same tree, or the
 * same error message, line and column. find_member_array looks for the named array and gives the
 * bounds of its elements, and the tests check separately which texts it accepts. Content files and
 * small handmade texts both go through expect_same_as_whole, which runs the two parsers and
 * compares their Outcomes.
 */
#include "platform/json_parallel.h"

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "platform/json.h"
#include "support/engine_fixture.h"

namespace lbar {
namespace {

namespace fs = std::filesystem;

// Holds either a value or an error. After a success the error stays empty and the place 0, 0, so
// two outcomes can be compared field by field without asking which kind they are.
struct Outcome {
    std::optional<Value> value;
    std::string error;
    int line = 0;
    int column = 0;
};

// Only JsonError is turned into an Outcome; any other exception escapes and fails the test.
template <class Parse>
Outcome outcome_of(Parse parse) {
    Outcome o;
    try {
        o.value = parse();
    } catch (const JsonError& e) {
        o.error = e.what();
        o.line = e.line();
        o.column = e.column();
    }
    return o;
}

// The parallel reading gives what parse_json gives, value or error, split or not.
void expect_same_as_whole(std::string_view text) {
    const Outcome whole = outcome_of([&] { return parse_json(text); });
    const Outcome split = outcome_of([&] { return parse_json_parallel(text, "objects", 3, 1.0); });
    EXPECT_EQ(split.value.has_value(), whole.value.has_value());
    // A mismatch in presence is already reported above; this keeps an empty optional from being
    // dereferenced.
    if (whole.value && split.value) {
        EXPECT_TRUE(*split.value == *whole.value);
    }
    EXPECT_EQ(split.error, whole.error);
    EXPECT_EQ(split.line, whole.line);
    EXPECT_EQ(split.column, whole.column);
}

std::string nested_arrays(int levels) { return std::string(static_cast<std::size_t>(levels), '[') + std::string(static_cast<std::size_t>(levels), ']'); }

TEST(JsonParallel, EveryContentFileReadsAsTheWholeDoes) {
    int split = 0;
    for (const auto& e : fs::recursive_directory_iterator(LBAR_CONTENT_DIR)) {
        if (!e.is_regular_file() || e.path().extension() != ".json") continue;
        SCOPED_TRACE(e.path().string());
        const std::string text = testing::read_file(e.path());
        if (find_member_array(text, "objects")) ++split;
        expect_same_as_whole(text);
    }
    // If the finder declined every file, the comparisons could still pass, so the count shows that
    // it accepts real ones.
    EXPECT_GT(split, 20) << "the scenes' object lists are found";
}

TEST(JsonParallel, FindsTheElementsOfTheNamedArrayOnly) {
    // Commas and brackets inside strings must not split or close the array, and the "objects"
    // nested under "after" must not be taken for the top-level one.
    const std::string text = R"( {"name": "a,[b]", "objects" : [ {"x": [1, 2]} , "s\"]," ,3 ], "after": {"objects": [9]}} )";
    const auto found = find_member_array(text, "objects");
    ASSERT_TRUE(found);
    ASSERT_EQ(found->elements.size(), 3u);
    auto piece = [&](std::size_t k) {
        // Bounds are half open, from the first character to one past the last, without the
        // surrounding spaces.
        return text.substr(found->elements[k].first, found->elements[k].second - found->elements[k].first);
    };
    EXPECT_EQ(piece(0), R"({"x": [1, 2]})");
    EXPECT_EQ(piece(1), R"("s\"],")");
    EXPECT_EQ(piece(2), "3");
    EXPECT_EQ(text[found->open], '[');
    EXPECT_EQ(text[found->close], ']');
    expect_same_as_whole(text);
}

// Texts the pieces could read otherwise than the whole are left whole; faults keep
// parse_json's text and place.
TEST(JsonParallel, TextsItMustNotSplitOrThatFailReadAsTheWholeDoes) {
    const struct {
        const char* name;
        std::string text;
        // True means only that the array was found, not that the text is valid: a fault inside an
        // element or after the array can still be there. The element on the second line checks
        // that its error is placed in the whole text, not in the piece. The last case makes 1 + 1
        // + 510 = 512 levels, which is just allowed.
        bool found;
    } cases[] = {
        {"two elements", R"({"objects": [{"a": 1}, {"b": [2, 3]}]})", true},
        {"the name twice, scalar first", R"({"objects": 5, "objects": [{"a": 1}, {"b": 2}]})", false},
        {"the name twice, array first", R"({"objects": [{"a": 1}, {"b": 2}], "objects": 5})", false},
        {"the name with an escape", R"({"obj\u0065cts": [1, 2]})", false},
        {"not an array", R"({"objects": {"a": 1, "b": 2}})", false},
        {"an empty array", R"({"objects": []})", false},
        {"an array at the top", R"([1, 2])", false},
        {"a fault in an element", "{\"objects\": [{\"a\": 1},\n {\"b\": }]}", true},
        {"an empty element", R"({"objects": [1,, 2]})", false},
        {"a trailing comma", R"({"objects": [1, 2,]})", false},
        {"a fault around the array", R"({"objects": [1, 2] "x": 1})", true},
        {"text after the object", R"({"objects": [1, 2]} x)", false},
        {"an unclosed string", R"({"objects": [1, "2]})", false},
        // 1 + 1 + 511 levels: one too deep for the whole, not for an element alone.
        {"nested past the limit in an element", R"({"objects": [1, )" + nested_arrays(511) + "]}", false},
        {"nested to the limit in an element", R"({"objects": [1, )" + nested_arrays(510) + "]}", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(find_member_array(c.text, "objects").has_value(), c.found);
        expect_same_as_whole(c.text);
    }
}

}  // namespace
}  // namespace lbar

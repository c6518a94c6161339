/*
 * Checks number_text, which turns a double or a float into a plain decimal that reads back to the
 * same value, and to_float, which narrows a double only when the result stays usable. Tables fix
 * the exact texts, and the extremes of both types are proved by parsing the text again.
 */
#include "platform/number_text.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <string>

namespace lbar {
namespace {

struct DoubleCase {
    double value;
    const char* text;
};

TEST(NumberText, DoubleTexts) {
    // Whole values end in ".0", negative zero keeps its sign, and large or small powers are
    // spelled out in full. 0.1 + 0.2 needs 17 digits because it is a different double from 0.3.
    const DoubleCase cases[] = {
        {0.1, "0.1"},
        {3.0, "3.0"},
        {-3.0, "-3.0"},
        {0.0, "0.0"},
        {-0.0, "-0.0"},
        {1e21, "1000000000000000000000.0"},
        {1e-7, "0.0000001"},
        {123.456, "123.456"},
        {0.1 + 0.2, "0.30000000000000004"},
        {-2.5e-3, "-0.0025"},
        {9007199254740993.0, "9007199254740992.0"},  // nearest double is 2^53
    };
    for (const auto& c : cases) EXPECT_EQ(number_text(c.value), c.text) << c.value;
}

struct FloatCase {
    float value;
    const char* text;
};

TEST(NumberText, FloatTextsUseFloatPrecision) {
    // Digits stop where they identify the float: 3.14159265f needs only 3.1415927, while the same
    // value widened to double would take more.
    const FloatCase cases[] = {
        {0.1f, "0.1"},
        {-7.0f, "-7.0"},
        {1.5f, "1.5"},
        {0.3f, "0.3"},
        {16777216.0f, "16777216.0"},
        {3.14159265f, "3.1415927"},
        {1e-7f, "0.0000001"},
    };
    for (const auto& c : cases) EXPECT_EQ(number_text(c.value), c.text) << c.value;
}

// Parses the text at the precision of F, without any locale, and expects it to be used up to the
// end. The checks are not fatal: after a failed parse the caller still gets a value to compare.
template <class F>
F read_back(const std::string& s) {
    F out{};
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    EXPECT_EQ(ec, std::errc()) << s;
    EXPECT_EQ(end, s.data() + s.size()) << s;
    return out;
}

// Extremes of the range: the texts are long but still read back exactly, and are plain
// decimals (no exponent).
TEST(NumberText, ExtremesRoundTripInPlainForm) {
    // The largest double has 309 digits before the point and the smallest has over 320 zeros after
    // it, so a short fixed buffer would not hold these texts.
    const double doubles[] = {std::numeric_limits<double>::max(),
                              std::numeric_limits<double>::min(),
                              std::numeric_limits<double>::denorm_min(), -1.2345678901234567e-300,
                              6.02214076e23};
    for (double d : doubles) {
        const std::string s = number_text(d);
        EXPECT_EQ(s.find_first_of("eE"), std::string::npos) << s;
        EXPECT_EQ(read_back<double>(s), d) << s;
    }
    const float floats[] = {std::numeric_limits<float>::max(), std::numeric_limits<float>::min(),
                            std::numeric_limits<float>::denorm_min(), -1.17549435e-38f};
    for (float f : floats) {
        const std::string s = number_text(f);
        EXPECT_EQ(s.find_first_of("eE"), std::string::npos) << s;
        EXPECT_EQ(read_back<float>(s), f) << s;
    }
}

TEST(NumberText, NonFinite) {
    // These words are not JSON numbers, which is why to_json writes null for such values.
    EXPECT_EQ(number_text(std::numeric_limits<double>::quiet_NaN()), "nan");
    EXPECT_EQ(number_text(std::numeric_limits<double>::infinity()), "inf");
    EXPECT_EQ(number_text(-std::numeric_limits<float>::infinity()), "-inf");
}

TEST(NumberText, ToFloatTakesWhatAFloatCanHold) {
    constexpr float kMax = std::numeric_limits<float>::max();
    constexpr float kTiny = std::numeric_limits<float>::denorm_min();
    struct Case {
        double in;
        std::optional<float> out;
    };
    // Lost precision is accepted, as with 0.1, but a change to infinity or to zero is not. The
    // upper limit lies half a step above kMax, where a tie rounds to infinity; anything below that
    // rounds down to kMax. An input of 0.0 is fine, whereas 1e-50 is refused because it is not
    // zero.
    const Case cases[] = {
        {0.1, 0.1f},
        {-1500.0, -1500.0f},
        {0.0, 0.0f},
        {static_cast<double>(kMax), kMax},
        {0x1.fffffefffffffp127, kMax},  // just below half a step above the largest: rounds down
        {0x1.ffffffp127, std::nullopt},  // half a step above: rounds to infinity
        {1e39, std::nullopt},
        {-1e39, std::nullopt},
        {static_cast<double>(kTiny), kTiny},
        {1e-50, std::nullopt},  // would read back as 0
        {std::numeric_limits<double>::infinity(), std::nullopt},
        {std::numeric_limits<double>::quiet_NaN(), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        // Compares the optionals themselves, so an empty result is kept apart from one that holds
        // 0.
        EXPECT_EQ(to_float(c.in), c.out);
    }
}

}  // namespace
}  // namespace lbar

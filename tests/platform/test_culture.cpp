/*
 * Pins down how Culture turns locale names into separators, text into numbers and numbers into
 * text. Most tests are tables: a row names a locale and an input, the body obtains the culture
 * through from_name and compares the result exactly, signs of zero included. Parsing is covered in
 * its lenient default form, in the stricter decimal form, with bounds and for whole numbers, where
 * an empty optional stands for refused text. Formatting is covered in its shortest form and with a
 * fixed number of decimals, and a round trip ties the shortest form back to parsing.
 */
#include "platform/culture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>

namespace lbar {
namespace {

// locale is the name asked for and name the one the culture then reports. They differ when the
// spelling is normalised or the language is unknown.
struct SeparatorCase {
    const char* locale;
    const char* name;
    // Separators are strings, not single characters: U+202F, the French group separator, takes
    // three bytes in UTF-8.
    const char* decimal;
    const char* group;
    const char* currency;
};

TEST(Culture, FromNameKnownCultures) {
    // Spelling is normalised, so "de_de" reports "de-DE" and "de_DE.UTF-8" loses its encoding
    // suffix. A region without its own entry keeps its name and takes the values of its language,
    // as "de-LU" does. An unknown language does not keep its name: "xx-YY" reports "invariant".
    const SeparatorCase cases[] = {
        {"en-US", "en-US", ".", ",", "$"},
        {"en-GB", "en-GB", ".", ",", "\u00A3"},
        {"de-DE", "de-DE", ",", ".", "\u20AC"},
        {"de-CH", "de-CH", ".", "\u2019", "CHF"},
        {"fr-FR", "fr-FR", ",", "\u202F", "\u20AC"},
        {"es-ES", "es-ES", ",", ".", "\u20AC"},
        {"it-IT", "it-IT", ",", ".", "\u20AC"},
        {"nl-NL", "nl-NL", ",", ".", "\u20AC"},
        {"pt-BR", "pt-BR", ",", ".", "R$"},
        {"ru-RU", "ru-RU", ",", "\u00A0", "\u20BD"},
        {"sv-SE", "sv-SE", ",", "\u00A0", "kr"},
        {"pl-PL", "pl-PL", ",", "\u00A0", "z\u0142"},
        {"ja-JP", "ja-JP", ".", ",", "\u00A5"},
        {"zh-CN", "zh-CN", ".", ",", "\u00A5"},
        // Language-only names, other spellings, unlisted regions of known languages.
        {"de", "de", ",", ".", "\u20AC"},
        {"fr", "fr", ",", "\u202F", "\u20AC"},
        {"de_de", "de-DE", ",", ".", "\u20AC"},
        {"de_DE.UTF-8", "de-DE", ",", ".", "\u20AC"},
        {"de-LU", "de-LU", ",", ".", "\u20AC"},
        {"zh-Hans-CN", "zh-Hans-CN", ".", ",", "\u00A5"},
        // Unknown and invariant names.
        {"xx-YY", "invariant", ".", ",", "\u00A4"},
        {"invariant", "invariant", ".", ",", "\u00A4"},
        {"", "invariant", ".", ",", "\u00A4"},
    };
    for (const auto& c : cases) {
        const Culture culture = Culture::from_name(c.locale);
        EXPECT_EQ(culture.name, c.name) << c.locale;
        EXPECT_EQ(culture.decimal_separator, c.decimal) << c.locale;
        EXPECT_EQ(culture.group_separator, c.group) << c.locale;
        EXPECT_EQ(culture.currency_symbol, c.currency) << c.locale;
        // Holds for Swedish too, although the parser also takes U+2212 as a minus sign there.
        EXPECT_EQ(culture.negative_sign, "-") << c.locale;
    }
}

struct ParseCase {
    const char* locale;
    const char* text;
    // Empty when the text must be refused.
    std::optional<double> expected;
};

// Names the case in test listings instead of a dump of its bytes.
void PrintTo(const ParseCase& c, std::ostream* os) {
    *os << c.locale << " \"";
    // Tabs and line breaks are written as escapes so that a case stays on one line in the listing.
    for (const char* p = c.text; *p; ++p) {
        if (*p == '\t') *os << "\\t";
        else if (*p == '\n') *os << "\\n";
        else *os << *p;
    }
    *os << '"';
}

// One body serves both the accepted and the rejected table. Whether expected holds a value decides
// which check runs.
class CultureParse : public testing::TestWithParam<ParseCase> {};

TEST_P(CultureParse, Double) {
    const ParseCase& c = GetParam();
    const auto got = Culture::from_name(c.locale).parse_double(c.text);
    if (!c.expected) {
        // Reading *got here is sound because the message is only built when the check fails, which
        // means got has a value.
        EXPECT_FALSE(got.has_value()) << "parsed as " << *got;
    } else {
        // Has to be ASSERT: it leaves the test before the lines below read an empty optional.
        ASSERT_TRUE(got.has_value());
        EXPECT_EQ(*got, *c.expected);
        // -0.0 == 0.0 is true, so equality alone would miss a lost sign in "-0" and "-1e-400".
        EXPECT_EQ(std::signbit(*got), std::signbit(*c.expected));
    }
}

const std::optional<double> none;

// Group separators are dropped without checking group sizes, so "1,5" is 15 in en-US. In de-DE,
// "-1.234.567,891" loses its points and the comma becomes the decimal point, giving -1234567.891.
// A sign may lead or trail, parentheses negate, and the currency symbol may stand on either side.
// Swiss text takes both apostrophes, and French text takes U+202F, U+00A0 and a plain space.
// Values too large become infinity and values too small become a zero that keeps its sign, rather
// than being refused.
INSTANTIATE_TEST_SUITE_P(
    Accepted, CultureParse,
    testing::Values(
        ParseCase{"en-US", "1.5", 1.5}, ParseCase{"en-US", "  42  ", 42.0},
        ParseCase{"en-US", "\t-3.25\n", -3.25}, ParseCase{"en-US", "+7", 7.0},
        ParseCase{"en-US", "7-", -7.0}, ParseCase{"en-US", "7+", 7.0},
        ParseCase{"en-US", "(12.5)", -12.5}, ParseCase{"en-US", "1,234,567.89", 1234567.89},
        ParseCase{"en-US", "1,5", 15.0},  // a group separator, as in the platform's parser
        ParseCase{"en-US", ".5", 0.5}, ParseCase{"en-US", "5.", 5.0},
        ParseCase{"en-US", "1e3", 1000.0}, ParseCase{"en-US", "1.5E-3", 0.0015},
        ParseCase{"en-US", "-2.5e+2", -250.0}, ParseCase{"en-US", "$1,234.50", 1234.5},
        ParseCase{"en-US", "-$5", -5.0}, ParseCase{"en-US", "$-5", -5.0},
        ParseCase{"en-US", "($5.25)", -5.25}, ParseCase{"en-US", "5 $", 5.0},
        ParseCase{"en-US", "-0", -0.0}, ParseCase{"en-US", "000123.4500", 123.45},
        ParseCase{"en-US", "0.1", 0.1}, ParseCase{"en-US", "0.30000000000000004", 0.30000000000000004},
        ParseCase{"en-US", "1e400", std::numeric_limits<double>::infinity()},
        ParseCase{"en-US", "-1e-400", -0.0},
        ParseCase{"en-US", " Infinity ", std::numeric_limits<double>::infinity()},
        ParseCase{"en-US", "-Infinity", -std::numeric_limits<double>::infinity()},
        ParseCase{"en-GB", "\u00A31,000.5", 1000.5},
        ParseCase{"de-DE", "1,5", 1.5}, ParseCase{"de-DE", "1.500", 1500.0},
        ParseCase{"de-DE", "1.5", 15.0},  // never 1.5: "." groups digits here
        ParseCase{"de-DE", "-1.234.567,891", -1234567.891},
        ParseCase{"de-DE", "1,5 \u20AC", 1.5}, ParseCase{"de-DE", "1,5\u20AC", 1.5},
        ParseCase{"de-DE", "\u20AC 3", 3.0}, ParseCase{"de-DE", "2,5e3", 2500.0},
        ParseCase{"de-CH", "1\u2019234.5", 1234.5}, ParseCase{"de-CH", "1'234.5", 1234.5},
        ParseCase{"de-CH", "CHF 12.50", 12.5}, ParseCase{"de-CH", "12.50 CHF", 12.5},
        ParseCase{"fr-FR", "1\u202F234,5", 1234.5}, ParseCase{"fr-FR", "1\u00A0234,5", 1234.5},
        ParseCase{"fr-FR", "1 234,5", 1234.5}, ParseCase{"fr-FR", "1 234,50 \u20AC", 1234.5},
        ParseCase{"fr-FR", "1 234,50\u00A0\u20AC", 1234.5}, ParseCase{"fr-FR", "-0,5", -0.5},
        ParseCase{"es-ES", "1.234,5", 1234.5}, ParseCase{"it-IT", "(3,5)", -3.5},
        ParseCase{"nl-NL", "\u20AC 1.000,25", 1000.25}, ParseCase{"pt-BR", "R$ 1.234,56", 1234.56},
        ParseCase{"pt-BR", "R$1,5", 1.5}, ParseCase{"ru-RU", "1\u00A0000,5 \u20BD", 1000.5},
        ParseCase{"sv-SE", "12,5 kr", 12.5}, ParseCase{"sv-SE", "\u22121,5", -1.5},
        ParseCase{"pl-PL", "1 000,99 z\u0142", 1000.99}, ParseCase{"ja-JP", "\u00A51,000", 1000.0},
        ParseCase{"zh-CN", "-\u00A52.5", -2.5}, ParseCase{"invariant", "1,000.25", 1000.25}));

// A group separator needs a digit before it, another after it and a place left of the decimal
// separator, which rules out ",5", "1,", "1,,5" and "1.5,3". One sign is the limit, and
// parentheses count as one, so "(-1)" fails. An exponent mark needs digits. Separators and symbols
// of other cultures are refused: "1.5" fails in fr-FR, where the point has no role, and the euro
// sign fails in en-US.
INSTANTIATE_TEST_SUITE_P(
    Rejected, CultureParse,
    testing::Values(
        ParseCase{"en-US", "", none}, ParseCase{"en-US", "   ", none}, ParseCase{"en-US", ".", none},
        ParseCase{"en-US", "-", none}, ParseCase{"en-US", "1.2.3", none},
        ParseCase{"en-US", "1.5.", none}, ParseCase{"en-US", "abc", none},
        ParseCase{"en-US", "12a", none}, ParseCase{"en-US", "0x10", none},
        ParseCase{"en-US", "1 2", none}, ParseCase{"en-US", "--1", none},
        ParseCase{"en-US", "-1-", none}, ParseCase{"en-US", "+-1", none},
        ParseCase{"en-US", "(1", none}, ParseCase{"en-US", "1)", none},
        ParseCase{"en-US", "(-1)", none}, ParseCase{"en-US", "1e", none},
        ParseCase{"en-US", "1e+", none}, ParseCase{"en-US", "e5", none},
        ParseCase{"en-US", ",5", none}, ParseCase{"en-US", "1,", none},
        ParseCase{"en-US", "1,,5", none}, ParseCase{"en-US", "1.5,3", none},
        ParseCase{"en-US", "$$1", none}, ParseCase{"en-US", "$1$", none},
        ParseCase{"en-US", "\u20AC1", none}, ParseCase{"en-US", "- 1", none},
        ParseCase{"en-US", "Infinit", none}, ParseCase{"de-DE", "1,5,5", none},
        ParseCase{"de-DE", "1,5.3", none}, ParseCase{"de-DE", "$5", none},
        ParseCase{"fr-FR", "1.5", none}, ParseCase{"fr-FR", "1,5,", none},
        ParseCase{"de-CH", "1,5", none}, ParseCase{"pt-BR", "R$", none}));

TEST(Culture, ParseSpecialValues) {
    const Culture en = Culture::from_name("en-US");
    ASSERT_TRUE(en.parse_double(" NaN ").has_value());
    // NaN is unequal to itself, so an equality check could never pass here.
    EXPECT_TRUE(std::isnan(*en.parse_double("NaN")));
    // The lower-case spelling is taken as well, although format writes "Infinity".
    EXPECT_EQ(en.parse_double("infinity"), std::numeric_limits<double>::infinity());
    EXPECT_EQ(en.parse_float("-Infinity"), -std::numeric_limits<float>::infinity());
}

TEST(Culture, ParseIsCorrectlyRoundedForLongTexts) {
    const Culture en = Culture::from_name("en-US");
    // 2^-1074 in full and just below/above half of it.
    EXPECT_EQ(en.parse_double("4.9406564584124654e-324"), std::numeric_limits<double>::denorm_min());
    // The largest finite double: an error of one step upwards in rounding would turn it into
    // infinity.
    EXPECT_EQ(en.parse_double("1.7976931348623157e308"), std::numeric_limits<double>::max());
    // Many digits and a large written exponent that cancel out.
    EXPECT_EQ(en.parse_double("0.000000000000000000000000000000000000000000000000001e51"), 1.0);
    // Neither 1e30 nor 1e-30 is exact as a double, so multiplying two rounded values could miss
    // 1.0. Digits and exponent have to be combined before rounding.
    EXPECT_EQ(en.parse_double("1000000000000000000000000000000e-30"), 1.0);
    // The written exponent does not fit a signed 64-bit integer. If it wrapped around while being
    // read, the result could be any size instead of zero here and infinity below.
    EXPECT_EQ(en.parse_double("1e-99999999999999999999"), 0.0);
    EXPECT_EQ(en.parse_double("1e99999999999999999999"), std::numeric_limits<double>::infinity());
}

TEST(Culture, ParseFloatRoundsOnceFromTheText) {
    const Culture en = Culture::from_name("en-US");
    // Just above the midpoint between 1 and the next float; through double it would land
    // on the midpoint exactly and round down to 1.
    const char* text = "1.000000059604644775390625000000001";
    EXPECT_EQ(en.parse_float(text), std::nextafter(1.0f, 2.0f));
    // The final digit lies far below a double's step near 1, about 2.2e-16, so the double is
    // exactly 1 + 2^-24. That is a tie between two floats, and the even one, 1.0, wins. This is
    // why parse_float must not go through parse_double.
    EXPECT_EQ(static_cast<float>(*en.parse_double(text)), 1.0f);
    EXPECT_EQ(en.parse_float("2,5"), 25.0f);
    EXPECT_EQ(Culture::from_name("de-DE").parse_float("0,1"), 0.1f);
    // A double would hold 1e39, but the largest float is about 3.4e38, so the float result
    // overflows to infinity.
    EXPECT_EQ(en.parse_float("1e39"), std::numeric_limits<float>::infinity());
    EXPECT_EQ(en.parse_float("x"), std::nullopt);
}

// One value with the text expected from en-US and from de-DE, which differ only in the decimal
// separator.
struct FormatCase {
    double value;
    const char* en;
    const char* de;
};

TEST(Culture, FormatDouble) {
    // The text has the fewest digits that still read back as the same value. Large values turn to
    // exponent form at 1e15, as 1e14 is still written out, but 1234567890123456 stays plain
    // because all 16 of its digits are needed. Small values turn between 0.0001 and 0.00001. The
    // exponent carries a sign and at least two digits, as in "1E-05".
    const FormatCase cases[] = {
        {3.0, "3", "3"},
        {-3.0, "-3", "-3"},
        {0.0, "0", "0"},
        {-0.0, "-0", "-0"},
        {1.5, "1.5", "1,5"},
        {-60.0, "-60", "-60"},
        {0.1 + 0.2, "0.30000000000000004", "0,30000000000000004"},
        {52.520008, "52.520008", "52,520008"},
        {1234567.25, "1234567.25", "1234567,25"},  // no group separators
        {1e14, "100000000000000", "100000000000000"},
        {123456789012345.0, "123456789012345", "123456789012345"},
        {1234567890123456.0, "1234567890123456", "1234567890123456"},  // all digits needed
        {1e15, "1E+15", "1E+15"},
        {1.5e20, "1.5E+20", "1,5E+20"},
        {1e300, "1E+300", "1E+300"},
        {0.0001, "0.0001", "0,0001"},
        {0.00001, "1E-05", "1E-05"},
        {1.5e-6, "1.5E-06", "1,5E-06"},
        {-2.5e-10, "-2.5E-10", "-2,5E-10"},
        {std::numeric_limits<double>::quiet_NaN(), "NaN", "NaN"},
        {std::numeric_limits<double>::infinity(), "Infinity", "Infinity"},
        {-std::numeric_limits<double>::infinity(), "-Infinity", "-Infinity"},
    };
    const Culture en = Culture::from_name("en-US");
    const Culture de = Culture::from_name("de-DE");
    for (const auto& c : cases) {
        EXPECT_EQ(en.format(c.value), c.en) << c.value;
        EXPECT_EQ(de.format(c.value), c.de) << c.value;
    }
}

TEST(Culture, FormatFloatAtFloatPrecision) {
    const Culture en = Culture::from_name("en-US");
    // Widened to double, 0.1f is 0.10000000149..., so formatting it as a double would print digits
    // that the float does not need.
    EXPECT_EQ(en.format(0.1f), "0.1");
    EXPECT_EQ(en.format(-7.0f), "-7");
    EXPECT_EQ(en.format(1234567.0f), "1234567");
    EXPECT_EQ(en.format(16777216.0f), "16777216");
    // Floats turn to exponent form much earlier than doubles. 1e7f already does, while 16777216
    // above needs all eight digits and stays plain.
    EXPECT_EQ(en.format(1e7f), "1E+07");
    EXPECT_EQ(en.format(3.4028235e38f), "3.4028235E+38");
    EXPECT_EQ(en.format(1e-5f), "1E-05");
    EXPECT_EQ(Culture::from_name("fr-FR").format(2.5f), "2,5");
}

// What a culture writes, it reads back to the same value.
TEST(Culture, FormatThenParseRoundTrips) {
    // Chosen to pass through both notations: 1e15 and 1.5e-6 are written with an exponent,
    // 52.520008 without. The two limits test the ends of the range, and -0.0 tests the sign.
    const double values[] = {0.1, -1234.5678, 1e15, 1.5e-6, 52.520008, 13.404954, -0.0,
                             std::numeric_limits<double>::max(),
                             std::numeric_limits<double>::denorm_min()};
    // format writes no group separators, so within this list only the decimal separator can make
    // the texts differ.
    for (const char* locale : {"en-US", "de-DE", "de-CH", "fr-FR", "ru-RU", "invariant"}) {
        const Culture c = Culture::from_name(locale);
        for (double v : values) {
            const auto back = c.parse_double(c.format(v));
            ASSERT_TRUE(back.has_value()) << locale << " " << c.format(v);
            // Exact equality is intended, because the shortest text is defined by reading back to
            // the same value.
            EXPECT_EQ(*back, v) << locale << " " << c.format(v);
            EXPECT_EQ(std::signbit(*back), std::signbit(v));
        }
        EXPECT_EQ(c.parse_float(c.format(0.3f)), 0.3f) << locale;
    }
}

TEST(Culture, ParseWithinBoundsRefusesWhatCannotBeStoredAndReadBack) {
    const Culture en = Culture::from_name("en-US");
    const Culture de = Culture::from_name("de-DE");
    // The lower bound used below is -fmax. numeric_limits<float>::min() would be wrong there,
    // being the smallest positive normal value.
    constexpr float fmax = std::numeric_limits<float>::max();
    struct Case {
        const Culture* culture;
        const char* text;
        std::optional<float> want;
    };
    // "1e39" parses to infinity, which lies outside the bounds, while "1e-50" shrinks to 0 and is
    // accepted. NaN needs care in any range check: it compares false with both bounds, so a test
    // that only asks whether the value is below or above them would let it pass.
    for (const Case c : {Case{&en, "1e39", std::nullopt}, Case{&en, "-1e39", std::nullopt},
                         Case{&en, "Infinity", std::nullopt}, Case{&en, "NaN", std::nullopt},
                         Case{&en, "3.4028235e38", fmax}, Case{&en, "1e-50", 0.0f},
                         Case{&de, "2,5", 2.5f}, Case{&en, "x", std::nullopt}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.culture->parse_float_in(c.text, -fmax, fmax), c.want);
    }
    // A latitude with a point in a comma culture: the point groups digits there.
    EXPECT_EQ(de.parse_double("48.855775"), 48855775.0);
    // The misread value 48855775 is far outside -90 to 90, so the bounds turn a silent error into
    // a refusal. A misreading that happened to land inside them would still be accepted.
    EXPECT_EQ(de.parse_double_in("48.855775", -90, 90), std::nullopt);
    EXPECT_EQ(de.parse_double_in("48,855775", -90, 90), 48.855775);
    EXPECT_EQ(en.parse_double_in("90", -90, 90), 90.0) << "bounds are inside";
    // Only 0.0000001 below the limit, so the comparison must not allow a tolerance.
    EXPECT_EQ(en.parse_double_in("-90.0000001", -90, 90), std::nullopt);
    EXPECT_EQ(en.parse_double_in("NaN", -90, 90), std::nullopt);
}

// Decimal forms only: what a host or a person types as a plain number, without the
// accounting forms that "any number style" also takes.
TEST(Culture, DecimalFormsTakeSignSeparatorsAndExponentOnly) {
    struct Case {
        const char* locale;
        const char* text;
        std::optional<double> value;
    };
    // " -2.5e1 " is trimmed, read as -2.5 and scaled by ten to -25. Group separators remain
    // allowed, but the sign may only lead, so "20-" fails. Parentheses, currency symbols and the
    // words NaN and Infinity are refused as well.
    const Case cases[] = {
        {"en-US", " -2.5e1 ", -25.0}, {"en-US", "+1,000.5", 1000.5}, {"en-US", "20", 20.0},
        {"de-DE", "1.234,5", 1234.5}, {"en-US", "(20)", std::nullopt}, {"en-US", "$20", std::nullopt},
        {"en-US", "20$", std::nullopt}, {"en-US", "20-", std::nullopt}, {"en-US", "NaN", std::nullopt},
        {"en-US", "-Infinity", std::nullopt}, {"de-DE", "20 \u20AC", std::nullopt},
    };
    for (const Case& c : cases) {
        const Culture culture = Culture::from_name(c.locale);
        EXPECT_EQ(culture.parse_double(c.text, Culture::Forms::Decimal), c.value) << c.locale << " " << c.text;
    }
    // The same texts that "any number style" takes.
    EXPECT_EQ(Culture::from_name("en-US").parse_double("(20)"), -20.0);
    // Refusing the word Infinity does not guarantee a finite result: digits that overflow still
    // give infinity in this form.
    EXPECT_EQ(Culture::from_name("en-US").parse_float("1e39", Culture::Forms::Decimal),
              std::numeric_limits<float>::infinity())
        << "the range is the caller's to check";
}

TEST(CultureWholeNumbers, OnlySignAndDigitsWithinAThirtyTwoBitInteger) {
    struct Case {
        const char* text;
        std::optional<int> value;
    };
    // The limits are tested from both sides: 2147483647 is taken, and 2147483648 is refused rather
    // than wrapped. "1,000" fails although the comma groups digits in en-US. The lowest value is
    // written as a subtraction because -2147483648 in C++ negates 2147483648, which does not fit a
    // 32-bit int.
    const Case cases[] = {
        {"7", 7},           {" 10 ", 10},        {"+8", 8},          {"-3", -3},
        {"007", 7},         {"2147483647", 2147483647},              {"-2147483648", -2147483647 - 1},
        {"2147483648", std::nullopt},            {"99999999999999999999", std::nullopt},
        {"", std::nullopt}, {"-", std::nullopt}, {"7.0", std::nullopt}, {"1e1", std::nullopt},
        {"1,000", std::nullopt},                 {"seven", std::nullopt}, {"7/10", std::nullopt},
    };
    const Culture culture = Culture::from_name("en-US");
    for (const Case& c : cases) EXPECT_EQ(culture.parse_int(c.text), c.value) << "\"" << c.text << "\"";
}

}  // namespace
}  // namespace lbar

namespace lbar {
namespace {

TEST(CultureFixed, ExactlyTheDigitsAskedForWithTheCulturesSeparator) {
    struct Case {
        const char* locale;
        double value;
        // The number of digits after the separator. With 0 the separator is left out too, so 7.0
        // gives "7".
        int decimals;
        const char* text;
    };
    // Short values are padded, so 2.5 becomes "2.50", and long ones are rounded: 10.004999 goes
    // down to "10.00" and 10.005001 up to "10.01". A negative value that rounds to zero keeps its
    // sign, as -0.001 gives "-0.00". No group separators are written, so the German "-1,000" is
    // minus one with three decimals. Infinity and NaN ignore the digit count.
    const Case cases[] = {
        {"en-US", 2.5, 2, "2.50"},
        {"en-US", 10.004999, 2, "10.00"},
        {"en-US", 10.005001, 2, "10.01"},
        {"en-US", -3.14159, 2, "-3.14"},
        {"en-US", -0.001, 2, "-0.00"},
        {"en-US", 1234567.891, 2, "1234567.89"},
        {"en-US", 7.0, 0, "7"},
        {"de-DE", 12.5, 2, "12,50"},
        {"de-DE", -1.0, 3, "-1,000"},
        {"invariant", 12.5, 2, "12.50"},
        {"en-US", std::numeric_limits<double>::infinity(), 2, "Infinity"},
        {"en-US", std::numeric_limits<double>::quiet_NaN(), 2, "NaN"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Culture::from_name(c.locale).format_fixed(c.value, c.decimals), c.text) << c.locale << " " << c.value;
    // A float's exact value decides, not its shortest text.
    EXPECT_EQ(Culture::invariant().format_fixed(0.1f, 2), "0.10");
    // The shortest text of this float is "2.675", a tie that could round up to 2.68. The stored
    // value lies just below the tie and therefore goes down.
    EXPECT_EQ(Culture::invariant().format_fixed(2.675f, 2), "2.67") << "2.675f is 2.67499995...";
}

}  // namespace
}  // namespace lbar

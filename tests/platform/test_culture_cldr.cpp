// Cultures against ICU's own data and formatting: what CLDR says a locale writes, the
// culture writes and reads back.
#include <gtest/gtest.h>
#include <unicode/dcfmtsym.h>
#include <unicode/decimfmt.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <memory>
#include <string>

#include "platform/cldr_numbers.h"
#include "platform/culture.h"

namespace lbar {
namespace {

std::string utf8(const icu::UnicodeString& s) {
    std::string out;
    s.toUTF8String(out);
    return out;
}

icu::Locale icu_locale(const char* tag) {
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale l = icu::Locale::forLanguageTag(tag, status);
    EXPECT_TRUE(U_SUCCESS(status)) << tag;
    return l;
}

// ICU's text of v with exactly `decimals` fraction digits, grouped or not.
std::string icu_text(const char* tag, double v, int decimals, bool grouped) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::NumberFormat> f(icu::NumberFormat::createInstance(icu_locale(tag), status));
    EXPECT_TRUE(U_SUCCESS(status)) << tag;
    f->setMinimumFractionDigits(decimals);
    f->setMaximumFractionDigits(decimals);
    f->setGroupingUsed(grouped);
    icu::UnicodeString out;
    f->format(v, out);
    return utf8(out);
}

struct TableCase {
    const char* locale;
    const char* decimal;
    const char* group;
    const char* currency;
    // Where ICU has it differently, the earlier writing is kept: stored texts stay readable.
    const char* icu_currency = nullptr;
    const char* icu_minus = nullptr;
};

// The 33 cultures numbers were read by before CLDR: the same separators, currency and
// minus sign as then, and where ICU agrees with them.
TEST(CultureCldr, TheEarlierCulturesReadAsBeforeAndAsIcuHasThem) {
    const TableCase cases[] = {
        {"en-US", ".", ",", "$"},
        {"en-GB", ".", ",", "\u00A3"},
        {"en-CA", ".", ",", "$"},
        {"en-AU", ".", ",", "$"},
        {"en-IE", ".", ",", "\u20AC"},
        {"en-IN", ".", ",", "\u20B9"},
        {"de-DE", ",", ".", "\u20AC"},
        {"de-AT", ",", "\u00A0", "\u20AC"},
        {"de-CH", ".", "\u2019", "CHF"},
        {"fr-FR", ",", "\u202F", "\u20AC"},
        {"fr-BE", ",", "\u202F", "\u20AC"},
        {"fr-CA", ",", "\u00A0", "$"},
        {"fr-CH", ",", "\u202F", "CHF"},
        {"es-ES", ",", ".", "\u20AC"},
        {"es-MX", ".", ",", "$"},
        {"it-IT", ",", ".", "\u20AC"},
        {"it-CH", ".", "\u2019", "CHF"},
        {"nl-NL", ",", ".", "\u20AC"},
        {"nl-BE", ",", ".", "\u20AC"},
        {"pt-BR", ",", ".", "R$"},
        {"pt-PT", ",", "\u00A0", "\u20AC"},
        {"ru-RU", ",", "\u00A0", "\u20BD"},
        {"uk-UA", ",", "\u00A0", "\u20B4"},
        {"sv-SE", ",", "\u00A0", "kr", nullptr, "\u2212"},
        {"nb-NO", ",", "\u00A0", "kr", nullptr, "\u2212"},
        {"da-DK", ",", ".", "kr."},
        {"fi-FI", ",", "\u00A0", "\u20AC", nullptr, "\u2212"},
        {"pl-PL", ",", "\u00A0", "z\u0142"},
        {"cs-CZ", ",", "\u00A0", "K\u010D"},
        {"tr-TR", ",", ".", "\u20BA"},
        {"ja-JP", ".", ",", "\u00A5", "\uFFE5"},
        {"zh-CN", ".", ",", "\u00A5"},
        {"ko-KR", ".", ",", "\u20A9"},
    };
    using S = icu::DecimalFormatSymbols;
    for (const auto& c : cases) {
        const Culture culture = Culture::from_name(c.locale);
        EXPECT_EQ(culture.name, c.locale);
        EXPECT_EQ(culture.decimal_separator, c.decimal) << c.locale;
        EXPECT_EQ(culture.group_separator, c.group) << c.locale;
        EXPECT_EQ(culture.currency_symbol, c.currency) << c.locale;
        EXPECT_EQ(culture.negative_sign, "-") << c.locale;

        UErrorCode status = U_ZERO_ERROR;
        const S icu(icu_locale(c.locale), status);
        ASSERT_TRUE(U_SUCCESS(status)) << c.locale;
        EXPECT_EQ(utf8(icu.getSymbol(S::kDecimalSeparatorSymbol)), c.decimal) << c.locale;
        EXPECT_EQ(utf8(icu.getSymbol(S::kGroupingSeparatorSymbol)), c.group) << c.locale;
        EXPECT_EQ(utf8(icu.getSymbol(S::kCurrencySymbol)), c.icu_currency ? c.icu_currency : c.currency) << c.locale;
        EXPECT_EQ(utf8(icu.getSymbol(S::kMinusSignSymbol)), c.icu_minus ? c.icu_minus : "-") << c.locale;
    }
}

// Locales of every continent and script, with their own digits where CLDR gives them
// (Arabic-Indic, Persian, Devanagari, Bengali, Myanmar ...), the earlier ones among them.
const char* const kLocales[] = {
    "en-US", "en-GB", "en-IN", "en-ZA", "en-NG", "de-DE", "de-AT", "de-CH", "de-LI", "fr-FR",
    "fr-CA", "fr-CH", "fr-MA", "es-ES", "es-MX", "es-AR", "es-CO", "es-CL", "it-IT", "nl-NL",
    "pt-BR", "pt-PT", "pt-AO", "ru-RU", "uk-UA", "be-BY", "da-DK", "pl-PL", "cs-CZ", "tr-TR",
    "ja-JP", "zh-CN", "zh-TW", "zh-HK", "ko-KR", "el-GR", "hu-HU", "ro-RO", "id-ID", "vi-VN",
    "is-IS", "hr-HR", "sk-SK", "bg-BG", "sr-RS", "sl-SI", "bs-BA", "mk-MK", "sq-AL", "lt-LT",
    "lv-LV", "et-EE", "ca-ES", "eu-ES", "gl-ES", "ga-IE", "cy-GB", "ar-EG", "ar-SA", "ar-MA",
    "he-IL", "fa-IR", "ur-PK", "hi-IN", "bn-BD", "mr-IN", "ta-IN", "ne-NP", "si-LK", "th-TH",
    "km-KH", "lo-LA", "my-MM", "ms-MY", "fil-PH", "sw-KE", "af-ZA", "zu-ZA", "am-ET", "ka-GE",
    "hy-AM", "az-AZ", "kk-KZ", "uz-UZ", "mn-MN",
};

// Grouped and plain texts as ICU writes them (its digits as ASCII) and reads of ICU's
// own texts, digits of the locale's script included.
TEST(CultureCldr, FormatsAndReadsAsIcuWritesInEveryLocale) {
    const double values[] = {-1234567.891, 1234.5, 98765.4321, 0.25, -7.0, 12345678901.0};
    for (const char* tag : kLocales) {
        const Culture c = Culture::from_name(tag);
        ASSERT_NE(c.name, "invariant") << tag;
        for (const double v : values) {
            const std::string grouped = icu_text(tag, v, 2, true);
            const std::string plain = icu_text(tag, v, 2, false);
            EXPECT_EQ(c.format_grouped(v, 2), cldr::ascii_digits(grouped)) << tag << " " << v;
            EXPECT_EQ(c.format_fixed(v, 2), cldr::ascii_digits(plain)) << tag << " " << v;
            const double rounded = *Culture::invariant().parse_double(Culture::invariant().format_fixed(v, 2));
            EXPECT_EQ(c.parse_double(grouped), rounded) << tag << " " << grouped;
            EXPECT_EQ(c.parse_double(plain), rounded) << tag << " " << plain;
        }
    }
}

TEST(CultureCldr, ACommaIsTheDecimalSeparatorWhereThePhoneWritesOne) {
    struct Case {
        const char* locale;
        const char* text;
        double value;
    };
    const Case cases[] = {
        {"el-GR", "1,5", 1.5},
        {"hu-HU", "1,5", 1.5},
        {"hu-HU", "1 234,5", 1234.5},
        {"ro-RO", "-0,25", -0.25},
        {"id-ID", "48,855775", 48.855775},
        {"ar-EG", "1,5", 1.5},                     // as typed on an Arabic keyboard
        {"ar-EG", "\u0661\u066B\u0665", 1.5},      // Arabic-Indic digits and separator
        {"ar-EG", "\u0661\u066C\u0662\u0663\u0664", 1234.0},
        {"hi-IN", "12,34,567.5", 1234567.5},
        {"fa-IR", "\u06F1\u066B\u06F5", 1.5},      // Persian digits
        {"ja-JP", "\uFF11\uFF12.5", 12.5},         // full-width digits from a Japanese keyboard
    };
    for (const auto& c : cases) EXPECT_EQ(Culture::from_name(c.locale).parse_double(c.text), c.value) << c.locale << " " << c.text;
    EXPECT_EQ(Culture::from_name("ar-EG").parse_int("\u0664\u0662"), 42);
}

TEST(CultureCldr, AnUnknownNameIsFoundNowhereAndReadsAsTheInvariantCulture) {
    for (const char* name : {"xx-YY", "klingon", "q1-??"}) {
        EXPECT_FALSE(Culture::find(name).has_value()) << name;
        EXPECT_EQ(Culture::from_name(name).name, "invariant") << name;
    }
    // A language CLDR knows in a region it has no own data for reads like the language.
    const auto de_jp = Culture::find("de-JP");
    ASSERT_TRUE(de_jp.has_value());
    EXPECT_EQ(de_jp->decimal_separator, ",");
    EXPECT_EQ(Culture::from_name("el").decimal_separator, ",");
}

TEST(CultureCldr, GroupingFollowsTheCulture) {
    EXPECT_EQ(Culture::from_name("en-US").format_grouped(1234567.5, 2), "1,234,567.50");
    EXPECT_EQ(Culture::from_name("en-IN").format_grouped(1234567.5, 0), "12,34,568");
    Culture two_digit_minimum = Culture::from_name("es-ES");
    two_digit_minimum.minimum_grouping = 2;
    EXPECT_EQ(two_digit_minimum.format_grouped(1234.5, 1), "1234,5");
    EXPECT_EQ(two_digit_minimum.format_grouped(12345.5, 1), "12.345,5");
    EXPECT_EQ(Culture::from_name("de-DE").format_grouped(-999.0, 0), "-999");
    EXPECT_EQ(Culture::invariant().format_grouped(-1234.5, 1), "-1,234.5");
}

}  // namespace
}  // namespace lbar

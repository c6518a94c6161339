// Number texts by the phone's locale: any text parses or is refused, and a number
// written in a locale's form reads back in it.
#include <fuzzer/FuzzedDataProvider.h>

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <string>

#include "fuzz/fuzz_support.h"
#include "platform/culture.h"
#include "platform/number_text.h"

namespace {

using lbar::Culture;
using lbar::fuzz::property_failed;

// Locales with each kind of separator (point, comma, no-break spaces, an apostrophe)
// and of currency, and names the table lacks.
constexpr std::array<const char*, 14> kLocales{"en-US", "de-DE", "de-AT", "de-CH", "fr-FR", "fr-CA", "ru-RU",
                                               "pt-BR", "da-DK", "pl-PL", "ja-JP", "de", "xx-YY", ""};

// Checks two written forms of one number: the locale's own, and the plain one that std::from_chars
// reads. T is float or double, and each is read back by the parser of its own width.
template <class T>
void check_round_trip(const Culture& culture, T v) {
    // Formatting comes before the finite check, so NaN and infinities would still be formatted,
    // though not read back.
    const std::string text = culture.format(v);
    if (!std::isfinite(v)) return;
    const auto back = [&] {
        if constexpr (std::is_same_v<T, float>)
            return culture.parse_float(text);
        else
            return culture.parse_double(text);
    }();
    // Comparing bits rather than values also catches a lost sign: -0.0 == 0.0 is true, but their
    // bits differ.
    if (!back || std::bit_cast<std::conditional_t<std::is_same_v<T, float>, std::uint32_t, std::uint64_t>>(*back) !=
                     std::bit_cast<std::conditional_t<std::is_same_v<T, float>, std::uint32_t, std::uint64_t>>(v))
        property_failed("a formatted number reads back otherwise in " + culture.name, text,
                        back ? culture.format(*back) : "refused");
    const std::string plain = lbar::number_text(v);
    T parsed{};
    const auto [end, ec] = std::from_chars(plain.data(), plain.data() + plain.size(), parsed);
    // The whole text must be used up, so trailing characters fail. This comparison is by value, so
    // it does not tell -0.0 from 0.0.
    if (ec != std::errc() || end != plain.data() + plain.size() || parsed != v)
        property_failed("plain number text reads back otherwise", plain, std::to_string(parsed));
}

// Rounding to a fixed number of decimals loses digits, so the value read back is held to a
// tolerance instead of exact bits.
void check_fixed(const Culture& culture, double v, int decimals) {
    if (!std::isfinite(v) || std::fabs(v) > 1e300) return;
    const std::string text = culture.format_fixed(v, decimals);
    const auto back = culture.parse_double(text);
    if (!back) property_failed("a fixed-point text does not read back in " + culture.name, "a number", text);
    // The text is within half its last digit of the value; reading adds at most an ulp.
    const double allowed = 0.5 * std::pow(10.0, -decimals) * (1 + 1e-9) + 2 * std::fabs(v) * 0x1p-52;
    // For 2.345 with 2 decimals the allowance is just over 0.005: 2.34 and 2.35 both pass, 2.36
    // fails.
    if (std::fabs(*back - v) > allowed)
        property_failed("a fixed-point text is far from its value", lbar::number_text(v), text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    // The numbers are drawn before the text, because the text takes all the bytes that remain.
    const Culture culture = Culture::from_name(kLocales[in.ConsumeIntegralInRange<std::size_t>(0, kLocales.size() - 1)]);
    const double d = in.ConsumeFloatingPoint<double>();
    const float f = in.ConsumeFloatingPoint<float>();
    const int decimals = in.ConsumeIntegralInRange(0, 30);
    const std::string text = in.ConsumeRemainingBytesAsString();

    for (const auto forms : {Culture::Forms::Any, Culture::Forms::Decimal}) {
        (void)culture.parse_double(text, forms);
        // NaN is a failure only under Forms::Decimal; under Forms::Any it is let through.
        if (const auto v = culture.parse_float(text, forms); v && forms == Culture::Forms::Decimal && std::isnan(*v))
            property_failed("a decimal text read as NaN", "a number or nothing", text);
    }
    // No value is a fine answer for a text outside the bounds. The negated test makes NaN fail, as
    // it satisfies neither comparison.
    if (const auto v = culture.parse_double_in(text, -1e6, 1e6); v && !(*v >= -1e6 && *v <= 1e6))
        property_failed("a bounded number out of its bounds", "-1e6..1e6", lbar::number_text(*v));
    if (const auto v = culture.parse_float_in(text, 0.0f, 1.0f); v && !(*v >= 0.0f && *v <= 1.0f))
        property_failed("a bounded number out of its bounds", "0..1", lbar::number_text(*v));
    (void)culture.parse_int(text);
    // A double beyond the range of float, such as 1e39, must give nothing rather than infinity.
    if (const auto v = lbar::to_float(d); v && !std::isfinite(*v))
        property_failed("to_float gave a non-finite float", "finite", lbar::number_text(*v));

    check_round_trip(culture, d);
    check_round_trip(culture, f);
    check_fixed(culture, d, decimals);
    return 0;
}

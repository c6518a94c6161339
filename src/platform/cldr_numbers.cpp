/*
 * Reads from ICU how a locale writes numbers, and turns the digits of other scripts into ASCII. A
 * tag is parsed, checked against the languages ICU lists and filled out with its likely script and
 * region before symbols and grouping are fetched; a failed step gives an empty optional.
 */
#include "platform/cldr_numbers.h"

#include <unicode/dcfmtsym.h>
#include <unicode/decimfmt.h>
#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <memory>

namespace lbar::cldr {

namespace {

std::string utf8(const icu::UnicodeString& s) {
    std::string out;
    s.toUTF8String(out);
    return out;
}

bool language_known(const icu::Locale& locale) {
    const std::string_view language = locale.getLanguage();
    if (language.empty()) return false;
    int32_t count = 0;
    const icu::Locale* available = icu::Locale::getAvailableLocales(count);
    return std::any_of(available, available + count,
                       [&](const icu::Locale& l) { return language == l.getLanguage(); });
}

}  // namespace

std::optional<NumberSymbols> number_symbols(std::string_view tag) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale locale =
        icu::Locale::forLanguageTag(icu::StringPiece(tag.data(), static_cast<int32_t>(tag.size())), status);
    // For a language it lacks, ICU falls back to root data without a failure status, hence the
    // separate check.
    if (U_FAILURE(status) || locale.isBogus() || !language_known(locale)) return std::nullopt;
    // A bare language stands for its main country: "de" has the euro, not the root's sign.
    icu::Locale full = locale;
    full.addLikelySubtags(status);
    if (U_FAILURE(status)) return std::nullopt;

    const icu::DecimalFormatSymbols symbols(full, status);
    std::unique_ptr<icu::NumberFormat> format(icu::NumberFormat::createInstance(full, status));
    // ICU calls do nothing once status holds a failure, so one test covers both objects.
    if (U_FAILURE(status) || !format) return std::nullopt;
    using S = icu::DecimalFormatSymbols;
    NumberSymbols out{utf8(symbols.getSymbol(S::kDecimalSeparatorSymbol)),
                      utf8(symbols.getSymbol(S::kGroupingSeparatorSymbol)),
                      utf8(symbols.getSymbol(S::kCurrencySymbol)), utf8(symbols.getSymbol(S::kMinusSignSymbol))};
    if (const auto* decimal = dynamic_cast<const icu::DecimalFormat*>(format.get())) {
        out.group_size = std::max(0, decimal->getGroupingSize());
        const int secondary = decimal->getSecondaryGroupingSize();
        // The pattern #,##,##0 gives 3 and 2, grouping 1234567 as 12,34,567; #,##0 has no second
        // size, so the first one serves.
        out.secondary_group_size = secondary > 0 ? secondary : out.group_size;
    }
    // The pattern does not say it; how ICU writes a four-digit number does.
    icu::UnicodeString thousand;
    format->format(static_cast<int32_t>(1000), thousand);
    // 1,000 gives 1; a bare 1000 gives 2, so grouping starts at 10,000.
    out.minimum_grouping = thousand.indexOf(symbols.getSymbol(S::kGroupingSeparatorSymbol)) < 0 ? 2 : 1;
    return out;
}

std::string ascii_digits(std::string_view text) {
    if (std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return std::string(text);
    std::string out;
    out.reserve(text.size());
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    for (int32_t i = 0; i < length;) {
        const int32_t start = i;
        UChar32 c = 0;
        // Moves i past the whole sequence and makes c negative if it is ill-formed, so bad bytes
        // are copied unchanged below. U+0663, two bytes, becomes the one byte "3".
        U8_NEXT(bytes, i, length, c);
        if (c >= 0x80 && u_charType(c) == U_DECIMAL_DIGIT_NUMBER)
            out += static_cast<char>('0' + u_charDigitValue(c));
        else
            out.append(text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(i - start)));
    }
    return out;
}

}  // namespace lbar::cldr

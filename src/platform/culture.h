#pragma once
// Numbers by the device's culture: the decimal and group separators, grouping, signs
// and currency symbol of a locale name such as "en-US", "el-GR" or "ar-EG" (CLDR's, by
// ICU), for parsing number texts ("any number style") and for the text forms of numbers.
#include <optional>
#include <string>
#include <string_view>

namespace lbar {

struct Culture {
    std::string name = "en-US";
    std::string decimal_separator = ".";
    std::string group_separator = ",";
    std::string currency_symbol = "$";
    std::string negative_sign = "-";
    int group_size = 3;            // digits in the group next to the decimal separator
    int secondary_group_size = 3;  // digits in each group further left (2 in India)
    int minimum_grouping = 1;      // 2: a four-digit number is written without a group

    // Every locale CLDR knows, by its language: a region or script it has no own data
    // for reads like the language's main one. Empty for a language it does not know.
    static std::optional<Culture> find(std::string_view locale);
    // The same, with the invariant culture for an unknown name (whose caller warns).
    static Culture from_name(std::string_view locale);
    static Culture invariant();

    // The number forms a text may take.
    enum class Forms {
        // "Any number style": leading/trailing white space, a leading or trailing sign,
        // parentheses for negatives, group separators, one decimal separator, an
        // exponent, the currency symbol, and "NaN" / "Infinity".
        Any,
        // Leading/trailing white space, a leading sign, group separators, one decimal
        // separator and an exponent; nothing else.
        Decimal,
    };

    // Empty on text that is not a number of those forms. Beyond the type's range the
    // value is an infinity.
    std::optional<double> parse_double(std::string_view text, Forms forms = Forms::Any) const;
    std::optional<float> parse_float(std::string_view text, Forms forms = Forms::Any) const;
    // The same, empty also outside [lo, hi] (bounds included). NaN is never inside, and
    // a text beyond the type's range, which parses as infinity, is not inside finite bounds.
    std::optional<double> parse_double_in(std::string_view text, double lo, double hi) const;
    std::optional<float> parse_float_in(std::string_view text, float lo, float hi) const;
    // A whole number ("integer style"): white space around it, a leading sign and
    // decimal digits, nothing else; empty beyond the range of a 32-bit integer.
    std::optional<int> parse_int(std::string_view text) const;

    // Default text form: shortest round trip, this culture's decimal separator,
    // no group separators, exponent form ("1E+20") for very large or small values.
    std::string format(double v) const;
    std::string format(float v) const;
    // Fixed-point text with exactly `decimals` digits (0 to 30) after this culture's
    // decimal separator, rounded from the value's exact binary value: 2.5 -> "2.50",
    // -0.001 -> "-0.00". The invariant culture writes a point in every locale.
    std::string format_fixed(double v, int decimals) const;
    // The same with this culture's group separators and grouping: "1,234,567.50",
    // "12,34,567.50" in en-IN; with a minimum grouping of 2, "1234,50".
    std::string format_grouped(double v, int decimals) const;
};

}  // namespace lbar

/*
 * Reads and writes number texts by the symbols of one culture, and builds that culture from a
 * locale name. Culture::find tidies the name, looks up its symbols in the CLDR data and then
 * applies the few exceptions held here. A floating-point parse maps the digits to ASCII, tries the
 * special words if the form allows them, and lets a NumberScanner reduce the rest to a sign,
 * digits and a power of ten, which std::from_chars turns into a value. Integers take a shorter
 * path of their own. Formatting goes the other way: std::to_chars gives plain text, and the
 * culture's symbols are then put in.
 */
#include "platform/culture.h"

#include "platform/cldr_numbers.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <system_error>
#include <vector>

namespace lbar {

namespace {

constexpr std::string_view nbsp = "\u00A0";         // no-break space
constexpr std::string_view narrow_nbsp = "\u202F";  // narrow no-break space
constexpr std::string_view minus_sign = "\u2212";
constexpr std::string_view arabic_decimal = "\u066B";

// Where the earlier built-in table wrote a culture differently from CLDR, numbers read
// and write as they always have: stored settings and texts stay as they were.
struct Difference {
    std::string_view name;  // and the bare language, which stood for this country
    // An empty field leaves CLDR's symbol in place, so an entry can change one symbol without
    // touching the other.
    std::string_view currency;
    std::string_view negative_sign;
};
constexpr std::array<Difference, 4> differences{{
    {"ja-JP", "\u00A5", ""},
    {"sv-SE", "", "-"},
    {"nb-NO", "", "-"},
    {"fi-FI", "", "-"},
}};

// Only A to Z change, whatever the C locale; bytes of multi-byte UTF-8 characters pass through
// untouched.
char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
char ascii_upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// The range covers tab, line feed, vertical tab, form feed and carriage return. No-break spaces
// are multi-byte in UTF-8 and do not count here; the scanner handles them as separators or next to
// a currency symbol.
bool is_white(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

std::string_view trim(std::string_view s) {
    while (!s.empty() && is_white(s.front())) s.remove_prefix(1);
    while (!s.empty() && is_white(s.back())) s.remove_suffix(1);
    return s;
}

bool equals_ignore_case(std::string_view a, std::string_view b) {
    // The sizes must be compared first, since std::equal reads as many characters of b as a has.
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(),
                      [](char x, char y) { return ascii_lower(x) == ascii_lower(y); });
}

// "de_de.UTF-8" -> "de-DE", "zh_hans_cn" -> "zh-Hans-CN".
std::string canonical_name(std::string_view locale) {
    // Drops an encoding or modifier suffix; without one, find_first_of gives npos and the whole
    // name stays.
    locale = locale.substr(0, locale.find_first_of(".@"));
    std::string out;
    std::size_t subtag = 0;
    while (!locale.empty()) {
        const auto end = std::min(locale.find_first_of("-_"), locale.size());
        std::string_view part = locale.substr(0, end);
        if (!out.empty()) out += '-';
        for (std::size_t i = 0; i < part.size(); ++i) {
            // The first subtag, the language, stays lower case even with two letters. Later ones
            // are regions when two long (all upper) and scripts when four long (first letter
            // upper); other lengths, such as "419", only pass through the lower-casing.
            const bool upper = subtag > 0 && (part.size() == 2 || (part.size() == 4 && i == 0));
            out += upper ? ascii_upper(part[i]) : ascii_lower(part[i]);
        }
        ++subtag;
        // The last part has no separator after it, so the step is capped at what is left.
        locale.remove_prefix(std::min(end + 1, locale.size()));
    }
    return out;
}

// Reads number texts of one culture; one object per parse.
class NumberScanner {
public:
    // Keeps a reference to the culture and a view of the text, so both must outlive the scanner.
    NumberScanner(const Culture& culture, std::string_view text, Culture::Forms forms)
        : c_(culture), s_(text), any_(forms == Culture::Forms::Any) {
        groups_.push_back(c_.group_separator);
        const auto& g = c_.group_separator;
        // Typed text rarely carries the exact space or apostrophe the culture prints.
        if (g == nbsp || g == narrow_nbsp || g == " ")
            groups_ = {std::string(nbsp), std::string(narrow_nbsp), " "};
        if (g == "\u2019") groups_.push_back("'");
        // Arabic keyboards type the Arabic decimal separator as a comma too.
        if (c_.decimal_separator == arabic_decimal) decimals_ = {std::string(arabic_decimal), ","};
        else decimals_ = {c_.decimal_separator};
    }

    // The number split into sign, significant digits and a power of ten; none when the
    // text is no number of this culture.
    struct Parsed {
        bool negative = false;
        std::string digits;        // no leading or trailing zeros; empty for zero
        std::int64_t exponent = 0;  // value = digits * 10^exponent
    };

    // Walks the text once from left to right: prefix, whole digits, fraction, exponent, suffix.
    // Each step moves i_ only past what it accepts, so anything unexpected stays in place and is
    // caught by the final check that the whole text was used. As i_ is not reset, a scanner serves
    // a single call.
    std::optional<Parsed> scan() {
        Parsed p;
        skip_white();
        bool sign = false;
        bool paren = false;
        bool currency = false;
        // Sign and currency symbol may come in either order, each at most once: with "$" both
        // "-$5" and "$-5" pass. A sign and an opening parenthesis exclude each other, so "-(5)"
        // stops at the parenthesis and fails for want of digits.
        for (;;) {
            if (!sign && !paren) {
                if (auto neg = take_sign()) {
                    sign = true;
                    p.negative = *neg;
                    continue;
                }
                if (any_ && take("(")) {
                    paren = true;
                    continue;
                }
            }
            if (any_ && !currency && take(c_.currency_symbol)) {
                currency = true;
                skip_currency_space();
                continue;
            }
            break;
        }

        std::string int_digits;
        std::string frac_digits;
        while (i_ < s_.size()) {
            if (is_digit(s_[i_])) {
                int_digits += s_[i_++];
                continue;
            }
            // Group sizes are not checked: with a comma as group separator, "1,2,3" reads as 123.
            // Asking for a digit first keeps a separator from opening the number.
            if (!int_digits.empty() && take_group()) continue;
            break;
        }
        if (take_decimal())
            while (i_ < s_.size() && is_digit(s_[i_])) frac_digits += s_[i_++];
        // One side of the decimal separator may be empty, so ".5" and "5." are numbers where the
        // point is the separator, but "." alone is not.
        if (int_digits.empty() && frac_digits.empty()) return std::nullopt;

        const std::int64_t written_exp = take_exponent();

        bool closed = false;
        // The suffix may hold only what the prefix did not: the flags carry over, so "$5$" and
        // "-5-" are left with unread text and fail. In the Decimal form the loop does not run at
        // all.
        while (any_) {
            if (!currency) {
                const std::size_t at = i_;
                skip_currency_space();
                if (take(c_.currency_symbol)) {
                    currency = true;
                    continue;
                }
                // Spaces skipped in search of a currency symbol are given back when none follows,
                // so a trailing no-break space is accepted only in front of the symbol.
                i_ = at;
            }
            if (!sign && !paren) {
                if (auto neg = take_sign()) {
                    sign = true;
                    p.negative = *neg;
                    continue;
                }
            }
            if (paren && !closed && take(")")) {
                closed = true;
                continue;
            }
            break;
        }
        skip_white();
        // Fails on leftover text and on an opening parenthesis that was never closed.
        if (i_ != s_.size() || paren != closed) return std::nullopt;
        if (paren) p.negative = true;

        // The digits are joined as one whole number and the exponent makes up for the fraction.
        // "1,200.50" gives "120050" with exponent -2; dropping the one trailing zero gives "12005"
        // with exponent -1, which is 1200.5.
        std::string all = int_digits + frac_digits;
        std::int64_t exp = written_exp - static_cast<std::int64_t>(frac_digits.size());
        const auto first = all.find_first_not_of('0');
        if (first == std::string::npos) return p;  // zero, keeping its sign
        const auto last = all.find_last_not_of('0');
        exp += static_cast<std::int64_t>(all.size() - 1 - last);
        p.digits = all.substr(first, last - first + 1);
        p.exponent = exp;
        return p;
    }

private:
    bool starts(std::string_view t) const {
        // An empty symbol never matches. Without that test, take() would succeed without moving,
        // and a loop over it would not end.
        return !t.empty() && s_.substr(i_).substr(0, t.size()) == t;
    }
    bool take(std::string_view t) {
        if (!starts(t)) return false;
        i_ += t.size();
        return true;
    }
    void skip_white() {
        while (i_ < s_.size() && is_white(s_[i_])) ++i_;
    }
    void skip_currency_space() {
        while (take(" ") || take(nbsp) || take(narrow_nbsp)) {
        }
    }
    // true for a minus, false for a plus, none when there is no sign here.
    std::optional<bool> take_sign() {
        if (take("+")) return false;
        // The ASCII hyphen and the Unicode minus are accepted in every culture, besides the
        // culture's own sign, which may be several bytes long.
        if (take(c_.negative_sign) || take("-") || take(minus_sign)) return true;
        return std::nullopt;
    }
    bool take_decimal() {
        return std::any_of(decimals_.begin(), decimals_.end(), [&](const std::string& d) { return take(d); });
    }
    // A group separator counts only between digits.
    bool take_group() {
        for (const auto& g : groups_) {
            // Looks one character past the separator and consumes nothing unless a digit is there,
            // so "1,234," stops before its last comma.
            if (starts(g) && i_ + g.size() < s_.size() && is_digit(s_[i_ + g.size()])) {
                i_ += g.size();
                return true;
            }
        }
        return false;
    }
    // An "e" without digits after it is left in place, so the text fails as a whole.
    std::int64_t take_exponent() {
        if (i_ >= s_.size() || (s_[i_] != 'e' && s_[i_] != 'E')) return 0;
        const std::size_t at = i_;
        ++i_;
        const bool negative = take_sign().value_or(false);
        if (i_ >= s_.size() || !is_digit(s_[i_])) {
            i_ = at;
            return 0;
        }
        // Far beyond any float range; clamping keeps the arithmetic in range.
        constexpr std::int64_t cap = 1'000'000'000;
        std::int64_t exp = 0;
        while (i_ < s_.size() && is_digit(s_[i_])) {
            // The cap is applied at each digit, so a long run of digits cannot overflow: the
            // product stays near ten times the cap, well within 64 bits.
            exp = std::min(cap, exp * 10 + (s_[i_] - '0'));
            ++i_;
        }
        return negative ? -exp : exp;
    }

    const Culture& c_;
    std::string_view s_;
    std::size_t i_ = 0;
    std::vector<std::string> groups_;
    std::vector<std::string> decimals_;
    bool any_;  // the forms beyond plain decimal ones: parentheses, currency, a trailing sign
};

// "NaN", "Infinity" and "-Infinity" (any case), the texts format() gives them.
template <class F>
std::optional<F> special_value(const Culture& c, std::string_view text) {
    text = trim(text);
    // Tested before a sign is removed, so "-NaN" is not accepted, while "-Infinity" is.
    if (equals_ignore_case(text, "nan")) return std::numeric_limits<F>::quiet_NaN();
    F sign = 1;
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
    } else if (!c.negative_sign.empty() && text.starts_with(c.negative_sign)) {
        text.remove_prefix(c.negative_sign.size());
        sign = -1;
    } else if (!text.empty() && text.front() == '-') {
        text.remove_prefix(1);
        sign = -1;
    }
    if (equals_ignore_case(text, "infinity")) return sign * std::numeric_limits<F>::infinity();
    return std::nullopt;
}

template <class F>
std::optional<F> parse_number(const Culture& c, std::string_view typed, Culture::Forms forms) {
    // The scanner knows only the digits '0' to '9', hence the conversion first. The views below
    // point into this string, so it has to live until the parse is done.
    const std::string digits_text = cldr::ascii_digits(typed);
    const std::string_view text = digits_text;
    if (forms == Culture::Forms::Any)
        if (auto special = special_value<F>(c, text)) return special;
    auto parsed = NumberScanner(c, text, forms).scan();
    if (!parsed) return std::nullopt;
    const F sign = parsed->negative ? F(-1) : F(1);
    // Multiplying by the sign keeps negative zero: "-0" gives -0.0.
    if (parsed->digits.empty()) return sign * F(0);

    // Decimal exponent of the leading digit decides overflow and underflow up front,
    // so that from_chars only sees texts within a few hundred powers of ten.
    const std::int64_t leading =
        parsed->exponent + static_cast<std::int64_t>(parsed->digits.size()) - 1;
    // For "1200.5", digits "12005" and exponent -1 give a leading exponent of 3. "1e999" gives 999
    // and becomes infinity here.
    if (leading > 400) return sign * std::numeric_limits<F>::infinity();
    if (leading < -400) return sign * F(0);

    const std::string normal = parsed->digits + "e" + std::to_string(parsed->exponent);
    F value{};
    const auto [end, ec] = std::from_chars(normal.data(), normal.data() + normal.size(), value);
    // from_chars reports overflow and underflow with the same code and leaves value unset, so the
    // leading exponent tells them apart: as a float, "1e50" becomes infinity and "1e-60" zero.
    if (ec == std::errc::result_out_of_range)
        return leading > 0 ? sign * std::numeric_limits<F>::infinity() : sign * F(0);
    if (ec != std::errc() || end != normal.data() + normal.size()) return std::nullopt;
    return sign * value;
}

// Exponent form when the decimal exponent reaches the type's precision (15 for double,
// 7 for float) and also the digit count, or when the value is below 0.0001: 1E+15,
// 1.5E-06, but 1234567890123456 in full.
template <class F>
std::string format_number(const Culture& c, F v, int precision) {
    if (std::isnan(v)) return "NaN";
    if (std::isinf(v)) return v > 0 ? "Infinity" : c.negative_sign + "Infinity";

    std::array<char, 64> buf{};
    // Without a precision argument, to_chars writes the fewest digits that read back as the same
    // value. The scientific form always has one digit before the point, which makes it easy to
    // take apart: 1234.5 comes as "1.2345e+03", giving digits "12345" and exponent 3.
    const auto [end, ec] = std::to_chars(buf.data(), buf.data() + buf.size(), v,
                                         std::chars_format::scientific);
    if (ec != std::errc()) return "NaN";  // cannot happen with this buffer size
    std::string_view sci(buf.data(), static_cast<std::size_t>(end - buf.data()));

    std::string out;
    if (sci.front() == '-') {
        out += c.negative_sign;
        sci.remove_prefix(1);
    }
    const auto e = sci.find('e');
    std::string digits;
    for (const char ch : sci.substr(0, e))
        if (ch != '.') digits += ch;
    int exp = 0;
    const auto exp_text = sci.substr(e + 1);
    // from_chars accepts a leading minus but not a plus, so the plus is stepped over.
    std::from_chars(exp_text.data() + (exp_text.front() == '+' ? 1 : 0),
                    exp_text.data() + exp_text.size(), exp);
    // Comes after the sign is written, so negative zero prints with its sign.
    if (v == 0) return out + "0";

    const int n = static_cast<int>(digits.size());
    // For 1E+15 there is one digit and the exponent 15 reaches the precision, so the exponent form
    // is used. 1234567890123456 has the same exponent but 16 digits, so it is written in full.
    if (exp >= std::max(n, precision) || exp < -4) {
        out += digits[0];
        if (n > 1) out += c.decimal_separator + digits.substr(1);
        // The exponent's sign is plain ASCII in every culture; take_exponent accepts it
        // everywhere.
        out += exp < 0 ? "E-" : "E+";
        const std::string mag = std::to_string(exp < 0 ? -exp : exp);
        if (mag.size() < 2) out += '0';
        out += mag;
        return out;
    }
    if (exp >= 0) {
        const auto int_len = static_cast<std::size_t>(exp) + 1;
        // Zeros fill the places the shortest digits leave out: 1500000 has digits "15" and
        // exponent 6, so five zeros follow.
        if (digits.size() <= int_len) {
            out += digits;
            out.append(int_len - digits.size(), '0');
        } else {
            out += digits.substr(0, int_len);
            out += c.decimal_separator;
            out += digits.substr(int_len);
        }
        return out;
    }
    out += '0';
    out += c.decimal_separator;
    // The zeros between separator and first digit: 0.00015 has exponent -4, so three are written
    // before "15".
    out.append(static_cast<std::size_t>(-exp - 1), '0');
    out += digits;
    return out;
}

}  // namespace

Culture Culture::invariant() {
    Culture c;
    c.name = "invariant";
    c.currency_symbol = "\u00A4";
    return c;
}

std::optional<Culture> Culture::find(std::string_view locale) {
    locale = trim(locale);
    // These names skip the CLDR lookup; "C" and "POSIX" match only in this exact case.
    if (locale.empty() || equals_ignore_case(locale, "invariant") || locale == "C" || locale == "POSIX")
        return invariant();
    std::string name = canonical_name(locale);
    auto symbols = cldr::number_symbols(name);
    if (!symbols) return std::nullopt;
    Culture c;
    c.name = std::move(name);
    c.decimal_separator = std::move(symbols->decimal);
    c.group_separator = std::move(symbols->group);
    c.currency_symbol = std::move(symbols->currency);
    c.negative_sign = std::move(symbols->minus);
    c.group_size = symbols->group_size;
    c.secondary_group_size = symbols->secondary_group_size;
    c.minimum_grouping = symbols->minimum_grouping;
    for (const Difference& d : differences) {
        // Matches the full name or its bare language: "sv-SE" and "sv" take the exception, while
        // "sv-FI" keeps CLDR's symbols.
        if (c.name != d.name && c.name != d.name.substr(0, d.name.find('-'))) continue;
        if (!d.currency.empty()) c.currency_symbol = d.currency;
        if (!d.negative_sign.empty()) c.negative_sign = d.negative_sign;
    }
    return c;
}

Culture Culture::from_name(std::string_view locale) { return find(locale).value_or(invariant()); }

std::optional<double> Culture::parse_double(std::string_view text, Forms forms) const {
    return parse_number<double>(*this, text, forms);
}

std::optional<float> Culture::parse_float(std::string_view text, Forms forms) const {
    return parse_number<float>(*this, text, forms);
}

std::optional<double> Culture::parse_double_in(std::string_view text, double lo, double hi) const {
    const auto v = parse_double(text);
    // Written as a negated "inside" test because every comparison with NaN is false; testing for
    // "below lo or above hi" would let NaN through.
    if (!v || !(*v >= lo && *v <= hi)) return std::nullopt;
    return v;
}

std::optional<float> Culture::parse_float_in(std::string_view text, float lo, float hi) const {
    const auto v = parse_float(text);
    if (!v || !(*v >= lo && *v <= hi)) return std::nullopt;
    return v;
}

std::optional<int> Culture::parse_int(std::string_view typed) const {
    const std::string digits_text = cldr::ascii_digits(typed);
    std::string_view text = trim(digits_text);
    bool negative = false;
    if (!negative_sign.empty() && text.starts_with(negative_sign)) {
        text.remove_prefix(negative_sign.size());
        negative = true;
    } else if (text.starts_with('+')) {
        text.remove_prefix(1);
    }
    // A lone sign leaves nothing and fails here, as do group separators, a fraction or a space
    // after the sign.
    if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
    // Through a wider type, so that the most negative value reads too.
    std::int64_t magnitude = 0;
    for (char ch : text) {
        magnitude = magnitude * 10 + (ch - '0');
        // The limit is 2147483648, the magnitude of the most negative int. Stopping inside the
        // loop keeps longer digit runs from overflowing the wider type.
        if (magnitude > std::int64_t{1} << 31) return std::nullopt;
    }
    const std::int64_t v = negative ? -magnitude : magnitude;
    // Only positive 2147483648 is caught here; with a minus the same magnitude fits.
    if (v > std::numeric_limits<int>::max()) return std::nullopt;
    return static_cast<int>(v);
}

std::string Culture::format(double v) const { return format_number(*this, v, 15); }
std::string Culture::format(float v) const { return format_number(*this, v, 7); }

std::string Culture::format_fixed(double v, int decimals) const {
    if (std::isnan(v)) return "NaN";
    if (std::isinf(v)) return v > 0 ? "Infinity" : negative_sign + "Infinity";
    // The largest double has 309 whole digits.
    std::array<char, 400> buf{};
    // The clamp bounds the length: a sign, 309 whole digits, a point and 30 decimals make 341
    // characters, within the buffer.
    const auto [end, ec] = std::to_chars(buf.data(), buf.data() + buf.size(), v, std::chars_format::fixed,
                                         std::clamp(decimals, 0, 30));
    if (ec != std::errc()) return "NaN";  // cannot happen with this buffer size
    std::string out;
    for (const char* p = buf.data(); p != end; ++p) {
        if (*p == '-')
            out += negative_sign;
        else if (*p == '.')
            out += decimal_separator;
        else
            out += *p;
    }
    return out;
}

std::string Culture::format_grouped(double v, int decimals) const {
    const std::string plain = format_fixed(v, decimals);
    // "NaN" and "Infinity" have no digits to group, and a group size of zero or less turns
    // grouping off.
    if (!std::isfinite(v) || group_size <= 0) return plain;
    // Whole digits run from after the sign to the decimal separator.
    const std::size_t begin = plain.starts_with(negative_sign) ? negative_sign.size() : 0;
    // With no decimals there is no separator to find, and the whole digits run to the end of the
    // text.
    const std::size_t end = std::min(plain.find(decimal_separator, begin), plain.size());
    const std::string whole = plain.substr(begin, end - begin);
    const auto n = static_cast<int>(whole.size());
    // With groups of 3 and a minimum of 1, grouping starts at four digits; with a minimum of 2,
    // "1234" stays plain and "12345" is grouped.
    if (n < group_size + minimum_grouping) return plain;
    // Group boundaries from the right: first group_size digits, then secondary ones.
    std::vector<int> cuts;
    const int step = secondary_group_size > 0 ? secondary_group_size : group_size;
    // Stopping above zero avoids a separator before the first digit. For 1234567 with groups of 3
    // and then 2, the cuts are 4 and 2, giving "12,34,567".
    for (int at = n - group_size; at > 0; at -= step) cuts.push_back(at);
    std::string grouped;
    std::size_t next = cuts.size();
    for (int i = 0; i < n; ++i) {
        // The cuts were stored from right to left, so they are used from the back as the digits
        // are copied from left to right.
        if (next > 0 && i == cuts[next - 1]) {
            grouped += group_separator;
            --next;
        }
        grouped += whole[static_cast<std::size_t>(i)];
    }
    return plain.substr(0, begin) + grouped + plain.substr(end);
}

}  // namespace lbar

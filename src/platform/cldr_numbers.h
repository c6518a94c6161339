#pragma once
// Number symbols of a locale from the CLDR data ICU carries, kept behind plain types so
// that ICU's headers stay in one file.
#include <optional>
#include <string>
#include <string_view>

namespace lbar::cldr {

struct NumberSymbols {
    std::string decimal;
    std::string group;
    std::string currency;
    std::string minus;
    int group_size = 3;            // digits next to the decimal separator
    int secondary_group_size = 3;  // digits of each group further left (2 in India)
    int minimum_grouping = 1;      // a lone leading group shorter than this is not split off
};

// The symbols of a BCP 47 tag ("el-GR", "zh-Hans-CN"); none when ICU knows no data for
// the tag's language (it would only have the root's).
std::optional<NumberSymbols> number_symbols(std::string_view tag);

// The text with the decimal digits of every script (Arabic-Indic, Devanagari, Thai,
// full width ...) written as ASCII 0-9; everything else as it is.
std::string ascii_digits(std::string_view utf8);

}  // namespace lbar::cldr

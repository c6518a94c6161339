#pragma once
// Which installed Noto font draws a character the main font lacks, asked of the
// system's fontconfig once per character and language and then remembered.
#include <compare>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace lbar {

struct FontFile {
    std::string path;
    int index = 0;  // the face within a collection (.ttc)
    auto operator<=>(const FontFile&) const = default;
};

class FontFallback {
public:
    FontFallback();
    FontFallback(FontFallback&&) noexcept;
    FontFallback& operator=(FontFallback&&) noexcept;
    ~FontFallback();

    // A Noto font with a glyph for `cp`, for text in `language` ("ja", "ko", "zh-cn":
    // the CJK fonts draw Han characters each country's way); none when no such font is
    // installed.
    std::optional<FontFile> font_for(char32_t cp, const std::string& language);

private:
    struct Config;
    std::unique_ptr<Config> config_;  // loaded on the first question
    std::map<std::pair<char32_t, std::string>, std::optional<FontFile>> answers_;
};

}  // namespace lbar

/*
 * Finds an installed Noto font file for a character by having fontconfig rank the installed fonts
 * and taking the first in that ranking to pass every check. Answers are kept in a map, misses
 * included, so a font installed later is not noticed for a pair already asked. The fontconfig
 * configuration is loaded at the first question the map cannot answer and serves the later ones.
 */
#include "platform/render/font_fallback.h"

#include <fontconfig/fontconfig.h>

#include <string_view>

namespace lbar {

// Sole owner of the FcConfig: a copy would destroy it twice.
struct FontFallback::Config {
    FcConfig* config = FcInitLoadConfigAndFonts();
    Config() = default;
    Config(const Config&) = delete;
    Config& operator=(const Config&) = delete;
    ~Config() {
        if (config) FcConfigDestroy(config);
    }
};

namespace {

const FcChar8* fc_text(const char* s) { return reinterpret_cast<const FcChar8*>(s); }

// stb_truetype reads TrueType and OpenType files and collections only.
bool readable(std::string_view path) {
    return path.ends_with(".ttf") || path.ends_with(".otf") || path.ends_with(".ttc");
}

}  // namespace

// Defined here, where Config is complete, because unique_ptr needs the full type to delete it.
FontFallback::FontFallback() = default;
FontFallback::FontFallback(FontFallback&&) noexcept = default;
FontFallback& FontFallback::operator=(FontFallback&&) noexcept = default;
FontFallback::~FontFallback() = default;

std::optional<FontFile> FontFallback::font_for(char32_t cp, const std::string& language) {
    const auto key = std::make_pair(cp, language);
    if (const auto it = answers_.find(key); it != answers_.end()) return it->second;
    if (!config_) config_ = std::make_unique<Config>();
    std::optional<FontFile> found;
    // Null after a failed load, which is not retried: each new pair is then remembered as having
    // no font.
    if (config_->config) {
        FcPattern* pattern = FcPatternCreate();
        FcCharSet* wanted = FcCharSetCreate();
        FcCharSetAddChar(wanted, cp);
        FcPatternAddCharSet(pattern, FC_CHARSET, wanted);
        // Only a preference in the ranking; other families still come back, hence the prefix test
        // in the loop.
        FcPatternAddString(pattern, FC_FAMILY, fc_text("Noto Sans"));
        // Fixed here so that the process's own locale does not choose among fonts.
        FcPatternAddString(pattern, FC_LANG, fc_text(language.c_str()));
        FcPatternAddInteger(pattern, FC_WEIGHT, FC_WEIGHT_REGULAR);
        FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
        FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
        FcConfigSubstitute(config_->config, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        // FcFalse keeps the list untrimmed. Trimming drops fonts that add no characters to those
        // ranked before them, which could lose a Noto font behind another family with the same
        // coverage.
        FcFontSet* set = FcFontSort(config_->config, pattern, FcFalse, nullptr, &result);
        for (int i = 0; set && i < set->nfont && !found; ++i) {
            FcPattern* font = set->fonts[i];
            FcCharSet* has = nullptr;
            FcChar8* file = nullptr;
            FcChar8* family = nullptr;
            int index = 0;
            if (FcPatternGetCharSet(font, FC_CHARSET, 0, &has) != FcResultMatch || !FcCharSetHasChar(has, cp)) continue;
            if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch) continue;
            if (FcPatternGetString(font, FC_FAMILY, 0, &family) != FcResultMatch) continue;
            const std::string_view path(reinterpret_cast<const char*>(file));
            if (!std::string_view(reinterpret_cast<const char*>(family)).starts_with("Noto") || !readable(path)) continue;
            FcPatternGetInteger(font, FC_INDEX, 0, &index);
            // Copies the path, since the view points into a pattern that goes with the set.
            found = FontFile{std::string(path), index};
        }
        if (set) FcFontSetDestroy(set);
        FcCharSetDestroy(wanted);
        FcPatternDestroy(pattern);
    }
    answers_.emplace(key, found);
    return found;
}

}  // namespace lbar

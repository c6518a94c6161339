/*
 * Turns UTF-8 text into pixels with stb_truetype. Bytes are decoded to code points, stripped of
 * carriage returns and split into line ranges by one layout routine that measuring, wrapping and
 * drawing share, so measured and drawn text break at the same places. Drawing then walks each
 * range with a pen, adding kerning and advances as the layout did, and blends cached coverage
 * bitmaps onto the target. A font that did not load leaves impl_ null, which the measuring and
 * drawing methods test first.
 */
#include "platform/render/font.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <unordered_map>

#include "platform/render/sampling.h"

#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_truetype.h>

#ifndef LBAR_FONT_FILE
#error "LBAR_FONT_FILE must name the TrueType font file text is drawn with"
#endif

namespace lbar {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Sizes are cached in quarter pixels.
std::uint64_t glyph_key(char32_t cp, float size) {
    // Sizes that round to the same quarter share a key: 12.0 and 12.1 both give 48. The clamp
    // keeps the product between 0 and 400000, so it fits the low 32 bits and cannot spill into the
    // code point above them.
    const auto quarters = static_cast<std::uint32_t>(std::lround(std::clamp(size, 0.0f, 100000.0f) * 4));
    return (static_cast<std::uint64_t>(cp) << 32) | quarters;
}

bool is_space(char32_t c) { return c == U' ' || c == U'\t'; }

// Indices refer to the text layout_text returned, not to the UTF-8 input, whose bytes and carriage
// returns would shift them.
struct LineRange {
    std::size_t begin, end;  // code point indices, end exclusive, trailing spaces excluded
    float width;
};

// What gets laid out: the code points without carriage returns, so CR LF breaks a
// line once.
std::u32string layout_text(std::string_view utf8) {
    std::u32string text = decode_utf8(utf8);
    std::erase(text, U'\r');
    return text;
}

// In one read: a font is most of a megabyte.
std::vector<std::uint8_t> read_file(const std::string& path) {
    std::error_code ec;
    // The error_code overload reports failure without throwing, and a directory is turned away
    // here. An empty result is what the constructor takes as no font.
    if (!std::filesystem::is_regular_file(path, ec)) return {};
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return {};
    // The stream was opened at its end, so the position is the file size; a failed tellg gives -1
    // and is caught with the empty file below.
    const std::streamoff size = in.tellg();
    if (size <= 0) return {};
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    in.seekg(0);
    if (!in.read(reinterpret_cast<char*>(bytes.data()), size)) return {};
    return bytes;
}

}  // namespace

std::u32string decode_utf8(std::string_view s) {
    std::u32string out;
    // A code point takes at least one byte, so the byte count is an upper bound and the string
    // never regrows.
    out.reserve(s.size());
    std::size_t i = 0;
    while (i < s.size()) {
        const auto b0 = static_cast<unsigned char>(s[i]);
        // Stays 0 for a byte that cannot start a sequence, such as a stray continuation byte, and
        // that makes the sequence malformed below.
        int len = 0;
        char32_t cp = 0;
        char32_t min = 0;
        if (b0 < 0x80) {
            out.push_back(b0);
            ++i;
            continue;
        } else if ((b0 & 0xE0) == 0xC0) {
            len = 2, cp = b0 & 0x1F, min = 0x80;
        } else if ((b0 & 0xF0) == 0xE0) {
            len = 3, cp = b0 & 0x0F, min = 0x800;
        } else if ((b0 & 0xF8) == 0xF0) {
            len = 4, cp = b0 & 0x07, min = 0x10000;
        }
        // The length is checked before any continuation byte is read, so a sequence cut off by the
        // end of the text is not read past it.
        bool ok = len > 0 && i + static_cast<std::size_t>(len) <= s.size();
        for (int k = 1; ok && k < len; ++k) {
            const auto b = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
            if ((b & 0xC0) != 0x80) ok = false;
            // Each continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
            cp = (cp << 6) | (b & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are malformed too.
        if (ok && (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))) ok = false;
        if (ok) {
            out.push_back(cp);
            i += static_cast<std::size_t>(len);
        } else {
            out.push_back(kReplacement);
            // Only the lead byte is skipped, so valid text right after a broken sequence survives.
            // The overlong pair C0 80 therefore gives two replacements, one for each byte.
            ++i;
        }
    }
    return out;
}

struct FontRenderer::Impl {
    struct Glyph {
        std::vector<std::uint8_t> coverage;  // rows top down
        int width = 0, height = 0;
        int x0 = 0, y0 = 0;  // bitmap's top-left from the pen, y down
    };

    // stb_truetype keeps a pointer into this buffer instead of copying it, so the bytes must stay
    // unchanged for as long as info is used.
    std::vector<std::uint8_t> bytes;
    stbtt_fontinfo info{};
    int ascent = 0, descent = 0, line_gap = 0;
    // Entries are never evicted, and unordered_map keeps references to them valid when it grows,
    // so glyph() can return one by reference.
    std::unordered_map<std::uint64_t, Glyph> cache;

    // Pixels per font unit: with 2048 units to the em, size 16 gives 0.0078125.
    float scale(float size) const { return stbtt_ScaleForMappingEmToPixels(&info, size); }
    int glyph_index(char32_t cp) const { return stbtt_FindGlyphIndex(&info, static_cast<int>(cp)); }
    float advance(int glyph, float s) const {
        int adv = 0, lsb = 0;
        stbtt_GetGlyphHMetrics(&info, glyph, &adv, &lsb);
        return static_cast<float>(adv) * s;
    }
    float kern(int prev, int glyph, float s) const {
        // A negative prev marks the start of a line. Zero would not do, as it is the index of the
        // font's missing-glyph shape.
        return prev < 0 ? 0.0f : static_cast<float>(stbtt_GetGlyphKernAdvance(&info, prev, glyph)) * s;
    }

    // Advance of text[b, e) on one line, tabs as spaces.
    float width_of(const std::u32string& text, std::size_t b, std::size_t e, float s) const {
        float w = 0;
        int prev = -1;
        for (std::size_t i = b; i < e; ++i) {
            const int g = glyph_index(is_space(text[i]) ? U' ' : text[i]);
            w += kern(prev, g, s) + advance(g, s);
            prev = g;
        }
        return w;
    }

    // Splits the text at line feeds and, when wrapping, breaks each paragraph greedily. Empty text
    // still gives one empty line, and a final line feed adds one. With wrap off, box_width is not
    // used.
    std::vector<LineRange> layout(const std::u32string& text, float size, float box_width, bool wrap) const {
        const float s = scale(size);
        std::vector<LineRange> lines;
        auto emit = [&](std::size_t b, std::size_t e) {
            while (e > b && is_space(text[e - 1])) --e;
            lines.push_back({b, e, width_of(text, b, e, s)});
        };
        std::size_t para = 0;
        while (true) {
            const std::size_t para_end = std::min(text.find(U'\n', para), text.size());
            if (!wrap) {
                emit(para, para_end);
            } else {
                std::size_t start = para;
                // The body runs once even for an empty paragraph, so blank lines keep their place.
                do {
                    float x = 0;
                    int prev = -1;
                    std::optional<std::size_t> last_space;
                    bool seen_word = false;
                    std::size_t i = start;
                    std::size_t line_end = para_end;
                    std::size_t next = para_end;
                    for (; i < para_end; ++i) {
                        const char32_t c = text[i];
                        const int g = glyph_index(is_space(c) ? U' ' : c);
                        const float step = kern(prev, g, s) + advance(g, s);
                        // Spaces may hang over the edge; anything else wraps.
                        if (!is_space(c) && i > start && x + step > box_width + 0.01f) {
                            // With glyphs 10 wide and a box of 35, "ab cd" overflows at c (30 +
                            // 10), so the line ends at the space and the next starts at c. A word
                            // with no space before it is cut at the overflowing glyph.
                            if (last_space) {
                                line_end = *last_space;
                                next = *last_space;
                            } else {
                                line_end = i;
                                next = i;
                            }
                            break;
                        }
                        // A break needs a word before it on this line.
                        if (is_space(c) && seen_word) last_space = i;
                        if (!is_space(c)) seen_word = true;
                        x += step;
                        prev = g;
                    }
                    emit(start, line_end);
                    while (next < para_end && is_space(text[next])) ++next;
                    start = next;
                } while (start < para_end);
            }
            // Reaching the end means no line feed was found. A line feed in last place has a
            // smaller index, so the loop goes round once more for the empty line after it.
            if (para_end >= text.size()) break;
            para = para_end + 1;
        }
        return lines;
    }

    // Renders a glyph on first use and returns the cached one afterwards. The bitmap is made at
    // the first size that asks for its key, and later sizes in the same quarter reuse it.
    const Glyph& glyph(char32_t cp, float size) {
        const std::uint64_t key = glyph_key(cp, size);
        auto it = cache.find(key);
        if (it != cache.end()) return it->second;
        Glyph g;
        const int index = glyph_index(cp);
        const float s = scale(size);
        int x1 = 0, y1 = 0;
        stbtt_GetGlyphBitmapBox(&info, index, s, s, &g.x0, &g.y0, &x1, &y1);
        g.width = std::max(0, x1 - g.x0);
        g.height = std::max(0, y1 - g.y0);
        // A glyph with no ink, such as a space, is cached with no coverage, so drawing it only
        // moves the pen.
        if (g.width > 0 && g.height > 0) {
            g.coverage.assign(static_cast<std::size_t>(g.width) * static_cast<std::size_t>(g.height), 0);
            stbtt_MakeGlyphBitmap(&info, g.coverage.data(), g.width, g.height, g.width, s, s, index);
        }
        return cache.emplace(key, std::move(g)).first->second;
    }
};

FontRenderer::FontRenderer() : FontRenderer(read_file(LBAR_FONT_FILE)) {}

// impl_ is set only after every step has succeeded, so a non-null pointer means a usable font. The
// bytes move into the Impl before stb_truetype sees them because it keeps their address, and
// moving the renderer later leaves the Impl where it is.
FontRenderer::FontRenderer(std::vector<std::uint8_t> font_file) {
    auto impl = std::make_unique<Impl>();
    impl->bytes = std::move(font_file);
    // The table directory alone is 12 bytes; anything shorter is no font.
    if (impl->bytes.size() < 12) return;
    const int offset = stbtt_GetFontOffsetForIndex(impl->bytes.data(), 0);
    if (offset < 0 || !stbtt_InitFont(&impl->info, impl->bytes.data(), offset)) return;
    stbtt_GetFontVMetrics(&impl->info, &impl->ascent, &impl->descent, &impl->line_gap);
    impl_ = std::move(impl);
}

std::optional<FontRenderer> FontRenderer::from_file(const std::string& path) {
    FontRenderer f(read_file(path));
    if (!f.loaded()) return std::nullopt;
    return f;
}

// Defaulted here, where Impl is complete, because unique_ptr must be able to delete it. A
// moved-from renderer reports not loaded.
FontRenderer::FontRenderer(FontRenderer&&) noexcept = default;
FontRenderer& FontRenderer::operator=(FontRenderer&&) noexcept = default;
FontRenderer::~FontRenderer() = default;

bool FontRenderer::loaded() const { return impl_ != nullptr; }

float FontRenderer::line_height(float size) const {
    if (!impl_) return 0;
    // Descent is measured upwards from the baseline and is normally negative, so subtracting it
    // adds the depth: 1900, -500 and no gap at scale 0.0078125 give 18.75.
    return static_cast<float>(impl_->ascent - impl_->descent + impl_->line_gap) * impl_->scale(size);
}

float FontRenderer::measure_width(std::string_view utf8, float size) const {
    if (!impl_) return 0;
    float widest = 0;
    // Trailing spaces are not counted, since the layout trims them from each line.
    for (const LineRange& l : impl_->layout(layout_text(utf8), size, 0, false)) widest = std::max(widest, l.width);
    return widest;
}

std::vector<std::u32string> FontRenderer::wrap_lines(std::string_view utf8, float size, float width, bool wrap) const {
    std::vector<std::u32string> out;
    if (!impl_) return out;
    const std::u32string text = layout_text(utf8);
    for (const LineRange& l : impl_->layout(text, size, width, wrap))
        out.push_back(text.substr(l.begin, l.end - l.begin));
    return out;
}

Vec2 FontRenderer::measure_block(std::string_view utf8, const TextStyle& style, float width) const {
    if (!impl_) return {0, 0};
    const auto lines = impl_->layout(layout_text(utf8), style.font_size, width, style.wrap);
    float widest = 0;
    for (const LineRange& l : lines) widest = std::max(widest, l.width);
    // Each line counts at full line height, so the font's line gap is included below the last one
    // too; draw_text leaves that gap out when it places the block.
    return {widest, static_cast<float>(lines.size()) * line_height(style.font_size)};
}

void FontRenderer::draw_text(Texture& target, const Rect& rect, std::string_view utf8, const TextStyle& style,
                             const RectInt& clip) {
    // Written as negated comparisons so that a NaN size or alpha also returns here.
    if (!impl_ || target.empty() || !(style.font_size > 0) || !(style.color.a > 0)) return;
    const int cx0 = std::max(clip.x, 0);
    const int cy0 = std::max(clip.y, 0);
    const int cx1 = std::min(clip.x + clip.width, target.width());
    const int cy1 = std::min(clip.y + clip.height, target.height());
    if (cx0 >= cx1 || cy0 >= cy1) return;

    const float size = style.font_size;
    const float s = impl_->scale(size);
    const std::u32string text = layout_text(utf8);
    const std::vector<LineRange> lines = impl_->layout(text, size, rect.width, style.wrap);
    const float ascent = static_cast<float>(impl_->ascent) * s;
    const float descent = static_cast<float>(impl_->descent) * s;
    const float lh = line_height(size);
    if (lines.empty()) return;
    // From the top of the first line to the bottom of the last: three lines at height 20 with an
    // ascent-to-descent span of 18 make 58.
    const float block = static_cast<float>(lines.size() - 1) * lh + (ascent - descent);

    // The enum's order matters here: value 4 gives column 1 and band 1, the centre of the
    // rectangle.
    const int column = static_cast<int>(style.alignment) % 3;  // left, centre, right
    const int band = static_cast<int>(style.alignment) / 3;    // upper, middle, lower
    const float top = rect.y + rect.height;
    float block_top = top;
    // y grows upwards, so the block's top lies half its height above the middle: a block of 58 in
    // a rectangle from 0 to 100 starts at 79.
    if (band == 1) block_top = rect.y + rect.height * 0.5f + block * 0.5f;
    if (band == 2) block_top = rect.y + block;

    const int cr = sampling::to_byte(style.color.r), cg = sampling::to_byte(style.color.g),
              cb = sampling::to_byte(style.color.b), ca = sampling::to_byte(style.color.a);

    sampling::with_channels(target, [&](auto channels) {
        // The channel count is a compile-time constant in here, used both as the pixel stride and
        // to select the blend.
        constexpr int C = decltype(channels)::value;
        float baseline_f = block_top - ascent;
        for (const LineRange& line : lines) {
            float pen = rect.x;
            if (column == 1) pen += (rect.width - line.width) * 0.5f;
            if (column == 2) pen += rect.width - line.width;
            pen = std::round(pen);
            // Only the copy is rounded; baseline_f keeps its fraction, so errors do not add up.
            // From 100 with a line height of 18.75 the baselines are 100, 81, 63 and 44.
            const int baseline = static_cast<int>(std::lround(baseline_f));
            baseline_f -= lh;
            int prev = -1;
            for (std::size_t i = line.begin; i < line.end; ++i) {
                const char32_t c = is_space(text[i]) ? U' ' : text[i];
                const int g = impl_->glyph_index(c);
                pen += impl_->kern(prev, g, s);
                prev = g;
                const Impl::Glyph& glyph = impl_->glyph(c, size);
                // The pen keeps its fraction between glyphs, and just the bitmap's position snaps
                // to a pixel.
                const int ox = static_cast<int>(std::lround(pen)) + glyph.x0;
                pen += impl_->advance(g, s);
                // Bitmap row r covers screen row baseline - y0 - r - 1 (bitmaps run top down).
                for (int r = 0; r < glyph.height; ++r) {
                    // With baseline 20, y0 -10 and height 10, row 0 lands on 29 and row 9 on 20,
                    // right above the baseline.
                    const int y = baseline - glyph.y0 - r - 1;
                    if (y < cy0 || y >= cy1) continue;
                    const std::uint8_t* src = glyph.coverage.data() + static_cast<std::size_t>(r) * glyph.width;
                    std::uint8_t* row = target.row(y);
                    // Clipping the range once keeps x - ox inside the bitmap row and x inside the
                    // target without a test per pixel.
                    const int x_first = std::max(ox, cx0);
                    const int x_last = std::min(ox + glyph.width, cx1);
                    for (int x = x_first; x < x_last; ++x) {
                        const int cover = src[x - ox];
                        if (cover == 0) continue;
                        sampling::blend_over<C>(row + static_cast<std::size_t>(x) * C, cr, cg, cb,
                                                sampling::div255(cover * ca));
                    }
                }
            }
        }
    });
}

}  // namespace lbar

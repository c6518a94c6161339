/*
 * Turns UTF-8 text into blended glyph pixels in stages that measuring, wrapping and drawing share.
 * Text is decoded, split at line feeds into paragraphs, and each paragraph is cut into runs and
 * shaped; layout then picks line ranges, and drawing walks those ranges glyph by glyph. Shaping
 * works in font units and knows nothing of size, so one shaped paragraph serves every size, while
 * glyph bitmaps are cached per face, glyph and size. Positions inside a paragraph are code point
 * indices throughout, which ties breaks, clusters and lines together. Const calls also fill the
 * face and paragraph caches, so concurrent calls on one renderer need a lock outside it.
 */
#include "platform/render/font.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <unordered_map>

#include <hb.h>
#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/ubidi.h>
#include <unicode/uscript.h>
#include <unicode/unistr.h>

#include <map>

#include "platform/render/font_fallback.h"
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
std::uint64_t glyph_key(int face, unsigned glyph, float size) {
    // 16.0 and 16.1 both round to 64 quarters, so they share a bitmap, rendered at whichever size
    // came first. The clamp keeps the count at 400000 or less, which fits the 24 bits the key
    // leaves for it.
    const auto quarters = static_cast<std::uint64_t>(std::lround(std::clamp(size, 0.0f, 100000.0f) * 4));
    // From the top: face from bit 48, glyph index in bits 24 to 47, quarters below. The fields
    // must not overlap, or one glyph would be drawn as another.
    return (static_cast<std::uint64_t>(face) << 48) | (static_cast<std::uint64_t>(glyph & 0xFFFFFF) << 24) | quarters;
}

// Other Unicode spaces, such as the no-break space, do not count: they keep their width at a
// line's end and are not dropped at a wrap.
bool is_space(char32_t c) { return c == U' ' || c == U'\t'; }

// What gets laid out: the code points without carriage returns, so CR LF breaks a
// line once.
std::u32string layout_text(std::string_view utf8) {
    std::u32string text = decode_utf8(utf8);
    std::erase(text, U'\r');
    return text;
}

// In one read: a font is most of a megabyte.
std::vector<std::uint8_t> read_file(const std::string& path) {
    // The error code overload reports a bad path without throwing. Every failure here ends in an
    // empty vector, which Face::load turns down as too short.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return {};
    // Opened at the end so that tellg gives the size; the seek back to 0 must come before the
    // read.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return {};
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
    out.reserve(s.size());
    std::size_t i = 0;
    // Each pass consumes at least one byte, so the loop ends on any input. The bytes E2 82 AC give
    // 0x2, then 0x82, then 0x20AC, the euro sign.
    while (i < s.size()) {
        const auto b0 = static_cast<unsigned char>(s[i]);
        int len = 0;
        char32_t cp = 0;
        // The smallest value that needs this many bytes. C0 80 decodes to 0, below 0x80, so it is
        // refused as overlong and yields two U+FFFD, one per byte.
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
        // A stray continuation byte matches no lead pattern and leaves len at 0. The length test
        // keeps the loop below from reading past the end when a sequence is cut short.
        bool ok = len > 0 && i + static_cast<std::size_t>(len) <= s.size();
        for (int k = 1; ok && k < len; ++k) {
            const auto b = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
            if ((b & 0xC0) != 0x80) ok = false;
            cp = (cp << 6) | (b & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are malformed too.
        if (ok && (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))) ok = false;
        if (ok) {
            out.push_back(cp);
            i += static_cast<std::size_t>(len);
        } else {
            out.push_back(kReplacement);
            ++i;
        }
    }
    return out;
}

namespace {

// One font file's face: stb_truetype draws its glyphs, HarfBuzz shapes with it.
struct Face {
    // The font info and the blob point into these bytes without owning them, so they must not be
    // changed or resized after load. Declared first, they are destroyed last, after the HarfBuzz
    // objects.
    std::vector<std::uint8_t> bytes;
    stbtt_fontinfo info{};
    int ascent = 0, descent = 0, line_gap = 0;
    std::unique_ptr<hb_blob_t, decltype(&hb_blob_destroy)> blob{nullptr, hb_blob_destroy};
    std::unique_ptr<hb_face_t, decltype(&hb_face_destroy)> face{nullptr, hb_face_destroy};
    std::unique_ptr<hb_font_t, decltype(&hb_font_destroy)> font{nullptr, hb_font_destroy};

    // None for bytes that are no font.
    static std::unique_ptr<Face> load(std::vector<std::uint8_t> file, int index) {
        auto f = std::make_unique<Face>();
        f->bytes = std::move(file);
        // The table directory alone is 12 bytes; anything shorter is no font.
        if (f->bytes.size() < 12) return nullptr;
        // The index picks a face within a font collection; a negative offset means there is no
        // such face.
        const int offset = stbtt_GetFontOffsetForIndex(f->bytes.data(), index);
        if (offset < 0 || !stbtt_InitFont(&f->info, f->bytes.data(), offset)) return nullptr;
        stbtt_GetFontVMetrics(&f->info, &f->ascent, &f->descent, &f->line_gap);
        f->blob.reset(hb_blob_create(reinterpret_cast<const char*>(f->bytes.data()),
                                     static_cast<unsigned>(f->bytes.size()), HB_MEMORY_MODE_READONLY, nullptr, nullptr));
        f->face.reset(hb_face_create(f->blob.get(), static_cast<unsigned>(index)));
        f->font.reset(hb_font_create(f->face.get()));
        // Positions in font units, scaled to pixels the way stb_truetype scales outlines.
        const auto upem = static_cast<int>(hb_face_get_upem(f->face.get()));
        hb_font_set_scale(f->font.get(), upem, upem);
        return f;
    }
    // Pixels per font unit: with 1000 units to the em and size 20 it is 0.02, so an advance of 500
    // is 10 pixels.
    float scale(float size) const { return stbtt_ScaleForMappingEmToPixels(&info, size); }
    // Glyph index 0 is the font's missing-glyph entry.
    bool has(char32_t cp) const { return stbtt_FindGlyphIndex(&info, static_cast<int>(cp)) != 0; }
};

// A shaped glyph in font units; `cluster` is the code point it stands for (the first
// of several for a ligature).
struct ShapedGlyph {
    int face;
    unsigned glyph;
    int advance, x_offset, y_offset;
    // Index into the whole paragraph's text, not into the run.
    std::size_t cluster;
};

// Code points of one face, bidi level and script, shaped; glyphs in visual order.
struct Run {
    // Half-open range of code points in the paragraph's text.
    std::size_t begin, end;
    int face;
    UBiDiLevel level;
    std::vector<ShapedGlyph> glyphs;
};

// One paragraph (no line feed) shaped, with its line break opportunities.
struct Paragraph {
    std::size_t begin;  // in the whole text
    std::u32string text;
    std::vector<Run> runs;
    std::vector<std::size_t> breaks;  // where a line may start, ascending, paragraph end last
    std::vector<bool> cluster_start;  // a line may be cut before this code point
};

// Han characters are drawn as the text's country writes them: kana says Japanese,
// Hangul Korean, and otherwise Chinese.
std::string cjk_language(const std::u32string& text) {
    // The first kana or Hangul character decides for the whole paragraph, Han characters before it
    // included.
    for (const char32_t c : text) {
        if ((c >= 0x3040 && c <= 0x30FF) || (c >= 0x31F0 && c <= 0x31FF)) return "ja";
        if ((c >= 0xAC00 && c <= 0xD7AF) || (c >= 0x1100 && c <= 0x11FF) || (c >= 0x3130 && c <= 0x318F)) return "ko";
    }
    return "zh-cn";
}

// ICU counts in UTF-16 units and the rest of the code in code points; `code_point_of` maps each
// unit back. For "a", U+1F600, "b" it is 0, 1, 1, 2, 3: the pair shares an index and the last
// entry lets a position at the very end be looked up.
icu::UnicodeString utf16(const std::u32string& text, std::vector<std::size_t>& code_point_of) {
    icu::UnicodeString u;
    code_point_of.clear();
    for (std::size_t i = 0; i < text.size(); ++i) {
        u.append(static_cast<UChar32>(text[i]));
        while (static_cast<std::size_t>(u.length()) > code_point_of.size()) code_point_of.push_back(i);
    }
    code_point_of.push_back(text.size());  // the end
    return u;
}

}  // namespace

// Faces are referred to by index. The list grows but does not shrink or reorder, so indices kept
// in shaped paragraphs and glyph keys stay valid.
struct FontRenderer::Impl {
    struct Glyph {
        std::vector<std::uint8_t> coverage;  // rows top down
        int width = 0, height = 0;
        int x0 = 0, y0 = 0;  // bitmap's top-left from the pen, y down
    };

    // faces[0] is the main font; others come from the fallback as characters need them.
    mutable std::vector<std::unique_ptr<Face>> faces;
    mutable FontFallback fallback;
    // A file that would not load is recorded as face 0, so it is not read again for each
    // character.
    mutable std::map<FontFile, int> face_of_file;
    // Keyed by text alone, which is enough because the result depends on neither size nor
    // position.
    mutable std::unordered_map<std::u32string, Paragraph> shaped;
    std::unordered_map<std::uint64_t, Glyph> cache;

    // The constructor adds this face before it publishes the Impl, so index 0 exists whenever
    // impl_ is set.
    const Face& main() const { return *faces[0]; }
    float scale(float size) const { return main().scale(size); }

    // The main font wins whenever it has the character, then the fallback's choice for the
    // language, loaded on first use. The result is a usable index in every case, 0 when nothing
    // better is found.
    int face_for(char32_t cp, const std::string& language) const {
        if (main().has(cp)) return 0;
        const auto file = fallback.font_for(cp, language);
        if (!file) return 0;  // the main font's missing-glyph box
        if (const auto it = face_of_file.find(*file); it != face_of_file.end()) return it->second;
        auto face = Face::load(read_file(file->path), file->index);
        int id = 0;
        if (face) {
            id = static_cast<int>(faces.size());
            faces.push_back(std::move(face));
        }
        face_of_file.emplace(*file, id);
        return id;
    }

    // Works in order: a face and script per code point, then bidi levels, then one HarfBuzz call
    // per stretch where all three agree, and last the places where a line may break or be cut.
    Paragraph shape(std::u32string text, std::size_t begin) const {
        Paragraph p{begin, std::move(text), {}, {}, {}};
        const std::u32string& t = p.text;
        const std::size_t n = t.size();
        // An empty paragraph has no runs, breaks or cluster marks; layout must handle it before
        // looking at any of them.
        if (n == 0) return p;

        // Faces: spaces, punctuation and marks stay with the face before them when it has them.
        const std::string language = cjk_language(t);
        std::vector<int> face(n);
        std::vector<UScriptCode> script(n);
        for (std::size_t i = 0; i < n; ++i) {
            UErrorCode e = U_ZERO_ERROR;
            script[i] = uscript_getScript(static_cast<UChar32>(t[i]), &e);
            const bool common = script[i] == USCRIPT_COMMON || script[i] == USCRIPT_INHERITED;
            // Taking over the neighbour's face and script keeps "a, b" in a single run. A common
            // character the previous face lacks goes through face_for and takes its script from
            // the backward pass below.
            if (common && i > 0 && faces[static_cast<std::size_t>(face[i - 1])]->has(t[i])) {
                face[i] = face[i - 1];
                script[i] = script[i - 1];
            } else {
                face[i] = face_for(t[i], language);
            }
        }
        // A paragraph's leading common characters take the script after them.
        for (std::size_t i = n; i-- > 1;)
            if (script[i - 1] == USCRIPT_COMMON || script[i - 1] == USCRIPT_INHERITED) script[i - 1] = script[i];

        std::vector<std::size_t> code_point_of;
        const icu::UnicodeString u = utf16(t, code_point_of);
        // Level 0 is left to right, and stays in force for the whole paragraph if the bidi
        // analysis fails.
        std::vector<UBiDiLevel> level(n, 0);
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<UBiDi, decltype(&ubidi_close)> bidi(ubidi_open(), ubidi_close);
        // The base direction comes from the first strongly directional character, left to right if
        // there is none. The UBiDi object keeps a pointer to the buffer of `u`, so `u` must
        // outlive its use.
        ubidi_setPara(bidi.get(), u.getBuffer(), u.length(), UBIDI_DEFAULT_LTR, nullptr, &status);
        if (U_SUCCESS(status)) {
            const UBiDiLevel* levels = ubidi_getLevels(bidi.get(), &status);
            if (U_SUCCESS(status))
                for (int32_t k = u.length(); k-- > 0;) level[code_point_of[static_cast<std::size_t>(k)]] = levels[k];
        }

        std::unique_ptr<hb_buffer_t, decltype(&hb_buffer_destroy)> buffer(hb_buffer_create(), hb_buffer_destroy);
        // Fixed, so that the process's locale does not change the shapes.
        const hb_language_t hb_lang = hb_language_from_string("und", -1);
        for (std::size_t b = 0; b < n;) {
            // Three Latin letters, a space and three Hebrew letters have levels 0 0 0 0 1 1 1 and
            // become the runs [0, 4) and [4, 7), given that one face has them all.
            std::size_t e = b + 1;
            while (e < n && face[e] == face[b] && level[e] == level[b] && script[e] == script[b]) ++e;
            Run run{b, e, face[b], level[b], {}};
            hb_buffer_clear_contents(buffer.get());
            // The whole paragraph is passed with the run marked inside it, so that HarfBuzz sees
            // the neighbouring characters as context and numbers clusters from the paragraph's
            // start.
            hb_buffer_add_utf32(buffer.get(), reinterpret_cast<const std::uint32_t*>(t.data()), static_cast<int>(n),
                                static_cast<unsigned>(b), static_cast<int>(e - b));
            // Clearing the buffer also dropped its direction, script and language, so they are set
            // again for each run. Odd levels run right to left, and their glyphs still come back
            // in left-to-right screen order.
            hb_buffer_set_direction(buffer.get(), (level[b] & 1) ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
            hb_buffer_set_script(buffer.get(), hb_script_from_string(uscript_getShortName(script[b]), -1));
            hb_buffer_set_language(buffer.get(), hb_lang);
            hb_shape(faces[static_cast<std::size_t>(face[b])]->font.get(), buffer.get(), nullptr, 0);
            unsigned count = 0;
            const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer.get(), &count);
            const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer.get(), &count);
            // After shaping, `codepoint` holds a glyph index of this face, no longer a character.
            for (unsigned g = 0; g < count; ++g)
                run.glyphs.push_back({face[b], info[g].codepoint, pos[g].x_advance, pos[g].x_offset, pos[g].y_offset,
                                      info[g].cluster});
            p.runs.push_back(std::move(run));
            b = e;
        }

        // The extra entry for the paragraph's end is set so that searches for the next cluster
        // stop there. If "fi" becomes one ligature, the entry for "i" stays false and no line is
        // cut between the two.
        p.cluster_start.assign(n + 1, false);
        p.cluster_start[n] = true;
        for (const Run& r : p.runs)
            for (const ShapedGlyph& g : r.glyphs) p.cluster_start[g.cluster] = true;

        std::unique_ptr<icu::BreakIterator> lines(icu::BreakIterator::createLineInstance(icu::Locale::getRoot(), status));
        if (U_SUCCESS(status) && lines) {
            lines->setText(u);
            for (int32_t at = lines->next(); at != icu::BreakIterator::DONE; at = lines->next())
                p.breaks.push_back(code_point_of[static_cast<std::size_t>(at)]);
        }
        // Layout counts on the end being the last break, also when ICU gave no breaks at all.
        if (p.breaks.empty() || p.breaks.back() != n) p.breaks.push_back(n);
        return p;
    }

    // Advance of p.text[b, e) in pixels, trailing spaces excluded.
    float width_of(const Paragraph& p, std::size_t b, std::size_t e, float size) const {
        while (e > b && is_space(p.text[e - 1])) --e;
        float w = 0;
        for (const Run& r : p.runs) {
            if (r.end <= b || r.begin >= e) continue;
            const float s = faces[static_cast<std::size_t>(r.face)]->scale(size);
            // A ligature's whole advance counts where its first code point lies. The order of the
            // glyphs does not matter to the sum, so right-to-left runs need no special care.
            for (const ShapedGlyph& g : r.glyphs)
                if (g.cluster >= b && g.cluster < e) w += static_cast<float>(g.advance) * s;
        }
        return w;
    }

    // "a\n" gives two paragraphs, the second empty, and empty text gives one, so each line feed
    // adds a line to the height.
    std::vector<Paragraph> paragraphs(const std::u32string& text) const {
        std::vector<Paragraph> out;
        std::size_t para = 0;
        while (true) {
            const std::size_t para_end = std::min(text.find(U'\n', para), text.size());
            std::u32string t = text.substr(para, para_end - para);
            // One for one, so that indices still fit the original text, from which wrap_lines cuts
            // its result.
            std::replace(t.begin(), t.end(), U'\t', U' ');
            // The same texts come back frame after frame; shaping is the costly part.
            auto it = shaped.find(t);
            if (it == shaped.end()) {
                // Paragraphs already in `out` are copies, so dropping the cache midway does not
                // touch them.
                if (shaped.size() >= 2048) shaped.clear();
                it = shaped.emplace(t, shape(t, 0)).first;
            }
            out.push_back(it->second);
            // The cached entry was shaped with begin 0; the copy gets the place where this
            // occurrence starts.
            out.back().begin = para;
            if (para_end >= text.size()) break;
            para = para_end + 1;
        }
        return out;
    }

    // A line: paragraph `para`, its code points [begin, end) (trailing spaces excluded).
    struct Line {
        std::size_t para, begin, end;
        float width;
    };

    // Greedy: each line takes the furthest break that still fits. With 10-pixel characters and a
    // 25-pixel box, "ab cd" has breaks at 3 and 5; up to 3 measures 20 without its space, up to 5
    // measures 50, so the lines are [0, 2) and [3, 5). The lines refer to `paras` by index, so
    // callers must keep both together.
    std::vector<Line> layout(const std::vector<Paragraph>& paras, float size, float box_width, bool wrap) const {
        std::vector<Line> lines;
        for (std::size_t pi = 0; pi < paras.size(); ++pi) {
            const Paragraph& p = paras[pi];
            const std::size_t n = p.text.size();
            auto emit = [&](std::size_t b, std::size_t e) {
                while (e > b && is_space(p.text[e - 1])) --e;
                lines.push_back({pi, b, e, width_of(p, b, e, size)});
            };
            if (!wrap || n == 0) {
                emit(0, n);
                continue;
            }
            // The slack absorbs float rounding: a line of 100.005 still fits a box of 100.
            const float limit = box_width + 0.01f;
            std::size_t start = 0;
            do {
                std::size_t end = start;
                for (const std::size_t brk : p.breaks) {
                    if (brk <= start) continue;
                    if (width_of(p, start, brk, size) > limit) break;
                    end = brk;
                }
                if (end == start) {
                    // One word wider than the box: cut it where it overflows, a whole
                    // cluster at least on the line.
                    end = start + 1;
                    while (end < n && !p.cluster_start[end]) ++end;
                    // With 10-pixel characters and a 25-pixel box, "abcdef" comes out as "ab",
                    // "cd", "ef". The first cluster is taken without measuring, so even a box of
                    // width 0 moves forward and the outer loop ends.
                    for (std::size_t i = end + 1; i <= n; ++i) {
                        if (!p.cluster_start[i]) continue;
                        if (width_of(p, start, i, size) > limit) break;
                        end = i;
                    }
                }
                emit(start, end);
                while (end < n && is_space(p.text[end])) ++end;
                // The spaces skipped just before belong to no line, so a wrapped line does not
                // begin with one, and trailing spaces do not produce an empty last line.
                start = end;
            } while (start < n);
        }
        return lines;
    }

    // The returned reference survives later insertions, since an unordered_map does not move its
    // elements when it grows.
    const Glyph& glyph(int face_id, unsigned index, float size) {
        const std::uint64_t key = glyph_key(face_id, index, size);
        auto it = cache.find(key);
        if (it != cache.end()) return it->second;
        Glyph g;
        const Face& f = *faces[static_cast<std::size_t>(face_id)];
        const float s = f.scale(size);
        const int gi = static_cast<int>(index);
        int x1 = 0, y1 = 0;
        stbtt_GetGlyphBitmapBox(&f.info, gi, s, s, &g.x0, &g.y0, &x1, &y1);
        // A space has an empty box. It is cached all the same, with no coverage, and drawing it
        // just moves the pen.
        g.width = std::max(0, x1 - g.x0);
        g.height = std::max(0, y1 - g.y0);
        if (g.width > 0 && g.height > 0) {
            g.coverage.assign(static_cast<std::size_t>(g.width) * static_cast<std::size_t>(g.height), 0);
            stbtt_MakeGlyphBitmap(&f.info, g.coverage.data(), g.width, g.height, g.width, s, s, gi);
        }
        return cache.emplace(key, std::move(g)).first->second;
    }
};

FontRenderer::FontRenderer() : FontRenderer(read_file(LBAR_FONT_FILE)) {}

FontRenderer::FontRenderer(std::vector<std::uint8_t> font_file) {
    auto face = Face::load(std::move(font_file), 0);
    // impl_ stays null for bytes that are no font, and the public methods test for that before
    // using it.
    if (!face) return;
    auto impl = std::make_unique<Impl>();
    impl->faces.push_back(std::move(face));
    impl_ = std::move(impl);
}

std::optional<FontRenderer> FontRenderer::from_file(const std::string& path) {
    FontRenderer f(read_file(path));
    if (!f.loaded()) return std::nullopt;
    return f;
}

// A moved-from renderer has a null impl_ and behaves like one that is not loaded.
FontRenderer::FontRenderer(FontRenderer&&) noexcept = default;
FontRenderer& FontRenderer::operator=(FontRenderer&&) noexcept = default;
// Defined here because destroying the unique_ptr needs the complete Impl, which the header only
// declares.
FontRenderer::~FontRenderer() = default;

bool FontRenderer::loaded() const { return impl_ != nullptr; }

float FontRenderer::line_height(float size) const {
    if (!impl_) return 0;
    const Face& f = impl_->main();
    // Descent is negative below the baseline: 800, -200 and a gap of 90 at 1000 units per em and
    // size 20 give 1090 * 0.02 = 21.8 pixels. Fallback faces do not change the spacing.
    return static_cast<float>(f.ascent - f.descent + f.line_gap) * f.scale(size);
}

float FontRenderer::measure_width(std::string_view utf8, float size) const {
    if (!impl_) return 0;
    float widest = 0;
    const auto paras = impl_->paragraphs(layout_text(utf8));
    // Without wrapping the box width is not looked at, hence the 0.
    for (const auto& l : impl_->layout(paras, size, 0, false)) widest = std::max(widest, l.width);
    return widest;
}

std::vector<std::u32string> FontRenderer::wrap_lines(std::string_view utf8, float size, float width, bool wrap) const {
    std::vector<std::u32string> out;
    if (!impl_) return out;
    // The paragraphs' `begin` counts in this string, without carriage returns, so the lines must
    // be cut from it and not from the input. They come out in logical order, not in screen order.
    const std::u32string text = layout_text(utf8);
    const auto paras = impl_->paragraphs(text);
    for (const auto& l : impl_->layout(paras, size, width, wrap))
        out.push_back(text.substr(paras[l.para].begin + l.begin, l.end - l.begin));
    return out;
}

Vec2 FontRenderer::measure_block(std::string_view utf8, const TextStyle& style, float width) const {
    if (!impl_) return {0, 0};
    const auto paras = impl_->paragraphs(layout_text(utf8));
    const auto lines = impl_->layout(paras, style.font_size, width, style.wrap);
    float widest = 0;
    for (const auto& l : lines) widest = std::max(widest, l.width);
    return {widest, static_cast<float>(lines.size()) * line_height(style.font_size)};
}

void FontRenderer::draw_text(Texture& target, const Rect& rect, std::string_view utf8, const TextStyle& style,
                             const RectInt& clip) {
    // Written as negated comparisons so that NaN is turned away too.
    if (!impl_ || target.empty() || !(style.font_size > 0) || !(style.color.a > 0)) return;
    // The pixel loops check against this intersection of clip and texture alone, so it is what
    // keeps their writes inside the target.
    const int cx0 = std::max(clip.x, 0);
    const int cy0 = std::max(clip.y, 0);
    const int cx1 = std::min(clip.x + clip.width, target.width());
    const int cy1 = std::min(clip.y + clip.height, target.height());
    if (cx0 >= cx1 || cy0 >= cy1) return;

    const float size = style.font_size;
    const float s = impl_->scale(size);
    const auto paras = impl_->paragraphs(layout_text(utf8));
    const auto lines = impl_->layout(paras, size, rect.width, style.wrap);
    const float ascent = static_cast<float>(impl_->main().ascent) * s;
    const float descent = static_cast<float>(impl_->main().descent) * s;
    const float lh = line_height(size);
    if (lines.empty()) return;
    // From the first line's ascent to the last line's descent, which leaves out the line gap that
    // measure_block counts after the last line. Two lines of the 21.8 example make 21.8 + 20 =
    // 41.8.
    const float block = static_cast<float>(lines.size() - 1) * lh + (ascent - descent);

    // The code relies on the alignment values running row by row in threes: 5 gives column 2 and
    // band 1.
    const int column = static_cast<int>(style.alignment) % 3;  // left, centre, right
    const int band = static_cast<int>(style.alignment) / 3;    // upper, middle, lower
    const float top = rect.y + rect.height;
    // y grows upwards, so this is the block's upper edge and lines go down from it. In a rect from
    // 0 to 100, a block of 41.8 starts at 100, 70.9 or 41.8 for bands 0, 1 and 2.
    float block_top = top;
    if (band == 1) block_top = rect.y + rect.height * 0.5f + block * 0.5f;
    if (band == 2) block_top = rect.y + block;

    const int cr = sampling::to_byte(style.color.r), cg = sampling::to_byte(style.color.g),
              cb = sampling::to_byte(style.color.b), ca = sampling::to_byte(style.color.a);

    sampling::with_channels(target, [&](auto channels) {
        // A compile-time constant, so that it can be a template argument of the blend; it is also
        // the byte step from one pixel to the next.
        constexpr int C = decltype(channels)::value;
        float baseline_f = block_top - ascent;
        for (const auto& line : lines) {
            float pen = rect.x;
            if (column == 1) pen += (rect.width - line.width) * 0.5f;
            if (column == 2) pen += rect.width - line.width;
            pen = std::round(pen);
            // The running value stays unrounded, so errors do not add up: from 100 with a line
            // height of 21.8, baselines fall at 100, 78, 56 and 35.
            const int baseline = static_cast<int>(std::lround(baseline_f));
            baseline_f -= lh;

            // The line's runs left to right on screen: bidi reordering of their levels.
            const Paragraph& p = paras[line.para];
            std::vector<const Run*> runs;
            std::vector<UBiDiLevel> levels;
            for (const Run& r : p.runs)
                if (r.end > line.begin && r.begin < line.end) {
                    runs.push_back(&r);
                    levels.push_back(r.level);
                }
            std::vector<int32_t> visual(runs.size());
            // Reordering is done per line, because a wrapped paragraph's lines each have their own
            // screen order. visual[i] is the run to draw i-th from the left: levels 0 1 1 0 give
            // 0, 2, 1, 3.
            if (!runs.empty()) ubidi_reorderVisual(levels.data(), static_cast<int32_t>(levels.size()), visual.data());

            for (const int32_t vi : visual) {
                const Run& run = *runs[static_cast<std::size_t>(vi)];
                const float fs = impl_->faces[static_cast<std::size_t>(run.face)]->scale(size);
                for (const ShapedGlyph& sg : run.glyphs) {
                    // A run may span several lines; glyphs of other lines must neither draw nor
                    // move the pen.
                    if (sg.cluster < line.begin || sg.cluster >= line.end) continue;
                    const Impl::Glyph& glyph = impl_->glyph(sg.face, sg.glyph, size);
                    // The pen keeps its fraction and each glyph is rounded by itself, so bitmaps
                    // land on whole pixels without the line drifting from its measured width.
                    const int ox = static_cast<int>(std::lround(pen + static_cast<float>(sg.x_offset) * fs)) + glyph.x0;
                    const int oy = baseline - static_cast<int>(std::lround(static_cast<float>(sg.y_offset) * fs));
                    // Advanced before any clipping, so a glyph outside the clip still pushes the
                    // following ones along.
                    pen += static_cast<float>(sg.advance) * fs;
                    // Bitmap row r covers screen row oy - y0 - r - 1 (bitmaps run top down).
                    for (int r = 0; r < glyph.height; ++r) {
                        // With oy 50, y0 -10 and height 10, bitmap rows 0 to 9 land on screen rows
                        // 59 down to 50.
                        const int y = oy - glyph.y0 - r - 1;
                        if (y < cy0 || y >= cy1) continue;
                        const std::uint8_t* src = glyph.coverage.data() + static_cast<std::size_t>(r) * glyph.width;
                        std::uint8_t* row = target.row(y);
                        // Starting at the clip edge rather than at ox also keeps the index x - ox
                        // from going negative.
                        const int x_first = std::max(ox, cx0);
                        const int x_last = std::min(ox + glyph.width, cx1);
                        for (int x = x_first; x < x_last; ++x) {
                            const int cover = src[x - ox];
                            if (cover == 0) continue;
                            // Coverage scales the text's alpha: 128 of 255 covered at alpha 128
                            // blends with about 64.
                            sampling::blend_over<C>(row + static_cast<std::size_t>(x) * C, cr, cg, cb,
                                                    sampling::div255(cover * ca));
                        }
                    }
                }
            }
        }
    });
}

}  // namespace lbar

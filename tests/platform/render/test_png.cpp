/*
 * Encodes textures to PNG, decodes them again and compares pixels, formats and error texts. The
 * spng library serves as a second party: it reads files made by encode_png and writes the kinds of
 * PNG that encoder doesn't produce, while damaged files are put together chunk by chunk. Textures
 * have y = 0 at the bottom and PNG files list the top row first, so expected values that come from
 * file order are flipped before they are compared. Random pictures have fixed seeds, which makes a
 * failure repeatable.
 */
#include "platform/png.h"

#include <gtest/gtest.h>
#include <spng.h>

#include <array>
#include <cstring>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "support/engine_fixture.h"

namespace lbar {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Alpha is random too, which the RGBA round trips rely on: a texture whose alpha happened to be
// 255 everywhere would be written as RGB and come back in another format.
Texture random_texture(int w, int h, TextureFormat format, unsigned seed) {
    Texture t(w, h, format);
    std::mt19937 rng(seed);
    for (auto& b : t.pixels()) b = static_cast<std::uint8_t>(rng());
    return t;
}

// Spans have no ==, so both sides are copied into vectors that EXPECT_EQ can compare and print.
Bytes bytes_of(std::span<const std::uint8_t> s) { return {s.begin(), s.end()}; }

// The CRC that PNG puts after each chunk, worked out bit by bit without the library. The register
// starts as all ones and is inverted at the end; the four bytes "IEND" alone give 0xAE426082.
std::uint32_t crc32(const std::uint8_t* p, std::size_t n) {
    std::uint32_t c = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < n; ++i) {
        c ^= p[i];
        // 0u - (c & 1u) is all ones when the low bit is set and zero otherwise, so the polynomial
        // is applied just for set bits, without a branch.
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
    }
    return c ^ 0xFFFFFFFFu;
}

// PNG stores integers with the highest byte first: 300 becomes 00 00 01 2C.
void put_u32(Bytes& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

// One chunk with a correct length and CRC.
void add_chunk(Bytes& out, const char (&type)[5], const Bytes& data) {
    // The length counts the data alone, not the type or the CRC.
    put_u32(out, static_cast<std::uint32_t>(data.size()));
    // The CRC covers type and data but not the length, so its start is noted after the length is
    // written. It is kept as an index because the inserts may move the buffer.
    const std::size_t start = out.size();
    // The array has five elements for the closing zero of the literal; four of them belong in the
    // file.
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    put_u32(out, crc32(out.data() + start, out.size() - start));
}

// These eight bytes open every PNG, which is why find_chunk starts at offset 8.
Bytes signature() { return {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}; }

// Offset of the first chunk of `type` (its length field), or 0.
std::size_t find_chunk(const Bytes& png, const char* type) {
    std::size_t at = 8;
    // A chunk needs at least eight more bytes here, four for the length and four for the type,
    // before either may be read.
    while (at + 8 <= png.size()) {
        const std::uint32_t len = (std::uint32_t{png[at]} << 24) | (std::uint32_t{png[at + 1]} << 16) |
                                  (std::uint32_t{png[at + 2]} << 8) | png[at + 3];
        if (std::memcmp(png.data() + at + 4, type, 4) == 0) return at;
        // Length, type and CRC take 12 bytes around the data. The header chunk has 13 data bytes,
        // so the chunk after it starts at 8 + 12 + 13 = 33.
        at += 12 + len;
    }
    // Offset 0 holds the signature, so it can't be mistaken for a chunk that was found.
    return 0;
}

// Input for encode_raw. The defaults describe 8-bit RGB without interlacing. For depths below 8
// bits top_down holds packed samples, and each row starts on a new byte.
struct RawImage {
    std::uint32_t width = 0, height = 0;
    std::uint8_t bit_depth = 8, color_type = 2, interlace = 0;
    Bytes top_down;  // in the file's own sample layout
    std::vector<std::array<std::uint8_t, 3>> palette;
    Bytes palette_alpha;  // tRNS for palette images
};

// Files in formats our encoder never writes, made with the library's own encoder.
Bytes encode_raw(const RawImage& img) {
    // Returns an empty vector when encoding fails, so callers can tell a broken test input from a
    // fault in decode_png.
    spng_ctx* ctx = spng_ctx_new(SPNG_CTX_ENCODER);
    spng_set_option(ctx, SPNG_ENCODE_TO_BUFFER, 1);
    // The two zeros are the compression and filter methods, for which PNG defines no other value.
    spng_ihdr ihdr{img.width, img.height, img.bit_depth, img.color_type, 0, 0, img.interlace};
    spng_set_ihdr(ctx, &ihdr);
    if (!img.palette.empty()) {
        spng_plte plte{};
        plte.n_entries = static_cast<std::uint32_t>(img.palette.size());
        for (std::size_t i = 0; i < img.palette.size(); ++i)
            plte.entries[i] = {img.palette[i][0], img.palette[i][1], img.palette[i][2], 255};
        spng_set_plte(ctx, &plte);
    }
    if (!img.palette_alpha.empty()) {
        spng_trns trns{};
        // There may be fewer alpha entries than colours; PNG treats the colours without one as
        // opaque.
        trns.n_type3_entries = static_cast<std::uint32_t>(img.palette_alpha.size());
        std::copy(img.palette_alpha.begin(), img.palette_alpha.end(), trns.type3_alpha);
        spng_set_trns(ctx, &trns);
    }
    Bytes out;
    // SPNG_FMT_PNG says the samples already have the layout named in the header, so they aren't
    // converted. FINALIZE adds the end chunk, without which the file would be incomplete.
    if (spng_encode_image(ctx, img.top_down.data(), img.top_down.size(), SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE) == 0) {
        std::size_t len = 0;
        int err = 0;
        // The library hands this buffer over to the caller, so it is copied and then released with
        // free, which accepts null.
        auto* buf = static_cast<std::uint8_t*>(spng_get_png_buffer(ctx, &len, &err));
        if (buf) out.assign(buf, buf + len);
        std::free(buf);
    }
    spng_ctx_free(ctx);
    return out;
}

// The file's pixels as RGBA, first row of the file first: an independent reading
// of orientation.
Bytes decode_raw_rgba(const Bytes& png) {
    // The context keeps a pointer to the caller's bytes rather than a copy, so png has to live
    // until the context is freed. Any failure gives an empty result.
    spng_ctx* ctx = spng_ctx_new(0);
    spng_set_png_buffer(ctx, png.data(), png.size());
    std::size_t len = 0;
    Bytes out;
    if (spng_decoded_image_size(ctx, SPNG_FMT_RGBA8, &len) == 0) {
        out.resize(len);
        if (spng_decode_image(ctx, out.data(), len, SPNG_FMT_RGBA8, 0) != 0) out.clear();
    }
    spng_ctx_free(ctx);
    return out;
}

// One input of the round trip. The expected result is the input itself, so no separate field is
// needed.
struct RoundTrip {
    int width, height;
    TextureFormat format;
    PngOptions options;
};

// Runs 8 combinations of format and size, then 6 filters x 3 strategies x 3 levels = 54 on a 17 x
// 9 picture, and one level out of range. Options may change the size of the file but never its
// pixels.
TEST(Png, RoundTripKeepsFormatAndEveryPixel) {
    std::vector<RoundTrip> cases;
    for (auto format : {TextureFormat::RGB24, TextureFormat::RGBA32})
        for (auto [w, h] : std::vector<std::pair<int, int>>{{1, 1}, {3, 7}, {7, 3}, {61, 40}}) cases.push_back({w, h, format, {}});
    for (auto filter : {PngFilter::None, PngFilter::Sub, PngFilter::Up, PngFilter::Average, PngFilter::Paeth,
                        PngFilter::Adaptive})
        for (auto strategy : {PngStrategy::Default, PngStrategy::Filtered, PngStrategy::RunLength})
            for (int level : {0, 1, 9}) cases.push_back({17, 9, TextureFormat::RGBA32, {level, filter, strategy}});
    cases.push_back({5, 5, TextureFormat::RGB24, {42, PngFilter::Up, PngStrategy::Default}});  // level clamped

    unsigned seed = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " level " +
                     std::to_string(c.options.compression_level) + " filter " +
                     std::to_string(static_cast<int>(c.options.filter)) + " strategy " +
                     std::to_string(static_cast<int>(c.options.strategy)));
        // Every case gets its own seed, and the order of the cases decides which; a case inserted
        // earlier shifts the pictures of those after it.
        const Texture t = random_texture(c.width, c.height, c.format, seed++);
        const Bytes png = encode_png(t, c.options);
        // 33 bytes are the signature and the header chunk, 8 + 25. The check also keeps the two
        // indexed reads below inside the buffer.
        ASSERT_GT(png.size(), 33u);
        // Offset 24 is 8 for the signature, 8 for the chunk's length and type, and 8 for width and
        // height.
        EXPECT_EQ(png[24], 8);                                         // bit depth
        EXPECT_EQ(png[25], c.format == TextureFormat::RGB24 ? 2 : 6);  // colour type
        std::string error;
        const auto back = decode_png(png, &error);
        ASSERT_TRUE(back) << error;
        EXPECT_EQ(back->width(), c.width);
        EXPECT_EQ(back->height(), c.height);
        EXPECT_EQ(back->format(), c.format);
        EXPECT_EQ(bytes_of(back->pixels()), bytes_of(t.pixels()));
    }
}

// A round trip alone would pass if encoder and decoder both forgot to flip the rows. So each
// direction is checked by itself, against the library's reading and against a file the library
// wrote.
TEST(Png, FileIsTopDownAndDecodesBottomUp) {
    // Distinct corners: bottom-left red, top-left green in our coordinates.
    Texture t(3, 2, TextureFormat::RGBA32);
    t.set_pixel(0, 0, {255, 0, 0, 255});
    t.set_pixel(0, 1, {0, 255, 0, 255});
    const Bytes png = encode_png(t);
    const Bytes raw = decode_raw_rgba(png);
    ASSERT_EQ(raw.size(), 24u);
    // Byte 1 is the green of the file's first pixel, our (0, 1). A row is 3 x 4 = 12 bytes, so
    // byte 12 is the red of the second row's first pixel, our (0, 0).
    EXPECT_EQ(raw[1], 255) << "first row of the file is our top row";
    EXPECT_EQ(raw[12], 255) << "last row of the file is our bottom row";

    // And a file written top down by someone else comes back with its last row at y = 0.
    RawImage img{2, 2, 8, SPNG_COLOR_TYPE_TRUECOLOR, 0, {1, 2, 3, 4, 5, 6, /**/ 7, 8, 9, 10, 11, 12}, {}, {}};
    const auto decoded = decode_png(encode_raw(img));
    ASSERT_TRUE(decoded);
    // The file's second row begins with 7, 8, 9 and belongs at y = 0; the last pixel of its first
    // row, 4, 5, 6, ends up at (1, 1).
    EXPECT_EQ(decoded->get_pixel(0, 0), (Color32{7, 8, 9, 255}));
    EXPECT_EQ(decoded->get_pixel(1, 1), (Color32{4, 5, 6, 255}));
}

TEST(Png, EmptyTextureEncodesToNothing) { EXPECT_TRUE(encode_png(Texture()).empty()); }

// The format is the one decode_png must choose: RGBA32 when the file carries transparency, RGB24
// otherwise.
struct ForeignCase {
    std::string name;
    RawImage image;
    TextureFormat format;
    // Expected pixels, top row first, as the file lists them.
    std::vector<Color32> top_down;
};

TEST(Png, OtherPngFormatsDecodeToRgbOrRgba) {
    // Indices are packed from the high bits down. In the 2-bit case 0b00011000 holds 0, 1, 2 and
    // two bits of padding, and 0b10010000 holds 2, 1, 0. The transparent case gives alpha to the
    // first two colours alone, so the indices 1, 0 come out with alpha 128 and 0.
    const std::vector<std::array<std::uint8_t, 3>> palette = {{10, 20, 30}, {200, 100, 50}, {0, 0, 255}};
    const std::vector<ForeignCase> cases = {
        {"palette, 2-bit indices",
         {3, 2, 2, SPNG_COLOR_TYPE_INDEXED, 0, {0b00011000, 0b10010000}, palette, {}},
         TextureFormat::RGB24,
         {{10, 20, 30, 255}, {200, 100, 50, 255}, {0, 0, 255, 255}, {0, 0, 255, 255}, {200, 100, 50, 255}, {10, 20, 30, 255}}},
        {"palette with transparency",
         {2, 1, 8, SPNG_COLOR_TYPE_INDEXED, 0, {1, 0}, palette, {0, 128}},
         TextureFormat::RGBA32,
         {{200, 100, 50, 128}, {10, 20, 30, 0}}},
        {"grey 8-bit",
         {2, 2, 8, SPNG_COLOR_TYPE_GRAYSCALE, 0, {0, 77, 200, 255}, {}, {}},
         TextureFormat::RGB24,
         {{0, 0, 0, 255}, {77, 77, 77, 255}, {200, 200, 200, 255}, {255, 255, 255, 255}}},
        {"grey 1-bit",
         {3, 1, 1, SPNG_COLOR_TYPE_GRAYSCALE, 0, {0b10100000}, {}, {}},
         TextureFormat::RGB24,
         {{255, 255, 255, 255}, {0, 0, 0, 255}, {255, 255, 255, 255}}},
        // Equal high and low bytes read the same in either byte order.
        {"grey 16-bit",
         {2, 1, 16, SPNG_COLOR_TYPE_GRAYSCALE, 0, {0xAB, 0xAB, 0x12, 0x12}, {}, {}},
         TextureFormat::RGB24,
         {{0xAB, 0xAB, 0xAB, 255}, {0x12, 0x12, 0x12, 255}}},
        {"grey with alpha",
         {1, 2, 8, SPNG_COLOR_TYPE_GRAYSCALE_ALPHA, 0, {50, 10, 60, 255}, {}, {}},
         TextureFormat::RGBA32,
         {{50, 50, 50, 10}, {60, 60, 60, 255}}},
        {"RGBA 16-bit",
         {1, 1, 16, SPNG_COLOR_TYPE_TRUECOLOR_ALPHA, 0, {0x11, 0x11, 0x22, 0x22, 0x33, 0x33, 0x44, 0x44}, {}, {}},
         TextureFormat::RGBA32,
         {{0x11, 0x22, 0x33, 0x44}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes png = encode_raw(c.image);
        ASSERT_FALSE(png.empty());
        std::string error;
        const auto t = decode_png(png, &error);
        ASSERT_TRUE(t) << error;
        EXPECT_EQ(t->format(), c.format);
        const int w = static_cast<int>(c.image.width);
        const int h = static_cast<int>(c.image.height);
        ASSERT_EQ(t->width(), w);
        ASSERT_EQ(t->height(), h);
        // Turns the file position into our coordinates. In a 3 x 2 picture i = 4 is column 1 of
        // the file's second row, so x = 1 and y = 2 - 1 - 1 = 0.
        for (int i = 0; i < w * h; ++i)
            EXPECT_EQ(t->get_pixel(i % w, h - 1 - i / w), c.top_down[static_cast<std::size_t>(i)]) << "pixel " << i;
    }
}

// An interlaced file stores its pixels in seven passes, not row by row, so the flip has to use
// each row's final position. A row put in the wrong place shows in the green channel, which holds
// the file row.
TEST(Png, InterlacedFileDecodesRowsToTheirPlace) {
    // 9x9 covers every Adam7 pass; each pixel names its file position.
    RawImage img{9, 9, 8, SPNG_COLOR_TYPE_TRUECOLOR, 1, {}, {}, {}};
    for (int fy = 0; fy < 9; ++fy)
        for (int fx = 0; fx < 9; ++fx)
            img.top_down.insert(img.top_down.end(), {static_cast<std::uint8_t>(fx), static_cast<std::uint8_t>(fy), 99});
    const auto t = decode_png(encode_raw(img));
    ASSERT_TRUE(t);
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 9; ++x)
            ASSERT_EQ(t->get_pixel(x, y), (Color32{static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(8 - y), 99, 255}));
}

// A valid header and end chunk with no image data between them. It can claim any size at no cost,
// and a refusal for size has to come from the header alone.
Bytes header_only(std::uint32_t width, std::uint32_t height) {
    Bytes png = signature();
    Bytes ihdr;
    put_u32(ihdr, width);
    put_u32(ihdr, height);
    // Depth 8, colour type 2 for RGB, then compression, filter and interlace, all 0.
    ihdr.insert(ihdr.end(), {8, 2, 0, 0, 0});
    add_chunk(png, "IHDR", ihdr);
    add_chunk(png, "IEND", {});
    return png;
}

// error_part is a piece of the message, so the rest of the wording can change without breaking the
// case.
struct DamageCase {
    std::string name;
    Bytes bytes;
    std::string error_part;
};

TEST(Png, DamagedOrForeignInputIsRefusedWithAReason) {
    const Bytes good = encode_png(random_texture(40, 30, TextureFormat::RGB24, 5));
    const std::size_t idat = find_chunk(good, "IDAT");
    ASSERT_GT(idat, 0u);

    auto truncated = [&](std::size_t n) { return Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n)); };
    Bytes bad_ihdr_crc = good;
    // The header's data ends at 8 + 8 + 13 = 29, so this flips a bit in its stored CRC and leaves
    // the data intact.
    bad_ihdr_crc[29] ^= 0x01;
    Bytes bad_idat_crc = good;
    // Here the data changes and the CRC stays: the offset skips length and type and lands on the
    // fourth byte of the image data.
    bad_idat_crc[idat + 8 + 3] ^= 0x40;
    // Garbage deflate data under a correct CRC: only the image decoder can notice.
    Bytes bad_deflate = signature();
    // Bytes 16 to 28 are the good file's header data, so this file claims the same 40 x 30 RGB
    // picture.
    add_chunk(bad_deflate, "IHDR", Bytes(good.begin() + 16, good.begin() + 29));
    // 0x78 0x01 is a valid zlib header. The 0xFF after it asks for block type 3, which deflate
    // reserves, so decompression has to fail there.
    add_chunk(bad_deflate, "IDAT", {0x78, 0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x11});
    add_chunk(bad_deflate, "IEND", {});
    const std::string text = "definitely not an image";

    // The end chunk is 12 bytes, so cutting those leaves all image data in place and the file must
    // still be refused. The two size cases differ: 20000 x 1 has few pixels but a long side, while
    // 10000 x 10000 has shorter sides and 100 million pixels.
    const std::vector<DamageCase> cases = {
        {"empty", {}, "not a PNG"},
        {"text", Bytes(text.begin(), text.end()), "not a PNG"},
        {"signature only", truncated(8), "PNG"},
        {"cut in the header", truncated(20), "PNG"},
        {"cut in the image data", truncated(good.size() / 2), "damaged"},
        {"cut before the end marker", truncated(good.size() - 12), "damaged"},
        {"wrong header CRC", bad_ihdr_crc, "damaged"},
        {"wrong image data CRC", bad_idat_crc, "damaged"},
        {"corrupt deflate data", bad_deflate, "damaged"},
        {"too wide", header_only(20000, 1), "too large"},
        {"too many pixels", header_only(10000, 10000), "too large"},
        {"zero width", header_only(0, 5), "damaged"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        EXPECT_FALSE(decode_png(c.bytes, &error));
        EXPECT_NE(error.find(c.error_part), std::string::npos) << error;
        EXPECT_FALSE(decode_png(c.bytes));  // the error text is optional
    }
}

TEST(Png, LoadsFromFileAndNamesTheFileOnFailure) {
    testing::TempDir dir;
    const Texture t = random_texture(4, 5, TextureFormat::RGBA32, 9);
    const Bytes png = encode_png(t);
    const auto path = dir.path() / "photo.png";
    // Binary mode keeps the line-end bytes of the signature and the data as they are. The
    // temporary stream closes at the end of the statement, so the file is complete before it is
    // read.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));

    std::string error;
    const auto loaded = load_png_file(path, &error);
    ASSERT_TRUE(loaded) << error;
    EXPECT_EQ(bytes_of(loaded->pixels()), bytes_of(t.pixels()));

    // The same error string is passed to each failing call, so looking for the new file name also
    // shows that the text of the previous failure was not simply left there.
    EXPECT_FALSE(load_png_file(dir.path() / "missing.png", &error));
    EXPECT_NE(error.find("missing.png"), std::string::npos) << error;

    std::ofstream(dir.path() / "junk.png") << "junk";
    EXPECT_FALSE(load_png_file(dir.path() / "junk.png", &error));
    EXPECT_NE(error.find("junk.png"), std::string::npos) << error;
    // The decoder's own reason has to survive next to the file name.
    EXPECT_NE(error.find("not a PNG"), std::string::npos) << error;
}


// Big enough that the rows are compressed in several bands: the filters of a band's
// first row read the row before it, which another band compresses.
constexpr int kBandedWidth = 300;
constexpr int kBandedHeight = 700;

// Smooth gradients with noise, so that every filter has something to predict.
Texture banded_picture(TextureFormat format, unsigned seed) {
    // Alpha is 255 everywhere, so an RGBA picture from here is written as RGB unless the caller
    // makes a pixel translucent.
    Texture t(kBandedWidth, kBandedHeight, format);
    std::mt19937 rng(seed);
    // Red and green follow x and y plus 0 to 3 of noise and wrap at 256: x = 255 with noise 3
    // gives 2. Blue stays constant over blocks of 16 x 16 pixels.
    for (int y = 0; y < t.height(); ++y)
        for (int x = 0; x < t.width(); ++x)
            t.set_pixel(x, y, {static_cast<std::uint8_t>(x + rng() % 4), static_cast<std::uint8_t>(y + rng() % 4),
                               static_cast<std::uint8_t>((x ^ y) & 0xF0), 255});
    return t;
}

TEST(Png, OpaqueRgbaIsWrittenAsRgbAndTranslucentKeepsItsAlpha) {
    struct Case {
        std::string name;
        std::optional<std::pair<int, int>> translucent;  // the one pixel that is not opaque
    };
    // The translucent pixel sits at the very end or the very start of the file's pixel order, so a
    // search for alpha that skips the first or last band would write RGB and lose it.
    const std::vector<Case> cases = {
        {"all opaque", std::nullopt},
        {"bottom-right pixel translucent", std::pair{kBandedWidth - 1, 0}},
        {"top-left pixel translucent", std::pair{0, kBandedHeight - 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Texture t = banded_picture(TextureFormat::RGBA32, 3);
        // Alpha 254 is the smallest step away from opaque, so an approximate test for opacity
        // would fail here.
        if (c.translucent) t.set_pixel(c.translucent->first, c.translucent->second, {1, 2, 3, 254});
        const Bytes png = encode_png(t);
        ASSERT_GT(png.size(), 33u);
        EXPECT_EQ(png[25], c.translucent ? 6 : 2);  // colour type
        std::string error;
        const auto back = decode_png(png, &error);
        ASSERT_TRUE(back) << error;
        EXPECT_EQ(back->format(), c.translucent ? TextureFormat::RGBA32 : TextureFormat::RGB24);
        ASSERT_EQ(back->width(), t.width());
        ASSERT_EQ(back->height(), t.height());
        if (c.translucent) {
            EXPECT_EQ(bytes_of(back->pixels()), bytes_of(t.pixels()));
        } else {
            // When alpha is dropped the colours must still match exactly, so the expected bytes
            // are the original copied into an RGB24 texture.
            Texture rgb(t.width(), t.height(), TextureFormat::RGB24);
            rgb.read_pixels(t, {0, 0, t.width(), t.height()}, 0, 0);
            EXPECT_EQ(bytes_of(back->pixels()), bytes_of(rgb.pixels()));
        }
    }
}

// The single-threaded file is decoded and compared with the picture once. The other thread counts
// then have to give the same file byte for byte, which proves their pixels without decoding them
// again.
TEST(Png, EveryFilterRoundTripsAcrossBandsWithTheSameBytesOnAnyNumberOfThreads) {
    for (auto format : {TextureFormat::RGB24, TextureFormat::RGBA32})
        for (auto filter : {PngFilter::None, PngFilter::Sub, PngFilter::Up, PngFilter::Average, PngFilter::Paeth,
                            PngFilter::Adaptive}) {
            SCOPED_TRACE(std::string(format == TextureFormat::RGB24 ? "RGB24" : "RGBA32") + " filter " +
                         std::to_string(static_cast<int>(filter)));
            Texture t = banded_picture(format, 7);
            // One translucent pixel keeps the file in RGBA; otherwise this half of the loop would
            // filter three-byte pixels like the RGB24 half.
            if (format == TextureFormat::RGBA32) t.set_pixel(5, 5, {9, 9, 9, 100});
            PngOptions options;
            options.filter = filter;
            options.threads = 1;
            const Bytes one = encode_png(t, options);
            std::string error;
            const auto back = decode_png(one, &error);
            ASSERT_TRUE(back) << error;
            EXPECT_EQ(bytes_of(back->pixels()), bytes_of(t.pixels()));
            EXPECT_GT(find_chunk(one, "IDAT"), 0u);
            // The count of 0 is held to the same bytes as the others, so the output may not depend
            // on how many threads end up doing the work.
            for (int threads : {2, 3, 8, 0}) {
                options.threads = threads;
                EXPECT_EQ(encode_png(t, options), one) << threads << " threads";
            }
        }
}

}  // namespace
}  // namespace lbar

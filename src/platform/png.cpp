#include "platform/png.h"

#include <spng.h>
#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>

namespace lbar {

namespace {

struct SpngContextFree {
    void operator()(spng_ctx* ctx) const { spng_ctx_free(ctx); }
};
using SpngContext = std::unique_ptr<spng_ctx, SpngContextFree>;

struct MallocFree {
    void operator()(void* p) const { std::free(p); }
};

// Ancillary chunks (text, profiles, EXIF) are the only ones cached in memory; a photo
// needs none of them, so a file that asks for more is refused rather than trusted.
constexpr std::size_t kMaxChunkBytes = 16u * 1024 * 1024;
constexpr std::size_t kMaxChunkCacheBytes = 64u * 1024 * 1024;

int filter_choice(PngFilter f) {
    switch (f) {
        case PngFilter::None: return SPNG_FILTER_CHOICE_NONE;
        case PngFilter::Sub: return SPNG_FILTER_CHOICE_SUB;
        case PngFilter::Up: return SPNG_FILTER_CHOICE_UP;
        case PngFilter::Average: return SPNG_FILTER_CHOICE_AVG;
        case PngFilter::Paeth: return SPNG_FILTER_CHOICE_PAETH;
        case PngFilter::Adaptive: return SPNG_FILTER_CHOICE_ALL;
    }
    return SPNG_FILTER_CHOICE_UP;
}

int zlib_strategy(PngStrategy s) {
    switch (s) {
        case PngStrategy::Default: return Z_DEFAULT_STRATEGY;
        case PngStrategy::Filtered: return Z_FILTERED;
        case PngStrategy::RunLength: return Z_RLE;
    }
    return Z_DEFAULT_STRATEGY;
}

std::optional<Texture> fail(std::string* error, std::string text) {
    if (error) *error = std::move(text);
    return std::nullopt;
}

std::string spng_reason(int code) {
    if (code == SPNG_IO_EOF || code == SPNG_EOF) return "the file ends early";
    return spng_strerror(code);
}

}  // namespace

std::vector<std::uint8_t> encode_png(const Texture& texture, const PngOptions& options) {
    if (texture.empty()) return {};
    SpngContext ctx{spng_ctx_new(SPNG_CTX_ENCODER)};
    if (!ctx) return {};

    spng_set_option(ctx.get(), SPNG_ENCODE_TO_BUFFER, 1);
    spng_set_option(ctx.get(), SPNG_IMG_COMPRESSION_LEVEL, std::clamp(options.compression_level, 0, 9));
    spng_set_option(ctx.get(), SPNG_FILTER_CHOICE, filter_choice(options.filter));
    spng_set_option(ctx.get(), SPNG_IMG_COMPRESSION_STRATEGY, zlib_strategy(options.strategy));

    spng_ihdr ihdr{};
    ihdr.width = static_cast<std::uint32_t>(texture.width());
    ihdr.height = static_cast<std::uint32_t>(texture.height());
    ihdr.bit_depth = 8;
    ihdr.color_type = texture.format() == TextureFormat::RGB24 ? SPNG_COLOR_TYPE_TRUECOLOR
                                                               : SPNG_COLOR_TYPE_TRUECOLOR_ALPHA;
    if (spng_set_ihdr(ctx.get(), &ihdr) != 0) return {};

    // Row by row so the top-down file is written straight from our bottom-up rows,
    // with no flipped copy of the image.
    if (spng_encode_image(ctx.get(), nullptr, 0, SPNG_FMT_PNG, SPNG_ENCODE_PROGRESSIVE | SPNG_ENCODE_FINALIZE) != 0)
        return {};
    int ret = 0;
    for (int y = texture.height() - 1; y >= 0 && ret == 0; --y)
        ret = spng_encode_row(ctx.get(), texture.row(y), texture.stride());
    if (ret != SPNG_EOI) return {};

    std::size_t size = 0;
    int err = 0;
    std::unique_ptr<void, MallocFree> buffer{spng_get_png_buffer(ctx.get(), &size, &err)};
    if (!buffer || err != 0) return {};
    const auto* bytes = static_cast<const std::uint8_t*>(buffer.get());
    return std::vector<std::uint8_t>(bytes, bytes + size);
}

std::optional<Texture> decode_png(std::span<const std::uint8_t> bytes, std::string* error) {
    static constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (bytes.size() < sizeof kSignature || !std::equal(std::begin(kSignature), std::end(kSignature), bytes.begin()))
        return fail(error, "not a PNG file: bad signature");
    SpngContext ctx{spng_ctx_new(0)};
    if (!ctx) return fail(error, "PNG decoder could not be created");

    spng_set_image_limits(ctx.get(), kPngMaxSide, kPngMaxSide);
    spng_set_chunk_limits(ctx.get(), kMaxChunkBytes, kMaxChunkCacheBytes);
    spng_set_png_buffer(ctx.get(), bytes.data(), bytes.size());

    spng_ihdr ihdr{};
    if (int ret = spng_get_ihdr(ctx.get(), &ihdr); ret != 0) {
        if (ret == SPNG_EUSER_WIDTH || ret == SPNG_EUSER_HEIGHT)
            return fail(error, "PNG image too large: more than " + std::to_string(kPngMaxSide) + " pixels a side");
        return fail(error, "damaged PNG header: " + spng_reason(ret));
    }
    const auto pixels = static_cast<std::int64_t>(ihdr.width) * static_cast<std::int64_t>(ihdr.height);
    if (pixels > kPngMaxPixels)
        return fail(error, "PNG image too large: " + std::to_string(ihdr.width) + " x " + std::to_string(ihdr.height));

    // Asking for the transparency chunk reads every chunk before the image data, so this
    // is also where a damaged one shows.
    spng_trns trns{};
    const int trns_ret = spng_get_trns(ctx.get(), &trns);
    if (trns_ret != 0 && trns_ret != SPNG_ECHUNKAVAIL) return fail(error, "damaged PNG: " + spng_reason(trns_ret));
    const bool has_alpha = ihdr.color_type == SPNG_COLOR_TYPE_GRAYSCALE_ALPHA ||
                           ihdr.color_type == SPNG_COLOR_TYPE_TRUECOLOR_ALPHA || trns_ret == 0;
    const int fmt = has_alpha ? SPNG_FMT_RGBA8 : SPNG_FMT_RGB8;

    Texture texture(static_cast<int>(ihdr.width), static_cast<int>(ihdr.height),
                    has_alpha ? TextureFormat::RGBA32 : TextureFormat::RGB24);
    std::size_t expected = 0;
    if (int ret = spng_decoded_image_size(ctx.get(), fmt, &expected); ret != 0 || expected != texture.pixels().size())
        return fail(error, "damaged PNG: " + spng_reason(ret != 0 ? ret : SPNG_EOVERFLOW));

    if (int ret = spng_decode_image(ctx.get(), nullptr, 0, fmt, SPNG_DECODE_PROGRESSIVE | SPNG_DECODE_TRNS); ret != 0)
        return fail(error, "damaged PNG: " + spng_reason(ret));
    // Interlaced files visit rows more than once and out of order; the row number says
    // where each goes, flipped to our bottom-up order.
    int ret = 0;
    do {
        spng_row_info info{};
        ret = spng_get_row_info(ctx.get(), &info);
        if (ret != 0) break;
        ret = spng_decode_row(ctx.get(), texture.row(texture.height() - 1 - static_cast<int>(info.row_num)),
                              texture.stride());
    } while (ret == 0);
    if (ret != SPNG_EOI) return fail(error, "damaged PNG image data: " + spng_reason(ret));
    // Read on to the end marker: a file cut short after its pixels is still a cut file.
    if (ret = spng_decode_chunks(ctx.get()); ret != 0) return fail(error, "damaged PNG after the image data: " + spng_reason(ret));
    return texture;
}

std::optional<Texture> load_png_file(const std::filesystem::path& path, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return fail(error, "cannot open " + path.string());
    std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad()) return fail(error, "cannot read " + path.string());
    std::string reason;
    auto texture = decode_png(bytes, &reason);
    if (!texture) return fail(error, path.string() + ": " + reason);
    return texture;
}

}  // namespace lbar

#pragma once
// PNG files to and from textures. Encoding favours speed: photos are saved while the
// user waits, so the rows are compressed in bands on several threads, with one cheap
// row filter and run-length matching, at some file size against libpng's defaults.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/texture.h"

namespace lbar {

// The row filter written before each scanline. `Adaptive` tries all five per row (as
// libpng does by default): usually the smallest files, always the slowest encode.
enum class PngFilter { None, Sub, Up, Average, Paeth, Adaptive };

// How zlib searches for repeats. `RunLength` only matches the byte just before: after
// a row filter a flat-coloured area is a run of zeros, so on a rendered scene it finds
// nearly everything a full search would, at a fraction of the cost, and with noisy
// camera pixels there is little to find either way.
enum class PngStrategy { Default, Filtered, RunLength };

struct PngOptions {
    int compression_level = 1;  // zlib, 0 (store) to 9; with RunLength only 0 or not counts
    PngFilter filter = PngFilter::Paeth;
    PngStrategy strategy = PngStrategy::RunLength;
    // Threads that share the work, the caller's among them; 0: as many as the machine
    // has. The file's bytes are the same for any number.
    int threads = 0;
};

// Decoded images larger than this on either side, or with more pixels in all, are
// refused rather than allocated.
inline constexpr int kPngMaxSide = 16384;
inline constexpr std::int64_t kPngMaxPixels = 64LL * 1024 * 1024;

// 8-bit RGB (colour type 2) for RGB24 and for an RGBA32 texture whose every pixel is
// opaque, RGBA (colour type 6) for any other; the bottom row of the texture is the last
// row of the file. An empty texture (or, short of memory, a
// failure) gives an empty vector.
std::vector<std::uint8_t> encode_png(const Texture& texture, const PngOptions& options = {});

// Any valid PNG (palette, grey, 16-bit, interlaced, with or without alpha). An image
// with an alpha channel or a transparency chunk comes back RGBA32, any other RGB24, so
// a texture encoded here decodes to its own pixels (an opaque RGBA32 one as RGB24). 16-bit samples are reduced to
// 8 bits. Damaged or non-PNG input gives nullopt and, if `error` is given, a reason.
std::optional<Texture> decode_png(std::span<const std::uint8_t> bytes, std::string* error = nullptr);

// A regular file of at most kPngMaxFileBytes (a device or a FIFO is refused before it is
// read), decoded as decode_png does.
inline constexpr std::uint64_t kPngMaxFileBytes = 64ULL * 1024 * 1024;
std::optional<Texture> load_png_file(const std::filesystem::path& path, std::string* error = nullptr);

}  // namespace lbar

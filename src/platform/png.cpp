#include "platform/png.h"

#include <libdeflate.h>
#include <spng.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iterator>
#include <memory>
#include <new>
#include <system_error>
#include <thread>

#include "platform/input_file.h"

namespace lbar {

namespace {

struct SpngContextFree {
    void operator()(spng_ctx* ctx) const { spng_ctx_free(ctx); }
};
using SpngContext = std::unique_ptr<spng_ctx, SpngContextFree>;


// Ancillary chunks (text, profiles, EXIF) are the only ones cached in memory; a photo
// needs none of them, so a file that asks for more is refused rather than trusted.
constexpr std::size_t kMaxChunkBytes = 16u * 1024 * 1024;
constexpr std::size_t kMaxChunkCacheBytes = 64u * 1024 * 1024;

// More threads than this gain little: the bands then wait on memory.
constexpr int kMaxEncodeThreads = 8;

constexpr std::uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// Rows are compressed in bands of about this many bytes, each on its own and in parallel;
// a band starts with an empty history, which costs a little size for a lot of speed.
constexpr std::size_t kBandBytes = 256 * 1024;

void put_u32(std::uint8_t* p, std::uint32_t v) {
    p[0] = static_cast<std::uint8_t>(v >> 24);
    p[1] = static_cast<std::uint8_t>(v >> 16);
    p[2] = static_cast<std::uint8_t>(v >> 8);
    p[3] = static_cast<std::uint8_t>(v);
}

void append_chunk(std::vector<std::uint8_t>& out, const char (&type)[5], std::span<const std::uint8_t> data) {
    const std::size_t at = out.size();
    out.resize(at + 12 + data.size());
    std::uint8_t* p = out.data() + at;
    put_u32(p, static_cast<std::uint32_t>(data.size()));
    std::memcpy(p + 4, type, 4);
    if (!data.empty()) std::memcpy(p + 8, data.data(), data.size());
    put_u32(p + 8 + data.size(), libdeflate_crc32(0, p + 4, 4 + data.size()));
}

// Every alpha byte 255: such a picture is written without its alpha channel.
bool all_opaque(const Texture& t) {
    for (int y = 0; y < t.height(); ++y) {
        const std::uint8_t* p = t.row(y);
        std::uint8_t all = 0xFF;
        for (int x = 0; x < t.width(); ++x) all &= p[static_cast<std::size_t>(x) * 4 + 3];
        if (all != 0xFF) return false;
    }
    return true;
}

// Written as selects on 16-bit values rather than branches, so that the compiler can
// vectorise it with eight or more pixels' bytes at a time.
inline std::uint8_t paeth(std::uint8_t a, std::uint8_t b, std::uint8_t c) {
    const auto ia = static_cast<std::int16_t>(a);
    const auto ib = static_cast<std::int16_t>(b);
    const auto ic = static_cast<std::int16_t>(c);
    const auto p = static_cast<std::int16_t>(ib - ic);
    const auto q = static_cast<std::int16_t>(ia - ic);
    const auto pa = static_cast<std::int16_t>(p < 0 ? -p : p);
    const auto pb = static_cast<std::int16_t>(q < 0 ? -q : q);
    const auto pq = static_cast<std::int16_t>(p + q);
    const auto pc = static_cast<std::int16_t>(pq < 0 ? -pq : pq);
    const std::uint8_t b_or_c = pb <= pc ? b : c;
    return ((pa <= pb) & (pa <= pc)) ? a : b_or_c;
}

// One scanline's filter: `out` gets the filtered bytes, `prev` is the row above (zeros
// for the first). The loops past the first pixel have no branches, so they vectorise.
void apply_filter(PngFilter f, const std::uint8_t* cur, const std::uint8_t* prev, std::uint8_t* out, std::size_t n,
                  std::size_t bpp) {
    switch (f) {
        case PngFilter::None:
            std::memcpy(out, cur, n);
            return;
        case PngFilter::Sub:
            for (std::size_t k = 0; k < bpp; ++k) out[k] = cur[k];
            for (std::size_t k = bpp; k < n; ++k) out[k] = static_cast<std::uint8_t>(cur[k] - cur[k - bpp]);
            return;
        case PngFilter::Up:
            for (std::size_t k = 0; k < n; ++k) out[k] = static_cast<std::uint8_t>(cur[k] - prev[k]);
            return;
        case PngFilter::Average:
            for (std::size_t k = 0; k < bpp; ++k) out[k] = static_cast<std::uint8_t>(cur[k] - (prev[k] >> 1));
            for (std::size_t k = bpp; k < n; ++k)
                out[k] = static_cast<std::uint8_t>(cur[k] - ((cur[k - bpp] + prev[k]) >> 1));
            return;
        case PngFilter::Paeth:
            for (std::size_t k = 0; k < bpp; ++k) out[k] = static_cast<std::uint8_t>(cur[k] - prev[k]);
            for (std::size_t k = bpp; k < n; ++k)
                out[k] = static_cast<std::uint8_t>(cur[k] - paeth(cur[k - bpp], prev[k], prev[k - bpp]));
            return;
        case PngFilter::Adaptive:
            break;
    }
}

// The usual guess at which filter compresses best: the smallest sum of the filtered
// bytes read as signed numbers.
std::uint64_t filtered_cost(const std::uint8_t* p, std::size_t n) {
    std::uint64_t sum = 0;
    for (std::size_t k = 0; k < n; ++k) sum += static_cast<std::uint64_t>(std::abs(static_cast<std::int8_t>(p[k])));
    return sum;
}

// The texture's rows as the file has them (top down, RGB or RGBA), filtered band by band.
class RowFilter {
public:
    RowFilter(const Texture& t, int channels, PngFilter filter)
        : t_(t), channels_(static_cast<std::size_t>(channels)),
          bytes_(static_cast<std::size_t>(t.width()) * channels_), filter_(filter) {}

    std::size_t row_bytes() const { return bytes_; }

    // Filter byte and filtered pixels of file rows first .. last-1 into `out`, each
    // row_bytes() + 1 bytes.
    void scanlines(int first, int last, std::uint8_t* out) const {
        const bool packed = static_cast<std::size_t>(t_.channels()) != channels_;
        std::vector<std::uint8_t> scratch(bytes_ * (filter_ == PngFilter::Adaptive ? 8 : 3));
        std::uint8_t* cur_buffer = scratch.data();
        std::uint8_t* prev_buffer = scratch.data() + bytes_;
        const std::uint8_t* zeros = scratch.data() + 2 * bytes_;
        const std::uint8_t* prev = first > 0 ? file_row(first - 1, prev_buffer) : zeros;
        for (int y = first; y < last; ++y, out += bytes_ + 1) {
            const std::uint8_t* cur = file_row(y, cur_buffer);
            filter_row(cur, prev, out, scratch.data() + 3 * bytes_);
            prev = cur;
            if (packed) std::swap(cur_buffer, prev_buffer);
        }
    }

private:
    void filter_row(const std::uint8_t* cur, const std::uint8_t* prev, std::uint8_t* out,
                    std::uint8_t* candidates) const {
        if (filter_ != PngFilter::Adaptive) {
            out[0] = static_cast<std::uint8_t>(filter_);
            apply_filter(filter_, cur, prev, out + 1, bytes_, channels_);
            return;
        }
        std::uint8_t* best = nullptr;
        std::uint64_t best_cost = 0;
        for (int f = 0; f < 5; ++f) {
            std::uint8_t* candidate = candidates + bytes_ * static_cast<std::size_t>(f);
            apply_filter(static_cast<PngFilter>(f), cur, prev, candidate, bytes_, channels_);
            const std::uint64_t cost = filtered_cost(candidate, bytes_);
            if (!best || cost < best_cost) {
                best = candidate;
                best_cost = cost;
                out[0] = static_cast<std::uint8_t>(f);
            }
        }
        std::memcpy(out + 1, best, bytes_);
    }

    // The texture's own row when it has the file's layout; else its RGB packed into `buffer`.
    const std::uint8_t* file_row(int y, std::uint8_t* buffer) const {
        const std::uint8_t* src = t_.row(t_.height() - 1 - y);
        if (static_cast<std::size_t>(t_.channels()) == channels_) return src;
        for (std::size_t x = 0, n = static_cast<std::size_t>(t_.width()); x < n; ++x) {
            buffer[x * 3] = src[x * 4];
            buffer[x * 3 + 1] = src[x * 4 + 1];
            buffer[x * 3 + 2] = src[x * 4 + 2];
        }
        return buffer;
    }

    const Texture& t_;
    std::size_t channels_;
    std::size_t bytes_;
    PngFilter filter_;
};

// One band of rows, compressed: an IDAT chunk holding deflate blocks that end on a byte
// boundary, so that the bands' blocks follow one another as one stream.
struct Band {
    std::vector<std::uint8_t> chunk;
    std::uint32_t adler = 1;  // of the band's scanlines
    std::size_t raw_bytes = 0;
};

struct DeflateEnd {
    void operator()(z_stream* z) const { deflateEnd(z); }
};

bool encode_band(const RowFilter& filter, int first, int last, int level, int strategy, bool final_band, Band& band) {
    const std::size_t line = filter.row_bytes() + 1;
    std::vector<std::uint8_t> raw(line * static_cast<std::size_t>(last - first));
    filter.scanlines(first, last, raw.data());
    band.raw_bytes = raw.size();
    band.adler = libdeflate_adler32(1, raw.data(), raw.size());

    z_stream z{};
    if (deflateInit2(&z, level, Z_DEFLATED, -15, 8, strategy) != Z_OK) return false;
    const std::unique_ptr<z_stream, DeflateEnd> guard(&z);
    // Room for the chunk's length and type in front and its CRC behind.
    band.chunk.resize(8 + deflateBound(&z, static_cast<uLong>(raw.size())) + 16);
    z.next_in = raw.data();
    z.avail_in = static_cast<uInt>(raw.size());
    z.next_out = band.chunk.data() + 8;
    z.avail_out = static_cast<uInt>(band.chunk.size() - 12);
    // A sync flush ends on a byte boundary without closing the stream; the last band closes it.
    const int ret = deflate(&z, final_band ? Z_FINISH : Z_SYNC_FLUSH);
    if (ret != (final_band ? Z_STREAM_END : Z_OK) || z.avail_in != 0) return false;
    const std::size_t data = z.total_out;
    band.chunk.resize(12 + data);
    std::uint8_t* p = band.chunk.data();
    put_u32(p, static_cast<std::uint32_t>(data));
    std::memcpy(p + 4, "IDAT", 4);
    put_u32(p + 8 + data, libdeflate_crc32(0, p + 4, 4 + data));
    return true;
}

// Runs work(0 .. count-1) on up to `threads` threads (0: as many as the machine has),
// the calling one among them.
void for_each_band(int count, int threads, const std::function<void(int)>& work) {
    if (threads <= 0) threads = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    threads = std::clamp(threads, 1, std::min(count, kMaxEncodeThreads));
    std::atomic<int> next{0};
    auto worker = [&] {
        for (int i = next++; i < count; i = next++) work(i);
    };
    std::vector<std::jthread> helpers;
    helpers.reserve(static_cast<std::size_t>(threads - 1));
    try {
        for (int i = 1; i < threads; ++i) helpers.emplace_back(worker);
    } catch (const std::system_error&) {
        // No more threads to be had: those that started and this one do the work.
    }
    worker();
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
    try {
        const int width = texture.width();
        const int height = texture.height();
        const int channels = texture.channels() == 4 && !all_opaque(texture) ? 4 : 3;
        const std::size_t row_bytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(channels);
        // Bands of rows sized by the image alone, so the bytes do not depend on how many
        // threads made them.
        const int band_rows = static_cast<int>(std::max<std::size_t>(1, kBandBytes / (row_bytes + 1)));
        const int bands = (height + band_rows - 1) / band_rows;

        const RowFilter filter{texture, channels, options.filter};
        const int level = std::clamp(options.compression_level, 0, 9);
        const int strategy = zlib_strategy(options.strategy);
        std::vector<Band> done(static_cast<std::size_t>(bands));
        std::atomic<bool> failed{false};
        for_each_band(bands, options.threads, [&](int b) {
            if (failed) return;
            const int first = b * band_rows;
            const int last = std::min(height, first + band_rows);
            // Short of memory on a helper thread: the whole file fails, as on the caller's.
            try {
                if (!encode_band(filter, first, last, level, strategy, b == bands - 1, done[static_cast<std::size_t>(b)]))
                    failed = true;
            } catch (const std::bad_alloc&) {
                failed = true;
            }
        });
        if (failed) return {};

        std::size_t size = sizeof kPngSignature + 25 + 12 + 12 + 2 + 4;
        for (const auto& band : done) size += band.chunk.size();
        std::vector<std::uint8_t> out;
        out.reserve(size);
        out.insert(out.end(), std::begin(kPngSignature), std::end(kPngSignature));

        std::uint8_t ihdr[13] = {};
        put_u32(ihdr, static_cast<std::uint32_t>(width));
        put_u32(ihdr + 4, static_cast<std::uint32_t>(height));
        ihdr[8] = 8;                          // bits a sample
        ihdr[9] = channels == 4 ? 6 : 2;      // RGBA or RGB
        append_chunk(out, "IHDR", ihdr);
        // The zlib stream: its header, every band's blocks, the checksum of all the rows.
        const std::uint8_t zlib_header[2] = {0x78, 0x01};
        append_chunk(out, "IDAT", zlib_header);
        std::uint32_t adler = 1;
        for (const auto& band : done) {
            out.insert(out.end(), band.chunk.begin(), band.chunk.end());
            adler = static_cast<std::uint32_t>(adler32_combine(adler, band.adler, static_cast<z_off_t>(band.raw_bytes)));
        }
        std::uint8_t trailer[4];
        put_u32(trailer, adler);
        append_chunk(out, "IDAT", trailer);
        append_chunk(out, "IEND", {});
        return out;
    } catch (const std::bad_alloc&) {
        return {};
    }
}

std::optional<Texture> decode_png(std::span<const std::uint8_t> bytes, std::string* error) {
    if (bytes.size() < sizeof kPngSignature ||
        !std::equal(std::begin(kPngSignature), std::end(kPngSignature), bytes.begin()))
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
    std::string bytes;
    try {
        bytes = read_input_file(path, kPngMaxFileBytes, "PNG file");
    } catch (const InputFileError& e) {
        return fail(error, e.what());
    }
    std::string reason;
    auto texture = decode_png(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), &reason);
    if (!texture) return fail(error, path.string() + ": " + reason);
    return texture;
}

}  // namespace lbar

// Camera pictures and saved photos as PNG bytes: anything decodes or is refused, and
// what decodes encodes to a file that decodes to the same pixels.
#include <string>

#include "fuzz/fuzz_support.h"
#include "platform/png.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace lbar;
    std::string why;
    const auto picture = decode_png({data, size}, &why);
    if (!picture) {
        if (why.empty()) fuzz::property_failed("a refused picture without a reason", "a reason", "");
        return 0;
    }
    // Large pictures only cost time: the encoder's own fuzzing needs no more than this.
    if (static_cast<long long>(picture->width()) * picture->height() > 1 << 20) return 0;
    // The options come from the input too, so every filter and strategy is encoded.
    PngOptions options;
    const std::uint8_t pick = size ? data[size - 1] : 0;
    options.filter = static_cast<PngFilter>(pick % 6);
    options.strategy = static_cast<PngStrategy>((pick / 6) % 3);
    options.compression_level = (pick / 18) % 10;
    options.threads = 1 + pick % 3;
    const auto bytes = encode_png(*picture, options);
    if (bytes.empty()) fuzz::property_failed("a decoded picture does not encode", "PNG bytes", "nothing");
    const auto again = decode_png(bytes, &why);
    if (!again) fuzz::property_failed("an encoded picture does not decode", "a picture", why);
    const auto size_text = [](const Texture& t) {
        return std::to_string(t.width()) + "x" + std::to_string(t.height()) + "x" + std::to_string(t.channels());
    };
    if (again->width() != picture->width() || again->height() != picture->height())
        fuzz::property_failed("a picture changes size through encoding", size_text(*picture), size_text(*again));
    for (int y = 0; y < picture->height(); ++y)
        for (int x = 0; x < picture->width(); ++x)
            if (!(again->get_pixel(x, y) == picture->get_pixel(x, y)))
                fuzz::property_failed("a pixel changes through encoding", std::to_string(x) + "," + std::to_string(y),
                                      size_text(*again));
    return 0;
}

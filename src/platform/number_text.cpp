#include "platform/number_text.h"

#include <array>
#include <charconv>
#include <cmath>
#include <system_error>

namespace lbar {

namespace {

template <class F>
std::string plain_text(F v) {
    // Fixed form of the smallest subnormal double needs ~330 characters, the largest
    // double 309 digits; this covers both with room.
    std::array<char, 512> buf{};
    auto [end, ec] = std::to_chars(buf.data(), buf.data() + buf.size(), v,
                                   std::chars_format::fixed);
    if (ec != std::errc()) return "null";  // cannot happen with this buffer size
    std::string s(buf.data(), end);
    if (std::isfinite(v) && s.find('.') == std::string::npos) s += ".0";
    return s;
}

}  // namespace

std::string number_text(double v) { return plain_text(v); }
std::string number_text(float v) { return plain_text(v); }

std::optional<float> to_float(double v) {
    // Half a step above the largest float rounds to infinity.
    constexpr double kOverflow = 0x1.ffffffp127;
    if (!std::isfinite(v) || std::abs(v) >= kOverflow) return std::nullopt;
    const float f = static_cast<float>(v);
    if (f == 0 && v != 0) return std::nullopt;
    return f;
}

}  // namespace lbar

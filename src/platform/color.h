#pragma once
// Colours: float RGBA in [0, 1] for components and content, 8-bit RGBA for pixels.
#include <algorithm>
#include <cstdint>

namespace lbar {

struct Color32 {
    std::uint8_t r = 0, g = 0, b = 0, a = 255;
    friend bool operator==(const Color32&, const Color32&) = default;
};

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    friend bool operator==(const Color&, const Color&) = default;

    Color32 to32() const {
        auto c = [](float v) { return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
        return {c(r), c(g), c(b), c(a)};
    }
    static Color from32(Color32 c) {
        return {c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f};
    }
};

}  // namespace lbar

#include "platform/random.h"

namespace lbar {

// PCG32 (XSH RR): small, fast and fully specified.
void Random::reseed(std::uint64_t seed) {
    state_ = 0;
    inc_ = (seed << 1u) | 1u;
    next_u32();
    state_ += seed ^ 0x853c49e6748fea9bULL;
    next_u32();
}

std::uint32_t Random::next_u32() {
    const std::uint64_t old = state_;
    state_ = old * 6364136223846793005ULL + inc_;
    const auto xorshifted = static_cast<std::uint32_t>(((old >> 18u) ^ old) >> 27u);
    const auto rot = static_cast<std::uint32_t>(old >> 59u);
    return (xorshifted >> rot) | (xorshifted << ((-rot) & 31u));
}

int Random::range(int min, int max_exclusive) {
    if (max_exclusive <= min) return min;
    const auto span = static_cast<std::uint32_t>(static_cast<std::int64_t>(max_exclusive) - min);
    // Rejection keeps every value equally likely.
    const std::uint32_t threshold = (0u - span) % span;
    std::uint32_t r = next_u32();
    while (r < threshold) r = next_u32();
    return static_cast<int>(static_cast<std::int64_t>(min) + (r % span));
}

float Random::range(float min, float max) {
    // 24 bits fill a float's mantissa; dividing by 2^24 - 1 reaches both bounds.
    const float t = static_cast<float>(next_u32() >> 8) / 16777215.0f;
    return min + (max - min) * t;
}

}  // namespace lbar

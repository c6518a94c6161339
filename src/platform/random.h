#pragma once
// The one seeded random generator of a run: same seed, same sequence, on every
// platform (no std distributions, whose output differs between libraries).
#include <cstdint>

namespace lbar {

class Random {
public:
    explicit Random(std::uint64_t seed = 1) { reseed(seed); }
    void reseed(std::uint64_t seed);
    std::uint32_t next_u32();
    // A whole number in [min, max_exclusive); min when the range is empty.
    int range(int min, int max_exclusive);
    // A float in [min, max], both bounds included.
    float range(float min, float max);
    // A float in [0, 1].
    float value() { return range(0.0f, 1.0f); }

private:
    std::uint64_t state_ = 0;
    std::uint64_t inc_ = 0;
};

}  // namespace lbar

/*
 * Builds the shared kind error and narrows doubles to float, refusing any that would not stay
 * finite.
 */
#include "platform/value_codec.h"

#include <array>
#include <charconv>
#include <cmath>
#include <string>

namespace lbar {

void throw_kind_mismatch(const char* expected, const Value& got) {
    throw JsonError(std::string("expected ") + expected + ", got " +
                    Value::kind_name(got.kind()));
}

float float_from_number(double d) {
    // Doubles from here on round to infinity: (2 - 2^-24) * 2^127, halfway past the largest float.
    static const double overflow = std::ldexp(2.0 - std::ldexp(1.0, -24), 127);
    // The bound lies slightly above the largest float, so a double just past that float still
    // rounds back to it. NaN and infinities fail isfinite and reach the throw.
    if (std::isfinite(d) && std::fabs(d) < overflow) return static_cast<float>(d);
    std::array<char, 32> buf{};
    const auto end = std::to_chars(buf.data(), buf.data() + buf.size(), d).ptr;
    throw JsonError("number " + std::string(buf.data(), end) + " is beyond the float range");
}

}  // namespace lbar

#pragma once
// Plain decimal text of floating-point numbers, shortest round trip at the value's
// own precision: 0.1f -> "0.1", 3.0 -> "3.0", 1e21 -> "1000000000000000000000.0".
// Non-finite values give "nan", "inf" and "-inf"; JSON writers turn them into null first.
#include <optional>
#include <string>

namespace lbar {

std::string number_text(double v);
std::string number_text(float v);

// The float nearest to v, when there is one that stands for it: empty for a value
// that is not finite, would round to infinity (beyond about 3.4e38) or to 0 (a
// non-zero value below about 1.4e-45). Every float a store or file takes is checked
// this one way.
std::optional<float> to_float(double v);

}  // namespace lbar

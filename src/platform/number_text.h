#pragma once
// Plain decimal text of floating-point numbers, shortest round trip at the value's
// own precision: 0.1f -> "0.1", 3.0 -> "3.0", 1e21 -> "1000000000000000000000.0".
// Non-finite values give "nan", "inf" and "-inf"; JSON writers turn them into null first.
#include <string>

namespace lbar {

std::string number_text(double v);
std::string number_text(float v);

}  // namespace lbar

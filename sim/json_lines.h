#pragma once
// Where a value stands in a JSON text: the parsed values carry no positions, and a
// problem found in one is reported with the line of the text it came from.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace lbar::sim {

using JsonStep = std::variant<std::string, std::size_t>;  // a member name or an index

// The line (from 1) at which the value at `path` begins; none when the text does not
// hold it or is not JSON that far.
std::optional<int> json_value_line(std::string_view text, const std::vector<JsonStep>& path);

}  // namespace lbar::sim

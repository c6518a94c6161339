#pragma once
// The checks made before a run: the content folder as the module needs it, and the
// scenario against that content. `lbar check` makes them without running.
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/math.h"
#include "sim/scenario.h"

namespace lbar {
class Content;
class TypeRegistry;
}  // namespace lbar

namespace lbar::sim {

// The content's own problems with the module's types: those of its files, whatever
// runs on it.
std::vector<std::string> content_problems(const Content& content, const TypeRegistry& types);

// The problems of the scenario's use of the content: scenes and reference images it
// names that the content does not have. With the content's reference-image library,
// `image_sizes` receives its names and sizes.
std::vector<std::string> scenario_content_problems(const Scenario& scenario, const Content& content,
                                                   const std::filesystem::path& content_dir,
                                                   std::vector<std::pair<std::string, Vec2>>* image_sizes = nullptr);

// Every problem with the content and with the scenario's use of it, each naming the
// file and what is wrong: both of the above.
std::vector<std::string> pre_run_problems(const Scenario& scenario, const Content& content,
                                          const std::filesystem::path& content_dir, const TypeRegistry& types,
                                          std::vector<std::pair<std::string, Vec2>>* image_sizes = nullptr);

// All of it for `lbar check`: the scenario file (every field and event), the content
// folder and the scenario against the content. Each problem "file:line: what" where
// the line can be found.
std::vector<std::string> check_inputs(const std::filesystem::path& scenario_file,
                                      const std::optional<std::filesystem::path>& content_dir);

}  // namespace lbar::sim

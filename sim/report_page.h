#pragma once
// report.html: one self-contained page that shows a run to a site author: the map of
// the walk and the places, the scenes over time, the photos, the host messages and
// the errors. Made from the run's outputs alone, so it can be made again later.
#include <filesystem>

namespace lbar::sim {

// Reads <out_dir>/report.json and events.jsonl and writes <out_dir>/report.html
// (whole, through a temporary file); returns its path. Throws ScenarioError naming
// the file, the line and what is wrong.
std::filesystem::path write_report_page(const std::filesystem::path& out_dir);

}  // namespace lbar::sim

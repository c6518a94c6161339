#include "sim/checks.h"

#include <algorithm>
#include <fstream>
#include <memory>
#include <sstream>

#include "module.h"
#include "platform/ar/reference_images.h"
#include "platform/content.h"
#include "platform/registry.h"
#include "sim/runner.h"

namespace lbar::sim {

namespace fs = std::filesystem;

namespace {

// A content problem names the file first and then the object by its name: the line
// is that of the last named object found in the file, in the order they are named.
std::string with_line(const std::string& problem) {
    // The text before the first colon and space is taken as the file; a text without that mark
    // goes back unchanged.
    const auto colon = problem.find(": ");
    if (colon == std::string::npos) return problem;
    const fs::path file = problem.substr(0, colon);
    std::error_code ec;
    // A problem that names a folder, such as a missing start scene, has no line to find and is
    // returned as it came.
    if (!fs::is_regular_file(file, ec)) return problem;
    std::ifstream in(file, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    const std::string text = ss.str();
    const std::string where = problem.substr(colon + 2);
    std::size_t at = 0;      // where the search goes on in the file
    std::size_t found = std::string::npos;
    // Each quoted name is looked for after the match of the one before. With "Panel" and then
    // "Title" quoted, the search finds Panel first and takes the next Title below it, not one
    // earlier in the file. A quoted word that matches no name leaves the last match in place.
    for (std::size_t q = where.find('"'); q != std::string::npos;) {
        const std::size_t end = where.find('"', q + 1);
        if (end == std::string::npos) break;
        const std::string name = where.substr(q + 1, end - q - 1);
        // "name": "X" with any spacing around the colon.
        const auto space = [&](std::size_t k) {
            while (k < text.size() && (text[k] == ' ' || text[k] == '\t' || text[k] == '\n' || text[k] == '\r')) ++k;
            return k;
        };
        for (std::size_t k = text.find("\"name\"", at); k != std::string::npos; k = text.find("\"name\"", k + 1)) {
            // Six characters are the word name with both its quotes.
            std::size_t v = space(k + 6);
            if (v >= text.size() || text[v] != ':') continue;
            v = space(v + 1);
            if (text.compare(v, name.size() + 2, "\"" + name + "\"") != 0) continue;
            found = v;
            at = v + 1;
            break;
        }
        q = where.find('"', end + 1);
    }
    const auto line = 1 + std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(
                                                                     found == std::string::npos ? 0 : found), '\n');
    return file.string() + ":" + std::to_string(line) + ": " + where;
}

// A scene file that does not parse is there: the content's check names what is wrong
// with it, among all its other problems.
bool has_scene(const Content& content, const std::string& name) {
    try {
        return content.scene(name) != nullptr;
    } catch (const ContentError&) {
        return true;
    }
}

std::string scenario_label(const Scenario& s) {
    return s.file.empty() ? std::string("the scenario") : s.file.string();
}

}  // namespace

std::vector<std::string> content_problems(const Content& content, const TypeRegistry& types) {
    // The module's resources are read while the content's files may still be parsing;
    // their problems come after the files'.
    auto module_problems = module_content_problems(content);
    auto problems = content.validate(types);
    for (auto& p : module_problems) problems.push_back(std::move(p));
    return problems;
}

std::vector<std::string> scenario_content_problems(const Scenario& scenario, const Content& content,
                                                   const fs::path& content_dir,
                                                   std::vector<std::pair<std::string, Vec2>>* image_sizes) {
    std::vector<std::string> problems;
    if (!has_scene(content, scenario.start_scene))
        problems.push_back(content_dir.string() + ": no scene \"" + scenario.start_scene +
                           "\" (the scenario's start_scene)");
    // A run that waits for a scene that cannot come would never end, or end unnoticed.
    if (scenario.until_scene && !has_scene(content, *scenario.until_scene))
        problems.push_back(scenario_label(scenario) + ": \"until_scene\": no scene \"" + *scenario.until_scene +
                           "\" in " + content_dir.string());
    // A scenario that shows an image the content cannot recognise tests nothing.
    try {
        if (const auto library = read_reference_images(content)) {
            std::vector<std::pair<std::string, Vec2>> sizes;
            for (const auto& img : *library) sizes.emplace_back(img.name, img.size);
            for (const auto& ev : scenario.events) {
                const auto* e = std::get_if<ArImageEvent>(&ev.payload);
                if (e && std::none_of(sizes.begin(), sizes.end(), [&](const auto& s) { return s.first == e->name; }))
                    problems.push_back(scenario_label(scenario) + ": event " + std::to_string(ev.index) +
                                       " (\"ar_image\"): no reference image \"" + e->name + "\" in " +
                                       content.resource_file(kReferenceImagesResource)->string());
            }
            if (image_sizes) *image_sizes = std::move(sizes);
        }
    } catch (const ContentError&) {
        // module_content_problems has named it already.
    }
    return problems;
}

std::vector<std::string> pre_run_problems(const Scenario& scenario, const Content& content,
                                          const fs::path& content_dir, const TypeRegistry& types,
                                          std::vector<std::pair<std::string, Vec2>>* image_sizes) {
    auto problems = content_problems(content, types);
    for (auto& p : scenario_content_problems(scenario, content, content_dir, image_sizes))
        problems.push_back(std::move(p));
    return problems;
}

std::vector<std::string> check_inputs(const fs::path& scenario_file, const std::optional<fs::path>& content_dir) {
    std::vector<std::string> problems;
    const Scenario scenario = check_scenario_file(scenario_file, problems);
    const fs::path dir = content_dir.value_or(builtin_content_dir());
    // Held by pointer because the constructor can throw and the object must outlive the try block.
    std::unique_ptr<Content> content;
    try {
        content = std::make_unique<Content>(dir);
    } catch (const ContentError& e) {
        problems.push_back(e.what());
        return problems;
    }
    TypeRegistry types;
    // Must come before pre_run_problems, which validates the content against this registry.
    register_module_types(types);
    for (const auto& p : pre_run_problems(scenario, *content, dir, types)) problems.push_back(with_line(p));
    return problems;
}

}  // namespace lbar::sim

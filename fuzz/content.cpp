// A content folder's scene and templates, as an author writes them: the input is cut
// at "@@" lines into scenes/Start.json and templates/T0.json, T1.json, ... (so
// templates may include each other, in cycles too), beside the built-in resources.
// The folder is checked as a run checks it; content that passes is built and run for
// a few frames.
#include <filesystem>
#include <optional>
#include <string>

#include "fuzz/fuzz_support.h"
#include "module.h"
#include "platform/content.h"
#include "platform/engine.h"
#include "platform/json.h"
#include "platform/registry.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace lbar;
    namespace fs = std::filesystem;
    static const fuzz::ScratchDir dir("content");
    static const fs::path root = dir.path() / "content";
    static const fs::path data_dir = dir.path() / "appdata";
    static const TypeRegistry types = [] {
        TypeRegistry t;
        register_module_types(t);
        return t;
    }();
    fs::remove_all(root);
    fs::remove_all(data_dir);
    fs::create_directories(root / "templates");
    fs::create_directory_symlink(fuzz::builtin_content() / "resources", root / "resources");

    const auto files = fuzz::split_files(fuzz::as_text(data, size));
    fuzz::write_bytes(root / "scenes" / "Start.json", files[0]);
    for (std::size_t i = 1; i < files.size(); ++i)
        fuzz::write_bytes(root / "templates" / ("T" + std::to_string(i - 1) + ".json"), files[i]);

    // The engine runs on the content as checked: its files are parsed once.
    std::optional<Content> content;
    std::vector<std::string> problems;
    try {
        content.emplace(root);
        problems = content->validate(types);
        for (auto& p : module_content_problems(*content)) problems.push_back(std::move(p));
    } catch (const ContentError& e) {
        problems.emplace_back(e.what());
    }
    if (!problems.empty()) return 0;

    fuzz::ModuleEngine module(*content, data_dir);
    module.engine().activate_scene_now("Start");
    for (int i = 0; i < 3; ++i) module.engine().step();
    module.engine().load_scene("Start");
    module.engine().step();
    return 0;
}

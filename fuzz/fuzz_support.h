#pragma once
// What the fuzz targets share: scratch folders, inputs split into several files, a
// short live run of the module, and the way a broken round trip is reported.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace lbar {
class Content;
class Engine;
class ModuleSession;
class SettingsStore;
}  // namespace lbar

namespace lbar::sim {
class CheckedContent;
}  // namespace lbar::sim

namespace lbar::fuzz {

// The input as text (bytes as they are, NULs included).
inline std::string_view as_text(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// A folder of this process under the system's temp folder, emptied by clear() and
// removed with the object. Each target keeps one for the whole fuzzing run.
class ScratchDir {
public:
    explicit ScratchDir(std::string_view name);
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // Removes everything inside, leaving the folder itself.
    void clear() const;

private:
    std::filesystem::path path_;
};

// Writes the bytes as the whole file, making its folders first.
void write_bytes(const std::filesystem::path& file, std::string_view bytes);

// The input cut at every line "@@" into the texts of several files (at least one).
std::vector<std::string_view> split_files(std::string_view text);

// A property the input broke: prints what and both sides, then aborts, so libFuzzer
// keeps the input as a crash.
[[noreturn]] void property_failed(std::string_view what, std::string_view expected, std::string_view got);

// The phone screen of the whole runs: a third of a scenario's default on each side, a
// small phone's. Every frame drawn and every photo taken costs a ninth.
inline constexpr int kScreenWidth = 360;
inline constexpr int kScreenHeight = 780;

// The built-in content of the source tree.
std::filesystem::path builtin_content();

// The built-in content opened and checked once for many inputs: each run reads it as
// parsed instead of parsing 780 KB again. It remembers every file looked up in it, the
// missing ones too, so it is opened again every so many inputs: the names inputs make
// up cannot pile up over millions of them.
class BuiltinContent {
public:
    BuiltinContent();
    ~BuiltinContent();
    BuiltinContent(const BuiltinContent&) = delete;
    BuiltinContent& operator=(const BuiltinContent&) = delete;

    // For the next input.
    std::shared_ptr<const sim::CheckedContent> next();

private:
    std::shared_ptr<const sim::CheckedContent> content_;
    int uses_ = 0;
};

// An engine with the module's types and its process-wide state, on a content folder
// already opened and a data folder, as a run has it; log lines are dropped.
class ModuleEngine {
public:
    ModuleEngine(const Content& content, const std::filesystem::path& data_dir);
    ~ModuleEngine();
    ModuleEngine(const ModuleEngine&) = delete;
    ModuleEngine& operator=(const ModuleEngine&) = delete;

    Engine& engine() { return *engine_; }
    SettingsStore& settings() { return *settings_; }

private:
    struct Services;
    std::unique_ptr<Services> services_;
    std::unique_ptr<SettingsStore> settings_;
    std::unique_ptr<Engine> engine_;
    std::unique_ptr<ModuleSession> session_;
};

}  // namespace lbar::fuzz

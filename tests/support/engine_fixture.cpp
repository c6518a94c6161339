/*
 * Builds a complete engine around a temporary data folder and a given content folder, with log
 * lines, host messages and app events collected in vectors for tests to inspect. Time moves only
 * when a test calls for frames, and each step first lets the simulated device advance through the
 * input hook.
 */
#include "support/engine_fixture.h"

#include <atomic>
#include <fstream>
#include <iterator>
#include <random>

namespace lbar::testing {

// Creates missing parent folders and replaces a file that exists.
void write_file(const std::filesystem::path& file, const std::string& text) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << text;
}

std::string read_file(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TempDir::TempDir() {
    static std::atomic<int> counter{0};
    std::random_device rd;
    // The counter keeps folders apart within a process, the random number between processes
    // running at once.
    path_ = std::filesystem::temp_directory_path() /
            ("lbar-test-" + std::to_string(rd()) + "-" + std::to_string(counter++));
    std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
    // With an error code remove_all reports failure without throwing a filesystem error, which
    // must not leave a destructor.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

EngineFixture::EngineFixture(std::filesystem::path content_dir) {
    log.set_sink([this](LogLevel level, std::string_view text) { lines.push_back({level, std::string(text)}); });
    host.set_outbound_sink([this](std::string_view m) { host_messages.emplace_back(m); });
    content = std::make_unique<Content>(content_dir);
    settings = std::make_unique<SettingsStore>(dir.path() / "appdata" / "settings.db");
    app_data = std::make_unique<AppDataFolder>(dir.path() / "appdata");
    // The engine is given the services built above, so they have to exist first.
    engine = std::make_unique<Engine>(
        EngineServices{log, *content, *settings, *app_data, host, location, device}, EngineOptions{});
    engine->set_app_event_sink([this](std::string_view what) { app_events.emplace_back(what); });
    // As the simulator does: the device's answers and AR states come at a frame's start.
    engine->set_input_hook([this] { device.advance_frame(engine->time().frame_count); });
    register_module_types(engine->types());
    session = std::make_unique<ModuleSession>(*engine);
}

EngineFixture::~EngineFixture() {
    // The session was built on the engine, so it has to go before it.
    session.reset();
    engine.reset();
}

void EngineFixture::frames(int n) {
    for (int i = 0; i < n; ++i) engine->step();
}

// Matches the level exactly and the needle anywhere in the line.
bool EngineFixture::logged(LogLevel level, const std::string& needle) const {
    for (const auto& l : lines)
        if (l.level == level && l.text.find(needle) != std::string::npos) return true;
    return false;
}

std::vector<std::string> EngineFixture::errors() const {
    std::vector<std::string> out;
    for (const auto& l : lines)
        if (l.level == LogLevel::Error) out.push_back(l.text);
    return out;
}

}  // namespace lbar::testing

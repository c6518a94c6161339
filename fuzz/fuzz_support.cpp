/*
 * Shared support for the fuzz targets: file helpers, a failure report that aborts, and ways to
 * open content and run the module without repeating costly work. A target usually keeps a scratch
 * folder for its process, writes or clears files there for each input, and hands paths inside it
 * to the code under test. The module wrapper builds an engine on simulated device services and
 * silent log and host sinks, then starts the module session on it; teardown runs the other way
 * round.
 */
#include "fuzz/fuzz_support.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <stdexcept>

#include "module.h"
#include "platform/app_data.h"
#include "platform/content.h"
#include "platform/device.h"
#include "platform/engine.h"
#include "platform/host_bridge.h"
#include "platform/log.h"
#include "platform/settings_store.h"
#include "sim/checked_content.h"

namespace lbar::fuzz {

namespace fs = std::filesystem;

ScratchDir::ScratchDir(std::string_view name)
    : path_(fs::temp_directory_path() / ("lbar-fuzz-" + std::string(name) + "-" + std::to_string(getpid()))) {
    // A killed process leaves its folder behind, and a later one can get the same process id, so
    // old files go first.
    fs::remove_all(path_);
    fs::create_directories(path_);
}

ScratchDir::~ScratchDir() {
    // The error_code overload reports failure without throwing a filesystem error, which must not
    // escape a destructor.
    std::error_code ec;
    fs::remove_all(path_, ec);
}

void ScratchDir::clear() const {
    for (const auto& entry : fs::directory_iterator(path_)) fs::remove_all(entry.path());
}

void write_bytes(const fs::path& file, std::string_view bytes) {
    fs::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + file.string());
}

// The parts are views into the caller's text, which must outlive them. "a\n@@\nb" gives "a" and
// "b"; a text without a cut, even an empty one, comes back as its single part.
std::vector<std::string_view> split_files(std::string_view text) {
    constexpr std::string_view kCut = "\n@@\n";
    std::vector<std::string_view> parts;
    for (;;) {
        const auto at = text.find(kCut);
        if (at == std::string_view::npos) break;
        parts.push_back(text.substr(0, at));
        text.remove_prefix(at + kCut.size());
    }
    parts.push_back(text);
    return parts;
}

void property_failed(std::string_view what, std::string_view expected, std::string_view got) {
    // The views need not end in a NUL, so each is printed with its length.
    std::fprintf(stderr, "property broken: %.*s\n  expected: %.*s\n  got:      %.*s\n", static_cast<int>(what.size()),
                 what.data(), static_cast<int>(expected.size()), expected.data(), static_cast<int>(got.size()),
                 got.data());
    std::abort();
}

fs::path builtin_content() { return LBAR_CONTENT_DIR; }

BuiltinContent::BuiltinContent() = default;
BuiltinContent::~BuiltinContent() = default;

std::shared_ptr<const sim::CheckedContent> BuiltinContent::next() {
    // Opening it costs about as much as a few dozen runs.
    constexpr int kUses = 1000;
    // The first call opens the content and sets the count to 1; call 1000 brings it to 1000, and
    // call 1001 opens it again.
    if (!content_ || uses_ == kUses) {
        // Dropping the old content first avoids holding two at once, unless a caller still shares
        // it. If opening throws, the pointer stays empty and the next call tries again.
        content_.reset();
        content_ = std::make_shared<const sim::CheckedContent>(builtin_content());
        uses_ = 0;
    }
    ++uses_;
    return content_;
}

struct ModuleEngine::Services {
    explicit Services(const fs::path& data_dir) : app_data(data_dir) {}
    Log log;
    HostBridge host;
    SimulatedLocationProvider location;
    SimulatedDeviceSensors device;
    AppDataFolder app_data;
};

ModuleEngine::ModuleEngine(const Content& content, const fs::path& data_dir)
    : services_(std::make_unique<Services>(data_dir)),
      settings_(std::make_unique<SettingsStore>(data_dir / "settings.db")) {
    Services& s = *services_;
    s.log.set_sink([](LogLevel, std::string_view) {});
    s.host.set_outbound_sink([](std::string_view) {});
    engine_ = std::make_unique<Engine>(
        EngineServices{s.log, content, *settings_, s.app_data, s.host, s.location, s.device}, EngineOptions{});
    // The hook captures this, which stays valid because the class can be neither copied nor moved.
    engine_->set_input_hook([this] { services_->device.advance_frame(engine_->time().frame_count); });
    register_module_types(engine_->types());
    session_ = std::make_unique<ModuleSession>(*engine_);
}

// The session was built on the engine, so it goes first. The settings and services the engine was
// given are destroyed after both.
ModuleEngine::~ModuleEngine() {
    session_.reset();
    engine_.reset();
}

}  // namespace lbar::fuzz

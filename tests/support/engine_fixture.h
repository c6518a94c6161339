#pragma once
// An engine with the module registered and every service in a temporary folder:
// the ground of unit tests that need scenes, components or the settings store.
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "module.h"
#include "platform/app_data.h"
#include "platform/content.h"
#include "platform/device.h"
#include "platform/engine.h"
#include "platform/host_bridge.h"
#include "platform/log.h"
#include "platform/settings_store.h"

namespace lbar::testing {

struct LogLine {
    LogLevel level;
    std::string text;
};

// Writes the text to the file, making its folders first.
void write_file(const std::filesystem::path& file, const std::string& text);
// The file's bytes; empty when it cannot be read.
std::string read_file(const std::filesystem::path& file);

// A folder under the system temp dir, removed with the object.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

class EngineFixture {
public:
    // content_dir: the built-in content unless given.
    explicit EngineFixture(std::filesystem::path content_dir = LBAR_CONTENT_DIR);
    ~EngineFixture();

    // Steps n frames.
    void frames(int n = 1);
    bool logged(LogLevel level, const std::string& needle) const;
    std::vector<std::string> errors() const;

    // The object at that path (inactive ones too) and a component of it; a test that
    // asks for one the scene lacks fails with its path instead of crashing.
    GameObject& object(const std::string& path) const {
        GameObject* o = engine->find_any(path);
        if (!o) throw std::runtime_error("no object " + path);
        return *o;
    }
    template <class T>
    T& component(const std::string& path) const {
        T* c = object(path).get_component<T>();
        if (!c) throw std::runtime_error("no such component on " + path);
        return *c;
    }

    TempDir dir;
    Log log;
    std::vector<LogLine> lines;
    std::vector<std::string> host_messages;
    std::vector<std::string> app_events;
    std::unique_ptr<Content> content;
    std::unique_ptr<SettingsStore> settings;
    std::unique_ptr<AppDataFolder> app_data;
    HostBridge host;
    SimulatedLocationProvider location;
    SimulatedDeviceSensors device;
    std::unique_ptr<Engine> engine;
    std::unique_ptr<ModuleSession> session;
};

}  // namespace lbar::testing

#pragma once
// An engine with its services in a temporary folder, for benchmarks.
#include <filesystem>
#include <memory>
#include <fstream>
#include <random>

#include "module.h"
#include "platform/app_data.h"
#include "platform/content.h"
#include "platform/device.h"
#include "platform/engine.h"
#include "platform/host_bridge.h"
#include "platform/log.h"
#include "platform/settings_store.h"

namespace lbar::bench {

struct BenchWorld {
    std::filesystem::path dir;
    Log log;
    HostBridge host;
    SimulatedLocationProvider location;
    SimulatedDeviceSensors device;
    std::unique_ptr<Content> content;
    std::unique_ptr<SettingsStore> settings;
    std::unique_ptr<AppDataFolder> app_data;
    std::unique_ptr<Engine> engine;
    std::unique_ptr<ModuleSession> session;

    // content_dir: an existing content folder, or none for an empty one made here.
    explicit BenchWorld(const std::filesystem::path& content_dir = {}) {
        dir = std::filesystem::temp_directory_path() / ("lbar-bench-" + std::to_string(std::random_device{}()));
        std::filesystem::path content_root = content_dir;
        if (content_root.empty()) {
            content_root = dir / "content";
            std::filesystem::create_directories(content_root / "scenes");
            std::ofstream(content_root / "scenes" / "Empty.json") << R"({"objects": []})";
        }
        content = std::make_unique<Content>(content_root);
        settings = std::make_unique<SettingsStore>(dir / "appdata" / "settings.db");
        app_data = std::make_unique<AppDataFolder>(dir / "appdata");
    }
    // Makes the engine once the device is set up; with the module's types when asked.
    Engine& start(bool with_module) {
        engine = std::make_unique<Engine>(
            EngineServices{log, *content, *settings, *app_data, host, location, device}, EngineOptions{});
        if (with_module) {
            register_module_types(engine->types());
            session = std::make_unique<ModuleSession>(*engine);
        }
        return *engine;
    }
    ~BenchWorld() {
        session.reset();
        engine.reset();
        settings.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};

}  // namespace lbar::bench

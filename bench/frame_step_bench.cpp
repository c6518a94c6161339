// Cost of one frame per component: a scene of 10,000 objects, each with a trivial
// per-frame component, stepped frame after frame.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "platform/app_data.h"
#include "platform/content.h"
#include "platform/device.h"
#include "platform/engine.h"
#include "platform/host_bridge.h"
#include "platform/log.h"
#include "platform/settings_store.h"

namespace {

using namespace lbar;

class Spinner : public Component {
public:
    float angle = 0;
    void update() override { angle += 1.0f; }
};

struct World {
    std::filesystem::path dir;
    Log log;
    HostBridge host;
    SimulatedLocationProvider location;
    SimulatedDeviceSensors device;
    std::unique_ptr<Content> content;
    std::unique_ptr<SettingsStore> settings;
    std::unique_ptr<AppDataFolder> app_data;
    std::unique_ptr<Engine> engine;

    explicit World(int objects) {
        dir = std::filesystem::temp_directory_path() / ("lbar-bench-" + std::to_string(std::random_device{}()));
        std::filesystem::create_directories(dir / "content" / "scenes");
        std::ofstream(dir / "content" / "scenes" / "Empty.json") << R"({"objects": []})";
        content = std::make_unique<Content>(dir / "content");
        settings = std::make_unique<SettingsStore>(dir / "appdata" / "settings.db");
        app_data = std::make_unique<AppDataFolder>(dir / "appdata");
        engine = std::make_unique<Engine>(
            EngineServices{log, *content, *settings, *app_data, host, location, device}, EngineOptions{});
        engine->types().add<Spinner>("Spinner");
        engine->activate_scene_now("Empty");
        for (int i = 0; i < objects; ++i) engine->create_object("o" + std::to_string(i)).add_component<Spinner>();
        engine->step();  // start hooks
    }
    ~World() {
        engine.reset();
        settings.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};

void BM_FrameStep(benchmark::State& state) {
    const auto n = static_cast<int>(state.range(0));
    World world(n);
    for (auto _ : state) world.engine->step();
    state.SetItemsProcessed(state.iterations() * n);
    // Seconds per component per frame, shown with an SI prefix ("4.1n" is 4.1 ns).
    state.counters["per_component"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * n, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FrameStep)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

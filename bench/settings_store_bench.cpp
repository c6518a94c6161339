// Sets and gets per second on a settings store in a temporary folder. Every set is a
// committed transaction, so the set figures include the WAL write.
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include <benchmark/benchmark.h>

#include "platform/settings_store.h"

namespace {

namespace fs = std::filesystem;

// Each benchmark cycles through this many keys, so from the 257th set on a write replaces a value
// set earlier in the same loop.
constexpr int kKeys = 256;

// Removed on every way out of main, including a failed benchmark.
class TempFolder {
public:
    TempFolder()
        : path_(fs::temp_directory_path() /
                ("lbar-settings-bench-" + std::to_string(::getpid()))) {
        // Process ids come round again, so a folder left by a killed run may bear this name; it is
        // emptied so that no old database is opened.
        fs::remove_all(path_);
        fs::create_directories(path_);
    }
    ~TempFolder() {
        // The error_code form does not throw when the removal fails; an exception leaving a
        // destructor would end the program.
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    // A copy would remove the folder while the other object still uses it.
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

std::vector<std::string> make_keys() {
    std::vector<std::string> keys;
    for (int i = 0; i < kKeys; ++i) keys.push_back("quest.stage." + std::to_string(i));
    return keys;
}

enum class Kind { Int, Float, Text };

// The value follows the counter, so a key that comes round again gets a new value: key 0 is set
// with i = 0 and then i = 256, as a float 0 and then 64.0.
void put(lbar::SettingsStore& store, Kind kind, const std::string& key, std::int64_t i) {
    switch (kind) {
        case Kind::Int: store.set_int(key, i); break;
        case Kind::Float: store.set_float(key, static_cast<float>(i) * 0.25f); break;
        case Kind::Text: store.set_text(key, "value number " + std::to_string(i)); break;
    }
}

// The library may call this several times while it settles the iteration count. Each call opens
// the same file again, so later calls overwrite what earlier ones stored.
void bench_set(benchmark::State& state, const fs::path& db, Kind kind) {
    lbar::SettingsStore store(db);
    const auto keys = make_keys();
    std::int64_t i = 0;
    for (auto _ : state) {
        put(store, kind, keys[static_cast<std::size_t>(i % kKeys)], i);
        ++i;
    }
    state.SetItemsProcessed(state.iterations());
}

void bench_get(benchmark::State& state, const fs::path& db, Kind kind) {
    lbar::SettingsStore store(db);
    const auto keys = make_keys();
    // Every key is filled before the timed loop, so each get finds a value even when a filter
    // leaves out the set benchmarks.
    for (int k = 0; k < kKeys; ++k) put(store, kind, keys[static_cast<std::size_t>(k)], k);
    std::size_t i = 0;
    for (auto _ : state) {
        const auto& key = keys[i++ % keys.size()];
        switch (kind) {
            case Kind::Int: benchmark::DoNotOptimize(store.get_int(key)); break;
            case Kind::Float: benchmark::DoNotOptimize(store.get_float(key)); break;
            case Kind::Text: benchmark::DoNotOptimize(store.get_text(key)); break;
        }
    }
    state.SetItemsProcessed(state.iterations());
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    // Made after the arguments are accepted, so a rejected command line creates no folder.
    const TempFolder tmp;
    const struct {
        const char* name;
        Kind kind;
    } kinds[] = {{"int", Kind::Int}, {"float", Kind::Float}, {"text", Kind::Text}};
    for (const auto& k : kinds) {
        const auto db = tmp.path() / (std::string(k.name) + ".db");
        const Kind kind = k.kind;
        // The path and kind are captured by value: the loop variables are gone by the time
        // RunSpecifiedBenchmarks calls the function.
        benchmark::RegisterBenchmark((std::string("SettingsStore/set_") + k.name).c_str(),
                                     [db, kind](benchmark::State& s) { bench_set(s, db, kind); });
        benchmark::RegisterBenchmark((std::string("SettingsStore/get_") + k.name).c_str(),
                                     [db, kind](benchmark::State& s) { bench_get(s, db, kind); });
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

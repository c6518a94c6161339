#pragma once
// The module running on the simulated phone, with its app folders, fed inputs and
// stepped frame by frame: what a scenario run, a live session and an embedding host
// all drive.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "sim/recorder.h"
#include "sim/scenario.h"

namespace lbar {
class Engine;
class SettingsStore;
class SimulatedDeviceSensors;
}  // namespace lbar

namespace lbar::sim {

class CheckedContent;

struct LiveModuleOptions {
    std::filesystem::path content_dir;
    // The content already opened and checked, used instead of opening content_dir:
    // many short runs in one process share it.
    std::shared_ptr<const CheckedContent> content;
    std::filesystem::path data_dir;     // settings.db and the module's files
    std::optional<std::uint64_t> seed;  // overrides the setup's
    // Where events.jsonl goes (and report.json, when the caller writes one); none:
    // the lines go to the listeners only.
    std::optional<std::filesystem::path> out_dir;
    RecorderListeners listeners;
};

class LiveModule {
public:
    // Sets up the device, the app folders and the engine as `setup` says (its device,
    // seed, frame rate, start scene and settings; its events are not played: add
    // them) and checks the content against it. Throws ScenarioError naming the file and
    // what is wrong, before any output is made. Everything the module does then goes to
    // the recorder.
    LiveModule(const Scenario& setup, const LiveModuleOptions& options);
    ~LiveModule();
    LiveModule(const LiveModule&) = delete;
    LiveModule& operator=(const LiveModule&) = delete;

    // Opens the start scene. Once, before the first step.
    void start();

    // An input, carried out at the start of the first frame at or after its time.
    void add(ScenarioEvent ev);
    // A probe answered now, between frames; an unknown target is a scenario error.
    void probe(const std::string& target, std::size_t event_index);
    // The same snapshot handed back instead of recorded; none when the target does not
    // exist, with `why` saying what is missing.
    std::optional<Value> probe_value(const std::string& target, std::string& why);

    // One frame; `render`: the frame is drawn (screen_buffer() holds it after).
    void step(bool render = false);

    Engine& engine();
    const Engine& engine() const;
    SettingsStore& settings();
    // The simulated phone: its permission replies, sensors and screen.
    SimulatedDeviceSensors& device();
    Recorder& recorder();
    double time() const;
    long long frame() const;
    // The scene the setup's until_scene names has been opened.
    bool until_scene_reached() const { return until_reached_; }
    // Every added event has been carried out.
    bool all_applied() const;

private:
    struct Stores;  // the content and the settings store, which outlive the rest
    struct Parts;
    std::unique_ptr<Stores> stores_;
    std::unique_ptr<Parts> parts_;
    bool until_reached_ = false;
};

}  // namespace lbar::sim

#pragma once
// Snapshots of the running module for `probe` events.
#include <optional>
#include <string>

#include "platform/device.h"
#include "platform/engine.h"
#include "platform/value.h"

namespace lbar::sim {

// "@globals", "@settings", "@scene", "@time", "@location", "@device" (the simulated
// device: model, platform, cameras, permissions, AR state), "@ar" (the AR session's
// state and its changes by frame), an object path as
// Engine::find_by_path takes it (inactive objects too; "#Type" and "#Type/Child"
// included), or "PATH:Type" (that component's fields). Empty when the target does
// not exist; `why` says what is missing.
// "@location" gives the simulated provider's true position as well.
std::optional<Value> take_probe(Engine& engine, const SimulatedDeviceSensors& device,
                                const SimulatedLocationProvider& location, const std::string& target, std::string& why);

Value settings_snapshot(const SettingsStore& store);

}  // namespace lbar::sim

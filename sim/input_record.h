#pragma once
// The `input` lines of events.jsonl: what the phone and the host gave the module, in
// enough detail to give it again.
#include <optional>
#include <string>
#include <utility>

#include "platform/math.h"
#include "platform/value.h"
#include "sim/gps_receiver.h"
#include "sim/scenario.h"

namespace lbar::sim {

// The input an event gives the module as it is applied, by kind ("host", "send",
// "control", "tap", "hold", "click", "type", "toggle", "select", "app", "ar_plane",
// "ar_image", "gps"); none for events that give nothing by themselves (probes) or whose input
// is known only as it is applied (fixes of walks and replays, attitudes of look and aim).
std::optional<std::pair<std::string, Value::Object>> input_of(const ScenarioEvent& ev);

// A fix as delivered (lat, lon) with its accuracy and the true position it was
// measured at; "device", "location", "walk" or "gpx" says where that came from.
Value::Object fix_input(const GpsFix& fix, const char* source);

// An attitude as the gyroscope gives it; look and aim add the view they were asked
// for (yaw clockwise from north, pitch up, degrees).
Value::Object attitude_input(const Quat& q, const char* source, std::optional<Vec2> yaw_pitch);

}  // namespace lbar::sim

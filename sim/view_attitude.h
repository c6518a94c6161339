#pragma once
// The gyroscope attitude that makes the AR camera look a given way: the inverse of
// the camera tracker's turn from the device's attitude to the local frame.
#include <optional>
#include <string>

#include "platform/math.h"

namespace lbar {
class Engine;
}

namespace lbar::sim {

// Yaw in degrees clockwise from north (+Z towards +X), pitch in degrees up.
Quat attitude_for_view(float yaw_degrees, float pitch_degrees, float declination_degrees);

// The yaw and pitch from the object "ARCamera" to the object at `path` now, at the
// centre of what it and its active children draw (its pivot when nothing); empty
// (with `why` set) when either is missing or they stand at the same point.
std::optional<Vec2> view_towards(const Engine& engine, const std::string& path, std::string& why);

// The declination the camera tracker turns by now (the default while the settings
// instance does not exist yet; asking never creates it).
float current_declination();

}  // namespace lbar::sim

#pragma once
// The parts of report.json that look at the run as a whole: the photos it left and
// the map of its geography.
#include "platform/value.h"
#include "sim/recorder.h"

namespace lbar {
class SettingsStore;
}

namespace lbar::sim {

// Adds "photos" (each photo written, with the caption and rating the quest keeps for
// it) and "map" (see run_map) to the report.
void add_run_sections(Value& report, const Recorder& rec, const SettingsStore& store);

}  // namespace lbar::sim

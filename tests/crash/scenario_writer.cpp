/*
 * Builds the timed event list that a crash run plays, and reads back the order hidden in the
 * values it sets. write_scenario puts the round and set number into each value, and set_order
 * turns such a text into a pair that compares by round first, then by number: "1:59" comes before
 * "2:0".
 */
#include "crash/scenario_writer.h"

#include <charconv>
#include <fstream>
#include <stdexcept>

#include "platform/json.h"
#include "platform/value.h"

namespace lbar::crash {

void write_scenario(const std::filesystem::path& file, const WorkScenario& s) {
    Value events = Value::array();
    auto event = [&](double at, const char* kind, Value v) {
        Value e = Value::object();
        e.set("at", at);
        e.set(kind, std::move(v));
        events.as_array().push_back(std::move(e));
    };
    for (int i = 0; i < s.sets; ++i) {
        const double at = 0.2 + i / 20.0;
        Value config = Value::object();
        // Keys repeat after s.keys sets, so with 20 keys set 23 overwrites the value of set 3.
        // s.keys and s.photo_every must not be 0.
        config.set(std::string(kKeyPrefix) + std::to_string(i % s.keys),
                   std::to_string(s.round) + ":" + std::to_string(i));
        Value host = Value::array();
        for (const std::string part : {"ARManager", "SetLBARCcnfig"}) host.as_array().emplace_back(part);
        host.as_array().emplace_back(to_json(config));
        event(at, "host", std::move(host));
        event(at, "probe", Value("@settings"));
        // With photo_every 12 the clicks come at sets 11, 23, 35, 47 and 59.
        if (i % s.photo_every == s.photo_every - 1) event(at, "click", Value("Canvas/TakePhotoButton"));
    }
    Value doc = Value::object();
    doc.set("seed", 1);
    doc.set("fps", 30);
    doc.set("start_scene", "A00VisitorCentreImageOverlay");
    // For 60 sets the last is at 3.15 s and the run ends at 3.5 s.
    doc.set("duration", 0.5 + s.sets / 20.0);
    doc.set("events", std::move(events));
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << to_json(doc, 1) << '\n';
    if (!out) throw std::runtime_error("cannot write " + file.string());
}

std::optional<std::pair<int, int>> set_order(const std::string& value) {
    const auto colon = value.find(':');
    if (colon == std::string::npos) return std::nullopt;
    std::pair<int, int> order;
    const char* end = value.data() + value.size();
    // Each number must end exactly at the colon or at the end of the text, so "1:2x" gives none.
    if (std::from_chars(value.data(), value.data() + colon, order.first).ptr != value.data() + colon ||
        std::from_chars(value.data() + colon + 1, end, order.second).ptr != end)
        return std::nullopt;
    return order;
}

}  // namespace lbar::crash

#include "sim/track.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace lbar::sim {

Track::Track(std::vector<TrackFix> fixes) : fixes_(std::move(fixes)), count_(fixes_.size()) {}

Track Track::walk(LatLon from, LatLon to, double speed, double start) {
    Track t;
    const double distance = geodesic_distance(from, to);
    if (distance == 0 || !(speed > 0)) return t;
    // A microsecond of slack so that 100 m at 2 m/s takes 50 s, not 51 for a rounding
    // error in the distance; capped far beyond any run, so that a crawl still counts.
    const double steps = std::clamp(std::ceil(distance / speed - 1e-6), 1.0, 1e15);
    t.count_ = static_cast<std::size_t>(steps);
    t.walk_ = WalkPath{from, to, speed, start, distance};
    return t;
}

TrackFix Track::fix(std::size_t i) const {
    if (!walk_) return fixes_.at(i);
    const auto& w = *walk_;
    const double time = w.start + static_cast<double>(i + 1);
    if (i + 1 >= count_) return {time, w.to.lat, w.to.lon};
    const LatLon p = interpolate(w.from, w.to, static_cast<double>(i + 1) * w.speed / w.distance);
    return {time, p.lat, p.lon};
}

std::optional<TrackFix> Track::take_due(double time) {
    std::size_t end = next_;  // one past the last fix due
    if (walk_) {
        const double seconds = std::floor(time - walk_->start);
        if (seconds >= 1) end = std::max(end, std::min(count_, static_cast<std::size_t>(std::min(seconds, 1e15))));
    } else {
        while (end < count_ && fixes_[end].time <= time) ++end;
    }
    if (end == next_) return std::nullopt;
    next_ = end;
    return fix(end - 1);
}

}  // namespace lbar::sim

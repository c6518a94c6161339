#pragma once
// Timed location fixes: the path of a `walk` or a replayed GPX track, given to the
// location provider one by one as the simulated clock reaches them.
#include <cstddef>
#include <optional>
#include <vector>

#include "sim/geodesic.h"

namespace lbar::sim {

struct TrackFix {
    double time = 0;  // seconds of unscaled simulated time (as read from GPX: from its first point)
    double lat = 0;
    double lon = 0;
};

// The fixes still to be given, earliest first.
class Track {
public:
    Track() = default;  // no fixes
    // Replays these fixes; their times must not go down.
    explicit Track(std::vector<TrackFix> fixes);
    // A walk at `speed` metres a second from `from` to `to` along the geodesic,
    // starting at `start`: one fix a second from start + 1 s on, the last one exactly
    // `to` at start + ceil(distance / speed). No fixes when the points are the same.
    // Its fixes are worked out as they fall due, so a long walk costs no memory.
    static Track walk(LatLon from, LatLon to, double speed, double start);

    std::size_t size() const { return count_; }
    TrackFix fix(std::size_t i) const;

    // The latest fix due at `time` (a fix at time t is due from t on); it and every
    // fix before it are used up. None when nothing new is due.
    std::optional<TrackFix> take_due(double time);
    bool finished() const { return next_ >= count_; }

private:
    struct WalkPath {
        LatLon from, to;
        double speed = 0, start = 0, distance = 0;
    };
    std::vector<TrackFix> fixes_;
    std::optional<WalkPath> walk_;
    std::size_t count_ = 0;
    std::size_t next_ = 0;
};

}  // namespace lbar::sim

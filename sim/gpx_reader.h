#pragma once
// Reads the points of a GPX file for replay as timed location fixes.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "sim/track.h"

namespace lbar::sim {

// A GPX file that cannot be replayed: the message names the file, the line and the
// point (from 0) where it can, and what is wrong.
class GpxError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The points of every <trk>/<trkseg>/<trkpt> in file order (of every <rte>/<rtept>
// when the file has no track point), each `time` in seconds after the first point.
// Points without <time> are one second apart; either every point has a time or none.
// The file must be a regular file of at most kMaxGpxFileBytes: a point a second for a
// day is about 13 MB.
inline constexpr std::uint64_t kMaxGpxFileBytes = 32ULL * 1024 * 1024;
std::vector<TrackFix> read_gpx_file(const std::filesystem::path& file);
// The same for the text of a file; `label` names it in messages.
std::vector<TrackFix> read_gpx_text(std::string_view text, const std::string& label);

// A moment in UTC split so that fractions of a second keep their precision.
struct UtcTime {
    std::int64_t seconds = 0;  // whole seconds since 1970-01-01T00:00:00Z
    double fraction = 0;       // [0, 1)

    // Seconds from `earlier` to this time (negative when this one comes first).
    double since(const UtcTime& earlier) const {
        return static_cast<double>(seconds - earlier.seconds) + (fraction - earlier.fraction);
    }
};

// An ISO 8601 date and time as GPX writes them: "2026-05-01T10:00:05Z", with
// fractional seconds ("10:00:05.25Z"), an offset ("12:00:05+02:00") or no zone (read
// as UTC). None for anything else, or a date or time that does not exist.
std::optional<UtcTime> parse_utc_time(std::string_view text);

}  // namespace lbar::sim

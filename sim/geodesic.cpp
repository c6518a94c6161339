/*
 * Puts each question to GeographicLib's WGS 84 solver: the inverse problem for the distance or
 * bearing between two points, the direct one for the point reached. offset_by() turns its east and
 * north parts into a bearing and a length and hands them to destination().
 */
#include "sim/geodesic.h"

#include <GeographicLib/Geodesic.hpp>
#include <GeographicLib/GeodesicLine.hpp>
#include <cmath>
#include <numbers>

namespace lbar::sim {

namespace {

const GeographicLib::Geodesic& wgs84() { return GeographicLib::Geodesic::WGS84(); }

}  // namespace

double geodesic_distance(LatLon from, LatLon to) {
    double s12 = 0;
    wgs84().Inverse(from.lat, from.lon, to.lat, to.lon, s12);
    return s12;
}

double initial_bearing(LatLon from, LatLon to) {
    double azi1 = 0, azi2 = 0;
    wgs84().Inverse(from.lat, from.lon, to.lat, to.lon, azi1, azi2);
    // The solver's azimuths run from -180 to 180: -90 becomes 270, while 90 becomes 450 and then
    // 90 again.
    const double deg = std::fmod(azi1 + 360.0, 360.0);
    return deg >= 360.0 ? 0.0 : deg;
}

LatLon destination(LatLon from, double bearing, double distance) {
    LatLon out;
    wgs84().Direct(from.lat, from.lon, bearing, distance, out.lat, out.lon);
    return out;
}

LatLon interpolate(LatLon from, LatLon to, double fraction) {
    if (fraction <= 0) return from;
    if (fraction >= 1) return to;
    // One line through both points, so that every point between lies on it even where
    // the shortest path is not unique (nearly opposite points).
    const GeographicLib::GeodesicLine line = wgs84().InverseLine(from.lat, from.lon, to.lat, to.lon);
    LatLon out;
    line.Position(fraction * line.Distance(), out.lat, out.lon);
    return out;
}

LatLon offset_by(LatLon origin, double east, double north) {
    const double metres = std::hypot(east, north);
    if (metres == 0) return origin;
    // East comes first in atan2 so that the angle runs clockwise from north: 10 east and 0 north
    // give 90 degrees.
    return destination(origin, std::atan2(east, north) * 180.0 / std::numbers::pi, metres);
}

}  // namespace lbar::sim

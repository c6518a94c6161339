#pragma once
// Great-circle geometry on a sphere of the Earth's mean radius: close enough to the
// WGS 84 ellipsoid (within about 0.5 %) for walking a simulated phone between fixes.
namespace lbar::sim {

// The mean Earth radius (IUGG), metres.
inline constexpr double kEarthRadius = 6371008.8;

struct LatLon {
    double lat = 0;  // degrees
    double lon = 0;  // degrees
};

// Metres along the great circle.
double great_circle_distance(LatLon from, LatLon to);

// Degrees clockwise from north, in [0, 360), of the great circle leaving `from`
// towards `to`.
double initial_bearing(LatLon from, LatLon to);

// The point `distance` metres from `from` along the great circle leaving at `bearing`
// degrees. Longitudes come back in [-180, 180].
LatLon destination(LatLon from, double bearing, double distance);

// The point a `fraction` of the way from `from` to `to` along the great circle; 0 and
// 1 (and beyond) give the endpoints exactly.
LatLon interpolate(LatLon from, LatLon to, double fraction);

}  // namespace lbar::sim

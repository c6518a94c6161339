#pragma once
// Geodesics on the WGS 84 ellipsoid, as a phone's receiver reports positions on it:
// distances, bearings and points along the shortest path, for walking a simulated
// phone between fixes and for measuring how far a fix strays.
namespace lbar::sim {

struct LatLon {
    double lat = 0;  // degrees
    double lon = 0;  // degrees
};

// Metres along the geodesic.
double geodesic_distance(LatLon from, LatLon to);

// Degrees clockwise from north, in [0, 360), of the geodesic leaving `from` towards
// `to`.
double initial_bearing(LatLon from, LatLon to);

// The point `distance` metres from `from` along the geodesic leaving at `bearing`
// degrees. Longitudes come back in [-180, 180].
LatLon destination(LatLon from, double bearing, double distance);

// The point a `fraction` of the way from `from` to `to` along the geodesic; 0 and 1
// (and beyond) give the endpoints exactly.
LatLon interpolate(LatLon from, LatLon to, double fraction);

// The point `east` and `north` metres from `origin` (along the geodesic of that
// direction): how a receiver's horizontal error moves a fix.
LatLon offset_by(LatLon origin, double east, double north);

}  // namespace lbar::sim

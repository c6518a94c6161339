/*
 * Works out distances, bearings and points on a sphere, with degrees and metres outside and
 * radians inside. Distance and interpolation turn points into unit vectors and use the angle
 * between them; bearing and destination apply the spherical formulas to the angles directly.
 * interpolate turns to those two where its own weights would divide by almost zero.
 */
#include "sim/geodesic.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace lbar::sim {

namespace {

constexpr double kRadPerDeg = std::numbers::pi / 180.0;

using Vec = std::array<double, 3>;

Vec unit_vector(LatLon p) {
    const double phi = p.lat * kRadPerDeg, lambda = p.lon * kRadPerDeg;
    return {std::cos(phi) * std::cos(lambda), std::cos(phi) * std::sin(lambda), std::sin(phi)};
}

// The length of `v` cancels out in both atan2 calls, so it need not be exactly 1.
LatLon lat_lon(const Vec& v) {
    return {std::atan2(v[2], std::hypot(v[0], v[1])) / kRadPerDeg, std::atan2(v[1], v[0]) / kRadPerDeg};
}

Vec cross(const Vec& a, const Vec& b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

double dot(const Vec& a, const Vec& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

double norm(const Vec& v) { return std::sqrt(dot(v, v)); }

// The angle between the two points seen from the centre; the atan2 form keeps its
// precision for neighbouring and for nearly opposite points alike.
double central_angle(const Vec& a, const Vec& b) { return std::atan2(norm(cross(a, b)), dot(a, b)); }

}  // namespace

double great_circle_distance(LatLon from, LatLon to) {
    return kEarthRadius * central_angle(unit_vector(from), unit_vector(to));
}

double initial_bearing(LatLon from, LatLon to) {
    const double phi1 = from.lat * kRadPerDeg, phi2 = to.lat * kRadPerDeg;
    const double dlambda = (to.lon - from.lon) * kRadPerDeg;
    const double theta = std::atan2(std::sin(dlambda) * std::cos(phi2),
                                    std::cos(phi1) * std::sin(phi2) - std::sin(phi1) * std::cos(phi2) * std::cos(dlambda));
    // atan2 gives -180 to 180 degrees: -90 becomes 270, while 90 becomes 450 and wraps back to 90.
    const double deg = std::fmod(theta / kRadPerDeg + 360.0, 360.0);
    return deg >= 360.0 ? 0.0 : deg;
}

LatLon destination(LatLon from, double bearing, double distance) {
    const double phi1 = from.lat * kRadPerDeg, theta = bearing * kRadPerDeg;
    const double delta = distance / kEarthRadius;
    const double sin_phi2 = std::sin(phi1) * std::cos(delta) + std::cos(phi1) * std::sin(delta) * std::cos(theta);
    // Near a pole rounding can push the sine just past 1, where asin would give NaN.
    const double phi2 = std::asin(std::clamp(sin_phi2, -1.0, 1.0));
    const double lambda2 = from.lon * kRadPerDeg + std::atan2(std::sin(theta) * std::sin(delta) * std::cos(phi1),
                                                              std::cos(delta) - std::sin(phi1) * sin_phi2);
    // Brings a longitude that crossed the date line back into range: 190 becomes -170.
    return {phi2 / kRadPerDeg, std::remainder(lambda2 / kRadPerDeg, 360.0)};
}

LatLon interpolate(LatLon from, LatLon to, double fraction) {
    if (fraction <= 0) return from;
    if (fraction >= 1) return to;
    const Vec a = unit_vector(from), b = unit_vector(to);
    const double delta = central_angle(a, b);
    const double s = std::sin(delta);
    if (s < 1e-12) {
        // The same point, or opposite points with no one great circle between them:
        // leave along the bearing the formula gives.
        if (delta < 1.0) return from;
        return destination(from, initial_bearing(from, to), fraction * delta * kEarthRadius);
    }
    // The weights keep the sum at unit length: halfway along a 90 degree arc both are sin 45 / sin
    // 90, about 0.707. Plain linear weights would not move at an even pace along the arc.
    const double wa = std::sin((1 - fraction) * delta) / s, wb = std::sin(fraction * delta) / s;
    return lat_lon({wa * a[0] + wb * b[0], wa * a[1] + wb * b[1], wa * a[2] + wb * b[2]});
}

}  // namespace lbar::sim

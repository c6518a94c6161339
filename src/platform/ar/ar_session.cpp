/*
 * Holds the geometry of AR planes and ray casts, the text names of the AR enums, and the empty
 * defaults for sessions that track no planes or images. A ray cast takes a screen point to a world
 * ray, meets it with each plane, turns the meeting point into the plane's own coordinates and
 * picks the hit kind there. The plane's rotation and boundary supply those coordinates and the
 * outline. Nothing here keeps state between calls.
 */
#include "platform/ar/ar_session.h"

#include <algorithm>
#include <cmath>

namespace lbar {

std::string_view ar_state_name(ArSessionState state) {
    switch (state) {
        case ArSessionState::None: return "none";
        case ArSessionState::Unsupported: return "unsupported";
        case ArSessionState::CheckingAvailability: return "checking_availability";
        case ArSessionState::NeedsInstall: return "needs_install";
        case ArSessionState::Installing: return "installing";
        case ArSessionState::Ready: return "ready";
        case ArSessionState::SessionInitializing: return "initialising";
        case ArSessionState::SessionTracking: return "tracking";
    }
    return "none";
}

// A combined mask such as AllPlanes is no single kind, so it gives "none" as well.
std::string_view ar_hit_kind_name(ArHitKind kind) {
    switch (kind) {
        case ArHitKind::PlaneWithinPolygon: return "within_polygon";
        case ArHitKind::PlaneWithinBounds: return "within_bounds";
        case ArHitKind::PlaneWithinInfinity: return "within_infinity";
        case ArHitKind::PlaneEstimated: return "estimated";
        default: return "none";
    }
}

const std::vector<ArPlane>& ArSession::planes() const {
    // The callers get a reference, so the empty list must outlive the call; one static list serves
    // every such session.
    static const std::vector<ArPlane> none;
    return none;
}

const std::vector<ArTrackedImage>& ArSession::tracked_images() const {
    static const std::vector<ArTrackedImage> none;
    return none;
}

const ArTrackedImagesChanged& ArSession::tracked_images_changed() const {
    static const ArTrackedImagesChanged nothing;
    return nothing;
}

std::string_view ar_tracking_state_name(ArTrackingState state) {
    switch (state) {
        case ArTrackingState::None: return "none";
        case ArTrackingState::Limited: return "limited";
        case ArTrackingState::Tracking: return "tracking";
    }
    return "none";
}

// The shortest turn from +Y to the normal: the axis is their cross product, the angle comes from
// their dot product. A normal of (1, 0, 0) gives a dot of 0, so 90 degrees about (0, 0, -1).
Quat ArPlane::rotation() const {
    const Vec3 up(0, 1, 0);
    const Vec3 n = normalized(normal);
    const float c = glm::dot(up, n);
    // Near both ends the cross product shrinks to nothing and gives no axis, so these two cases
    // are answered without it.
    if (c > 1 - 1e-6f) return Quat(1, 0, 0, 0);
    if (c < -1 + 1e-6f) return glm::angleAxis(glm::pi<float>(), Vec3(1, 0, 0));  // upside down
    return glm::angleAxis(std::acos(std::clamp(c, -1.0f, 1.0f)), normalized(glm::cross(up, n)));
}

std::vector<Vec2> ArPlane::boundary() const {
    if (!polygon.empty()) return polygon;
    // A size of (2, 1) gives corners from (-1, -0.5) to (1, 0.5); the second number runs along the
    // plane's Z.
    const Vec2 h = size * 0.5f;
    return {{-h.x, -h.y}, {h.x, -h.y}, {h.x, h.y}, {-h.x, h.y}};
}

namespace {

// Even-odd crossing test; a point on an edge may fall either way.
bool inside_polygon(const std::vector<Vec2>& poly, Vec2 p) {
    bool in = false;
    for (std::size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
        const Vec2 a = poly[i];
        const Vec2 b = poly[j];
        // The first test also rules out level edges, so the division never has a zero below it.
        // For a square from -1 to 1 and the point (0, 0), only the edge at x = 1 lies to the
        // right: one flip, so inside.
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) in = !in;
    }
    return in;
}

}  // namespace

std::vector<ArRaycastHit> raycast_planes(const std::vector<ArPlane>& planes, const CameraView& camera,
                                         Vec2 screen_point, ArHitKind kinds) {
    const Ray ray = screen_point_to_ray(camera, screen_point);
    const Vec3 d = normalized(ray.direction);
    std::vector<ArRaycastHit> hits;
    for (const auto& plane : planes) {
        const Vec3 n = normalized(plane.normal);
        const float denom = glm::dot(d, n);
        if (std::abs(denom) < 1e-6f) continue;  // the ray runs along the plane
        // Since d has unit length, t is a distance along the ray. From a height of 1.5 straight
        // down onto a floor at 0, it is -1.5 / -1 = 1.5; a negative t means the plane lies behind
        // the origin.
        const float t = glm::dot(plane.center - ray.origin, n) / denom;
        if (t < 0) continue;
        const Vec3 point = ray.origin + d * t;
        const Quat rot = plane.rotation();
        // Undoing the plane's rotation lays the point flat: its Y is about 0, and X and Z are the
        // coordinates that size and polygon use.
        const Vec3 local3 = glm::inverse(rot) * (point - plane.center);
        const Vec2 local(local3.x, local3.z);
        const Vec2 half = plane.size * 0.5f;
        const bool in_bounds = std::abs(local.x) <= half.x && std::abs(local.y) <= half.y;
        ArHitKind kind = ArHitKind::None;
        // An estimated plane answers only to PlaneEstimated, and a detected one never does. The
        // detected kinds are tried from narrow to wide: a point outside the polygon but inside the
        // rectangle becomes PlaneWithinBounds if that was asked for.
        if (plane.estimated) {
            if (has_kind(kinds, ArHitKind::PlaneEstimated) && in_bounds) kind = ArHitKind::PlaneEstimated;
        } else if (has_kind(kinds, ArHitKind::PlaneWithinPolygon) && inside_polygon(plane.boundary(), local)) {
            kind = ArHitKind::PlaneWithinPolygon;
        } else if (has_kind(kinds, ArHitKind::PlaneWithinBounds) && in_bounds) {
            kind = ArHitKind::PlaneWithinBounds;
        } else if (has_kind(kinds, ArHitKind::PlaneWithinInfinity)) {
            kind = ArHitKind::PlaneWithinInfinity;
        }
        if (kind == ArHitKind::None) continue;
        hits.push_back({plane.id, {point, rot}, distance(camera.position, point), kind});
    }
    // Hits at equal distance keep the order of the planes.
    std::stable_sort(hits.begin(), hits.end(),
                     [](const ArRaycastHit& a, const ArRaycastHit& b) { return a.distance < b.distance; });
    return hits;
}

}  // namespace lbar

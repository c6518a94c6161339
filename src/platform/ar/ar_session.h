#pragma once
// The AR session layer as the module sees it: an availability check, the install of
// the AR provider, the session's state and a reset. A phone backend wraps its AR SDK
// behind this; the simulator plays it from the scenario.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math.h"
#include "platform/render/camera_math.h"

namespace lbar {

enum class ArSessionState {
    None,
    Unsupported,
    CheckingAvailability,
    NeedsInstall,
    Installing,
    Ready,
    SessionInitializing,
    SessionTracking,
};

// "none", "unsupported", "checking_availability", "needs_install", "installing",
// "ready", "initialising", "tracking": the names the scenario and the probes use.
std::string_view ar_state_name(ArSessionState state);

struct ArPose {
    Vec3 position{0, 0, 0};
    Quat rotation{1, 0, 0, 0};
    friend bool operator==(const ArPose&, const ArPose&) = default;
};

// What a ray cast may hit, as a mask: a detected plane inside its polygon, inside its
// bounding rectangle, anywhere on its infinite plane, or a plane the session only
// estimates (not yet detected as a surface).
enum class ArHitKind : unsigned {
    None = 0,
    PlaneWithinPolygon = 1,
    PlaneWithinBounds = 2,
    PlaneWithinInfinity = 4,
    PlaneEstimated = 8,
    AllPlanes = 15,
};
constexpr ArHitKind operator|(ArHitKind a, ArHitKind b) {
    return static_cast<ArHitKind>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}
constexpr bool has_kind(ArHitKind mask, ArHitKind k) {
    return (static_cast<unsigned>(mask) & static_cast<unsigned>(k)) != 0;
}
// "within_polygon", "within_bounds", "within_infinity", "estimated".
std::string_view ar_hit_kind_name(ArHitKind kind);

// A detected (or estimated) flat surface. The plane's rotation turns +Y onto its
// normal; `size` is its rectangle's extent along the rotated X and Z; the polygon,
// in those same plane coordinates around the centre, is the rectangle unless given.
struct ArPlane {
    std::string id;
    Vec3 center{0, 0, 0};
    Vec2 size{1, 1};
    Vec3 normal{0, 1, 0};
    std::vector<Vec2> polygon;
    bool estimated = false;

    Quat rotation() const;
    std::vector<Vec2> boundary() const;  // the polygon, or the rectangle's corners
};

struct ArRaycastHit {
    std::string plane_id;
    ArPose pose;           // the point hit, turned as the plane is
    float distance = 0;    // metres from the camera
    ArHitKind kind = ArHitKind::None;  // the narrowest of the asked kinds that matched
};

// The hits of a ray from `camera` through `screen_point` on `planes`, nearest first:
// a plane at most once, with the narrowest asked kind it matched.
std::vector<ArRaycastHit> raycast_planes(const std::vector<ArPlane>& planes, const CameraView& camera,
                                         Vec2 screen_point, ArHitKind kinds);

enum class ArTrackingState { None, Limited, Tracking };
// "none", "limited", "tracking".
std::string_view ar_tracking_state_name(ArTrackingState state);

// A reference image the session follows. `id` is new each time the session finds the
// image afresh (after a reset, or after it was removed).
struct ArTrackedImage {
    int id = 0;
    std::string name;  // the reference image's name
    ArTrackingState state = ArTrackingState::Tracking;
    ArPose pose;
    Vec2 size{0, 0};  // the printed image's width and height in metres; 0 when unknown
};

// One frame's report: an image is "added" in the first report after it is found,
// then "updated" in every report while the session keeps it, and "removed" once when
// it is lost for good. A session reset drops its images without a report.
struct ArTrackedImagesChanged {
    std::vector<ArTrackedImage> added;
    std::vector<ArTrackedImage> updated;
    std::vector<ArTrackedImage> removed;
    bool empty() const { return added.empty() && updated.empty() && removed.empty(); }
};

class ArSession {
public:
    virtual ~ArSession() = default;
    virtual ArSessionState state() const = 0;
    // Starts a check of whether the device can run AR; `checking()` is true until it
    // has finished, and `state()` then says what it found.
    virtual void check_availability() = 0;
    virtual bool checking() const = 0;
    // Starts the install of the AR provider; `installing_provider()` is true until it
    // has finished, successfully or not (`state()` tells).
    virtual void install_provider() = 0;
    virtual bool installing_provider() const = 0;
    // Drops what the session tracks (images, planes) and starts it afresh.
    virtual void reset() = 0;
    // Starts a session on a device found ready for AR: it initialises, then tracks.
    // In any other state it does nothing.
    virtual void start_session() {}
    // The planes found so far; a session that finds none need not say so.
    virtual const std::vector<ArPlane>& planes() const;
    // The images the session follows, and this frame's report of their changes.
    virtual const std::vector<ArTrackedImage>& tracked_images() const;
    virtual const ArTrackedImagesChanged& tracked_images_changed() const;
    // A ray from the AR camera (the view the caller draws it with) through a screen
    // point against the planes found, nearest hit first.
    std::vector<ArRaycastHit> raycast(const CameraView& camera, Vec2 screen_point, ArHitKind kinds) const {
        return raycast_planes(planes(), camera, screen_point, kinds);
    }
};

}  // namespace lbar

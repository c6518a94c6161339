#pragma once
// Colliders and ray queries against them. Shapes live in their object's transform:
// world position, rotation and lossy scale.
#include <limits>
#include <optional>
#include <vector>

#include "platform/component.h"
#include "platform/math.h"
#include "platform/ray.h"

namespace lbar {

class Engine;

inline constexpr float kNoDistanceLimit = std::numeric_limits<float>::infinity();

struct RaycastHit {
    GameObject* object = nullptr;    // not owned; valid until the next destroy
    Component* collider = nullptr;   // the collider that was hit, on `object`
    Vec3 point{0.0f, 0.0f, 0.0f};
    Vec3 normal{0.0f, 0.0f, 0.0f};   // outward unit normal of the surface at `point`
    float distance = 0;              // from the ray's origin, in world units
};

// What the shapes share. Field names are the ones content uses.
class Collider : public Component {
public:
    Vec3 center{0.0f, 0.0f, 0.0f};  // in the object's local frame, scaled with it
    bool isTrigger = false;

    // Where the ray first enters this shape within max_distance. A ray that starts
    // inside the shape does not hit it, so a viewer standing in a volume still picks
    // what lies beyond. A zero direction hits nothing. The shape alone is tested,
    // whether or not this collider is enabled.
    std::optional<RaycastHit> raycast(const Ray& ray, float max_distance = kNoDistanceLimit);

    // Colliders join the engine's list of colliders as they wake and leave it when
    // destroyed: a scene query does not walk the scene. A shape that overrides these
    // calls them.
    void awake() override;
    void on_destroy() override;

protected:
    struct SurfaceHit {
        float distance;
        Vec3 normal;
    };
    // The entry of a ray with a unit direction, in world units.
    virtual std::optional<SurfaceHit> intersect(const Ray& unit_ray, float max_distance) const = 0;
};

// An oriented box: `size` along the object's local axes, times its lossy scale.
class BoxCollider : public Collider {
public:
    Vec3 size{1.0f, 1.0f, 1.0f};

protected:
    std::optional<SurfaceHit> intersect(const Ray& unit_ray, float max_distance) const override;
};

// A sphere whose radius is scaled by the largest component of the lossy scale.
class SphereCollider : public Collider {
public:
    float radius = 0.5f;

protected:
    std::optional<SurfaceHit> intersect(const Ray& unit_ray, float max_distance) const override;
};

// The nearest hit over the active, enabled colliders of active objects; triggers
// count too.
std::optional<RaycastHit> raycast(const Engine& engine, const Ray& ray,
                                  float max_distance = kNoDistanceLimit);
// Every collider the ray hits, one hit each, nearest first (scene order on ties).
std::vector<RaycastHit> raycast_all(const Engine& engine, const Ray& ray,
                                    float max_distance = kNoDistanceLimit);

}  // namespace lbar

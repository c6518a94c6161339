/*
 * Answers ray queries against box and sphere colliders. Colliders enter a per-engine list when
 * they wake and leave it when destroyed; the queries walk that list and skip those not active and
 * enabled. Collider::raycast normalizes the direction and hands the geometry to the shape's
 * intersect, which therefore relies on a unit direction and returns distances in world units. Both
 * shapes report no hit for a ray that starts inside them. Equal distances are settled by scene
 * order, so results do not depend on the order of waking.
 */
#include "platform/physics/colliders.h"

#include <algorithm>
#include <cmath>

#include "platform/engine.h"

namespace lbar {

namespace {
constexpr float kParallelEpsilon = 1e-12f;
}  // namespace

std::optional<RaycastHit> Collider::raycast(const Ray& ray, float max_distance) {
    const Vec3 dir = normalized(ray.direction);
    // Writing the range test as a negated comparison also rejects NaN, which a plain test for less
    // than 0 would let through.
    if (is_zero(dir) || !(max_distance >= 0)) return std::nullopt;
    const Ray unit{ray.origin, dir};
    const auto hit = intersect(unit, max_distance);
    if (!hit) return std::nullopt;
    return RaycastHit{&game_object(), this, ray.origin + dir * hit->distance, hit->normal, hit->distance};
}

std::optional<Collider::SurfaceHit> BoxCollider::intersect(const Ray& ray, float max_distance) const {
    const GameObject& o = game_object();
    const Quat rot = o.rotation();
    const Vec3 scale = o.lossy_scale();
    const Vec3 world_center = o.position() + rot * (scale * center);
    // The absolute value keeps the half extents non-negative under a mirrored scale.
    const Vec3 half = glm::abs(scale * size) * 0.5f;

    // Slab test in the box's frame; rotation keeps lengths, so t stays in world units.
    const Quat inv = glm::inverse(rot);
    const Vec3 local_origin = inv * (ray.origin - world_center);
    const Vec3 local_dir = inv * ray.direction;
    // The ray is inside the box between the latest entry and the earliest exit over the three
    // axes. With half extents of 1 and a ray from z = -5 along +Z, the z slab gives 4 and 6, so
    // the hit is at 4 with normal -Z.
    float t_enter = -std::numeric_limits<float>::infinity();
    float t_exit = std::numeric_limits<float>::infinity();
    int enter_axis = -1;
    for (int axis = 0; axis < 3; ++axis) {
        const float p = local_origin[axis];
        const float d = local_dir[axis];
        const float h = half[axis];
        // A ray parallel to a slab never crosses its faces: it misses if it starts outside, and
        // otherwise this axis sets no limit. This also avoids dividing by a near-zero d.
        if (std::abs(d) < kParallelEpsilon) {
            if (std::abs(p) > h) return std::nullopt;
            continue;
        }
        float t0 = (-h - p) / d;
        float t1 = (h - p) / d;
        // A negative d meets the far face first, so the pair is put in order.
        if (t0 > t1) std::swap(t0, t1);
        if (t0 > t_enter) {
            t_enter = t0;
            enter_axis = axis;
        }
        t_exit = std::min(t_exit, t1);
        if (t_enter > t_exit) return std::nullopt;
    }
    // A negative entry means the origin is inside the box or already past it. An origin exactly on
    // the entry face gives 0 and counts as a hit.
    if (enter_axis < 0 || t_enter < 0 || t_enter > max_distance) return std::nullopt;
    Vec3 local_normal(0.0f);
    local_normal[enter_axis] = local_dir[enter_axis] > 0 ? -1.0f : 1.0f;
    return SurfaceHit{t_enter, rot * local_normal};
}

std::optional<Collider::SurfaceHit> SphereCollider::intersect(const Ray& ray, float max_distance) const {
    const GameObject& o = game_object();
    const Vec3 scale = glm::abs(o.lossy_scale());
    // A sphere stays a sphere under uneven scale: the largest axis sets its radius.
    const float r = std::abs(radius) * std::max({scale.x, scale.y, scale.z});
    if (r <= 0) return std::nullopt;
    const Vec3 c = o.transform_point(center);

    const Vec3 oc = ray.origin - c;
    const float b = glm::dot(oc, ray.direction);
    const float k = glm::dot(oc, oc) - r * r;
    if (k < 0) return std::nullopt;  // starts inside
    if (b > 0) return std::nullopt;  // outside and heading away
    // Solves t*t + 2*b*t + k = 0, whose leading factor is 1 because the direction has unit length.
    // For radius 1 and a centre 5 ahead, b = -5, k = 24 and disc = 1, so the nearer root is t = 4.
    const float disc = b * b - k;
    if (disc < 0) return std::nullopt;
    // Clamped because rounding can push a start on the surface slightly below 0.
    const float t = std::max(0.0f, -b - std::sqrt(disc));
    if (t > max_distance) return std::nullopt;
    return SurfaceHit{t, normalized(ray.origin + ray.direction * t - c)};
}

namespace {

// The engine's colliders in the order they woke.
class ColliderSystem : public EngineSystem {
public:
    explicit ColliderSystem(Engine&) {}
    void add(Collider& c) {
        // Keeps each collider in the list once, so that raycast_all cannot report it twice.
        if (std::find(colliders_.begin(), colliders_.end(), &c) == colliders_.end()) colliders_.push_back(&c);
    }
    void remove(const Collider& c) { std::erase(colliders_, &c); }
    const std::vector<Collider*>& colliders() const { return colliders_; }

private:
    std::vector<Collider*> colliders_;
};

// Calls fn on each collider that queries see, in the order they woke.
template <class F>
void visit_colliders(const Engine& engine, F&& fn) {
    // Without a system no collider has registered, so the queries find nothing.
    const ColliderSystem* system = engine.existing_system<ColliderSystem>();
    if (!system) return;
    for (Collider* c : system->colliders())
        if (c->is_active_and_enabled()) fn(*c);
}

std::size_t component_index(const Component& c) {
    const auto& list = c.game_object().components();
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == &c) return i;
    return list.size();
}

// Whether `a` comes before `b` in scene order, then in its object's component order.
// Wake order can differ from it (a reparented or reordered object), and ties between
// equal distances go by scene order.
bool before_in_scene(const Component& a, const Component& b) {
    if (&a.game_object() == &b.game_object()) return component_index(a) < component_index(b);
    return Engine::before_in_scene(a.game_object(), b.game_object());
}

}  // namespace

void Collider::awake() { engine().system<ColliderSystem>().add(*this); }
// The system holds bare pointers, so this one must be taken out before the component is freed.
void Collider::on_destroy() { engine().system<ColliderSystem>().remove(*this); }

std::optional<RaycastHit> raycast(const Engine& engine, const Ray& ray, float max_distance) {
    std::optional<RaycastHit> best;
    visit_colliders(engine, [&](Collider& c) {
        // Only a nearer hit replaces the best, or an equally near one before it in the scene.
        auto hit = c.raycast(ray, best ? best->distance : max_distance);
        if (!hit) return;
        if (!best || hit->distance < best->distance ||
            (hit->distance == best->distance && before_in_scene(*hit->collider, *best->collider)))
            best = hit;
    });
    return best;
}

std::vector<RaycastHit> raycast_all(const Engine& engine, const Ray& ray, float max_distance) {
    std::vector<RaycastHit> hits;
    visit_colliders(engine, [&](Collider& c) {
        if (auto hit = c.raycast(ray, max_distance)) hits.push_back(*hit);
    });
    // Sorting by distance first limits the scene comparison to ties. With 2, 4, 4, 7 only the two
    // hits at 4 form a run longer than one and are reordered.
    std::stable_sort(hits.begin(), hits.end(),
                     [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
    // Equal distances in scene order.
    for (auto run = hits.begin(); run != hits.end();) {
        auto end = std::find_if(run, hits.end(), [&](const RaycastHit& h) { return h.distance != run->distance; });
        if (end - run > 1)
            std::stable_sort(run, end, [](const RaycastHit& a, const RaycastHit& b) {
                return before_in_scene(*a.collider, *b.collider);
            });
        run = end;
    }
    return hits;
}

}  // namespace lbar

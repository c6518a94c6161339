#pragma once
// What the renderer draws: cameras, meshes and sprites on scene objects.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ar/ar_session.h"
#include "platform/color.h"
#include "platform/component.h"
#include "platform/render/camera_math.h"
#include "platform/render/mesh.h"
#include "platform/resource_path.h"
#include "platform/texture.h"

namespace lbar {

class TypeRegistry;

class Camera : public Component {
public:
    float fieldOfView = 60;  // vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000;
    // "Skybox": the synthetic world (sky, horizon, ground grid); "SolidColor":
    // backgroundColor; a background picture, when set, is drawn instead of either.
    std::string clearFlags = "Skybox";
    Color backgroundColor{0.19f, 0.30f, 0.47f, 1};
    // The camera picture behind the 3D content (an AR session or a camera feed sets it).
    std::shared_ptr<const Texture> backgroundPicture;
    int backgroundRotation = 0;
    bool backgroundMirrored = false;

    CameraView view() const;
    Ray ScreenPointToRay(Vec2 screen_point) const;
    // Screen pixels and the distance in front of the camera; none behind it.
    std::optional<Vec3> WorldToScreenPoint(Vec3 world) const;

    // The camera of the object tagged "MainCamera", else the first active camera.
    static Camera* main(const Engine& engine);
};

// The mesh an object shows: a primitive by name ("Cube", "Sphere", "Quad", "Plane",
// "Cylinder") or one that code builds and changes.
class MeshFilter : public Component {
public:
    std::string primitive = "Cube";

    Mesh& mesh();
    const Mesh& mesh() const;
    void set_mesh(Mesh m);

private:
    mutable std::optional<Mesh> mesh_;
    mutable std::string built_for_;
};

class MeshRenderer : public Component {
public:
    Color color{1, 1, 1, 1};
    ResourcePath texture;                        // a PNG resource
    std::shared_ptr<const Texture> mainTexture;  // set by code; wins over `texture`
    bool unlit = false;
    bool twoSided = false;
};

class SpriteRenderer : public Component {
public:
    ResourcePath sprite;
    std::shared_ptr<const Texture> texture;  // set by code; wins over `sprite`
    Color color{1, 1, 1, 1};
    Vec2 size{1, 1};  // world units
    int sortingOrder = 0;
    bool billboard = false;  // faces the camera instead of along the object's forward
};

void register_render_types(TypeRegistry& types);

// An axis-aligned box in world space.
struct WorldBounds {
    Vec3 min{0, 0, 0};
    Vec3 max{0, 0, 0};
    Vec3 center() const { return (min + max) * 0.5f; }
};

// Where a mesh on this object is drawn: its world position, rotation and scale.
glm::mat4 mesh_to_world(const GameObject& o);
// The world box around what the object's own renderer draws this frame: none when it
// is inactive, has no mesh or its renderer is off.
std::optional<WorldBounds> drawn_bounds(const GameObject& o);
// The same over the object and its active children; none when none of them draws.
std::optional<WorldBounds> drawn_bounds_in_children(const GameObject& root);

}  // namespace lbar

namespace lbar {

struct RaycastHit;

// A ray from the main camera through a screen point into the physics scene.
std::optional<RaycastHit> raycast_from_main_camera(const Engine& engine, Vec2 screen_point);

// A ray from the main camera through a screen point against the planes the device's
// AR session has found, nearest first; none without a main camera.
std::vector<ArRaycastHit> ar_raycast_from_main_camera(const Engine& engine, Vec2 screen_point, ArHitKind kinds);

// A tap on the screen that the UI did not take: the object hit by the main camera's
// ray gets the "OnMouseDown" notice, as a direct click on its collider. Returns the
// object hit, if any.
GameObject* send_tap_notice(Engine& engine, Vec2 screen_point);

}  // namespace lbar

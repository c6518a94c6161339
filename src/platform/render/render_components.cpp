/*
 * Turns scene objects into what the renderer and picking need: a camera view, a mesh with its
 * world matrix, and world bounds. Meshes are built lazily from a primitive's name and cached in
 * the filter, so drawing, bounds and the triangle count read the same geometry. Screen-point
 * queries first choose the main camera, then cast through its view, and a tap is passed on to the
 * object hit. Registration ties field names to the component members.
 */
#include "platform/render/render_components.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/quaternion.hpp>

#include "platform/device.h"
#include "platform/engine.h"
#include "platform/physics/colliders.h"
#include "platform/registry.h"
#include "platform/ui/ui_codecs.h"

namespace lbar {

// Built afresh on each call, so it follows the object's transform. Width and height come from the
// device screen; draw_mesh and draw_sprite replace them with their target's size, while
// screen-point conversions use them as they are.
CameraView Camera::view() const {
    CameraView v;
    v.position = game_object().position();
    v.rotation = game_object().rotation();
    v.fov_y_degrees = fieldOfView;
    v.near = nearClipPlane;
    v.far = farClipPlane;
    v.width = engine().device().screen().width;
    v.height = engine().device().screen().height;
    return v;
}

Ray Camera::ScreenPointToRay(Vec2 screen_point) const { return screen_point_to_ray(view(), screen_point); }

std::optional<Vec3> Camera::WorldToScreenPoint(Vec3 world) const { return world_to_screen(view(), world); }

Camera* Camera::main(const Engine& engine) {
    Camera* tagged = nullptr;
    Camera* first = nullptr;
    engine.visit_objects([&](GameObject& o) {
        // The visit is not stopped early; once a tagged camera is found, the remaining objects
        // just fall through here.
        if (tagged || !o.active_in_hierarchy()) return;
        auto* c = o.get_component<Camera>();
        if (!c || !c->enabled()) return;
        if (o.tag() == "MainCamera") tagged = c;
        if (!first) first = c;
    });
    // The first enabled camera visited stands in when none is tagged; null when there is none at
    // all.
    return tagged ? tagged : first;
}

namespace {
Mesh primitive_mesh(const std::string& name) {
    if (name == "Sphere") return make_sphere();
    if (name == "Quad") return make_quad();
    if (name == "Plane") return make_plane();
    if (name == "Cylinder") return make_cylinder();
    // Any other name, an empty one included, gives a cube, so a filter always has a mesh.
    return make_cube();
}
}  // namespace

const Mesh& MeshFilter::mesh() const {
    // A changed primitive name is noticed only here, on the next read. The rebuild replaces the
    // old contents, including edits made through the non-const overload.
    if (!mesh_ || built_for_ != primitive) {
        mesh_ = primitive_mesh(primitive);
        built_for_ = primitive;
    }
    return *mesh_;
}

Mesh& MeshFilter::mesh() {
    const_cast<const MeshFilter*>(this)->mesh();
    return *mesh_;
}

void MeshFilter::set_mesh(Mesh m) {
    mesh_ = std::move(m);
    // Marks the custom mesh as current for this name, or the next mesh() would overwrite it. It
    // lasts until primitive changes: set under "Quad", it is lost once the name becomes "Sphere".
    built_for_ = primitive;
}

void register_render_types(TypeRegistry& types) {
    types.add<Camera>("Camera")
        .field("fieldOfView", &Camera::fieldOfView)
        .field("nearClipPlane", &Camera::nearClipPlane)
        .field("farClipPlane", &Camera::farClipPlane)
        .field("clearFlags", &Camera::clearFlags)
        .field("backgroundColor", &Camera::backgroundColor)
        .field("backgroundRotation", &Camera::backgroundRotation)
        .field("backgroundMirrored", &Camera::backgroundMirrored);
    // The "mesh" field holds the primitive's name, not geometry. Reading triangleCount may build
    // the mesh; 36 indices count as 12 triangles.
    types.add<MeshFilter>("MeshFilter")
        .field("mesh", &MeshFilter::primitive)
        .computed("triangleCount",
                  [](const MeshFilter& m) { return Value(static_cast<int>(m.mesh().triangles.size() / 3)); });
    types.add<MeshRenderer>("MeshRenderer")
        .field("color", &MeshRenderer::color)
        .field("texture", &MeshRenderer::texture)
        .field("unlit", &MeshRenderer::unlit)
        .field("twoSided", &MeshRenderer::twoSided);
    types.add<SpriteRenderer>("SpriteRenderer")
        .field("sprite", &SpriteRenderer::sprite)
        .field("color", &SpriteRenderer::color)
        .field("size", &SpriteRenderer::size)
        .field("sortingOrder", &SpriteRenderer::sortingOrder)
        .field("billboard", &SpriteRenderer::billboard);
}

// Scale applies first, then rotation, then translation. A negative scale on one axis makes the
// determinant negative, which draw_mesh takes as mirrored winding.
glm::mat4 mesh_to_world(const GameObject& o) {
    glm::mat4 m = glm::translate(glm::mat4(1), o.position());
    m = m * glm::toMat4(o.rotation());
    return glm::scale(m, o.lossy_scale());
}

std::optional<WorldBounds> drawn_bounds(const GameObject& o) {
    if (!o.active_in_hierarchy()) return std::nullopt;
    const auto* renderer = o.get_component<MeshRenderer>();
    const auto* filter = o.get_component<MeshFilter>();
    if (!renderer || !filter || !renderer->enabled()) return std::nullopt;
    const Mesh& mesh = filter->mesh();
    if (mesh.vertices.empty()) return std::nullopt;
    const glm::mat4 m = mesh_to_world(o);
    std::optional<WorldBounds> b;
    // Transforming every vertex, rather than the corners of a local box, keeps the bounds tight
    // when the object is rotated.
    for (const Vec3& v : mesh.vertices) {
        const Vec3 w(m * glm::vec4(v, 1));
        if (!b) {
            // Starting from the first vertex keeps the world origin out: x values 5 and 7 give 5
            // to 7, not 0 to 7.
            b = WorldBounds{w, w};
        } else {
            b->min = glm::min(b->min, w);
            b->max = glm::max(b->max, w);
        }
    }
    return b;
}

std::optional<WorldBounds> drawn_bounds_in_children(const GameObject& root) {
    std::optional<WorldBounds> all = drawn_bounds(root);
    for (const auto& child : root.children()) {
        const auto b = drawn_bounds_in_children(*child);
        // A child with nothing drawn adds nothing, but its own descendants have already been
        // counted by the recursion.
        if (!b) continue;
        if (!all) {
            all = b;
        } else {
            all->min = glm::min(all->min, b->min);
            all->max = glm::max(all->max, b->max);
        }
    }
    return all;
}

std::optional<RaycastHit> raycast_from_main_camera(const Engine& engine, Vec2 screen_point) {
    const Camera* cam = Camera::main(engine);
    if (!cam) return std::nullopt;
    return raycast(engine, cam->ScreenPointToRay(screen_point));
}

std::vector<ArRaycastHit> ar_raycast_from_main_camera(const Engine& engine, Vec2 screen_point, ArHitKind kinds) {
    const Camera* cam = Camera::main(engine);
    if (!cam) return {};
    return engine.device().ar_session().raycast(cam->view(), screen_point, kinds);
}

// Returns the object hit even if nothing on it listens; null means no camera or no object under
// the point.
GameObject* send_tap_notice(Engine& engine, Vec2 screen_point) {
    const auto hit = raycast_from_main_camera(engine, screen_point);
    if (!hit || !hit->object) return nullptr;
    GameObject* target = hit->object;
    // Only objects that listen get the notice: a tap on plain scenery is no error.
    for (const auto& c : target->components())
        if (!c->destroyed() && c->type().find_operation("OnMouseDown")) {
            engine.send_message(*target, "OnMouseDown", Value());
            // One message per tap, however many components listen; stopping also avoids walking on
            // through a list the handler may have changed.
            break;
        }
    return target;
}

}  // namespace lbar

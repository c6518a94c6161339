/*
 * Paints one frame into target_ from back to front: background, the UI layer behind the scene,
 * meshes, then sprites and world canvases, then the overlay UI. The background, mesh and sprite
 * passes each look up the main camera; without one the background is black and the other two draw
 * nothing, while the UI is still drawn. Textures, the font, canvas pictures and large UI pictures
 * are kept in members between frames, and texture_resource serves all passes that name a texture
 * by path.
 */
#include "platform/render/frame_renderer.h"

#include <algorithm>

#include "platform/engine.h"
#include "platform/png.h"
#include "platform/render/background.h"
#include "platform/render/render_components.h"
#include "platform/render/row_bands.h"
#include "platform/render/software_painter.h"
#include "platform/ui/ui_system.h"

namespace lbar {

// Only a reference is kept, so the engine must outlive the renderer.
FrameRenderer::FrameRenderer(Engine& engine) : engine_(engine) {}

FrameRenderer::~FrameRenderer() = default;

std::shared_ptr<const Texture> FrameRenderer::texture_resource(const ResourcePath& path) {
    if (path.empty()) return nullptr;
    auto it = textures_.find(path.path);
    if (it != textures_.end()) return it->second;
    std::shared_ptr<const Texture> tex;
    if (auto file = engine_.content().resource_file(path.path)) {
        std::string why;
        if (auto t = load_png_file(*file, &why))
            tex = std::make_shared<const Texture>(std::move(*t));
        else
            engine_.log().error("texture \"" + path.path + "\": " + why);
    } else {
        engine_.log().error("texture \"" + path.path + "\": no such resource");
    }
    // A failed load is stored as null too, so a bad path is logged once and not tried again. An
    // empty path returns earlier and logs nothing.
    textures_[path.path] = tex;
    return tex;
}

// The order of the calls decides what covers what, as later passes paint over earlier ones. Depth
// is cleared after the behind-scene UI and before the meshes, and sprites follow the meshes so
// they can blend over finished 3D content.
void FrameRenderer::render() {
    const Screen& screen = engine_.device().screen();
    if (target_.width() != screen.width || target_.height() != screen.height)
        target_.resize(screen.width, screen.height);
    draw_background();
    draw_ui(UiLayer::BehindScene);
    // The 3D content is drawn over whatever the background left in the depth buffer.
    target_.clear_depth();
    draw_meshes();
    draw_sprites();
    draw_ui(UiLayer::Overlay);
    rendered_frame_ = engine_.time().frame_count;
}

void FrameRenderer::draw_background() {
    const Camera* cam = Camera::main(engine_);
    if (!cam) {
        target_.color().fill({0, 0, 0, 255});
        return;
    }
    // A camera picture takes precedence over clearFlags, and any flag other than "SolidColor"
    // falls through to the synthetic world.
    if (cam->backgroundPicture) {
        draw_camera_picture(target_, *cam->backgroundPicture, cam->backgroundRotation, cam->backgroundMirrored);
    } else if (cam->clearFlags == "SolidColor") {
        // Colour only: render() clears the depth once the background is down.
        target_.color().fill(cam->backgroundColor.to32());
    } else {
        draw_synthetic_world(target_, cam->view());
    }
}

void FrameRenderer::draw_meshes() {
    const Camera* cam = Camera::main(engine_);
    if (!cam) return;
    const CameraView view = cam->view();
    engine_.visit_objects([&](GameObject& o) {
        if (!o.active_in_hierarchy()) return;
        auto* renderer = o.get_component<MeshRenderer>();
        auto* filter = o.get_component<MeshFilter>();
        if (!renderer || !filter || !renderer->enabled()) return;
        // A texture set directly on the renderer wins over the one named by path. The local
        // shared_ptr keeps it alive while the material holds a bare pointer during draw_mesh.
        std::shared_ptr<const Texture> tex = renderer->mainTexture ? renderer->mainTexture
                                                                   : texture_resource(renderer->texture);
        MeshMaterial material;
        material.color = renderer->color;
        material.texture = tex.get();
        material.unlit = renderer->unlit;
        material.two_sided = renderer->twoSided;
        draw_mesh(target_, view, filter->mesh(), mesh_to_world(o), material);
    });
}

void FrameRenderer::draw_sprites() {
    const Camera* cam = Camera::main(engine_);
    if (!cam) return;
    const CameraView view = cam->view();
    // Sprites and world-space canvases blend together: neither writes depth.
    struct Item {
        const SpriteRenderer* sprite;
        GameObject* canvas;
        int order;
        float distance;
    };
    std::vector<Item> items;
    engine_.visit_objects([&](GameObject& o) {
        if (!o.active_in_hierarchy()) return;
        if (auto* s = o.get_component<SpriteRenderer>(); s && s->enabled())
            items.push_back({s, nullptr, s->sortingOrder, distance(o.position(), view.position)});
    });
    const WorldCanvases canvases(engine_);
    for (GameObject* c : canvases.canvases())
        items.push_back({nullptr, c, c->get_component<Canvas>()->sorting_order, distance(c->position(), view.position)});
    // Sorting order first, then far to near so that nearer sprites blend over.
    std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
        if (a.order != b.order) return a.order < b.order;
        return a.distance > b.distance;
    });
    const SpriteResolver sprites = [this](const ResourcePath& p) { return texture_resource(p); };
    for (const auto& item : items) {
        if (item.canvas) {
            SpriteDraw d = world_canvas_quad(*item.canvas);
            if (d.size.x == 0 || d.size.y == 0) continue;  // scaled to nothing: not painted either
            d.texture = canvas_pictures_.picture(canvases, *item.canvas, fonts(), sprites, &target_.bands());
            // A null picture leaves nothing to draw, so the canvas is skipped.
            if (d.texture) draw_sprite(target_, view, d);
            continue;
        }
        const SpriteRenderer& s = *item.sprite;
        const GameObject& o = s.game_object();
        std::shared_ptr<const Texture> tex = s.texture ? s.texture : texture_resource(s.sprite);
        SpriteDraw d;
        d.position = o.position();
        const Vec3 scale = o.lossy_scale();
        // Only the x and y scales count, since a sprite is flat: size 2 x 1 under scale (3, 2, 5)
        // becomes 6 x 2.
        d.size = Vec2(s.size.x * scale.x, s.size.y * scale.y);
        if (!s.billboard) d.rotation = o.rotation();
        d.texture = tex.get();
        d.color = s.color;
        draw_sprite(target_, view, d);
    }
    canvas_pictures_.end_frame();
}

// A font that failed to load still fills the optional, so the error is logged once and callers get
// a renderer that draws nothing.
FontRenderer& FrameRenderer::fonts() {
    if (!fonts_) {
        fonts_.emplace();  // the system font, read on the first frame that draws text
        if (!fonts_->loaded()) engine_.log().error("the UI font cannot be read: text is not drawn");
    }
    return *fonts_;
}

void FrameRenderer::draw_ui(UiLayer layer) {
    // The painter lives for one pass only; the glyph cache and pictures_ belong to this object and
    // carry over to the next pass and frame.
    SoftwarePainter painter(target_.color(), fonts(), &target_.bands(), &pictures_);
    // The lbar:: prefix is needed because the member function of the same name hides the free one.
    lbar::draw_ui(engine_, painter, [this](const ResourcePath& p) { return texture_resource(p); }, layer);
}

}  // namespace lbar

#pragma once
// Renders a frame of the running scene into the screen buffer: the background (the
// camera picture or the synthetic world), the 3D content with a depth buffer, the
// sprites and world-space canvases, then the UI. Only runs when something reads the
// screen.
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/render/font.h"
#include "platform/render/raster.h"
#include "platform/render/software_painter.h"
#include "platform/render/world_canvas.h"
#include "platform/resource_path.h"
#include "platform/ui/ui_system.h"

namespace lbar {

class Engine;

class FrameRenderer {
public:
    explicit FrameRenderer(Engine& engine);
    ~FrameRenderer();

    void render();
    const Texture& screen() const { return target_.color(); }
    long long rendered_frame() const { return rendered_frame_; }

    // A PNG resource as a texture, loaded once; null (and one error in the log) when
    // it is missing or unreadable.
    std::shared_ptr<const Texture> texture_resource(const ResourcePath& path);

private:
    void draw_background();
    void draw_meshes();
    void draw_sprites();
    void draw_ui(UiLayer layer);
    FontRenderer& fonts();

    Engine& engine_;
    RenderTarget target_;
    std::optional<FontRenderer> fonts_;
    WorldCanvasPictures canvas_pictures_;
    PictureCache pictures_;  // the screen's large opaque pictures, as last drawn
    std::map<std::string, std::shared_ptr<const Texture>> textures_;
    long long rendered_frame_ = -1;
};

}  // namespace lbar

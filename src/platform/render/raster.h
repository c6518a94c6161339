#pragma once
// Triangle rasterizing into a colour and depth buffer: opaque meshes with depth test and
// write, and alpha-blended sprites that test depth but do not write it.
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include <glm/mat4x4.hpp>

#include "platform/color.h"
#include "platform/math.h"
#include "platform/render/camera_math.h"
#include "platform/render/mesh.h"
#include "platform/render/painter.h"
#include "platform/render/sampling.h"
#include "platform/texture.h"

namespace lbar {

class RowBands;

// The screen's colour (RGBA32) and its depth (distance along the camera's forward,
// infinity where nothing is drawn), both rows bottom up.
class RenderTarget {
public:
    RenderTarget();
    RenderTarget(int width, int height);
    RenderTarget(RenderTarget&&) noexcept;
    RenderTarget& operator=(RenderTarget&&) noexcept;
    ~RenderTarget();

    // Reallocates; colour becomes transparent black and depth infinity.
    void resize(int width, int height);
    int width() const { return color_.width(); }
    int height() const { return color_.height(); }

    Texture& color() { return color_; }
    const Texture& color() const { return color_; }
    std::span<float> depth() { return depth_; }
    std::span<const float> depth() const { return depth_; }
    float* depth_row(int y) { return depth_.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width()); }
    // Infinity outside the target.
    float depth_at(int x, int y) const;

    void clear(Color32 c, float depth = std::numeric_limits<float>::infinity());
    void clear_depth(float depth = std::numeric_limits<float>::infinity());

    // The threads that passes over this target are split between, kept with it.
    RowBands& bands() const;

private:
    Texture color_;
    std::vector<float> depth_;
    mutable std::unique_ptr<RowBands> bands_;  // made on first use
};

struct MeshMaterial {
    Color color;
    // Not owned; multiplied with `color`, sampled with the mesh's uvs, repeating.
    // Texels under half opacity are cut out; meshes are otherwise opaque.
    const Texture* texture = nullptr;
    TextureFilter filter = TextureFilter::Bilinear;
    // Without light the colour is drawn as it is; with it, a fixed light from above
    // and in front of a camera looking along +Z, over an ambient 0.4.
    bool unlit = false;
    // Back faces are drawn too (lit as seen from their side) instead of culled.
    bool two_sided = false;
};

// The brightness a lit face gets, from its outward normal (any length).
float face_light(Vec3 normal);

// Flat-shaded per face, clipped at the near and far planes, depth tested and written.
// The target's size overrides the camera's width and height.
void draw_mesh(RenderTarget& target, const CameraView& cam, const Mesh& mesh, const glm::mat4& model,
               const MeshMaterial& material);

struct SpriteDraw {
    Vec3 position{0, 0, 0};  // where the pivot is, world
    Vec2 size{1, 1};         // world units
    Vec2 pivot{0.5f, 0.5f};  // in the quad, (0, 0) its lower left
    // None: faces the camera, upright with it. Otherwise the quad lies in this
    // rotation's XY plane facing its -Z, as the quad primitive does.
    std::optional<Quat> rotation;
    const Texture* texture = nullptr;  // not owned; none draws the colour alone
    Rect uv{0, 0, 1, 1};
    Color color;
    TextureFilter filter = TextureFilter::Bilinear;
    bool depth_test = true;
};

// Alpha-blended over what is there, both sides visible, no depth write: the caller
// draws sprites after the opaque meshes, farthest first.
void draw_sprite(RenderTarget& target, const CameraView& cam, const SpriteDraw& sprite);

}  // namespace lbar

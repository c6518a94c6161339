#pragma once
// What is behind the scene: a synthetic world (sky and a gridded ground) when there is
// no camera image, or the camera image itself. Both write colour only, every pixel,
// and leave depth alone; draw them first.
#include "platform/color.h"
#include "platform/render/camera_math.h"
#include "platform/render/raster.h"
#include "platform/texture.h"

namespace lbar {

struct SyntheticWorldStyle {
    float ground_height = 0;  // world y of the ground plane
    // A camera nearer the ground than this (or under it) sees the ground this far
    // below, so the grid never collapses onto the horizon.
    float min_eye_height = 1.5f;
    Color sky_zenith{0.27f, 0.51f, 0.80f, 1};
    Color sky_horizon{0.72f, 0.83f, 0.93f, 1};
    Color ground{0.40f, 0.45f, 0.36f, 1};
    Color ground_haze{0.58f, 0.61f, 0.55f, 1};
    Color grid_line{0.27f, 0.31f, 0.24f, 1};        // every unit
    Color grid_line_major{0.16f, 0.19f, 0.14f, 1};  // every 10 units
    float haze_distance = 80;                       // the ground is half haze this far away
};

// Per pixel from the view ray: sky above the horizon, the ground plane below it with
// a 1-unit grid (bolder every 10 units), filtered so distant lines fade instead of
// shimmering.
void draw_synthetic_world(RenderTarget& target, const CameraView& cam, const SyntheticWorldStyle& style = {});

// Fills the screen with the picture scaled to cover it (the overflow cropped), centred.
// The picture is mirrored top to bottom first when asked, then turned clockwise by
// `rotation_degrees`, rounded to a multiple of 90.
void draw_camera_picture(RenderTarget& target, const Texture& picture, int rotation_degrees = 0,
                         bool mirror_vertically = false);

}  // namespace lbar

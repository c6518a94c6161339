/*
 * Shows a device camera's live picture on a UI image or a mesh, and turns, mirrors and sizes the
 * image once the camera reports its real dimensions. start() picks the devices and makes the
 * textures, SetActiveCamera() stops the old camera and plays the new one, and update() passes the
 * current picture on in each frame and does the layout behind the scaledToScreen flag. The fitted
 * variants share this path with a single texture and leave the size to an aspect-ratio fitter. Two
 * small components stand apart: one puts the first camera on a renderer, the other reverses a
 * mesh's triangles.
 */
#include "photo/camera_feed.h"

#include <algorithm>

#include "platform/engine.h"
#include "platform/render/render_components.h"
#include "platform/ui/ratio_fitter.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/widgets.h"

namespace lbar::photo {

namespace {
constexpr int kRealPictureWidth = 100;  // below this the camera still reports its placeholder
}

std::shared_ptr<CameraTexture> ARVideoFeedController::make_texture(const std::string& device, int size,
                                                                   int fps) const {
    auto t = std::make_shared<CameraTexture>(engine(), device, size, size, fps);
    t->filter = CameraTexture::Filter::Trilinear;
    return t;
}

bool ARVideoFeedController::choose_devices() {
    const auto& devices = engine().device().camera_devices();
    if (devices.empty()) {
        log().info("No devices cameras found");
        return false;
    }
    // The platform lists the back camera first and the front camera last.
    frontCameraDevice = {devices.back().name};
    // With a single camera both records hold the same name, which SwitchCamera() has to allow for.
    backCameraDevice = {devices.front().name};
    return true;
}

void ARVideoFeedController::start() {
    if (!choose_devices()) return;
    frontCameraTexture = make_texture(frontCameraDevice.name, 640, 30);
    backCameraTexture = make_texture(backCameraDevice.name, 640, 30);
    SetActiveCamera(backCameraTexture);
}

// A null texture stops the feed: the old camera is stopped, the device record is cleared and
// nothing is played.
void ARVideoFeedController::SetActiveCamera(const std::shared_ptr<CameraTexture>& cameraToUse) {
    if (activeCameraTexture) activeCameraTexture->stop();
    activeCameraTexture = cameraToUse;
    activeCameraDevice = {};
    if (!cameraToUse) return;
    for (const auto& d : engine().device().camera_devices())
        if (d.name == cameraToUse->device_name()) {
            activeCameraDevice = {d.name};
            break;
        }
    // Shown here as well as in update(), so the image does not keep the previous camera's picture
    // until the next frame.
    show_picture();
    activeCameraTexture->play();
    // The autofocus point (1, 1) has no effect on a simulated camera.
}

void ARVideoFeedController::SwitchCamera() {
    const auto& other = activeCameraTexture == frontCameraTexture ? backCameraTexture : frontCameraTexture;
    // With one camera (or only one texture made) there is nothing to switch to, and
    // restarting the same camera would drop its picture to the placeholder for a while.
    if (!other || other == activeCameraTexture) return;
    // On a one-camera device the two textures are separate objects for the same device, so
    // comparing pointers is not enough and the names decide.
    if (activeCameraTexture && other->device_name() == activeCameraTexture->device_name()) return;
    SetActiveCamera(other);
}

void ARVideoFeedController::show_picture() const {
    if (!activeCameraTexture) return;
    if (GameObject* o = image.get())
        if (auto* raw = o->get_component<RawImage>()) raw->texture = activeCameraTexture->picture();
}

// The caller must make sure that there is an active texture. The image is turned against the
// reported angle, so a report of 90 gives a z rotation of -90. A mirrored picture gets fixedRect,
// which starts at 1 with height -1 and so reads the texture upside down.
int ARVideoFeedController::orient() {
    const int r = activeCameraTexture->video_rotation_angle();
    rotationVector = Vec3(0, 0, static_cast<float>(-r));
    GameObject* o = image.get();
    if (!o) return r;
    o->set_local_euler_angles(rotationVector);
    if (auto* raw = o->get_component<RawImage>())
        raw->uv_rect = activeCameraTexture->video_vertically_mirrored() ? fixedRect : defaultRect;
    return r;
}

void ARVideoFeedController::update() {
    show_picture();
    if (!activeCameraTexture) return;
    if (activeCameraTexture->width() < kRealPictureWidth) {
        log().info("Still waiting another frame for correct info...");
        return;
    }
    if (scaledToScreen) return;
    const int r = orient();
    const float tw = static_cast<float>(activeCameraTexture->width());
    const float th = static_cast<float>(activeCameraTexture->height());
    float w = tw;
    float h = th;
    // After a quarter turn the picture's width runs along the screen's height, so the fit has to
    // compare the swapped sides.
    if (r == 90 || r == -90 || r == 270 || r == -270) std::swap(w, h);
    const Screen& screen = engine().device().screen();
    // The larger ratio makes the picture cover the screen and lets the excess run over the edge. A
    // 640x480 picture turned by 90 on a 1080x1920 screen has w = 480 and h = 640, so s = max(3,
    // 2.25) = 3. The image becomes 1920x1440 in its own unturned axes and 1440x1920 as seen.
    const float s = std::max(static_cast<float>(screen.height) / h, static_cast<float>(screen.width) / w);
    if (GameObject* o = image.get())
        if (auto* rt = o->get_component<RectTransform>()) rt->size_delta = Vec2(s * tw, s * th);
    scaledToScreen = true;
}

void ARVideoFeedController::on_destroy() {
    // Stopping the active camera is enough, since SetActiveCamera() stops the one it replaces.
    if (activeCameraTexture) activeCameraTexture->stop();
    activeCameraTexture.reset();
}

void ARVideoFeedControllerAF::start() {
    if (!choose_devices()) return;
    const int fps = engine().device().info().model.find("iPhone") != std::string::npos ? 60 : 30;
    if (uses_front()) {
        frontCameraTexture = make_texture(frontCameraDevice.name, 800, fps);
        SetActiveCamera(frontCameraTexture);
    } else {
        backCameraTexture = make_texture(backCameraDevice.name, 800, fps);
        SetActiveCamera(backCameraTexture);
    }
}

void ARVideoFeedControllerAF::update() {
    show_picture();
    // The same wait for a real width as in the base class. The ratio given to the fitter is that
    // of the unturned picture, so 640x480 gives about 1.33.
    if (!activeCameraTexture || activeCameraTexture->width() < kRealPictureWidth || scaledToScreen) return;
    orient();
    if (GameObject* o = imageFitter.get())
        if (auto* fitter = o->get_component<AspectRatioFitter>())
            fitter->aspectRatio = static_cast<float>(activeCameraTexture->width()) /
                                  static_cast<float>(activeCameraTexture->height());
    scaledToScreen = true;
}

void Cam::start() {
    const auto& devices = engine().device().camera_devices();
    if (devices.empty()) return;
    webcamTexture = std::make_shared<CameraTexture>(engine(), devices.front().name, 1920, 1080, 0);
    webcamTexture->play();
    update();
}

void Cam::update() {
    if (!webcamTexture) return;
    if (auto* renderer = game_object().get_component<MeshRenderer>()) renderer->mainTexture = webcamTexture->picture();
}

void FlipTexture::start() {
    auto* filter = game_object().get_component<MeshFilter>();
    if (!filter) return;
    auto& triangles = filter->mesh().triangles;
    // Reversing the whole index list flips the winding of each triangle: 0 1 2 3 4 5 becomes 5 4 3
    // 2 1 0. A second pass would undo it.
    std::reverse(triangles.begin(), triangles.end());
}

}  // namespace lbar::photo

#pragma once
// Screens that show a device camera's live picture without an AR session: the image
// is turned, mirrored and fitted once the camera delivers its real size.
#include <memory>
#include <optional>
#include <string>

#include "platform/camera_device.h"
#include "platform/component.h"
#include "platform/math.h"
#include "platform/render/painter.h"

namespace lbar::photo {

// A camera device record as the feeds keep it: at least the device's name.
struct CameraDeviceRecord {
    std::string name;
};

class ARVideoFeedController : public Component {
public:
    ObjectRef image;  // carries the RawImage that shows the picture
    CameraDeviceRecord frontCameraDevice, backCameraDevice, activeCameraDevice;
    std::shared_ptr<CameraTexture> frontCameraTexture, backCameraTexture, activeCameraTexture;
    Vec3 rotationVector{0, 0, 0};
    Rect defaultRect{0, 0, 1, 1};
    Rect fixedRect{0, 1, 1, -1};
    bool scaledToScreen = false;

    void start() override;
    void update() override;
    void on_destroy() override;
    void SetActiveCamera(const std::shared_ptr<CameraTexture>& cameraToUse);
    void SwitchCamera();

protected:
    // The shown picture follows the live camera every frame.
    void show_picture() const;
    // Rotation and mirroring from the camera's report; the rotation angle.
    int orient();
    std::shared_ptr<CameraTexture> make_texture(const std::string& device, int size, int fps) const;
    // Back = the first device, front = the last; false (and logged) when there is none.
    bool choose_devices();
    bool sets_autofocus_ = true;
};

// The back camera only, fitted by an aspect-ratio fitter.
class ARVideoFeedControllerAF : public ARVideoFeedController {
public:
    ObjectRef imageFitter;  // carries the AspectRatioFitter

    ARVideoFeedControllerAF() { sets_autofocus_ = false; }
    void start() override;
    void update() override;

protected:
    virtual bool uses_front() const { return false; }
};

// The front camera only, otherwise as the fitted feed.
class GrabCameraTexture : public ARVideoFeedControllerAF {
protected:
    bool uses_front() const override { return true; }
};

// Shows the first camera's picture as the main texture of its object's renderer.
class Cam : public Component {
public:
    std::shared_ptr<CameraTexture> webcamTexture;
    void start() override;
    // The renderer's texture follows the live picture.
    void update() override;
};

// Turns its mesh inside out, so that a texture on a closed mesh shows from inside.
class FlipTexture : public Component {
public:
    void start() override;
};

}  // namespace lbar::photo

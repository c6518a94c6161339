#pragma once
// The device's cameras and their live textures. A camera texture reports a small
// placeholder size until its first real frame arrives, a few frames after it starts,
// as phone cameras do.
#include <memory>
#include <string>
#include <vector>

#include "platform/texture.h"

namespace lbar {

class Engine;

// One camera of the device as the platform lists it.
struct CameraDevice {
    std::string name;
    bool is_front_facing = false;
    int width = 640;   // delivered picture size, whatever size is asked for
    int height = 480;
    int rotation_angle = 0;  // degrees the picture must turn to stand upright
    bool vertically_mirrored = false;
    std::shared_ptr<const Texture> picture;  // what the camera sees
};

// A test pattern for a camera without a picture: colour bars over a gradient, so
// that orientation and mirroring can be seen.
Texture camera_test_pattern(int width, int height);

class CameraTexture {
public:
    static constexpr int kPlaceholderSize = 16;
    static constexpr int kFramesToFirstPicture = 3;

    // A texture for the named device; a name no device has gives a texture that never
    // delivers a picture.
    CameraTexture(const Engine& engine, std::string device_name, int requested_width, int requested_height,
                  int requested_fps);

    const std::string& device_name() const { return device_name_; }
    int requested_width() const { return requested_width_; }
    int requested_height() const { return requested_height_; }
    int requested_fps() const { return requested_fps_; }

    void play();
    void stop();
    bool is_playing() const { return playing_; }
    // Placeholder size until the first picture has arrived, then the delivered size.
    int width() const;
    int height() const;
    bool did_update_this_frame() const;
    int video_rotation_angle() const;
    bool video_vertically_mirrored() const;
    // The current picture (a small grey placeholder before the first one).
    std::shared_ptr<const Texture> picture() const;

    enum class Filter { Point, Bilinear, Trilinear };
    Filter filter = Filter::Bilinear;

private:
    const CameraDevice* device() const;
    bool delivering() const;

    const Engine* engine_;
    std::string device_name_;
    int requested_width_;
    int requested_height_;
    int requested_fps_;
    bool playing_ = false;
    long long started_frame_ = 0;
    std::shared_ptr<const Texture> placeholder_;
};

}  // namespace lbar

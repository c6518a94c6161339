#pragma once
// The device's cameras and their live textures. A camera texture reports a small
// placeholder size until its first real frame arrives, a few frames after it starts,
// as phone cameras do.
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/texture.h"

namespace lbar {

class Engine;

// What a camera sees: a picture given up front, or a test pattern made the first time
// it is asked for, since a full-size pattern is megabytes that most runs never show.
// Copies share the one pattern.
class CameraPicture {
public:
    CameraPicture() = default;
    CameraPicture(std::nullptr_t) {}
    CameraPicture(std::shared_ptr<const Texture> picture) : picture_(std::move(picture)) {}
    static CameraPicture test_pattern(int width, int height);

    explicit operator bool() const { return picture_ || pattern_; }
    // Null when there is no picture.
    std::shared_ptr<const Texture> get() const;

private:
    struct Pattern {
        int width;
        int height;
        std::once_flag made;
        std::shared_ptr<const Texture> picture;
    };
    std::shared_ptr<const Texture> picture_;
    std::shared_ptr<Pattern> pattern_;
};

// One camera of the device as the platform lists it.
struct CameraDevice {
    std::string name;
    bool is_front_facing = false;
    int width = 640;   // delivered picture size, whatever size is asked for
    int height = 480;
    int rotation_angle = 0;  // degrees the picture must turn to stand upright
    bool vertically_mirrored = false;
    CameraPicture picture;  // what the camera sees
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

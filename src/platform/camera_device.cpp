/*
 * Builds the bar-and-ramp test image and plays a device camera as a live texture that is driven by
 * the engine's frame count. No picture is pushed in: each getter asks delivering() afresh, which
 * combines the playing flag, a lookup of the device by name and the frames since play(). Until
 * that holds, the getters answer with placeholder values, so size, rotation and mirroring all
 * switch over in the same frame.
 */
#include "platform/camera_device.h"

#include "platform/engine.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace lbar {

Texture camera_test_pattern(int width, int height) {
    Texture t(width, height, TextureFormat::RGB24);
    if (t.empty()) return t;
    static constexpr Color32 kBars[] = {{235, 235, 235, 255}, {235, 235, 16, 255}, {16, 235, 235, 255},
                                        {16, 235, 16, 255},   {235, 16, 235, 255}, {235, 16, 16, 255},
                                        {16, 16, 235, 255}};
    constexpr int kBarCount = static_cast<int>(std::size(kBars));
    // Three kinds of row, each made once and copied: colour bars, the grey ramp along the
    // bottom third (it shows which way is left) and bars under the dark marker of the
    // top-left corner (it shows which way is up).
    const std::size_t stride = t.stride();
    std::vector<std::uint8_t> bars(stride), ramp(stride);
    for (int x = 0; x < width; ++x) {
        // At width 640, x = 100 gives 700 / 640 = 1, the second bar.
        const Color32 c = kBars[std::min(kBarCount - 1, x * kBarCount / std::max(1, width))];
        const auto v = static_cast<std::uint8_t>(255 * x / std::max(1, width - 1));
        const std::size_t i = static_cast<std::size_t>(x) * 3;
        bars[i] = c.r, bars[i + 1] = c.g, bars[i + 2] = c.b;
        ramp[i] = ramp[i + 1] = ramp[i + 2] = v;
    }
    auto marked = [&](std::vector<std::uint8_t> row) {
        // The row comes in by value, so blackening its first eighth (80 pixels of 640) leaves the
        // plain row intact. Below 8 pixels wide nothing is blackened.
        std::fill_n(row.begin(), static_cast<std::size_t>(width / 8) * 3, std::uint8_t{0});
        return row;
    };
    const std::vector<std::uint8_t> bars_marked = marked(bars), ramp_marked = marked(ramp);
    // Row 0 is the bottom of the picture, so the top marker takes the highest rows: 420 to 479 at
    // height 480.
    const int marker_from = height - height / 8;
    for (int y = 0; y < height; ++y) {
        const bool lower = y < height / 3;
        const bool marker = y >= marker_from;
        const std::vector<std::uint8_t>& row = lower ? (marker ? ramp_marked : ramp) : (marker ? bars_marked : bars);
        std::memcpy(t.row(y), row.data(), stride);
    }
    return t;
}

CameraPicture CameraPicture::test_pattern(int width, int height) {
    CameraPicture p;
    p.pattern_ = std::make_shared<Pattern>();
    p.pattern_->width = width;
    p.pattern_->height = height;
    return p;
}

std::shared_ptr<const Texture> CameraPicture::get() const {
    if (!pattern_) return picture_;
    Pattern& p = *pattern_;
    // Copies share this Pattern, so concurrent first calls wait for one build. If the build
    // throws, the flag stays unset and the next call tries again.
    std::call_once(p.made, [&p] { p.picture = std::make_shared<const Texture>(camera_test_pattern(p.width, p.height)); });
    return p.picture;
}

// Keeps only a pointer to the engine, which must outlive the texture.
CameraTexture::CameraTexture(const Engine& engine, std::string device_name, int requested_width,
                             int requested_height, int requested_fps)
    : engine_(&engine),
      device_name_(std::move(device_name)),
      requested_width_(requested_width),
      requested_height_(requested_height),
      requested_fps_(requested_fps) {
    Texture grey(kPlaceholderSize, kPlaceholderSize, TextureFormat::RGB24);
    grey.fill({128, 128, 128, 255});
    placeholder_ = std::make_shared<const Texture>(std::move(grey));
}

const CameraDevice* CameraTexture::device() const {
    for (const auto& d : engine_->device().camera_devices())
        if (d.name == device_name_) return &d;
    return nullptr;
}

void CameraTexture::play() {
    // A repeated call must not restart the wait for the first picture; stop() followed by play()
    // does.
    if (playing_) return;
    playing_ = true;
    started_frame_ = engine_->time().frame_count;
}

void CameraTexture::stop() { playing_ = false; }

bool CameraTexture::delivering() const {
    // Started in frame 10, it delivers from frame 13 on.
    return playing_ && device() && engine_->time().frame_count >= started_frame_ + kFramesToFirstPicture;
}

int CameraTexture::width() const { return delivering() ? device()->width : kPlaceholderSize; }

int CameraTexture::height() const { return delivering() ? device()->height : kPlaceholderSize; }

bool CameraTexture::did_update_this_frame() const { return delivering(); }

int CameraTexture::video_rotation_angle() const { return delivering() ? device()->rotation_angle : 0; }

bool CameraTexture::video_vertically_mirrored() const { return delivering() && device()->vertically_mirrored; }

std::shared_ptr<const Texture> CameraTexture::picture() const {
    // A delivering device without a picture still gets the grey placeholder, while width() and
    // height() report the device's size.
    if (!delivering() || !device()->picture) return placeholder_;
    return device()->picture.get();
}

}  // namespace lbar

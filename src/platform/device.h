#pragma once
// Device services the module reads: the location provider, the gyroscope attitude,
// touches, the app's foreground state and the device's culture; and the share sheet
// it hands photos to. Each is an interface that a phone backend implements; the
// simulated device implements them here.
#include <algorithm>
#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ar/simulated_ar_session.h"
#include "platform/audio/media_output.h"
#include "platform/camera_device.h"
#include "platform/culture.h"
#include "platform/math.h"
#include "platform/simulated_permissions.h"

namespace lbar {

class LocationProvider {
public:
    virtual ~LocationProvider() = default;
    virtual void start() = 0;
    virtual bool started() const = 0;
    // Current fix in degrees, unfiltered; (0, 0) before any fix. Without a fix now
    // (no signal) it is the last one there was.
    virtual double latitude() const = 0;
    virtual double longitude() const = 0;
    // Whether the receiver has a fix now, and the fix's horizontal accuracy: the radius
    // in metres within which the true position lies with 68 % probability (0: exact).
    // A provider that cannot tell says it has one, of unknown accuracy (0).
    virtual bool has_fix() const { return true; }
    virtual double accuracy() const { return 0; }
};

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int finger_id = 0;
    Vec2 position{0, 0};  // screen pixels, origin bottom left
    TouchPhase phase = TouchPhase::Began;
    bool over_ui = false;  // it began over an interactable UI element
};

// The screen: size in pixels, the safe area (origin bottom left, as UI anchors are)
// and whether the app runs full screen.
struct Screen {
    int width = 1080;
    int height = 2340;
    float safe_x = 0, safe_y = 0, safe_width = 1080, safe_height = 2340;
    bool full_screen = true;

    // A resolution change keeps the safe area's margins where they fit.
    void set_resolution(int w, int h, bool full) {
        const float right = static_cast<float>(width) - (safe_x + safe_width);
        const float top = static_cast<float>(height) - (safe_y + safe_height);
        width = w;
        height = h;
        full_screen = full;
        safe_width = std::max(0.0f, static_cast<float>(w) - safe_x - right);
        safe_height = std::max(0.0f, static_cast<float>(h) - safe_y - top);
    }
};

// What the device says about itself.
struct DeviceInfo {
    std::string model = "lbar simulated phone";
    std::string platform = "Android";  // "Android" or "IPhonePlayer"
    bool is_iphone() const { return platform == "IPhonePlayer"; }
};

// What the module hands to the device's share sheet: a title (the subject), the
// message text and the photo file's full path, absent when there is no file.
struct ShareRequest {
    std::string title;
    std::string text;
    std::optional<std::string> file;
    friend bool operator==(const ShareRequest&, const ShareRequest&) = default;
};

class DeviceSensors {
public:
    virtual ~DeviceSensors() = default;
    virtual Quat attitude() const = 0;
    virtual bool gyro_enabled() const = 0;
    virtual void set_gyro_enabled(bool) = 0;
    virtual const std::vector<Touch>& touches() const = 0;
    virtual const Culture& culture() const = 0;
    virtual const Screen& screen() const = 0;
    virtual Screen& screen() = 0;
    virtual const DeviceInfo& info() const = 0;
    // The platform's list of cameras, in its order.
    virtual const std::vector<CameraDevice>& camera_devices() const = 0;
    // Runtime permissions ("android.permission.CAMERA"): asking does not wait for the answer.
    virtual bool has_permission(std::string_view name) const = 0;
    virtual void request_permission(std::string_view name) = 0;
    // Opens the share sheet; the person's choice there does not come back.
    virtual void share(const ShareRequest& request) = 0;
    // The AR session layer of the device.
    virtual ArSession& ar_session() = 0;
    // The speaker and the particle effects; a device without them plays nothing.
    virtual void play_sound(const SoundPlay&) {}
    virtual void play_effect(const EffectPlay&) {}
};

// The simulated backends, driven by the scenario.
class SimulatedLocationProvider final : public LocationProvider {
public:
    void start() override { started_ = true; }
    bool started() const override { return started_; }
    double latitude() const override { return lat_; }
    double longitude() const override { return lon_; }
    bool has_fix() const override { return has_fix_; }
    double accuracy() const override { return accuracy_; }
    void set_fix(double lat, double lon, double accuracy = 0) {
        lat_ = lat;
        lon_ = lon;
        accuracy_ = accuracy;
        has_fix_ = true;
    }
    // The signal is gone: the last fix stays, marked as old.
    void lose_fix() { has_fix_ = false; }

    // Where the simulated phone really is, which a noisy receiver only estimates; none
    // until the scenario puts it somewhere. Not part of what the module reads.
    void set_truth(double lat, double lon) { truth_ = std::array<double, 2>{lat, lon}; }
    const std::optional<std::array<double, 2>>& truth() const { return truth_; }

private:
    bool started_ = false;
    bool has_fix_ = false;
    double lat_ = 0;
    double lon_ = 0;
    double accuracy_ = 0;
    std::optional<std::array<double, 2>> truth_;
};

class SimulatedDeviceSensors final : public DeviceSensors {
public:
    Quat attitude() const override { return attitude_; }
    bool gyro_enabled() const override { return gyro_enabled_; }
    void set_gyro_enabled(bool e) override { gyro_enabled_ = e; }
    const std::vector<Touch>& touches() const override { return touches_; }
    const Culture& culture() const override { return culture_; }
    const Screen& screen() const override { return screen_; }
    Screen& screen() override { return screen_; }
    const DeviceInfo& info() const override { return info_; }
    const std::vector<CameraDevice>& camera_devices() const override { return cameras_; }
    void set_camera_devices(std::vector<CameraDevice> c) { cameras_ = std::move(c); }
    // The simulated user answers as its permissions' replies say, a few frames later.
    bool has_permission(std::string_view name) const override { return permissions_.granted(name); }
    void request_permission(std::string_view name) override { permissions_.request(name); }
    const std::vector<std::string>& requested_permissions() const { return permissions_.requests(); }
    SimulatedPermissions& permissions() { return permissions_; }
    const SimulatedPermissions& permissions() const { return permissions_; }
    // Every share, in order; the sink (the run's record) sees each as it comes.
    void share(const ShareRequest& request) override {
        shares_.push_back(request);
        if (share_sink_) share_sink_(request);
    }
    void set_share_sink(std::function<void(const ShareRequest&)> sink) { share_sink_ = std::move(sink); }
    const std::vector<ShareRequest>& shares() const { return shares_; }
    ArSession& ar_session() override { return ar_; }
    // Every sound and effect, in order; the sink (the run's record) sees each as it comes.
    void play_sound(const SoundPlay& sound) override {
        sounds_.push_back(sound);
        if (sound_sink_) sound_sink_(sound);
    }
    void play_effect(const EffectPlay& effect) override {
        effects_.push_back(effect);
        if (effect_sink_) effect_sink_(effect);
    }
    void set_media_sinks(std::function<void(const SoundPlay&)> sounds, std::function<void(const EffectPlay&)> effects) {
        sound_sink_ = std::move(sounds);
        effect_sink_ = std::move(effects);
    }
    const std::vector<SoundPlay>& sounds() const { return sounds_; }
    const std::vector<EffectPlay>& effects() const { return effects_; }
    SimulatedArSession& simulated_ar() { return ar_; }
    const SimulatedArSession& simulated_ar() const { return ar_; }

    // Step 1 of frame `frame`, before the frame's scripts: answers and AR states that
    // are due by then come.
    void advance_frame(long long frame) {
        permissions_.advance_frame(frame);
        ar_.advance_frame(frame);
    }

    void set_info(DeviceInfo i) { info_ = std::move(i); }
    void set_attitude(const Quat& q) { attitude_ = q; }
    void set_culture(Culture c) { culture_ = std::move(c); }
    std::vector<Touch>& mutable_touches() { return touches_; }

private:
    Quat attitude_{1, 0, 0, 0};
    bool gyro_enabled_ = false;
    std::vector<Touch> touches_;
    Culture culture_;
    Screen screen_;
    DeviceInfo info_;
    std::vector<CameraDevice> cameras_;
    SimulatedPermissions permissions_;
    std::vector<ShareRequest> shares_;
    std::function<void(const ShareRequest&)> share_sink_;
    SimulatedArSession ar_;
    std::vector<SoundPlay> sounds_;
    std::vector<EffectPlay> effects_;
    std::function<void(const SoundPlay&)> sound_sink_;
    std::function<void(const EffectPlay&)> effect_sink_;
};

}  // namespace lbar

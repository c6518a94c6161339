#pragma once
// Device services the module reads: the location provider, the gyroscope attitude,
// touches, the app's foreground state and the device's culture. Each is an interface
// that a phone backend implements; the simulated device implements them here.
#include <optional>
#include <string>
#include <vector>

#include "platform/culture.h"
#include "platform/math.h"

namespace lbar {

class LocationProvider {
public:
    virtual ~LocationProvider() = default;
    virtual void start() = 0;
    virtual bool started() const = 0;
    // Current fix in degrees, unfiltered; (0, 0) before any fix.
    virtual double latitude() const = 0;
    virtual double longitude() const = 0;
};

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int finger_id = 0;
    Vec2 position{0, 0};  // screen pixels, origin bottom left
    TouchPhase phase = TouchPhase::Began;
};

class DeviceSensors {
public:
    virtual ~DeviceSensors() = default;
    virtual Quat attitude() const = 0;
    virtual bool gyro_enabled() const = 0;
    virtual void set_gyro_enabled(bool) = 0;
    virtual const std::vector<Touch>& touches() const = 0;
    virtual const Culture& culture() const = 0;
};

// The simulated backends, driven by the scenario.
class SimulatedLocationProvider final : public LocationProvider {
public:
    void start() override { started_ = true; }
    bool started() const override { return started_; }
    double latitude() const override { return lat_; }
    double longitude() const override { return lon_; }
    void set_fix(double lat, double lon) {
        lat_ = lat;
        lon_ = lon;
    }

private:
    bool started_ = false;
    double lat_ = 0;
    double lon_ = 0;
};

class SimulatedDeviceSensors final : public DeviceSensors {
public:
    Quat attitude() const override { return attitude_; }
    bool gyro_enabled() const override { return gyro_enabled_; }
    void set_gyro_enabled(bool e) override { gyro_enabled_ = e; }
    const std::vector<Touch>& touches() const override { return touches_; }
    const Culture& culture() const override { return culture_; }

    void set_attitude(const Quat& q) { attitude_ = q; }
    void set_culture(Culture c) { culture_ = std::move(c); }
    std::vector<Touch>& mutable_touches() { return touches_; }

private:
    Quat attitude_{1, 0, 0, 0};
    bool gyro_enabled_ = false;
    std::vector<Touch> touches_;
    Culture culture_;
};

}  // namespace lbar

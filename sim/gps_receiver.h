#pragma once
// The phone's GPS receiver: turns where the phone really is into the fixes it
// delivers. Without a quality model every position is delivered as it comes; with one,
// fixes come at the receiver's rate, each the true position plus a first-order
// Gauss-Markov error of the configured accuracy, and faults (no signal, a multipath
// jump, a change of quality) come from the scenario. Seeded: same seed, same fixes.
#include <cstdint>
#include <optional>

#include "platform/random.h"
#include "sim/geodesic.h"
#include "sim/scenario.h"

namespace lbar::sim {

struct GpsFix {
    LatLon delivered;
    LatLon truth;
    double accuracy = 0;  // metres, 68 % radius
};

// The per-axis standard deviation of an error whose 68 % radius is `accuracy`: for a
// circular normal error the radius r holds 1 - exp(-r^2 / 2 sigma^2) of the fixes.
double gps_axis_sigma(double accuracy);

class GpsReceiver {
public:
    GpsReceiver(std::optional<GpsSetup> setup, std::uint64_t seed);

    // The phone is at `p` from `time` on; the fix to deliver now, if the receiver
    // delivers positions as they come and has a signal.
    std::optional<GpsFix> move_to(double time, LatLon p);
    // A fault or a quality change at `time`; the fix to deliver now, if any.
    std::optional<GpsFix> apply(double time, const GpsEvent& ev);

    // The next time the receiver acts by itself (a fix at its rate, or the end of a
    // jump); none when it waits for the scenario.
    std::optional<double> next_due() const;
    // Acts at next_due(): the fix it delivers then, if it has one to deliver.
    std::optional<GpsFix> act();

    bool has_signal() const { return !lost_; }
    const std::optional<LatLon>& truth() const { return truth_; }
    double accuracy() const { return model_ ? model_->accuracy_m : 0; }

private:
    std::optional<GpsFix> exact_now() const;
    GpsFix measure(double time) const;
    void advance_noise();

    std::optional<GpsSetup> model_;
    Random random_;
    std::optional<LatLon> truth_;
    bool lost_ = false;
    std::optional<LatLon> jump_to_;
    double jump_until_ = 0;
    long long tick_ = 0;  // the next fix at the rate: tick_ / rate_hz seconds
    bool noise_started_ = false;
    double noise_east_ = 0, noise_north_ = 0;  // unit variance; scaled by the accuracy
};

}  // namespace lbar::sim

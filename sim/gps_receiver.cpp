#include "sim/gps_receiver.h"

#include <cmath>
#include <numbers>

namespace lbar::sim {

namespace {

// The receiver's noise has its own stream, so that turning noise on leaves the
// module's random sequence as it was.
constexpr std::uint64_t kStreamSalt = 0x9E3779B97F4A7C15ull;

// A uniform number in (0, 1), never 0, from 53 random bits.
double open_unit(Random& r) {
    const std::uint64_t hi = r.next_u32() >> 5, lo = r.next_u32() >> 6;  // 27 + 26 bits
    return (static_cast<double>((hi << 26) | lo) + 0.5) / 9007199254740992.0;
}

// Two independent standard normal numbers (Box-Muller), the same on every platform.
std::pair<double, double> normal_pair(Random& r) {
    const double radius = std::sqrt(-2.0 * std::log(open_unit(r)));
    const double angle = 2.0 * std::numbers::pi * open_unit(r);
    return {radius * std::cos(angle), radius * std::sin(angle)};
}

}  // namespace

double gps_axis_sigma(double accuracy) { return accuracy / std::sqrt(-2.0 * std::log(1.0 - 0.68)); }

GpsReceiver::GpsReceiver(std::optional<GpsSetup> setup, std::uint64_t seed)
    : model_(setup), random_(seed ^ kStreamSalt) {}

std::optional<GpsFix> GpsReceiver::exact_now() const {
    if (lost_ || !truth_) return std::nullopt;
    return GpsFix{jump_to_.value_or(*truth_), *truth_, 0};
}

std::optional<GpsFix> GpsReceiver::move_to(double, LatLon p) {
    truth_ = p;
    if (model_ || jump_to_) return std::nullopt;
    return exact_now();
}

std::optional<GpsFix> GpsReceiver::apply(double time, const GpsEvent& ev) {
    switch (ev.op) {
        case GpsEvent::Op::Lost: lost_ = true; return std::nullopt;
        case GpsEvent::Op::Back:
            if (!lost_) return std::nullopt;
            lost_ = false;
            return model_ ? std::nullopt : exact_now();
        case GpsEvent::Op::Jump:
            jump_to_ = LatLon{ev.lat, ev.lon};
            jump_until_ = time + ev.seconds;
            return model_ ? std::nullopt : exact_now();
        case GpsEvent::Op::Accuracy:
            if (!model_) {
                // A phone that gave exact fixes starts measuring from here on.
                model_ = GpsSetup{};
                tick_ = static_cast<long long>(std::ceil(time * model_->rate_hz - 1e-9));
            }
            model_->accuracy_m = ev.accuracy_m;
            return std::nullopt;
    }
    return std::nullopt;
}

std::optional<double> GpsReceiver::next_due() const {
    if (model_) return static_cast<double>(tick_) / model_->rate_hz;
    if (jump_to_) return jump_until_;
    return std::nullopt;
}

void GpsReceiver::advance_noise() {
    const auto [e, n] = normal_pair(random_);
    if (!noise_started_ || model_->noise == GpsSetup::Noise::White) {
        // The first fix is drawn from the process's steady spread.
        noise_east_ = e;
        noise_north_ = n;
        noise_started_ = true;
        return;
    }
    const double phi = std::exp(-1.0 / (model_->rate_hz * model_->correlation_s));
    const double kick = std::sqrt(1.0 - phi * phi);
    noise_east_ = phi * noise_east_ + kick * e;
    noise_north_ = phi * noise_north_ + kick * n;
}

GpsFix GpsReceiver::measure(double time) const {
    const double sigma = gps_axis_sigma(model_->accuracy_m);
    const bool jumping = jump_to_ && time < jump_until_ - 1e-9;
    const LatLon at = jumping ? *jump_to_ : *truth_;
    const LatLon delivered = jumping || sigma == 0 ? at : offset_by(at, sigma * noise_east_, sigma * noise_north_);
    return GpsFix{delivered, *truth_, model_->accuracy_m};
}

std::optional<GpsFix> GpsReceiver::act() {
    const auto due = next_due();
    if (!due) return std::nullopt;
    const double time = *due;
    if (!model_) {
        // The end of a jump on a phone without a quality model: the true position again.
        jump_to_.reset();
        return exact_now();
    }
    ++tick_;
    // The error runs on whether or not there is a signal, so a fault does not change
    // the fixes after it.
    advance_noise();
    std::optional<GpsFix> fix;
    if (!lost_ && truth_) fix = measure(time);
    if (jump_to_ && time >= jump_until_ - 1e-9) jump_to_.reset();
    return fix;
}

}  // namespace lbar::sim

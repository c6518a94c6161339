// The receiver's error model over long seeded runs: centred, of the configured 68 %
// radius, correlated over the configured time; and its faults.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "sim/geodesic.h"
#include "sim/gps_receiver.h"

namespace lbar::sim {
namespace {

// The point lies in the middle latitudes, so east and north errors are both well defined there.
constexpr LatLon kSpot{48.855890, 2.297110};

struct Error {
    double east, north;
};

// The offset is taken as a length and a bearing from truth to delivered. A bearing turns clockwise
// from north, so the sine gives east and the cosine north: 5 m off at bearing 90 gives {5, 0}.
Error error_of(const GpsFix& f) {
    const double d = geodesic_distance(f.truth, f.delivered);
    // Two equal points have no bearing, so a perfect fix is answered before one is asked for.
    if (d == 0) return {0, 0};
    const double b = initial_bearing(f.truth, f.delivered) * std::numbers::pi / 180;
    return {d * std::sin(b), d * std::cos(b)};
}

// The receiver is placed once and never moved, so whatever differs between fixes comes from its
// error model. A step without a fix is dropped, not padded, so an index only measures time when
// the size equals the count.
std::vector<Error> errors(GpsSetup setup, std::uint64_t seed, int count) {
    GpsReceiver r(setup, seed);
    r.move_to(0, kSpot);
    std::vector<Error> out;
    for (int i = 0; i < count; ++i) {
        const auto fix = r.act();
        if (fix) out.push_back(error_of(*fix));
    }
    return out;
}

// Correlation of the east error with itself `lag` fixes later.
double autocorrelation(const std::vector<Error>& e, std::size_t lag) {
    // No mean is subtracted, so this is a correlation only for centred errors. The denominator
    // sums all n squares and the numerator n - lag products, which pulls the result down by about
    // lag/n: at most 30 in 200000 here, far below the tolerances.
    double num = 0, den = 0;
    for (std::size_t i = 0; i < e.size(); ++i) {
        den += e[i].east * e[i].east;
        if (i + lag < e.size()) num += e[i].east * e[i + lag].east;
    }
    return num / den;
}

TEST(GpsReceiver, TheErrorIsCentredOfTheConfiguredAccuracyAndCorrelatedOverItsTime) {
    const struct {
        double accuracy, correlation, rate;
        GpsSetup::Noise noise;
    } cases[] = {
        {5, 10, 1, GpsSetup::Noise::GaussMarkov},
        {10, 30, 1, GpsSetup::Noise::GaussMarkov},
        {3, 5, 5, GpsSetup::Noise::GaussMarkov},
        {10, 10, 1, GpsSetup::Noise::White},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.accuracy);
        const auto e = errors({c.accuracy, c.noise, c.correlation, c.rate}, 42, 200000);
        ASSERT_EQ(e.size(), 200000u);
        double mean_e = 0, mean_n = 0;
        int within = 0;
        for (const auto& x : e) {
            mean_e += x.east;
            mean_n += x.north;
            within += std::hypot(x.east, x.north) <= c.accuracy;
        }
        mean_e /= static_cast<double>(e.size());
        mean_n /= static_cast<double>(e.size());
        // A correlated error averages slowly: the tolerance is several of its standard errors.
        EXPECT_NEAR(mean_e, 0, 0.05 * c.accuracy);
        EXPECT_NEAR(mean_n, 0, 0.05 * c.accuracy);
        EXPECT_NEAR(static_cast<double>(within) / static_cast<double>(e.size()), 0.68, 0.02);
        // The lag is counted in fixes, not seconds: 5 s at 5 fixes a second is 25.
        const double fixes_per_tau = c.correlation * c.rate;
        const double at_tau = autocorrelation(e, static_cast<std::size_t>(fixes_per_tau));
        if (c.noise == GpsSetup::Noise::GaussMarkov)
            EXPECT_NEAR(at_tau, std::exp(-1.0), 0.06) << "one time constant apart";
        else
            EXPECT_NEAR(at_tau, 0, 0.02) << "white noise forgets at once";
        // Neighbouring Gauss-Markov fixes keep exp(-1/n) of the error, with n fixes to a time
        // constant: about 0.905 for 10 and 0.961 for 25. White noise must be at zero already.
        EXPECT_NEAR(autocorrelation(e, 1), c.noise == GpsSetup::Noise::White ? 0 : std::exp(-1 / fixes_per_tau), 0.02);
    }
}

TEST(GpsReceiver, TheSameSeedGivesTheSameFixesAndAnotherSeedOthers) {
    const GpsSetup setup{5, GpsSetup::Noise::GaussMarkov, 10, 1};
    const auto a = errors(setup, 7, 50), b = errors(setup, 7, 50), c = errors(setup, 8, 50);
    ASSERT_EQ(a.size(), 50u);
    for (std::size_t i = 0; i < a.size(); ++i) {
        // Exact equality is meant: the seed alone decides the sequence, so equal runs match to the
        // last bit.
        EXPECT_EQ(a[i].east, b[i].east);
        EXPECT_EQ(a[i].north, b[i].north);
    }
    EXPECT_NE(a[0].east, c[0].east);
}

TEST(GpsReceiver, FixesComeAtTheRateAndNotWhileTheSignalIsLost) {
    // Two fixes a second put the due times 0.5 s apart, and the event times below follow that
    // grid.
    GpsReceiver r(GpsSetup{5, GpsSetup::Noise::GaussMarkov, 10, 2}, 1);
    EXPECT_FALSE(r.act()) << "no fix before the phone is anywhere";
    EXPECT_EQ(*r.next_due(), 0.5);
    r.move_to(0.5, kSpot);
    EXPECT_TRUE(r.act());
    EXPECT_EQ(*r.next_due(), 1.0);
    r.apply(1.0, GpsEvent{GpsEvent::Op::Lost});
    EXPECT_FALSE(r.act());
    EXPECT_FALSE(r.act());
    r.apply(2.0, GpsEvent{GpsEvent::Op::Back});
    const auto back = r.act();
    ASSERT_TRUE(back);
    EXPECT_EQ(back->accuracy, 5);
    r.apply(2.5, GpsEvent{GpsEvent::Op::Accuracy, 0, 0, 0, 30});
    EXPECT_EQ(r.act()->accuracy, 30);

    // A jump delivers the wrong place for its time, then the true one again.
    GpsEvent jump{GpsEvent::Op::Jump, 48.8560, 2.2972, 1.0, 0};
    r.apply(*r.next_due(), jump);
    const auto during = r.act();
    EXPECT_EQ(during->delivered.lat, 48.8560);
    EXPECT_EQ(during->truth.lat, kSpot.lat);
    // The jump lasts 1 s from a due time T, so it covers the fixes at T and T + 0.5. This one is
    // passed over; the next, at T + 1, is past the jump.
    r.act();
    EXPECT_NE(r.act()->delivered.lat, 48.8560);
}

TEST(GpsReceiver, WithoutAModelEveryPositionIsDeliveredExactlyAsItComes) {
    GpsReceiver r(std::nullopt, 1);
    EXPECT_FALSE(r.next_due());
    const auto fix = r.move_to(1, kSpot);
    ASSERT_TRUE(fix);
    EXPECT_EQ(fix->delivered.lat, kSpot.lat);
    EXPECT_EQ(fix->accuracy, 0);
    r.apply(2, GpsEvent{GpsEvent::Op::Lost});
    // The position is still remembered while the signal is gone: Back delivers it without another
    // move.
    EXPECT_FALSE(r.move_to(3, {48.8561, 2.2971})) << "no signal, no fix";
    const auto back = r.apply(4, GpsEvent{GpsEvent::Op::Back});
    ASSERT_TRUE(back);
    EXPECT_EQ(back->delivered.lat, 48.8561) << "back where the phone is now";
    const auto jumped = r.apply(5, GpsEvent{GpsEvent::Op::Jump, 48.8570, 2.2980, 2, 0});
    EXPECT_EQ(jumped->delivered.lat, 48.8570);
    // Without a model nothing is due until a jump needs its end: from 5 for 2 s, one fix falls due
    // at 7, which returns to the true position and leaves the schedule empty again.
    EXPECT_EQ(*r.next_due(), 7);
    EXPECT_EQ(r.act()->delivered.lat, 48.8561);
    EXPECT_FALSE(r.next_due());
}

}  // namespace
}  // namespace lbar::sim

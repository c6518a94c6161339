// The simulated AR session as a routine that looks once a frame sees it: the check,
// the install, the timed states and the reset, frame by frame.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ar/simulated_ar_session.h"

namespace lbar {
namespace {

using S = ArSessionState;

// The states seen after the device's step in frames 0 .. n-1, with a check started
// in frame 0.
std::vector<std::string> seen_after_check(SimulatedArSession& ar, int n) {
    // The check starts after the step of frame 0 and the state is read after that, so entry 0
    // already shows what the call did. A check of no frames therefore has its result in entry 0,
    // and a check of one frame in entry 1.
    std::vector<std::string> out;
    for (int f = 0; f < n; ++f) {
        ar.advance_frame(f);
        if (f == 0) ar.check_availability();
        out.emplace_back(ar_state_name(ar.state()));
    }
    return out;
}

// A count of 0 gives an empty list; a negative one must not be passed, as the cast would make it
// huge.
std::vector<std::string> repeat(const std::string& s, int n) { return std::vector<std::string>(static_cast<std::size_t>(n), s); }

// Lets the expected states be written as runs joined in order. The left list is taken by value,
// extended and returned, so the shared "checking" list stays as it is.
std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(SimulatedArSession, TheCheckFindsTheAvailabilityAndTimedStatesLastTheirFrames) {
    struct Case {
        const char* name;
        SimulatedArSetup setup;
        std::vector<std::string> seen;
    };
    // The change is applied after the availability is set, so it has the last word on every field
    // of the setup.
    const auto with = [](S availability, auto change) {
        SimulatedArSetup s;
        s.availability = availability;
        change(s);
        return s;
    };
    const auto keep = [](SimulatedArSetup&) {};
    const std::vector<std::string> checking = {"checking_availability"};
    // Cases with keep rely on the default lengths: one frame of checking, three of installing,
    // five of initialising. "installing 3" thus reads checking in frame 0, installing in frames 1
    // to 3 and ready from frame 4. A device whose availability is itself CheckingAvailability goes
    // on showing that state although its check is over.
    const Case cases[] = {
        {"ready", with(S::Ready, keep), checking + repeat("ready", 3)},
        {"unsupported", with(S::Unsupported, keep), checking + repeat("unsupported", 3)},
        {"needs install", with(S::NeedsInstall, keep), checking + repeat("needs_install", 3)},
        {"none", with(S::None, keep), checking + repeat("none", 2)},
        {"checking found", with(S::CheckingAvailability, keep), repeat("checking_availability", 3)},
        {"installing 3", with(S::Installing, keep), checking + repeat("installing", 3) + repeat("ready", 2)},
        {"installing 1", with(S::Installing, [](auto& s) { s.installing_frames = 1; }),
         checking + repeat("installing", 1) + repeat("ready", 2)},
        {"initialising 5", with(S::SessionInitializing, keep),
         checking + repeat("initialising", 5) + repeat("tracking", 2)},
        {"initialising 0", with(S::SessionInitializing, [](auto& s) { s.initialising_frames = 0; }),
         checking + repeat("tracking", 2)},
        {"initialising for ever", with(S::SessionInitializing, [](auto& s) { s.initialising_frames.reset(); }),
         checking + repeat("initialising", 40)},
        {"a check of 3 frames", with(S::Ready, [](auto& s) { s.check_frames = 3; }),
         repeat("checking_availability", 3) + repeat("ready", 1)},
        {"a check at once", with(S::Unsupported, [](auto& s) { s.check_frames = 0; }), repeat("unsupported", 2)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SimulatedArSession ar(c.setup);
        EXPECT_EQ(ar.state(), S::None) << "before any check";
        // The expected list also sets how many frames are run, so the case without an end is
        // watched for its 41 entries and no further.
        EXPECT_EQ(seen_after_check(ar, static_cast<int>(c.seen.size())), c.seen);
        EXPECT_FALSE(ar.checking()) << "the check has finished, whatever it found";
    }
}

TEST(SimulatedArSession, CheckingIsTrueUntilTheFrameTheCheckFinishesIn) {
    SimulatedArSetup setup;
    setup.check_frames = 2;
    SimulatedArSession ar(setup);
    // Starting at frame 10 shows that the check is timed from the frame it was asked for: two
    // frames from 10 end in frame 12.
    ar.advance_frame(10);
    ar.check_availability();
    ar.check_availability();  // a second call while it runs starts nothing new
    EXPECT_TRUE(ar.checking());
    ar.advance_frame(11);
    EXPECT_TRUE(ar.checking());
    ar.advance_frame(12);
    EXPECT_FALSE(ar.checking());
    EXPECT_EQ(ar.state(), S::Ready);
    // The history opens with None at frame 0 and gains an entry per change, stamped with the frame
    // it came in. The second check_availability() call leaves no entry.
    const std::vector<ArStateChange> history = {{0, S::None}, {10, S::CheckingAvailability}, {12, S::Ready}};
    EXPECT_EQ(ar.history(), history);
}

TEST(SimulatedArSession, AnInstallTakesItsFramesAndLeavesReadyOrNeedsInstall) {
    for (const bool succeeds : {true, false}) {
        SCOPED_TRACE(succeeds ? "succeeds" : "fails");
        SimulatedArSetup setup;
        setup.availability = S::NeedsInstall;
        setup.install_succeeds = succeeds;
        SimulatedArSession ar(setup);
        // Two frames are needed: the check is started in frame 0 and its answer is there in frame
        // 1.
        seen_after_check(ar, 2);
        ASSERT_EQ(ar.state(), S::NeedsInstall);
        ar.install_provider();  // in frame 1
        std::vector<std::string> seen;
        // Frame 1 is stepped a second time here, and that must not count as progress. The install
        // of three frames begun in frame 1 shows in frames 1, 2 and 3 and is over in frame 4.
        for (int f = 1; f <= 5; ++f) {
            ar.advance_frame(f);
            // The "+" marks installing_provider(), so the comparison below also proves that the
            // flag and the state end in the same frame.
            seen.emplace_back(std::string(ar_state_name(ar.state())) + (ar.installing_provider() ? "+" : ""));
        }
        const std::string after = succeeds ? "ready" : "needs_install";
        EXPECT_EQ(seen, repeat("installing+", 3) + repeat(after, 2));
        // A later check finds what the install made of the device.
        ar.check_availability();
        ar.advance_frame(6);
        EXPECT_EQ(ar_state_name(ar.state()), after);
    }
}

TEST(SimulatedArSession, AnInstallOfNoFramesFinishesAtOnce) {
    SimulatedArSetup setup;
    setup.availability = S::NeedsInstall;
    setup.install_frames = 0;
    SimulatedArSession ar(setup);
    seen_after_check(ar, 2);
    ar.install_provider();
    // Checked without another step: an install of no frames is finished inside the
    // install_provider() call.
    EXPECT_FALSE(ar.installing_provider());
    EXPECT_EQ(ar.state(), S::Ready);
}

TEST(SimulatedArSession, AResetStartsTheSessionAfreshAndTellsWhatTracks) {
    SimulatedArSetup setup;
    setup.initialising_frames = 2;
    SimulatedArSession ar(setup);
    int dropped = 0;
    // Counts the calls, so the total at the end shows that the listener hears every reset, also
    // one made while the session is still initialising.
    ar.set_reset_listener([&] { ++dropped; });
    seen_after_check(ar, 2);
    ASSERT_EQ(ar.state(), S::Ready);
    ar.reset();  // in frame 1
    // The state is taken right after the reset, before any step. It is the frame 1 entry, and with
    // the loop the list covers frames 1 to 4: initialising in 1 and 2, tracking in 3 and 4.
    std::vector<std::string> seen = {std::string(ar_state_name(ar.state()))};
    for (int f = 2; f <= 4; ++f) {
        ar.advance_frame(f);
        seen.emplace_back(ar_state_name(ar.state()));
    }
    EXPECT_EQ(seen, repeat("initialising", 2) + repeat("tracking", 2));
    // A reset while initialising starts the count again.
    ar.reset();  // in frame 4
    ar.advance_frame(5);
    ar.reset();  // in frame 5
    ar.advance_frame(6);
    // Counted from the reset in frame 4, tracking would begin in frame 6. The one in frame 5 moves
    // that to 7, so frame 6 tells the two apart.
    EXPECT_EQ(ar.state(), S::SessionInitializing);
    ar.advance_frame(7);
    EXPECT_EQ(ar.state(), S::SessionTracking);
    EXPECT_EQ(dropped, 3);
    EXPECT_EQ(ar.resets(), 3);
}

TEST(SimulatedArSession, AResetOfADeviceWithoutASessionChangesNothing) {
    for (const S availability : {S::Unsupported, S::NeedsInstall}) {
        SCOPED_TRACE(ar_state_name(availability));
        SimulatedArSetup setup;
        setup.availability = availability;
        SimulatedArSession ar(setup);
        seen_after_check(ar, 2);
        ar.reset();
        // Far more than the five default initialising frames, so a session wrongly started by the
        // reset would show by now.
        ar.advance_frame(20);
        EXPECT_EQ(ar.state(), availability);
    }
}

TEST(SimulatedArSession, AResetWithInitialisingForEverNeverTracks) {
    SimulatedArSetup setup;
    // This empties the optional frame count and does not touch the session; without a count,
    // initialising has no end.
    setup.initialising_frames.reset();
    SimulatedArSession ar(setup);
    seen_after_check(ar, 2);
    ar.reset();
    // One jump over nearly a thousand frames is enough, since the states go by the frame number
    // and not by the number of steps.
    ar.advance_frame(1000);
    EXPECT_EQ(ar.state(), S::SessionInitializing);
}

}  // namespace
}  // namespace lbar

// The simulated session's report of tracked images, frame by frame: added once, then
// updated every frame while in view, removed once; a reset drops them silently and
// an image still in view is found again as new.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/ar/simulated_ar_session.h"

namespace lbar {
namespace {

using T = ArTrackingState;

// Joins the images as name#id in the order the list holds them, so one string comparison checks
// ids and order as well as names: "kiwi#1,tui#2" for two images, "" for none.
std::string names(const std::vector<ArTrackedImage>& list) {
    std::string out;
    for (const auto& i : list) out += (out.empty() ? "" : ",") + i.name + "#" + std::to_string(i.id);
    return out;
}

// "added | updated | removed" of one report.
std::string report(const SimulatedArSession& ar) {
    // An empty list leaves its part blank but keeps the separators, so a report with no changes
    // reads " |  | ".
    const auto& r = ar.tracked_images_changed();
    return names(r.added) + " | " + names(r.updated) + " | " + names(r.removed);
}

TEST(SimulatedArSession, TrackedImagesAreReportedAddedThenUpdatedThenRemoved) {
    using Step = std::function<void(SimulatedArSession&)>;
    const ArPose pose{{0, 0, 1.5f}, {1, 0, 0, 0}};
    // The step runs long after show() has returned, so the inner lambda copies n, s and pose;
    // holding n and s by reference would leave them dangling.
    const auto show = [&](const char* n, T s = T::Tracking) { return Step([=](SimulatedArSession& a) { a.show_image(n, s, pose); }); };
    const auto hide = [](const char* n) { return Step([=](SimulatedArSession& a) { a.hide_image(n); }); };
    const Step nothing = [](SimulatedArSession&) {};
    const Step reset = [](SimulatedArSession& a) { a.reset(); };
    struct Frame {
        // Run before advance_frame, so its effect is expected in the report of the very same
        // frame.
        Step before;         // what the scenario does in the frame before
        std::string report;  // the report of this frame's step
    };
    struct Case {
        const char* name;
        std::vector<Frame> frames;
    };
    // Ids are never handed out twice within a case: kiwi is #1, and after a reset or a removal it
    // comes back as #2. After the reset its old id is not listed as removed, while hide does list
    // it.
    const Case cases[] = {
        {"seen, staying, gone",
         {{show("kiwi"), "kiwi#1 |  | "}, {nothing, " | kiwi#1 | "}, {nothing, " | kiwi#1 | "},
          {hide("kiwi"), " |  | kiwi#1"}, {nothing, " |  | "}}},
        {"two in turn",
         {{show("kiwi"), "kiwi#1 |  | "}, {show("tui"), "tui#2 | kiwi#1 | "}, {hide("kiwi"), " | tui#2 | kiwi#1"}}},
        {"limited and none are updates of a followed image",
         {{show("kiwi"), "kiwi#1 |  | "}, {show("kiwi", T::Limited), " | kiwi#1 | "},
          {show("kiwi", T::None), " | kiwi#1 | "}}},
        {"an image never tracked is not added", {{show("kiwi", T::None), " |  | "}, {show("kiwi", T::Limited), "kiwi#1 |  | "}}},
        {"a reset drops it and finds it again as new",
         {{show("kiwi"), "kiwi#1 |  | "}, {reset, "kiwi#2 |  | "}, {nothing, " | kiwi#2 | "}}},
        {"found again after it went", {{show("kiwi"), "kiwi#1 |  | "}, {hide("kiwi"), " |  | kiwi#1"}, {show("kiwi"), "kiwi#2 |  | "}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new session for each case starts the ids at 1 again.
        SimulatedArSession ar;
        long long frame = 0;
        for (const auto& f : c.frames) {
            f.before(ar);
            ar.advance_frame(++frame);
            EXPECT_EQ(report(ar), f.report) << "frame " << frame;
        }
    }
}

TEST(SimulatedArSession, AResetEmptiesTheImagesAndTheReportAtOnce) {
    SimulatedArSession ar;
    ar.set_image_sizes({{"kiwi", Vec2(0.2f, 0.1f)}});
    // Limited is enough for a first sighting to be added; only None keeps an unseen image out.
    ar.show_image("kiwi", T::Limited, ArPose{{1, 2, 3}, {1, 0, 0, 0}});
    ar.advance_frame(1);
    ASSERT_EQ(ar.tracked_images().size(), 1u);
    EXPECT_EQ(ar.tracked_images()[0].state, T::Limited);
    EXPECT_EQ(ar.tracked_images()[0].pose.position, Vec3(1, 2, 3));
    EXPECT_EQ(ar.tracked_images()[0].size, Vec2(0.2f, 0.1f));
    // No frame is advanced between the reset and the checks, so both lists must be emptied by
    // reset() itself. Waiting for the next step would leave a caller reading images of the old
    // session.
    ar.reset();
    EXPECT_TRUE(ar.tracked_images().empty());
    EXPECT_TRUE(ar.tracked_images_changed().empty());
}

}  // namespace
}  // namespace lbar

// The encounter's parts: the detector meter's reading, the "found" banner and the
// hidden-control revealer.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "geo/geo_helpers.h"
#include "quest/emf_script.h"
#include "quest/enable_toolbar_button.h"
#include "quest/game_map_manager.h"
#include "quest/interaction_panel.h"
#include "support/engine_fixture.h"

namespace lbar::quest {
namespace {

// ---- the detector

class DetectorTest : public ::testing::Test {
protected:
    // Builds the encounter by hand: a manager with a selected marker, a character ten units along
    // z from the camera, and a meter wired to all of them. No active character is set, so each
    // test decides whether there is something to detect.
    DetectorTest() {
        f.engine->activate_scene_now("Start");
        auto& quest = f.engine->create_object("Quest");
        manager = &quest.add_component<GameMapManager>();
        manager->set_enabled(false);  // holds the encounter; never starts
        marker->id = "ghost1";
        // The manager shares this marker with the fixture, so a config that a test puts on it
        // later is seen by the meter.
        manager->selectedInRangeMarker = marker;
        camera = &f.engine->create_object("ARCamera");
        character = &f.engine->create_object("ghost1");
        character->set_position({0, 0, 10});
        needle = &f.engine->create_object("Needle");
        meter = &f.engine->create_object("Meter").add_component<EMFscript>();
        meter->MapManager = quest.ref();
        meter->playerCam = camera->ref();
        meter->pin = needle->ref();
    }
    // Euler angles may come back as 0 to 360; this folds them to -180 to 180, so 300 reads as -60.
    float needle_angle() const {
        float z = needle->local_euler_angles().z;
        return z > 180 ? z - 360 : z;
    }

    testing::EngineFixture f;
    GameMapManager* manager = nullptr;
    std::shared_ptr<GameNavMarker> marker = std::make_shared<GameNavMarker>();
    GameObject* camera = nullptr;
    GameObject* character = nullptr;
    GameObject* needle = nullptr;
    EMFscript* meter = nullptr;
};

TEST_F(DetectorTest, AimedStraightAtTheCharacterWithNoWobbleTheNeedleStandsAtMinus60) {
    manager->activeCharacter = character->ref();
    // Only one frame may run before the exact checks, as the wobble moves the needle from the next
    // frame on.
    f.frames(1);  // the first frame is at time 0: the wobble's sine is 0
    EXPECT_EQ(meter->targetGameObject.get(), character);
    EXPECT_FLOAT_EQ(meter->GetTargetDirection(), 0);
    EXPECT_FLOAT_EQ(meter->currentReading, 100);
    // The needle's ends are -60 for a reading of 100 and 40 for a reading of 0.
    EXPECT_NEAR(needle_angle(), -60, 1e-3);
}

TEST_F(DetectorTest, TheReadingFallsWithTheAngleAndWobbles) {
    struct Case {
        const char* what;
        float yaw;  // the camera's; the character is due north
        float lo, hi;  // needle angle
    };
    // At 90 degrees the needle may swing five to either side of 30. At the ends of the scale the
    // swing is cut off: straight ahead it only moves up from -60, and from 105 degrees on it rests
    // at 40.
    const std::vector<Case> cases = {
        {"straight at it", 0, -60, -55},
        {"90 degrees away", 90, 25, 35},
        {"105 degrees away", 105, 40, 40},
        {"behind", 180, 40, 40},
    };
    manager->activeCharacter = character->ref();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        camera->set_euler_angles({0, c.yaw, 0});
        for (int i = 0; i < 7; ++i) {  // across a wobble's period of about 0.63 s
            f.frames(1);
            // The character is at yaw 0, so the angle to it equals the camera's own yaw.
            EXPECT_NEAR(meter->GetTargetDirection(), c.yaw, 1e-3);
            EXPECT_GE(needle_angle(), c.lo - 1e-3);
            EXPECT_LE(needle_angle(), c.hi + 1e-3);
        }
    }
}

TEST_F(DetectorTest, ItAimsAtTheFocusHeightAndAtTheRedirectTarget) {
    manager->activeCharacter = character->ref();
    camera->set_position({0, 1.5f, 0});
    f.frames(1);
    // The camera is 1.5 above the target and 10 away, so the angle is atan(1.5 / 10), about 8.53
    // degrees.
    EXPECT_NEAR(meter->GetTargetDirection(), 8.5308f, 1e-3) << "at the character's feet";

    marker->config = geo::LBARObjectParameters("ghost1");
    marker->config->photoFocusHeight = 1.5f;
    // The aim point is now (0, 1.5, 10), level with the camera. The config was set after the meter
    // had started, so the height has to be read again while it runs.
    f.frames(1);
    EXPECT_NEAR(meter->GetTargetDirection(), 0, 1e-3) << "1.5 above the character's origin";

    auto& head = f.engine->create_object("Head");
    head.set_position({10, 1.5f, 0});
    // The target lies along x from the camera with no z part, so it is at a right angle to the
    // view at any height.
    character->add_component<geo::LBARObjectTarget>().targetGO = head.ref();
    f.frames(1);
    EXPECT_NEAR(meter->GetTargetDirection(), 90, 1e-3) << "the redirect target, raised by the focus height";
}

TEST_F(DetectorTest, WithNoCharacterTheNeedleRests) {
    // An object named like the marker's id exists, but the meter does not pick it up by name;
    // without an active character the target stays empty.
    f.frames(3);
    EXPECT_FALSE(meter->targetGameObject);
    EXPECT_EQ(meter->currentReading, 0);
    EXPECT_NEAR(needle_angle(), 40, 1e-3);
}

// ---- the banner

class BannerTest : public ::testing::Test {
protected:
    // At four frames a second each frame lasts 0.25 s, so times can be counted in frames. The
    // titles start active, so a test can see Detected hide them.
    BannerTest() {
        f.engine->set_target_frame_rate(4);
        f.engine->activate_scene_now("Start");
        auto& o = f.engine->create_object("ARCharacterInteractionPanel");
        panel = &o.add_component<InteractionPanel>();
        banner = &f.engine->create_object("Found", &o);
        banner->set_active(false);
        success = &f.engine->create_object("Success", &o);
        again = &f.engine->create_object("TryAgain", &o);
        panel->targetFound = banner->ref();
        panel->successTitle = success->ref();
        panel->tryAgainTitle = again->ref();
        f.frames(1);
    }
    testing::EngineFixture f;
    InteractionPanel* panel = nullptr;
    GameObject* banner = nullptr;
    GameObject* success = nullptr;
    GameObject* again = nullptr;
};

TEST_F(BannerTest, AFindShowsTheBannerForThreeSeconds) {
    panel->Detected();
    EXPECT_TRUE(banner->active_self());
    EXPECT_FALSE(success->active_self());
    EXPECT_FALSE(again->active_self());
    int shown = 0;
    // Twenty frames are five seconds, long enough to see the banner go after three and stay away.
    for (int i = 0; i < 20; ++i) {
        f.frames(1);
        if (banner->active_self()) ++shown;
    }
    EXPECT_EQ(shown, 12) << "twelve quarter seconds";
}

TEST_F(BannerTest, APhotoHidesTheBannerAtOnce) {
    panel->Detected();
    f.frames(2);
    f.engine->send_message(panel->game_object(), "HideDetectedFast", Value());
    EXPECT_FALSE(banner->active_self());
    EXPECT_EQ(panel->ghostFoundTimeOut, 0);
    // The time left is already zero, and one more update must not bring the banner back.
    f.frames(1);
    EXPECT_FALSE(banner->active_self());
}

// ---- the hidden-control revealer

TEST(EnableToolbarButtonTest, FiveQuickTapsRevealTheElementASlowSeriesStartsAgain) {
    testing::EngineFixture f;
    f.engine->set_target_frame_rate(4);
    f.engine->activate_scene_now("Start");
    auto& element = f.engine->create_object("Toolbar");
    element.set_active(false);
    auto& b = f.engine->create_object("Logo").add_component<EnableToolbarButton>();
    // Despite the field's name, this is the element that five taps make active.
    b.elementToHide = element.ref();
    f.frames(1);

    for (int i = 0; i < 4; ++i) {
        b.AddToCounter();
        f.frames(1);
    }
    // Twenty frames at 0.25 s are five seconds. With the four frames of the taps, the next tap
    // comes six seconds after the first and is too late to be the fifth of that series.
    f.frames(20);  // five seconds more since the first tap
    b.AddToCounter();
    f.frames(1);
    EXPECT_FALSE(element.active_self());
    // The late tap counts as the first of a new series, not as the fifth.
    EXPECT_EQ(b.counter, 1);
    EXPECT_TRUE(f.logged(LogLevel::Info, "add to counter: 4"));

    f.frames(21);  // that series runs out too
    EXPECT_EQ(b.counter, 0);
    // Five taps a quarter of a second apart fit well inside the time allowed; the reveal also sets
    // the counter back to zero.
    for (int i = 0; i < 5; ++i) {
        b.AddToCounter();
        f.frames(1);
    }
    EXPECT_TRUE(element.active_self());
    EXPECT_EQ(b.counter, 0);
}

}  // namespace
}  // namespace lbar::quest

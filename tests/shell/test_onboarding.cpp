// The continue screen's choice, the slides' glide and completion, and the profile steps.
#include <gtest/gtest.h>

#include <fstream>

#include "platform/settings_store.h"
#include "platform/ui/widgets.h"
#include "shell/onboarding.h"
#include "support/engine_fixture.h"

namespace lbar::shell {
namespace {

// The engine is held by pointer because the scene files must be written in the constructor's body
// before it is created. `dir` is declared first and so is destroyed last, after the engine that
// uses it.
class OnboardingTest : public ::testing::Test {
protected:
    OnboardingTest() {
        std::filesystem::create_directories(dir.path() / "scenes");
        for (const char* name : {"Start", "Onboarding", "IntroLBARScene", "LBARIntro", "Next"})
            std::ofstream(dir.path() / "scenes" / (std::string(name) + ".json")) << R"({"objects": []})";
        f = std::make_unique<testing::EngineFixture>(dir.path());
        f->engine->activate_scene_now("Start");
    }
    // A requested load takes effect at the end of a frame, so one frame is run before the name is
    // read.
    std::string scene_after_frame() {
        f->frames(1);
        return f->engine->active_scene_name();
    }
    // Three panels and the slide page of the given kind on "Slides".
    template <class T>
    T& slides() {
        auto& root = f->engine->create_object("Slides");
        // Inactive while it is put together, so that the page wakes with its three panels, their
        // positions and nextScene already set.
        root.set_active(false);
        auto& page = root.add_component<T>();
        page.slide1 = f->engine->create_object("Slide1", &root).ref();
        page.slide2 = f->engine->create_object("Slide2", &root).ref();
        page.slide3 = f->engine->create_object("Slide3", &root).ref();
        // Panels stand 800 units apart, and the shown one belongs at x = 0.
        page.slide2->set_local_position({800, 0, 0});
        page.slide3->set_local_position({1600, 0, 0});
        page.nextScene = "Next";
        root.set_active(true);
        return page;
    }

    testing::TempDir dir;
    std::unique_ptr<testing::EngineFixture> f;
};

TEST_F(OnboardingTest, ContinueScreenSendsFirstTimersToTheOnboarding) {
    // Replies are set in advance, so the screen's permission requests are granted without a
    // dialog.
    for (const char* permission : {"android.permission.ACCESS_FINE_LOCATION", "android.permission.CAMERA"})
        f->device.permissions().set_reply(permission, PermissionReply::Grant);
    struct Case {
        std::optional<int> stored;
        bool onboarding;
    };
    // Only a stored value of 1 or more counts as finished. A missing key, zero and a negative
    // number lead to the onboarding.
    for (const Case c : {Case{std::nullopt, true}, Case{0, true}, Case{-3, true}, Case{1, false}, Case{4, false}}) {
        SCOPED_TRACE(c.stored ? std::to_string(*c.stored) : "missing");
        // The case before may have ended in the Onboarding scene, so each one begins again from
        // Start.
        f->engine->activate_scene_now("Start");
        if (c.stored) {
            f->settings->set_int("onboardingfinished", *c.stored);
        } else {
            f->settings->remove("onboardingfinished");
        }
        auto& screen = f->engine->create_object("Continue");
        auto& panel = f->engine->create_object("Panel");
        panel.set_active(false);
        screen.set_active(false);
        screen.add_component<ContinueScreen>().canvas = panel.ref();
        screen.set_active(true);
        const ObjectRef panel_ref = panel.ref();  // the panel ends with its scene
        EXPECT_EQ(scene_after_frame(), c.onboarding ? "Onboarding" : "Start");
        // If the onboarding was loaded, the panel went with its scene and the reference is empty,
        // so it is tested before it is used. If the screen stays, it must have switched the panel
        // on.
        EXPECT_EQ(panel_ref && panel_ref->active_self(), !c.onboarding);
    }
    // Five screens were created but only two requests made, one per permission, because
    // permissions already granted are not asked for again.
    EXPECT_EQ(f->device.requested_permissions().size(), 2u) << "asked once, then granted";
}

TEST_F(OnboardingTest, RestartAndContinueWriteTheirKeysInOrder) {
    auto& c = f->engine->create_object("Continue").add_component<ContinueScreen>();
    c.RestartGame();
    // A restart sets ResetGame to 1 and clears the onboarding and ghost progress to 0, so the
    // player goes through the slides again.
    EXPECT_EQ(f->settings->get_int("ResetGame"), 1);
    EXPECT_EQ(f->settings->get_int("onboardingfinished"), 0);
    EXPECT_EQ(f->settings->get_int("foundghost"), 0);
    EXPECT_EQ(f->settings->get_text("LBARScene"), "ARGame");
    EXPECT_EQ(scene_after_frame(), "Onboarding");
    f->settings->set_int("onboardingfinished", 1);  // so that the new screen stays
    // The first screen belonged to the scene that was just replaced, so a new one is needed to go
    // on.
    auto& c2 = f->engine->create_object("Continue").add_component<ContinueScreen>();
    c2.ContinueGame();
    // Continuing clears the reset request that RestartGame left at 1, then goes to the intro
    // instead of the slides.
    EXPECT_EQ(f->settings->get_int("ResetGame"), 0);
    EXPECT_EQ(scene_after_frame(), "IntroLBARScene");
}

TEST_F(OnboardingTest, SlidesGlideTowardsTheShownPanel) {
    auto& page = slides<SliderPageScript>();
    page.NextSlide();
    // The glide covers a share of the remaining distance each frame. After one second about 5 % of
    // 800 is left, which is the tolerance of 40.
    f->frames(60);
    EXPECT_NEAR(page.slide2->local_position().x, 0, 40) << "about 95 % of the way in a second";
    EXPECT_NEAR(page.slide1->local_position().x, -800, 40);
    page.SetSlide(0);  // an out-of-range number leaves the targets
    // Three seconds in total leave about 800 times 0.05 cubed, or 0.1, well within half a unit.
    f->frames(120);
    EXPECT_NEAR(page.slide2->local_position().x, 0, 0.5f);
    page.dontSlide = true;
    page.SetSlide(2);
    // Four more seconds, so that the panel has settled before its place is compared.
    f->frames(240);
    EXPECT_NEAR(page.slide3->local_position().x, 1600, 0.5f);
    EXPECT_EQ(f->engine->active_scene_name(), "Start");
}

TEST_F(OnboardingTest, PastTheFinalSlideEachVariantCompletesItsOwnWay) {
    {
        auto& page = slides<SliderPageScript>();
        page.SetSlide(3);
        // Going on from the third slide moves past the end. The page then stores its keys and
        // requests nextScene.
        page.NextSlide();
        EXPECT_EQ(scene_after_frame(), "Next");
        EXPECT_EQ(f->settings->get_int("onboardingfinished"), 1);
        EXPECT_EQ(f->settings->get_text("LBARScene"), "ARGame");
    }
    {
        auto& page = slides<SliderPageScriptTour>();
        // With this flag set, NextSlide stops at 3 and completion is held back, even when SetSlide
        // puts the number past the end.
        page.noFinalContinue = true;
        page.SetSlide(3);
        page.NextSlide();
        EXPECT_EQ(page.slide, 3) << "held at the final slide";
        page.SetSlide(4);
        EXPECT_EQ(scene_after_frame(), "Next") << "still on the slides' scene";
        // The active scene is already Next from the block above, so the absent key is what shows
        // that the tour has not completed.
        EXPECT_FALSE(f->settings->get_int("onboardingfinishedtour").has_value());
        page.noFinalContinue = false;
        // Clearing the flag is enough. The page looks at its state each frame, so completion
        // follows without another call.
        EXPECT_EQ(scene_after_frame(), "Next");
        EXPECT_EQ(f->settings->get_int("onboardingfinishedtour"), 1);
        // The tour records its own finished key and its own experience, apart from those of the
        // first variant.
        EXPECT_EQ(f->settings->get_text("LBARScene"), "ARTour");
    }
    {
        auto& page = slides<SliderPageScriptExtinction>();
        page.noFinalContinue = true;
        page.SetSlide(4);
        f->frames(3);
        // This variant tells the host instead of loading a scene. The message repeats while the
        // page stays past the end, so a host must expect more than one.
        EXPECT_EQ(f->host_messages, (std::vector<std::string>(3, "onboarding-complete"))) << "once per frame";
    }
}

TEST_F(OnboardingTest, ProfileStepsMoveTheSlidesAndStoreTheName) {
    auto& page = slides<SliderPageScript>();
    auto& root = page.game_object();
    auto& input = f->engine->create_object("Name");
    input.add_component<InputField>().text = "Ana";
    auto& keyboard = f->engine->create_object("Keyboard");
    auto& feed = f->engine->create_object("CamFeed");
    // Starts hidden, so that its activation in the name step can be observed.
    feed.set_active(false);
    auto& confirm = f->engine->create_object("Confirm");
    // Added to the same object as the slide page, whose slide number the profile steps change.
    auto& profile = root.add_component<ProfileOnboarding>();
    profile.profileInputText = input.ref();
    profile.OnScreenKeyboard = keyboard.ref();
    profile.CamFeed = feed.ref();
    profile.ConfirmScreen = confirm.ref();

    // Takes the name from the input field, stores it, swaps the input and keyboard for the camera
    // feed and moves on to slide 3.
    profile.SaveNameAndContinue();
    EXPECT_EQ(profile.profileName, "Ana");
    EXPECT_EQ(f->settings->get_text("ProfileName"), "Ana");
    EXPECT_FALSE(input.active_self());
    EXPECT_FALSE(keyboard.active_self());
    EXPECT_TRUE(feed.active_self());
    EXPECT_EQ(page.slide, 3);
    // Steps back to slide 2 with the input shown again and the confirm screen hidden, so the name
    // can be entered once more.
    profile.RedoNameAndPhoto();
    EXPECT_TRUE(input.active_self());
    EXPECT_FALSE(confirm.active_self());
    EXPECT_EQ(page.slide, 2);
    // Finishing goes through the page's own completion, so it ends in the page's nextScene even
    // though the page was on slide 2.
    profile.ConfirmAndFinish();
    EXPECT_EQ(scene_after_frame(), "Next");
}

}  // namespace
}  // namespace lbar::shell

// The spotter game's state as the AR layer drives it: the current image changes once
// per new image, its marker pops once per becoming current, the fun-fact and continue
// steps reset the session, and the one instance is that of the engine asking.
#include <gtest/gtest.h>

#include "photo/take_photo.h"
#include "spotter/image_tracking.h"
#include "spotter/location_marker_manager.h"
#include "spotter_scene.h"

namespace lbar::spotter {
namespace {

using testing::SpotterScene;
// The exact text the host receives for one change of image; the tests count its copies.
const std::string kMessage = "UNITY MESSAGE RECEIVED!";

TEST(SpotterGame, AnImageCountsFromItsFirstUpdateAndTheHostHearsOncePerChangeOfImage) {
    SpotterScene s;
    auto& tracking = s.f.component<ImageTracking>("Tracking");
    s.show("kiwi");
    // The session reports the image as added in this frame and as updated in the next, and only an
    // update makes it current.
    s.f.frames(1);
    EXPECT_FALSE(s.game().IsMarkerFound()) << "an image only added is not acted on";
    EXPECT_TRUE(s.f.host_messages.empty());
    EXPECT_EQ(tracking.trackedMarkerName, "none");

    s.f.frames(1);
    ASSERT_TRUE(s.game().IsMarkerFound());
    EXPECT_EQ(s.game().current_image_name(), "kiwi");
    EXPECT_EQ(s.game().currentActivationPop.get(), &s.f.object("ActivationPop_kiwi"));
    EXPECT_EQ(s.game().GetCharacterName(), "Kiwi");
    EXPECT_EQ(tracking.trackedMarkerName, "kiwi");
    EXPECT_EQ(s.f.host_messages, std::vector<std::string>{kMessage});

    // One copy placed, then the same image reported frame after frame: no message, and
    // the copy stays.
    s.tap(s.middle());
    s.f.frames(5);
    EXPECT_EQ(s.f.host_messages.size(), 1u);
    EXPECT_EQ(s.game().PlacedPrefabList.size(), 1u);
    EXPECT_EQ(s.tops("Bug").size(), 1u);

    // Another image in full tracking takes over at its first update; the first one only
    // limited now changes nothing.
    s.show("kiwi", ArTrackingState::Limited);
    s.show("weta");
    // Two frames again, one for weta to be added and one for its first update.
    s.f.frames(2);
    EXPECT_EQ(s.game().current_image_name(), "weta");
    EXPECT_EQ(s.f.host_messages, (std::vector<std::string>{kMessage, kMessage}));
    EXPECT_TRUE(s.game().PlacedPrefabList.empty()) << "the new marker counts from zero";
    EXPECT_TRUE(s.tops("Bug").empty());
    EXPECT_EQ(s.game().GetPlacingText(), "Tap to place a weta");
    EXPECT_TRUE(s.f.logged(LogLevel::Info, "SpotterGameSystem: CurrentMarker and NEW marker are NOT the same"));
    EXPECT_TRUE(s.f.errors().empty());
}

TEST(SpotterGame, WithoutAHostBridgeTheChangeOfImageStillCompletes) {
    std::string scene = testing::kSpotterScene;
    const std::string bridge = R"({"type": "HostMessenger"}, )";
    // The pattern includes the trailing comma and space, so the component list stays valid JSON.
    // If the scene text changes and the pattern is no longer found, erase throws instead of
    // testing the wrong scene.
    scene.erase(scene.find(bridge), bridge.size());
    testing::SpotterContent content(scene);
    testing::EngineFixture f(content.dir.path());
    f.engine->activate_scene_now("Spotter");
    f.device.simulated_ar().show_image("kiwi", ArTrackingState::Tracking, {});
    f.frames(3);
    auto& game = f.component<SpotterGameSystem>("Game");
    EXPECT_TRUE(game.IsMarkerFound());
    EXPECT_EQ(game.current_image_name(), "kiwi");
    EXPECT_TRUE(f.host_messages.empty());
    // Shows that the marker still learned of the new image although there was no bridge to pass
    // the message on.
    EXPECT_TRUE(f.component<LocationMarkerManager>("ActivationPop_kiwi").MarkerActivated);
}

TEST(SpotterGame, TheMarkerOfTheCurrentImagePopsOnceInFrontOfTheCameraAndFillsTheFunFact) {
    SpotterScene s;
    auto& kiwi = s.f.component<LocationMarkerManager>("ActivationPop_kiwi");
    auto& tui = s.f.component<LocationMarkerManager>("ActivationPop_tui");
    // The scene gives tui no AudioSource, so its pointer stays null and its pop must work without
    // one.
    EXPECT_EQ(kiwi.activationPop.get(), &kiwi.game_object());
    EXPECT_NE(kiwi.audioSource, nullptr);
    EXPECT_EQ(tui.audioSource, nullptr);

    s.find("kiwi");
    // The image is reported as updated throughout these frames, so a pop tied to reports and not
    // to the change of image would play many sounds.
    s.f.frames(10);
    EXPECT_TRUE(kiwi.MarkerActivated);
    EXPECT_EQ(s.f.device.sounds().size(), 1u) << "once while its image stays current";
    ASSERT_EQ(s.f.device.effects().size(), 1u);
    EXPECT_EQ(s.f.device.effects()[0], (EffectPlay{"sparkle", "ActivationPop_kiwi"}));
    const Vec3 front = s.f.object("ARCamera/InFront").position();
    EXPECT_NEAR(glm::length(kiwi.game_object().position() - front), 0.0f, 1e-5);
    EXPECT_EQ(s.text("Canvas/FunFact/Title"), "Kiwi fact");
    EXPECT_EQ(s.text("Canvas/FunFact/Text"), "Kiwi lay big eggs");
    EXPECT_TRUE(s.f.logged(LogLevel::Info, "LocationMarkerManager: Kiwi found!"));

    // The other image pops in its turn, without a sound or effect of its own, and lets
    // the first pop again when it comes back.
    s.ar().hide_image("kiwi");
    s.find("tui");
    EXPECT_TRUE(tui.MarkerActivated);
    EXPECT_FALSE(kiwi.MarkerActivated);
    EXPECT_EQ(s.f.device.sounds().size(), 1u);
    EXPECT_EQ(s.text("Canvas/FunFact/Title"), "Tui fact");
    s.ar().hide_image("tui");
    s.find("kiwi");
    EXPECT_TRUE(kiwi.MarkerActivated);
    EXPECT_FALSE(tui.MarkerActivated);
    // One sound from each of kiwi's two turns; tui's turn in between added none.
    EXPECT_EQ(s.f.device.sounds().size(), 2u);
    EXPECT_EQ(s.f.device.effects().size(), 2u);
}

TEST(SpotterGame, ShowFunFactResetsTheSessionAndSwitchesThePhotoControls) {
    SpotterScene s;
    s.find("kiwi");
    auto& photo = s.f.component<photo::TakePhotoExtinction>("Photo");
    // Starts from the reverse of the button states expected below, so the checks show what
    // ShowFunFact itself switched.
    photo.showButtons(true);
    photo.showPhotoButton(false);
    // A reference that turns false once its object is destroyed, so it can still be tested after
    // the reset; a plain pointer would dangle.
    const ObjectRef image = s.game().CurrentTrackedMarker;
    ASSERT_TRUE(image);

    s.game().ShowFunFact();
    EXPECT_FALSE(image) << "the tracked image object is gone at once";
    EXPECT_FALSE(s.game().IsMarkerFound());
    EXPECT_EQ(s.game().GetPlacingText(), "");
    EXPECT_TRUE(s.shown("Canvas/FunFact"));
    EXPECT_FALSE(s.shown("Canvas/Share"));
    EXPECT_FALSE(s.shown("Canvas/FunFactButton"));
    // This reads the object's own active flag, not its parents', so the button counts as shown
    // although the canvas around it is off.
    EXPECT_TRUE(s.shown("Canvas/PhotoCanvas/TakePhoto"));
    EXPECT_FALSE(s.shown("Canvas/PhotoCanvas"));
    EXPECT_EQ(s.game().GetCharacterName(), "Kiwi") << "the record stays until the next image";

    // The game's placing text is empty at once, but the label on screen is rewritten only when a
    // frame runs, and then shows the hint for having no marker.
    s.f.frames(1);
    EXPECT_EQ(s.text("Canvas/PlacingText"), "Look for a picture");
    s.game().HideFunFact();
    EXPECT_FALSE(s.shown("Canvas/FunFact"));
    EXPECT_TRUE(s.f.errors().empty());
}

TEST(SpotterGame, ContinueToNextMarkerLetsTheSameImageCountAsNewAndPopAgain) {
    SpotterScene s;
    s.find("kiwi");
    s.game().ShowFunFact();
    s.f.frames(3);  // the image, still in view, is found afresh but its marker stays popped
    // One message for the first find and one for finding the image afresh after the reset. The
    // single sound shows that ShowFunFact leaves the marker activated, unlike ContinueToNextMarker
    // below.
    EXPECT_EQ(s.f.host_messages.size(), 2u);
    EXPECT_EQ(s.f.device.sounds().size(), 1u);
    s.tap(s.middle());
    ASSERT_EQ(s.tops("Bug").size(), 1u);

    s.game().ContinueToNextMarker();
    EXPECT_FALSE(s.game().IsMarkerFound());
    EXPECT_FALSE(s.f.component<LocationMarkerManager>("ActivationPop_kiwi").MarkerActivated);
    EXPECT_TRUE(s.game().PlacedPrefabList.empty());
    EXPECT_FALSE(s.shown("Canvas/FunFact"));
    // The list of copies is emptied at once, while the copies themselves are checked after a
    // frame. This frame also adds the image again; the next one updates it and makes it current.
    s.f.frames(1);
    EXPECT_TRUE(s.tops("Bug").empty());
    s.f.frames(1);
    EXPECT_TRUE(s.game().IsMarkerFound());
    EXPECT_EQ(s.f.host_messages.size(), 3u);
    EXPECT_EQ(s.f.device.sounds().size(), 2u) << "the same image pops again";
}

TEST(SpotterGame, APlacingLineCountsOnlyForMoreThanOneAndIsEmptyWithoutAnImage) {
    SpotterScene s;
    EXPECT_EQ(s.game().GetPlacingText(), "");
    EXPECT_EQ(s.text("Canvas/PlacingText"), "Look for a picture");
    EXPECT_FALSE(s.game().ActivityComplete());
    // Weta sets no maximum in the scene and so takes one copy, which is why its line carries no
    // count.
    s.find("weta");
    EXPECT_EQ(s.game().GetPlacingText(), "Tap to place a weta");
    EXPECT_EQ(s.game().GetRemoveText(), "Tap to remove Weta");
    s.ar().hide_image("weta");
    s.f.frames(1);
    EXPECT_FALSE(s.game().IsMarkerFound()) << "the lost image's object is gone";
    EXPECT_EQ(s.game().GetPlacingText(), "") << "whatever the record says";
    // The lost image empties only the placing line; the record it is built from still holds weta's
    // values.
    EXPECT_EQ(s.game().GetPlacementInstruction(), "Tap to place a weta");
}

TEST(SpotterGame, AnAnchoringMarkerIsCompleteBeforeAnythingIsAnchoredATapMarkerAtItsLimit) {
    SpotterScene s;
    // The game told of the image by hand, so that nothing is anchored yet.
    s.f.component<ImageTracking>("Tracking").set_enabled(false);
    s.show("tui");
    // The frame lets the manager create the image's object, which is then taken from its list and
    // passed to the game directly.
    s.f.frames(1);
    auto* image = s.f.engine->find_object_of_type<ARTrackedImageManager>()->trackables().at(0);
    s.game().UpdateCurrentMarker(*image);
    EXPECT_TRUE(s.game().GetAttachToMarker());
    EXPECT_TRUE(s.game().PlacedPrefabList.empty());
    // For a marker that attaches to its image, completion does not depend on the number of copies:
    // it is complete with none.
    EXPECT_TRUE(s.game().ActivityComplete());

    s.f.component<ImageTracking>("Tracking").set_enabled(true);
    s.ar().hide_image("tui");
    // Gives the session a frame to drop tui before kiwi is shown.
    s.f.frames(1);
    s.find("kiwi");
    // Kiwi allows three copies, so the activity is incomplete with 0, 1 and 2 placed and complete
    // after the third tap.
    for (int placed = 0; placed < 3; ++placed) {
        EXPECT_FALSE(s.game().ActivityComplete()) << placed;
        s.tap(s.middle());
    }
    EXPECT_TRUE(s.game().ActivityComplete());
}

TEST(SpotterGame, AnAnchoredObjectFollowsItsImageAndALimitedReportOfAnyImageClearsIt) {
    SpotterScene s;
    s.show("tui", ArTrackingState::Tracking, {0, 0, 1});
    s.f.frames(2);
    auto birds = s.tops("Bird");
    ASSERT_EQ(birds.size(), 1u);
    // Kept as a reference because the object is destroyed later in this test and must then read as
    // gone.
    const ObjectRef bird = birds[0]->ref();
    EXPECT_NEAR(glm::length(bird->position() - Vec3(0, 0, 1)), 0.0f, 1e-5);

    const Quat turned = euler_to_quat(Vec3(0, 90, 0));
    s.ar().show_image("tui", ArTrackingState::Tracking, ArPose{{1, 0, 2}, turned});
    s.f.frames(1);
    EXPECT_EQ(s.tops("Bird").size(), 1u) << "no second copy";
    EXPECT_NEAR(glm::length(bird->position() - Vec3(1, 0, 2)), 0.0f, 1e-5);
    // A quaternion and its negative describe the same rotation, so the absolute value of the dot
    // product is compared with 1.
    EXPECT_NEAR(std::abs(glm::dot(bird->rotation(), turned)), 1.0f, 1e-5);
    EXPECT_FALSE(s.shown("Indicator")) << "an anchoring marker shows no indicator";
    s.tap(s.middle());
    // The one entry is the anchored copy itself; a tap that was accepted would make it two.
    EXPECT_EQ(s.game().PlacedPrefabList.size(), 1u) << "and takes no tap";

    // Another image reported in limited tracking after it: the copy made in the same
    // report is destroyed again, and the image stays current.
    s.show("kiwi", ArTrackingState::Limited);
    // Kiwi is only added in the first frame. Its limited state is acted on from the second, and
    // that clears tui's copy although tui itself is still fully tracked.
    s.f.frames(2);
    EXPECT_FALSE(bird);
    EXPECT_TRUE(s.tops("Bird").empty());
    EXPECT_TRUE(s.game().PlacedPrefabList.empty());
    EXPECT_EQ(s.game().current_image_name(), "tui");
}

TEST(SpotterGame, AnAnchoredCopyDestroyedElsewhereIsMadeAgainAtTheNextReport) {
    SpotterScene s;
    s.find("tui");
    ASSERT_EQ(s.tops("Bird").size(), 1u);
    // Takes effect at once, so the next frame's report finds the copy already gone.
    s.f.engine->destroy_immediate(*s.tops("Bird")[0]);
    s.f.frames(1);
    EXPECT_EQ(s.tops("Bird").size(), 1u);
    // The dead entry must give way to the new copy. If the copy were simply appended, the size
    // would be 2 and the first entry would not be the live object.
    EXPECT_EQ(s.game().PlacedPrefabList.size(), 1u);
    EXPECT_EQ(s.game().PlacedPrefabList[0].get(), s.tops("Bird")[0]);
}

TEST(SpotterGame, ATapMarkersCopiesStayWhenAnImageIsOnlyLimited) {
    SpotterScene s;
    s.find("kiwi");
    s.tap(s.middle());
    // Unlike tui, kiwi does not set ClearWhenTrackingLost, so a limited report of another image
    // leaves its copies alone.
    s.show("weta", ArTrackingState::Limited);
    s.f.frames(3);
    EXPECT_EQ(s.game().PlacedPrefabList.size(), 1u);
    EXPECT_EQ(s.game().current_image_name(), "kiwi");
}

TEST(SpotterGame, TheDiagnosticLineShowsTheTrackedImageAndTimesOutWhileTheMarkerStays) {
    SpotterScene s;
    s.show("kiwi", ArTrackingState::Tracking, {0.25f, -1, 1.5f});
    s.f.frames(2);
    EXPECT_EQ(s.text("Canvas/Debug"), "Tracked item = kiwi\nTracked Position = X: 0.25, Y: -1, Z: 1.5");
    s.show("kiwi", ArTrackingState::Limited, {0.25f, -1, 1.5f});
    // The line outlives full tracking for a while, but trackedMarkerName falls back to "none"
    // without waiting for the timeout.
    s.f.frames(30);  // half a second
    EXPECT_EQ(s.text("Canvas/Debug"), "Tracked item = kiwi\nTracked Position = X: 0.25, Y: -1, Z: 1.5");
    EXPECT_EQ(s.f.component<ImageTracking>("Tracking").trackedMarkerName, "none");
    // With the 30 frames before, this makes about a second and a half without full tracking, so
    // the timeout lies between half a second and that.
    s.f.frames(60);
    EXPECT_EQ(s.text("Canvas/Debug"), "tracking timed out");
    // The numbers are written as the phone's culture writes them.
    s.f.device.set_culture(Culture::from_name("de-DE"));
    s.show("kiwi", ArTrackingState::Tracking, {0.25f, -1, 1.5f});
    s.f.frames(2);
    // Only the decimal sign follows the culture; the commas between the coordinates belong to the
    // fixed text.
    EXPECT_EQ(s.text("Canvas/Debug"), "Tracked item = kiwi\nTracked Position = X: 0,25, Y: -1, Z: 1,5");
    // The timeout concerns the diagnostic line alone; the image stayed current throughout.
    EXPECT_TRUE(s.game().IsMarkerFound());
    EXPECT_EQ(s.game().current_image_name(), "kiwi");
}

TEST(SpotterGame, TheInstanceIsTheOneOfTheEngineThatAsks) {
    SpotterScene first;
    // Both scenes are alive together, so an instance kept in one shared variable would give the
    // same answer for both engines.
    SpotterScene second;
    SpotterGameSystem* a = SpotterGameSystem::Instance(*first.f.engine);
    SpotterGameSystem* b = SpotterGameSystem::Instance(*second.f.engine);
    EXPECT_EQ(a, &first.game());
    EXPECT_EQ(b, &second.game());
    // Asked again after the second engine's lookup, which must not have replaced the first answer.
    EXPECT_EQ(SpotterGameSystem::Instance(*first.f.engine), a);

    lbar::testing::EngineFixture empty;
    EXPECT_EQ(SpotterGameSystem::Instance(*empty.engine), nullptr);
    // Destroying the game object must clear the instance for its own engine and leave the other
    // engine's in place.
    first.f.engine->destroy_immediate(first.f.object("Game"));
    EXPECT_EQ(SpotterGameSystem::Instance(*first.f.engine), nullptr);
    EXPECT_EQ(SpotterGameSystem::Instance(*second.f.engine), b);
}

TEST(SpotterGame, AnImageWithoutAnActivationObjectIsCurrentWithTheDefaultsAndSaysSo) {
    SpotterScene s;
    // No object in the scene is called ActivationPop_moa, so the image becomes current without a
    // marker record behind it.
    s.find("moa");
    EXPECT_TRUE(s.game().IsMarkerFound());
    EXPECT_FALSE(s.game().currentActivationPop);
    EXPECT_EQ(s.game().GetPlacingText(), "");
    EXPECT_EQ(s.game().GetMaxSpawnable(), 1);
    EXPECT_TRUE(s.f.logged(LogLevel::Warning, "no active object \"ActivationPop_moa\""));
    // The default limit of 1 would allow a copy, but without a record there is no template to
    // place, and the tap must pass without an error.
    s.tap(s.middle());
    EXPECT_TRUE(s.game().PlacedPrefabList.empty());
    EXPECT_TRUE(s.f.errors().empty());
}

}  // namespace
}  // namespace lbar::spotter

namespace lbar::spotter::testing {
namespace {

TEST(SpotterGame, AnAnchoringMarkerWhoseTemplateIsMissingSaysSoOnce) {
    std::string scene = kSpotterScene;
    const std::string bird = R"("PlaceableObject": "Bird", "AttachToMarker": true)";
    // The pattern takes in AttachToMarker so that it matches tui's entry in full. If it were not
    // found, replace would throw.
    scene.replace(scene.find(bird), bird.size(), R"("PlaceableObject": "NoSuchBird", "AttachToMarker": true)");
    SpotterContent content(scene);
    EngineFixture f{content.dir.path()};
    f.engine->activate_scene_now("Spotter");
    f.device.simulated_ar().show_image("tui", ArTrackingState::Tracking, ArPose{{0, 0, 1.5f}, {1, 0, 0, 0}});
    // The image is updated from the second frame on, so the failed copy could be tried again in
    // nearly every one of these frames; the error must still appear once.
    f.frames(30);
    int said = 0;
    // Counts only errors that name the template, so an unrelated error does not change the result;
    // the full list is printed on failure.
    for (const auto& e : f.errors())
        if (e.find("NoSuchBird") != std::string::npos) ++said;
    EXPECT_EQ(said, 1) << ::testing::PrintToString(f.errors());
    EXPECT_TRUE(f.component<SpotterGameSystem>("Game").PlacedPrefabList.empty());
}

}  // namespace
}  // namespace lbar::spotter::testing

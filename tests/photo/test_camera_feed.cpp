// Camera feeds: device choice, waiting for the real picture, turning, mirroring and
// fitting the image to the screen once.
#include <gtest/gtest.h>

#include "photo/camera_feed.h"
#include "platform/render/render_components.h"
#include "platform/ui/ratio_fitter.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/widgets.h"
#include "support/engine_fixture.h"

namespace lbar::photo {
namespace {

// Builds a device whose picture is a test pattern of the same size as the device itself. Reading a
// texture width of 640 therefore tells a test that the live picture has arrived. Each test picks
// the rotation in degrees and whether the picture is mirrored.
CameraDevice camera(std::string name, int w, int h, int rotation, bool mirrored = false) {
    CameraDevice d{std::move(name), false, w, h, rotation, mirrored, nullptr};
    d.picture = std::make_shared<const Texture>(camera_test_pattern(w, h));
    return d;
}

// Tests set the device list first, then call make_feed, then run frames: one lets the feed start,
// and by five in all the real picture has arrived and been fitted.
class CameraFeedTest : public ::testing::Test {
protected:
    CameraFeedTest() { f.engine->activate_scene_now("Start"); }

    // An image under a canvas and the feed component pointing at it.
    template <class Feed>
    Feed& make_feed() {
        // Each call adds another object named Canvas to the same scene, so a test that makes two
        // feeds has to deal with the first canvas itself.
        auto& canvas = f.engine->create_object("Canvas");
        canvas.add_component<Canvas>();
        auto& img = f.engine->create_object("Feed", &canvas);
        img.add_component<RectTransform>();
        img.add_component<RawImage>();
        img.add_component<AspectRatioFitter>();
        auto& host = f.engine->create_object("FeedController");
        // The host stays inactive while it is wired up, so the feed already has its image when
        // activation lets it start.
        host.set_active(false);
        auto& feed = host.add_component<Feed>();
        feed.image = img.ref();
        // The condition holds for ARVideoFeedControllerAF itself as well as for classes derived
        // from it. For the plain feed the branch is discarded at compile time, so that type need
        // not have an imageFitter member.
        if constexpr (std::is_base_of_v<ARVideoFeedControllerAF, Feed>) feed.imageFitter = img.ref();
        host.set_active(true);
        return feed;
    }
    // Looks the image up by path and dereferences the result unchecked, so make_feed must have
    // run. Once two canvases exist, the path no longer tells their images apart.
    GameObject& image() { return *f.engine->find("Canvas/Feed"); }

    testing::EngineFixture f;
};

TEST_F(CameraFeedTest, WaitsForTheRealPictureThenCoversTheScreenOnce) {
    f.device.set_camera_devices({camera("Back", 640, 480, 90), camera("Front", 640, 480, 270)});
    auto& feed = make_feed<ARVideoFeedController>();
    // Two frames are too few for the real picture: the feed has logged that it is waiting and has
    // not fitted anything. The three frames after that complete the wait.
    f.frames(2);
    EXPECT_TRUE(f.logged(LogLevel::Info, "Still waiting another frame for correct info..."));
    EXPECT_FALSE(feed.scaledToScreen);
    f.frames(3);
    ASSERT_TRUE(feed.scaledToScreen);
    EXPECT_EQ(feed.activeCameraDevice.name, "Back");
    // 480 x 640 once turned: s = max(2340 / 640, 1080 / 480) = 3.65625.
    EXPECT_EQ(image().get_component<RectTransform>()->size_delta, Vec2(2340, 1755));
    // A camera turned by 90 is undone by -90. The size above is in the image's own axes, 640 *
    // 3.65625 = 2340 by 480 * 3.65625 = 1755, so after the quarter turn 1755 covers the width of
    // 1080 and 2340 the height.
    EXPECT_EQ(feed.rotationVector, Vec3(0, 0, -90));
    // The same turn of -90 reads back as 270 here, with a tolerance for rounding in the
    // conversion.
    EXPECT_NEAR(image().local_euler_angles().z, 270, 1e-3f);
    EXPECT_EQ(image().get_component<RawImage>()->uv_rect, (Rect{0, 0, 1, 1}));
    EXPECT_EQ(image().get_component<RawImage>()->texture->width(), 640) << "the live picture is shown";

    // Switching cameras shows the other picture but keeps the orientation.
    feed.SwitchCamera();
    EXPECT_EQ(feed.activeCameraDevice.name, "Front");
    EXPECT_FALSE(feed.backCameraTexture->is_playing());
    feed.SwitchCamera();
    EXPECT_EQ(feed.activeCameraDevice.name, "Back");
    f.frames(5);
    // Back is active again, so this checks that the round trip through Front, whose rotation is
    // 270, left the first turn in place. Five frames give a second fit as long as the first one
    // needed.
    EXPECT_EQ(feed.rotationVector, Vec3(0, 0, -90));
}

TEST_F(CameraFeedTest, UpsideDownAndMirroredPictures) {
    f.device.set_camera_devices({camera("Only", 800, 600, 180, true)});
    auto& feed = make_feed<ARVideoFeedController>();
    f.frames(5);
    EXPECT_EQ(feed.frontCameraDevice.name, "Only") << "a single camera is both front and back";
    EXPECT_EQ(feed.backCameraDevice.name, "Only");
    // Not swapped: s = max(2340 / 600, 1080 / 800) = 3.9.
    const Vec2 size = image().get_component<RectTransform>()->size_delta;
    // 800 * 3.9 = 3120 and 600 * 3.9 = 2340. The scale 3.9 has no exact binary form, hence the
    // float comparison; 3.65625 in the test before has one and can be compared with ==.
    EXPECT_FLOAT_EQ(size.x, 3120);
    EXPECT_FLOAT_EQ(size.y, 2340);
    EXPECT_NEAR(image().local_euler_angles().z, 180, 1e-3f);
    // The rect starts at 1 with a height of -1, so the picture is read from top to bottom, which
    // undoes the mirroring.
    EXPECT_EQ(image().get_component<RawImage>()->uv_rect, (Rect{0, 1, 1, -1}));
}

TEST_F(CameraFeedTest, NoCameraShowsNothing) {
    f.device.set_camera_devices({});
    auto& feed = make_feed<ARVideoFeedController>();
    f.frames(5);
    EXPECT_TRUE(f.logged(LogLevel::Info, "No devices cameras found"));
    EXPECT_FALSE(feed.activeCameraTexture);
    EXPECT_FALSE(feed.scaledToScreen);
    feed.SwitchCamera();  // nothing to switch to, nothing breaks
    EXPECT_TRUE(f.errors().empty());
}

TEST_F(CameraFeedTest, FittedFeedsTakeOneCameraAndSetTheAspectRatio) {
    f.device.set_camera_devices({camera("Back", 1280, 720, 90), camera("Front", 640, 480, 270, true)});
    // Must be set before the feed starts, because the frame rate asked from the camera depends on
    // the model.
    f.device.set_info(DeviceInfo{"iPhone15,2", "IPhonePlayer"});
    auto& back = make_feed<ARVideoFeedControllerAF>();
    f.frames(1);  // start
    EXPECT_FALSE(back.frontCameraTexture) << "only the back texture is made";
    EXPECT_EQ(back.activeCameraTexture->requested_width(), 800);
    EXPECT_EQ(back.activeCameraTexture->requested_fps(), 60) << "an iPhone model asks for 60";
    f.frames(4);
    // The ratio is that of the unturned picture, 1280 / 720 or about 1.78, although this camera is
    // rotated by 90.
    EXPECT_FLOAT_EQ(image().get_component<AspectRatioFitter>()->aspectRatio, 1280.0f / 720.0f);
    EXPECT_FALSE(f.logged(LogLevel::Info, "Still waiting")) << "the fitted feed waits silently";
    f.engine->destroy(back.game_object());
    f.frames(1);

    f.device.set_info(DeviceInfo{"Pixel 8", "Android"});
    auto& front = make_feed<GrabCameraTexture>();
    f.frames(1);
    EXPECT_FALSE(front.backCameraTexture);
    EXPECT_EQ(front.activeCameraDevice.name, "Front");
    EXPECT_EQ(front.activeCameraTexture->requested_fps(), 30);
    f.frames(4);
    // Goes through the feed's own reference instead of image(), because the canvas of the first
    // feed is still in the scene and has the same path.
    EXPECT_EQ(front.image->get_component<RawImage>()->uv_rect, (Rect{0, 1, 1, -1}));
}

}  // namespace
}  // namespace lbar::photo

namespace lbar::photo {
namespace {

TEST(CamAndFlip, TheFirstCameraTexturesAMeshThatCanBeTurnedInsideOut) {
    testing::EngineFixture f;
    f.engine->activate_scene_now("Start");
    CameraDevice d{"Back", false, 640, 480, 0, false, std::make_shared<const Texture>(camera_test_pattern(640, 480))};
    f.device.set_camera_devices({d});
    auto& screen = f.engine->create_object("Screen");
    screen.set_active(false);
    auto& filter = screen.add_component<MeshFilter>();
    filter.primitive = "Sphere";
    auto& renderer = screen.add_component<MeshRenderer>();
    auto& cam = screen.add_component<Cam>();
    screen.add_component<FlipTexture>();
    // A copy, taken while the screen is inactive, so that it holds the order from before
    // FlipTexture runs.
    const std::vector<int> before = filter.mesh().triangles;
    screen.set_active(true);
    f.frames(1);
    ASSERT_TRUE(cam.webcamTexture);
    // This is the width asked for, not the one delivered: the device's picture is only 640 wide,
    // as the last check shows.
    EXPECT_EQ(cam.webcamTexture->requested_width(), 1920);
    EXPECT_TRUE(cam.webcamTexture->is_playing());
    // Reversing the whole index list also reverses the winding of each triangle: 0 1 2 3 4 5
    // becomes 5 4 3 2 1 0. The faces then point the other way.
    EXPECT_EQ(filter.mesh().triangles, std::vector<int>(before.rbegin(), before.rend()));
    f.frames(3);
    ASSERT_TRUE(renderer.mainTexture);
    EXPECT_EQ(renderer.mainTexture->width(), 640) << "the live picture, once it arrives";
}

// With a single camera, or a feed that opened only one, there is nothing to switch
// to: the picture stays live instead of restarting to the placeholder.
TEST_F(CameraFeedTest, SwitchingWithNothingToSwitchToKeepsThePicture) {
    struct Case {
        const char* what;
        std::vector<CameraDevice> cameras;
        int kind;  // 0 the full feed, 1 the fitted back feed, 2 the front feed
        const char* shown;
    };
    // The first case has one camera for both roles. The other two have two cameras, but their
    // feeds open only one texture.
    const Case cases[] = {
        {"one camera", {camera("Only", 640, 480, 90)}, 0, "Only"},
        {"back feed", {camera("Back", 640, 480, 90), camera("Front", 640, 480, 270)}, 1, "Back"},
        {"front feed", {camera("Back", 640, 480, 90), camera("Front", 640, 480, 270)}, 2, "Front"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        f.device.set_camera_devices(c.cameras);
        ARVideoFeedController* feed = nullptr;
        if (c.kind == 0) feed = &make_feed<ARVideoFeedController>();
        if (c.kind == 1) feed = &make_feed<ARVideoFeedControllerAF>();
        if (c.kind == 2) feed = &make_feed<GrabCameraTexture>();
        f.frames(5);
        const auto shown = feed->activeCameraTexture;
        ASSERT_TRUE(shown);
        // The real picture must be showing before the switch. Otherwise a restart to the
        // placeholder could not be noticed below.
        ASSERT_EQ(shown->width(), 640);
        feed->SwitchCamera();
        f.frames(1);
        EXPECT_EQ(feed->activeCameraTexture, shown);
        EXPECT_EQ(feed->activeCameraDevice.name, c.shown);
        EXPECT_TRUE(shown->is_playing());
        EXPECT_EQ(shown->width(), 640) << "not restarted";
        EXPECT_EQ(image().get_component<RawImage>()->texture->width(), 640) << "the live picture stays";
        f.engine->destroy(feed->game_object());
        // Removes the whole canvas, so that image() finds the next case's image under the same
        // path.
        f.engine->destroy(image().parent() ? *image().parent() : image());
        f.frames(1);
    }
}

}  // namespace
}  // namespace lbar::photo

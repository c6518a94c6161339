// Camera textures: the placeholder size until the first picture, then the device's.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/camera_device.h"
#include "support/engine_fixture.h"

namespace lbar {
namespace {

TEST(CameraTexture, ReportsAPlaceholderUntilItsFirstPictureArrives) {
    testing::EngineFixture f;
    // The angle of 90 and the mirrored flag differ from what an idle camera reports, so the later
    // checks can tell that they came from the device.
    CameraDevice back{"Back Camera", false, 640, 480, 90, true, nullptr};
    back.picture = std::make_shared<const Texture>(camera_test_pattern(640, 480));
    f.device.set_camera_devices({back});
    CameraTexture cam(*f.engine, "Back Camera", 1920, 1080, 30);
    EXPECT_EQ(cam.width(), CameraTexture::kPlaceholderSize) << "not started";
    cam.play();
    // The checks run before the frame advances, so the placeholder must hold right after play and
    // until exactly kFramesToFirstPicture frames have passed.
    for (int i = 0; i < CameraTexture::kFramesToFirstPicture; ++i) {
        EXPECT_EQ(cam.width(), CameraTexture::kPlaceholderSize) << "frame " << i;
        EXPECT_EQ(cam.video_rotation_angle(), 0);
        f.frames(1);
    }
    EXPECT_EQ(cam.width(), 640) << "the delivered size, not the requested one";
    EXPECT_EQ(cam.height(), 480);
    EXPECT_EQ(cam.video_rotation_angle(), 90);
    EXPECT_TRUE(cam.video_vertically_mirrored());
    EXPECT_EQ(cam.picture()->width(), 640);
    cam.stop();
    // Stopping discards the delivered size, so code that keeps a width must read it again after
    // stop.
    EXPECT_EQ(cam.width(), CameraTexture::kPlaceholderSize);

    // An unknown device name is no error at construction or in play. The texture simply stays at
    // its placeholder size.
    CameraTexture nowhere(*f.engine, "No Such Camera", 640, 640, 30);
    nowhere.play();
    f.frames(5);
    EXPECT_EQ(nowhere.width(), CameraTexture::kPlaceholderSize);
}

TEST(CameraTexture, APatternPictureIsTheTestPatternMadeOnceForEveryCopy) {
    testing::EngineFixture f;
    CameraDevice back{"Back Camera", false, 64, 32, 0, false, CameraPicture::test_pattern(64, 32)};
    // The same device is listed twice so that entry 1 holds a separate copy of the picture handle,
    // compared by pointer below.
    f.device.set_camera_devices({back, back});
    CameraTexture cam(*f.engine, "Back Camera", 64, 32, 30);
    cam.play();
    f.frames(CameraTexture::kFramesToFirstPicture);
    const auto picture = cam.picture();
    ASSERT_EQ(picture->width(), 64);
    const Texture expected = camera_test_pattern(64, 32);
    EXPECT_TRUE(std::equal(picture->pixels().begin(), picture->pixels().end(), expected.pixels().begin(),
                           expected.pixels().end()));
    EXPECT_EQ(cam.picture(), picture) << "made once";
    EXPECT_EQ(f.device.camera_devices()[1].picture.get(), picture) << "copies share it";
    // A default-made handle tests false and yields a null pointer, so it must be checked before
    // its pixels are used.
    EXPECT_FALSE(CameraPicture());
    EXPECT_EQ(CameraPicture().get(), nullptr);
}

TEST(CameraTexture, TestPatternShowsWhichWayIsUpAndLeft) {
    const Texture t = camera_test_pattern(80, 40);
    // Rows count from the bottom: in a picture 40 high, y = 39 is the top row and y = 0 the bottom
    // one.
    EXPECT_EQ(t.get_pixel(0, 39), (Color32{0, 0, 0, 255})) << "dark marker top left";
    EXPECT_NE(t.get_pixel(79, 39), (Color32{0, 0, 0, 255}));
    EXPECT_LT(t.get_pixel(0, 0).r, t.get_pixel(79, 0).r) << "the ramp brightens to the right";
}

}  // namespace
}  // namespace lbar

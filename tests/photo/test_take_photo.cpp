// Screen photos: the captured square, the saved file and its cached read-back.
#include <gtest/gtest.h>

#include "photo/saved_photo.h"
#include "photo/take_photo.h"
#include "platform/app_data.h"
#include "platform/png.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/widgets.h"
#include "support/engine_fixture.h"

namespace lbar::photo {
namespace {

// RGB24 keeps no alpha, so the colours passed in use 255, the alpha the tests expect get_pixel to
// give back.
Texture solid(int w, int h, Color32 c) {
    Texture t(w, h, TextureFormat::RGB24);
    t.fill(c);
    return t;
}

class TakePhotoTest : public ::testing::Test {
protected:
    // The scene is active before a test body runs, so the objects a test creates have a scene to
    // go into.
    TakePhotoTest() { f.engine->activate_scene_now("Start"); }
    testing::EngineFixture f;
};

TEST_F(TakePhotoTest, TheCaptureIsTheScreensCentralSquareOnePixelNarrower) {
    // A full-screen canvas: red below y = 630, a green band over the square, blue above.
    auto& canvas = f.engine->create_object("Canvas");
    canvas.add_component<Canvas>();
    // y0 and y1 are screen pixels counted from the bottom. Divided by the height of 2340 they
    // become anchors, and with a zero size_delta the band covers exactly the span between them:
    // 630 becomes about 0.269.
    auto band = [&](const char* name, float y0, float y1, Color c) {
        auto& o = f.engine->create_object(name, &canvas);
        auto& rt = o.add_component<RectTransform>();
        rt.anchor_min = Vec2(0, y0 / 2340);
        rt.anchor_max = Vec2(1, y1 / 2340);
        rt.size_delta = Vec2(0, 0);
        o.add_component<Image>().color = c;
    };
    band("Low", 0, 630, {1, 0, 0, 1});
    // On a screen 1080 wide and 2340 high the central square starts at (2340 - 1080) / 2 = 630 and
    // ends at 630 + 1080 = 1710.
    band("Square", 630, 1710, {0, 1, 0, 1});
    band("High", 1710, 2340, {0, 0, 1, 1});
    auto& taker = f.engine->create_object("Photo").add_component<CaptureSaveTexture>();
    taker.set_image_file_name("/square.png");
    f.frames(1);
    taker.TakeSnap();
    f.frames(1);
    ASSERT_TRUE(taker.snapshot);
    const Texture& shot = *taker.snapshot;
    EXPECT_EQ(shot.width(), 1080);
    EXPECT_EQ(shot.height(), 1080);
    EXPECT_EQ(shot.format(), TextureFormat::RGB24);
    // Rows 0 and 1079 are the square's two edges, so a shot one row too low or too high would pick
    // up red or blue. Column 1078 is the last one that is filled.
    for (const auto& [x, y] : {std::pair{0, 0}, {540, 540}, {1078, 1079}})
        EXPECT_EQ(shot.get_pixel(x, y), (Color32{0, 255, 0, 255})) << x << "," << y;
    EXPECT_EQ(shot.get_pixel(1079, 500), (Color32{0, 0, 0, 255})) << "the last column is left as created";
    EXPECT_TRUE(f.logged(LogLevel::Info, "TAKE PHOTO"));
    EXPECT_TRUE(f.app_data->exists("/square.png"));
}

TEST_F(TakePhotoTest, ASaveReplacesTheFileAndTheCachedPicture) {
    auto& loader = f.engine->create_object("Loader").add_component<LoadSaveImageAsTexture>();
    EXPECT_EQ(loader.GetSavedImage(), nullptr) << "nothing saved yet";
    // The file name brings its own leading slash, so the path is the root and the name joined
    // without a separator.
    EXPECT_EQ(loader.SavedFilePath(), f.app_data->root().string() + "/release_best_image.png");
    // PNG is lossless, so the colour read back can be compared exactly.
    f.app_data->write_file("/release_best_image.png", encode_png(solid(4, 4, {10, 20, 30, 255})));
    ASSERT_NE(loader.GetSavedImage(), nullptr) << "looked for again on every call until there is one";
    EXPECT_EQ(loader.GetSavedImage()->get_pixel(0, 0), (Color32{10, 20, 30, 255}));

    // Written behind its back, the cache keeps the old picture; its own save clears it.
    f.app_data->write_file("/release_best_image.png", encode_png(solid(4, 4, {1, 2, 3, 255})));
    EXPECT_EQ(loader.GetSavedImage()->get_pixel(0, 0), (Color32{10, 20, 30, 255}));
    // The new picture differs in size as well as in colour, and the pixel (5, 5) checked below
    // lies outside the old 4 x 4 one.
    loader.SaveImage(solid(6, 6, {200, 100, 50, 255}));
    const auto fresh = loader.GetSavedImage();
    EXPECT_EQ(fresh->width(), 6);
    EXPECT_EQ(fresh->get_pixel(5, 5), (Color32{200, 100, 50, 255}));
}

TEST_F(TakePhotoTest, TheCardShowsTheNewPhotoAndHidesItselfAfterItsTime) {
    auto& canvas = f.engine->create_object("Canvas");
    canvas.add_component<Canvas>();
    auto& card = f.engine->create_object("Card", &canvas);
    card.add_component<RectTransform>();
    // The card starts hidden, so finding it active later shows that the photo brought it up.
    card.set_active(false);
    auto& picture = f.engine->create_object("Picture", &card);
    auto& raw = picture.add_component<RawImage>();
    auto& share = f.engine->create_object("Share", &canvas);
    auto& rating = f.engine->create_object("Rating", &card);
    auto& rating_text = rating.add_component<Text>();
    auto& taker = f.engine->create_object("Taker").add_component<TakePhotoNoGame>();
    taker.photo = card.ref();
    taker.photoTexture = picture.ref();
    taker.buttonShare = share.ref();
    taker.GORating = rating.ref();
    taker.timeToHidePhoto = 0.5f;
    f.frames(1);
    taker.TakeSnap();
    EXPECT_FALSE(share.active_self()) << "hidden for the shot";
    // The rating is blanked to a single space, not to an empty string.
    EXPECT_EQ(rating_text.text, " ");
    f.frames(1);
    EXPECT_TRUE(card.active_self());
    EXPECT_TRUE(share.active_self());
    EXPECT_EQ(raw.texture, taker.snapshot);
    EXPECT_FALSE(taker.hiddenPhoto);
    // Forty frames at 60 a second are about 0.67 s, past the 0.5 s (30 frames) set as
    // timeToHidePhoto.
    f.frames(40);
    EXPECT_TRUE(taker.hiddenPhoto);
    EXPECT_FALSE(card.active_self()) << "hidden once its time ran out";
    // Several requests in one frame make one photo.
    taker.TakeSnap();
    taker.TakeSnap();
    f.frames(1);
    int photos = 0;
    // The lines hold the log of the whole test, and each match adds 1. The first photo and the one
    // for the double request make 2; a photo per request would make 3.
    for (const auto& l : f.lines) photos += l.text == "TAKE PHOTO";
    EXPECT_EQ(photos, 2);
}

}  // namespace
}  // namespace lbar::photo

#include "sim/frame_writer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>

#include "platform/png.h"
#include "support/engine_fixture.h"

namespace lbar::sim {
namespace {

namespace fs = std::filesystem;

Texture solid(Color32 c) {
    Texture t(16, 8, TextureFormat::RGBA32);
    for (int y = 0; y < t.height(); ++y)
        for (int x = 0; x < t.width(); ++x) t.set_pixel(x, y, c);
    return t;
}

Color32 colour_of(int i) { return {static_cast<std::uint8_t>(i * 7), static_cast<std::uint8_t>(255 - i), 40, 255}; }

TEST(FrameWriter, EachFileGetsItsOwnPictureThoughTheQueueIsShorterThanTheRun) {
    testing::TempDir dir;
    FrameWriter writer(2);
    // One picture object refilled for every frame, as the screen buffer is: the writer
    // must keep what it held when handed over.
    Texture screen;
    for (int i = 0; i < 12; ++i) {
        screen = solid(colour_of(i));
        writer.write(dir.path() / ("frame-" + std::to_string(i) + ".png"), screen);
    }
    writer.finish();
    for (int i = 0; i < 12; ++i) {
        std::string why;
        const auto t = load_png_file(dir.path() / ("frame-" + std::to_string(i) + ".png"), &why);
        ASSERT_TRUE(t) << why;
        EXPECT_EQ(t->get_pixel(3, 3), colour_of(i)) << "frame " << i;
    }
}

TEST(FrameWriter, AFileThatCannotBeWrittenIsNamedAndEveryLaterCallFails) {
    testing::TempDir dir;
    {
        // Cannot be created: reported by the call that hands it over.
        FrameWriter writer;
        fs::create_directories(dir.path() / "frame-1.png");
        writer.write(dir.path() / "frame-0.png", solid(colour_of(0)));
        try {
            writer.write(dir.path() / "frame-1.png", solid(colour_of(1)));
            FAIL() << "no error";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find("frame-1.png: cannot be written: Is a directory"), std::string::npos)
                << e.what();
        }
        writer.finish();
        EXPECT_TRUE(load_png_file(dir.path() / "frame-0.png")) << "the frame before it is complete";
    }
    {
        // Created, but the bytes do not go in (a full disk): reported by a later call.
        FrameWriter writer;
        fs::create_symlink("/dev/full", dir.path() / "full.png");
        writer.write(dir.path() / "full.png", solid(colour_of(2)));
        EXPECT_THROW(
            {
                try {
                    writer.finish();
                } catch (const std::runtime_error& e) {
                    EXPECT_NE(std::string(e.what()).find("full.png: cannot be written: No space left on device"),
                              std::string::npos)
                        << e.what();
                    throw;
                }
            },
            std::runtime_error);
        EXPECT_THROW(writer.write(dir.path() / "after.png", solid(colour_of(3))), std::runtime_error);
    }
}

}  // namespace
}  // namespace lbar::sim

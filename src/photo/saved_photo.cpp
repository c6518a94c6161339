/*
 * Captures the middle of the screen at the end of a frame and keeps one picture as a PNG in the
 * app data folder. A capture hands its texture to a callback, which may pass it to SaveImage;
 * later reads decode the file and cache the result.
 */
#include "photo/saved_photo.h"

#include "platform/app_data.h"
#include "platform/component.h"
#include "platform/engine.h"
#include "platform/png.h"

namespace lbar::photo {

std::string SavedPhoto::SavedFilePath(const Engine& engine) {
    // Joined without a separator, so the name must bring its own leading slash. Whoever changes
    // imageFileName must also reset the cached path.
    if (!_savedFilePath) _savedFilePath = engine.app_data().root().string() + imageFileName;
    return *_savedFilePath;
}

void SavedPhoto::SaveImage(Engine& engine, const Texture& snapshot) {
    SavedFilePath(engine);
    const auto png = encode_png(snapshot);
    engine.app_data().write_file(imageFileName, png);
    // Dropped after the write, so the next GetSavedImage reads the new file.
    _savedImage.reset();
}

std::shared_ptr<const Texture> SavedPhoto::LoadImage(Engine& engine) {
    SavedFilePath(engine);
    auto bytes = engine.app_data().read_file(imageFileName);
    if (!bytes) return nullptr;
    std::string why;
    auto tex = decode_png(*bytes, &why);
    // A missing file is a normal empty result, but a file that can't be decoded throws with its
    // path and the reason.
    if (!tex) throw std::runtime_error(SavedFilePath(engine) + ": " + why);
    return std::make_shared<const Texture>(std::move(*tex));
}

std::shared_ptr<const Texture> SavedPhoto::GetSavedImage(Engine& engine) {
    // A missing file leaves the cache empty, so the next request tries the disk again.
    if (!_savedImage) _savedImage = LoadImage(engine);
    return _savedImage;
}

Routine capture_screen(Engine& engine, int width, int height, std::function<void(Texture)> done) {
    // Must come before the wait, so that this frame is drawn by the time the screen buffer is
    // read.
    engine.request_render();
    co_await EndOfFrame{};
    const Screen& screen = engine.device().screen();
    const int w = screen.width;
    const int h = screen.height;
    Texture snapshot(width, height, TextureFormat::RGB24);
    // On a 1080 x 1920 screen the offset is (1920 - 1080) / 2 = 420, which leaves equal bands
    // above and below the square.
    snapshot.read_pixels(engine.screen_buffer(), RectInt{0, (h - w) / 2, width - 1, height}, 0, 0);
    done(std::move(snapshot));
}

void start_requested_capture(Component& owner, bool& takephoto, std::function<void(Texture)> done) {
    if (!takephoto) return;
    takephoto = false;
    Engine& e = owner.engine();
    e.log().info("TAKE PHOTO");
    const int w = e.device().screen().width;
    owner.start_routine(capture_screen(e, w, w, std::move(done)));
}

}  // namespace lbar::photo

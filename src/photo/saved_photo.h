#pragma once
// The saved-photo file convention: a PNG in the app data folder named by a text that
// begins with "/", one file per name, replaced by each new photo; read back into a
// texture that is cached until the next save.
#include <memory>
#include <optional>
#include <string>

#include "platform/routine.h"
#include "platform/texture.h"

namespace lbar {
class Component;
class Engine;
}  // namespace lbar

namespace lbar::photo {

struct SavedPhoto {
    std::string imageFileName = "/release_best_image.png";
    std::optional<std::string> _savedFilePath;
    std::shared_ptr<const Texture> _savedImage;

    // The app data folder's path followed by the file name; built once.
    std::string SavedFilePath(const Engine& engine);
    // Writes the texture's PNG over the file and forgets the cached picture.
    void SaveImage(Engine& engine, const Texture& snapshot);
    // A new texture from the file, or none when there is no file.
    std::shared_ptr<const Texture> LoadImage(Engine& engine);
    // The cached picture, read from the file on the first request after a save.
    std::shared_ptr<const Texture> GetSavedImage(Engine& engine);
};

// The end-of-frame capture: the screen's central square, as wide as the screen,
// into a width x height RGB24 texture (the copied rectangle is one pixel narrower
// than the texture). Asks for the frame to be rendered.
Routine capture_screen(Engine& engine, int width, int height, std::function<void(Texture)> done);

// Takes up a capture asked for during the frame, once the frame's per-frame work is
// done: clears `takephoto`, logs "TAKE PHOTO" and starts the capture on `owner`, as
// wide as the screen; `done` gets the picture at the end of the frame. Several
// requests in one frame make one capture.
void start_requested_capture(Component& owner, bool& takephoto, std::function<void(Texture)> done);

}  // namespace lbar::photo

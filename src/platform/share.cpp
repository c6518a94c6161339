/*
 * Logs the share and passes it to the device, attaching the path only if it names a regular file.
 */
#include "platform/share.h"

#include <filesystem>
#include <system_error>

#include "platform/engine.h"

namespace lbar {

void share_photo(Engine& engine, std::string title, std::string text, const std::string& file_path) {
    std::error_code ec;
    // The error_code overload makes a failed lookup count as no file instead of throwing.
    const bool exists = !file_path.empty() && std::filesystem::is_regular_file(file_path, ec);
    engine.log().info("Share: \"" + title + "\" \"" + text + "\"" +
                      (exists ? " with " + file_path : std::string(" (no photo file)")));
    ShareRequest request{std::move(title), std::move(text), std::nullopt};
    if (exists) request.file = file_path;
    engine.device().share(request);
}

}  // namespace lbar

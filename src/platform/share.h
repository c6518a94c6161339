#pragma once
// Sharing a photo: the module composes a title and a text and hands them, with the
// photo file when there is one, to the device's share sheet.
#include <string>

namespace lbar {

class Engine;

// Hands title, text and the file at file_path (left out when no file is there, or the
// path is empty) to the device's share sheet, and writes
// `Share: "<title>" "<text>" with <path>` (or `(no photo file)`) to the log.
void share_photo(Engine& engine, std::string title, std::string text, const std::string& file_path);

}  // namespace lbar

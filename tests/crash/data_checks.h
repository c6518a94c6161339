#pragma once
// What a data folder must show after the module was stopped at any moment: a sound
// database, every reported set, whole photos, and a store the command line can list.
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/texture.h"

namespace lbar::crash {

// "ok" when SQLite's integrity check passes, else what it reports.
std::string integrity_check(const std::filesystem::path& db_file);

// The texts under keys starting with `prefix` in the last @settings probe line that
// was written whole to events.jsonl: sets that had returned by then. Empty when none.
std::map<std::string, std::string> last_reported_settings(const std::filesystem::path& events_file,
                                                          const std::string& prefix);

// `lbar prefs list --data DIR`: every entry's value as JSON text by key; none (and
// `why` says what happened) when the command fails or prints something else.
std::optional<std::map<std::string, std::string>> prefs_list(const std::filesystem::path& lbar,
                                                             const std::filesystem::path& data_dir,
                                                             const std::filesystem::path& scratch, std::string& why);

// The photos (*.png) of a data folder by file name.
std::vector<std::filesystem::path> photo_files(const std::filesystem::path& data_dir);

// The temporary files a kill may leave beside the files being written.
std::vector<std::filesystem::path> temp_files(const std::filesystem::path& data_dir);

bool same_pixels(const Texture& a, const Texture& b);

}  // namespace lbar::crash

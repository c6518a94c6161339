#pragma once
// `lbar prefs list|get|set|delete`: reads and edits the settings store of an app data
// folder (<data_dir>/settings.db) from the command line. Each function writes its
// result to out and its messages to err, and returns the exit status: 0 done,
// 1 a data problem (missing folder, key or file, unreadable database), 2 a usage or
// value problem (unknown type, a value that does not parse as its type).
#include <filesystem>
#include <iosfwd>
#include <string_view>

namespace lbar {

std::filesystem::path settings_file(const std::filesystem::path& data_dir);

// Every entry as a JSON object, key -> {"type": "int"|"float"|"text", "value": v},
// sorted by key, indented by 2.
int prefs_list(const std::filesystem::path& data_dir, std::ostream& out, std::ostream& err);
// The value alone on one line.
int prefs_get(const std::filesystem::path& data_dir, std::string_view key, std::ostream& out,
              std::ostream& err);
// type is "int", "float" or "text"; the value must parse fully as that type. Creates
// the data folder when missing; prints nothing on success.
int prefs_set(const std::filesystem::path& data_dir, std::string_view key, std::string_view type,
              std::string_view value, std::ostream& out, std::ostream& err);
int prefs_delete(const std::filesystem::path& data_dir, std::string_view key, std::ostream& out,
                 std::ostream& err);

}  // namespace lbar

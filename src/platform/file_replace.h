#pragma once
// Whole-file replacement: the bytes go to a new file beside the target, which is
// flushed and then renamed over it, so a crash leaves the old file or the new one,
// never part of one, and a write that fails leaves the old file as it was. The new file
// is named ".<name>.tmp-<pid>-<n>" until the rename.
#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

namespace lbar {

// "cannot write <file>: <the system's reason>" ("No space left on device", ...).
class FileWriteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Whether the new file and its name are on the disk when the call returns, or only
// replaced whole: readers see the old file or the new one either way, but a power loss
// may undo an unsynced replacement. Files a run makes again each time need no syncs;
// the user's own (photos, settings) do.
enum class Durability { Synced, Atomic };

// Replaces `name` (one path component) in the folder open as `dir_fd`. The rename takes
// the place of whatever stands at the name without following it. `shown` names the file
// in errors.
void replace_file_in(int dir_fd, const std::string& name, std::span<const std::uint8_t> bytes,
                     const std::filesystem::path& shown, Durability durability = Durability::Synced);

// Replaces the file at that path; its folder must exist.
void replace_file(const std::filesystem::path& file, std::span<const std::uint8_t> bytes,
                  Durability durability = Durability::Synced);
void replace_file(const std::filesystem::path& file, std::string_view text, Durability durability = Durability::Synced);

// What a file name of the temporary form says: the target's name and the writer's pid.
struct TemporaryFileName {
    std::string target;
    pid_t pid = 0;
};
std::optional<TemporaryFileName> parse_temporary_file_name(std::string_view file_name);

// A writer killed between its write and its rename leaves its temporary file behind.
// Removes the regular files of exactly that form in the folder (and in its sub folders,
// without following links, when `recursive`) whose writer is gone, or that are older
// than any write takes, should their pid now be another process's. Files of a live
// writer and any other name are left alone. Returns how many went.
inline constexpr std::int64_t kStaleTemporaryAgeSeconds = 3600;
int remove_stale_temporary_files(const std::filesystem::path& folder, bool recursive);

}  // namespace lbar

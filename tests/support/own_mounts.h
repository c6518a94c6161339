#pragma once
// Disks as a user may have them, made for one test: a small one that fills up, a
// read-only one. Each is mounted in a child process with a mount namespace of its own,
// so no one else sees it and it goes with the child.
#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace lbar::testing {

// Runs `body` in a child process after `mounts` ran there, and returns the text body
// returned (a thrown exception's message prefixed "exception: "). Absent when this
// machine gives a test no mount namespace, or the mounts fail there: the test then skips.
std::optional<std::string> with_own_mounts(const std::function<void()>& mounts,
                                           const std::function<std::string()>& body);

// For `mounts`: each throws std::system_error when it cannot.
void mount_tmpfs(const std::filesystem::path& dir, std::size_t bytes);
void mount_read_only(const std::filesystem::path& dir);  // the folder, as it is, read-only

}  // namespace lbar::testing

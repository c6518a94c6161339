#pragma once
// Where the code of this module was loaded from, so that files installed beside it are
// found wherever the installed tree was put.
#include <filesystem>
#include <optional>

namespace lbar {

// The file that holds this code, with links resolved: the shared library when a host
// loaded the module as one, else the executable. None when the system cannot say.
std::optional<std::filesystem::path> own_binary_path();

}  // namespace lbar

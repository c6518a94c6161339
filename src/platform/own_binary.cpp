#include "platform/own_binary.h"

#include <system_error>

#if defined(__linux__)
#include <dlfcn.h>
#include <link.h>
#endif

namespace lbar {

namespace fs = std::filesystem;

std::optional<fs::path> own_binary_path() {
    std::error_code ec;
#if defined(__linux__)
    Dl_info info{};
    link_map* map = nullptr;
    // The loader names a shared library by the file it opened, but the executable only
    // by argv[0]; the executable's entry has no name of its own, and the kernel knows
    // its file.
    if (dladdr1(reinterpret_cast<const void*>(&own_binary_path), &info, reinterpret_cast<void**>(&map),
                RTLD_DL_LINKMAP) != 0 &&
        map != nullptr && map->l_name != nullptr && map->l_name[0] != '\0') {
        const fs::path library = fs::canonical(map->l_name, ec);
        if (!ec) return library;
    }
    const fs::path exe = fs::canonical("/proc/self/exe", ec);
    if (!ec) return exe;
#endif
    return std::nullopt;
}

}  // namespace lbar

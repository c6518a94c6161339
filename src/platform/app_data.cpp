#include "platform/app_data.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>
#include <string>
#include <system_error>
#include <utility>

#include "platform/file_replace.h"
#include "platform/unique_fd.h"

namespace lbar {
namespace {

namespace fs = std::filesystem;

std::string errno_text(int e) { return std::error_code(e, std::generic_category()).message(); }

// What a walk down the folders of a name does when something is not as it should be.
struct Walk {
    const char* verb;  // "write", "read"
    fs::path target;

    [[noreturn]] void fail(const std::string& why) const {
        const std::string text = std::string("cannot ") + verb + " " + target.string() + ": " + why;
        if (std::string_view(verb) == "write") throw FileWriteError(text);
        throw std::runtime_error(text);
    }
    [[noreturn]] void link(const fs::path& at) const {
        fail(at.string() + " is a symbolic link, and the app data folder's files stay inside it");
    }
};

bool is_link_at(int dir_fd, const std::string& name) {
    struct stat st{};
    return ::fstatat(dir_fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode);
}

// The folder of a file, opened from the root down one name at a time without following
// a link: a link inside the app data folder could lead anywhere out of it. The root
// itself is the one the owner named, links and all. With `create` missing folders are
// made; without, a missing one gives an empty descriptor.
UniqueFd open_folders(const fs::path& root, const fs::path& rel, bool create, const Walk& walk) {
    if (create) {
        std::error_code ec;
        fs::create_directories(root, ec);
        if (ec) walk.fail("cannot create the folder " + root.string() + ": " + ec.message());
    }
    UniqueFd dir(::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dir) {
        if (!create && errno == ENOENT) return {};
        walk.fail("cannot open the folder " + root.string() + ": " + errno_text(errno));
    }
    fs::path at = root;
    for (const auto& part : rel.parent_path()) {
        const std::string name = part.string();
        at /= part;
        if (create && ::mkdirat(dir.get(), name.c_str(), 0777) != 0 && errno != EEXIST)
            walk.fail("cannot create the folder " + at.string() + ": " + errno_text(errno));
        UniqueFd next(::openat(dir.get(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!next) {
            const int e = errno;
            if (is_link_at(dir.get(), name)) walk.link(at);
            // A file where a folder should be: no file by the name either.
            if (!create && (e == ENOENT || e == ENOTDIR)) return {};
            walk.fail("cannot open the folder " + at.string() + ": " + errno_text(e));
        }
        dir = std::move(next);
    }
    return dir;
}

}  // namespace

AppDataFolder::AppDataFolder(std::filesystem::path root) : root_(std::move(root)) {
    remove_stale_temporary_files(root_, true);
}

std::filesystem::path AppDataFolder::relative(std::string_view name) const {
    const std::string_view given = name;
    while (!name.empty() && name.front() == '/') name.remove_prefix(1);
    auto reject = [&](const char* why) -> std::invalid_argument {
        return std::invalid_argument("app data file name \"" + std::string(given) + "\" " + why);
    };
    if (name.empty()) throw reject("names no file");
    if (name.find('\0') != std::string_view::npos) throw reject("holds a NUL character");

    const std::filesystem::path rel(name);
    if (rel.is_absolute() || rel.has_root_name() || rel.has_root_directory()) {
        throw reject("is not inside the app data folder");
    }
    for (const auto& part : rel) {
        if (part == "..") throw reject("leaves the app data folder");
    }
    const auto last = rel.filename();
    if (last.empty() || last == ".") throw reject("names a folder, not a file");
    return rel.lexically_normal();
}

std::filesystem::path AppDataFolder::resolve(std::string_view name) const { return root_ / relative(name); }

void AppDataFolder::write_file(std::string_view name, std::span<const std::uint8_t> bytes) {
    const auto rel = relative(name);
    const auto target = root_ / rel;
    const Walk walk{"write", target};
    const UniqueFd dir = open_folders(root_, rel, true, walk);
    const std::string file = rel.filename().string();
    // The rename would replace a link rather than follow it; a link here is still a
    // sign that something wants the file elsewhere, so it is refused, not removed.
    if (is_link_at(dir.get(), file)) walk.link(target);
    replace_file_in(dir.get(), file, bytes, target);
    if (listener_) listener_(name, target, bytes);
}

void AppDataFolder::write_text(std::string_view name, std::string_view text) {
    write_file(name, std::span<const std::uint8_t>(
                         reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

std::optional<std::vector<std::uint8_t>> AppDataFolder::read_file(std::string_view name) const {
    const auto rel = relative(name);
    const auto target = root_ / rel;
    const Walk walk{"read", target};
    const UniqueFd dir = open_folders(root_, rel, false, walk);
    if (!dir) return std::nullopt;
    const std::string file = rel.filename().string();
    // O_NONBLOCK: a FIFO at the name is no file of ours and must not hold the read up.
    const UniqueFd fd(::openat(dir.get(), file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!fd) {
        const int e = errno;
        if (is_link_at(dir.get(), file)) walk.link(target);
        if (e == ENOENT || e == EISDIR) return std::nullopt;
        walk.fail(errno_text(e));
    }
    struct stat st{};
    if (::fstat(fd.get(), &st) != 0) walk.fail(errno_text(errno));
    if (!S_ISREG(st.st_mode)) return std::nullopt;

    std::vector<std::uint8_t> data(static_cast<std::size_t>(st.st_size));
    std::size_t got = 0;
    while (got < data.size()) {
        const ssize_t n = ::read(fd.get(), data.data() + got, data.size() - got);
        if (n < 0) {
            if (errno == EINTR) continue;
            walk.fail(errno_text(errno));
        }
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    data.resize(got);
    return data;
}

bool AppDataFolder::exists(std::string_view name) const {
    const auto rel = relative(name);
    try {
        const UniqueFd dir = open_folders(root_, rel, false, Walk{"read", root_ / rel});
        struct stat st{};
        return dir && ::fstatat(dir.get(), rel.filename().c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
               S_ISREG(st.st_mode);
    } catch (const std::runtime_error&) {
        return false;  // behind a link or unreadable: not a file of ours
    }
}

}  // namespace lbar

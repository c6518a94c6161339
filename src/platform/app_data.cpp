/*
 * Maps names to paths inside one folder and reads and writes whole files there. resolve() is the
 * gate that write_file, read_file and exists pass each name through before they touch the disk. A
 * write goes to a temporary file beside the target, is flushed and closed, and then renamed over
 * the target; TempFile undoes the unfinished part when a step throws. The write listener is called
 * last, once the new file is in place.
 */
#include "platform/app_data.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <stdexcept>
#include <string>
#include <system_error>
#include <utility>

namespace lbar {
namespace {

std::string errno_text(int e) { return std::error_code(e, std::generic_category()).message(); }

// Names the target, the file the caller asked for, even when the step that failed was on the
// temporary one.
[[noreturn]] void write_error(const std::filesystem::path& file, const std::string& what) {
    throw std::runtime_error("cannot write " + file.string() + ": " + what);
}

// Closes the descriptor and removes the temporary file unless the write got as far as
// the rename.
class TempFile {
public:
    TempFile(int fd, std::filesystem::path path) : fd_(fd), path_(std::move(path)) {}
    // Runs on each way out of write_file, including exceptions. The descriptor is -1 after
    // close(), so it is not closed twice, which could hit a number the system has since given to
    // another file.
    ~TempFile() {
        if (fd_ >= 0) ::close(fd_);
        if (!renamed_) ::unlink(path_.c_str());
    }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    int fd() const { return fd_; }
    const std::filesystem::path& path() const { return path_; }
    // Closing reports the last write errors on some file systems, so it is checked.
    int close() {
        // The descriptor is forgotten whether or not this succeeds, so the destructor does not try
        // again.
        const int rc = ::close(fd_);
        fd_ = -1;
        return rc;
    }
    // After the rename the temporary name is free and another writer may already have taken it, so
    // the destructor must no longer unlink it.
    void mark_renamed() { renamed_ = true; }

private:
    int fd_;
    std::filesystem::path path_;
    bool renamed_ = false;
};

// A new file beside the target, under a name no other writer uses: the process id
// keeps processes apart, O_EXCL keeps writers within one process apart.
TempFile create_temp_beside(const std::filesystem::path& target) {
    // For best.png and process 42 the first try is ".best.png.tmp-42-0". It lies in the target's
    // own folder because rename cannot move a file between file systems.
    const std::string base = "." + target.filename().string() + ".tmp-" +
                             std::to_string(::getpid()) + "-";
    for (int n = 0; n < 1000; ++n) {
        auto candidate = target.parent_path() / (base + std::to_string(n));
        const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) return TempFile(fd, std::move(candidate));
        // A name already taken only moves the loop on to the next number. Another error, such as a
        // missing permission, would most likely repeat for each name, so it ends the search at
        // once.
        if (errno != EEXIST) {
            write_error(target, "cannot create " + candidate.string() + ": " + errno_text(errno));
        }
    }
    write_error(target, "no free temporary name beside it");
}

// Makes the rename itself durable. Best effort: the new file is already complete.
void sync_folder(const std::filesystem::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

AppDataFolder::AppDataFolder(std::filesystem::path root) : root_(std::move(root)) {}

// Works on the text alone and does not ask whether the file exists. "//photos/./a.png" becomes
// photos/a.png under the root.
std::filesystem::path AppDataFolder::resolve(std::string_view name) const {
    const std::string_view given = name;
    while (!name.empty() && name.front() == '/') name.remove_prefix(1);
    auto reject = [&](const char* why) -> std::invalid_argument {
        return std::invalid_argument("app data file name \"" + std::string(given) + "\" " + why);
    };
    if (name.empty()) throw reject("names no file");
    // System calls take the path as a C string and would stop at the NUL, opening a different name
    // from the one given.
    if (name.find('\0') != std::string_view::npos) throw reject("holds a NUL character");

    const std::filesystem::path rel(name);
    // Joining an absolute path with / would discard root_ altogether, so such a path must not
    // reach the last line.
    if (rel.is_absolute() || rel.has_root_name() || rel.has_root_directory()) {
        throw reject("is not inside the app data folder");
    }
    // Looks at the parts before they are normalised, so "a/../b.png" is refused although it would
    // end up inside the folder. A name like "a..b" passes, since only a whole part counts.
    for (const auto& part : rel) {
        if (part == "..") throw reject("leaves the app data folder");
    }
    // "photos/" has an empty last part and "photos/." has a dot; both mean a folder.
    const auto last = rel.filename();
    if (last.empty() || last == ".") throw reject("names a folder, not a file");
    return root_ / rel.lexically_normal();
}

void AppDataFolder::write_file(std::string_view name, std::span<const std::uint8_t> bytes) {
    const auto target = resolve(name);
    std::error_code ec;
    std::filesystem::create_directories(target.parent_path(), ec);
    if (ec) write_error(target, "cannot create the folder " + target.parent_path().string() +
                                    ": " + ec.message());

    TempFile tmp = create_temp_beside(target);
    const auto* p = bytes.data();
    std::size_t left = bytes.size();
    // write may take fewer bytes than asked: if 4096 of 10000 go through, p moves on by 4096 and
    // 5904 are left. A signal before anything was written gives EINTR and the same piece is tried
    // again. Empty input skips the loop and produces an empty file.
    while (left > 0) {
        const ssize_t n = ::write(tmp.fd(), p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            write_error(target, errno_text(errno));
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    // The data must be on disk before the rename makes it the file; otherwise a crash
    // could leave the new name pointing at a short or empty file.
    if (::fsync(tmp.fd()) != 0) write_error(target, "cannot flush: " + errno_text(errno));
    if (tmp.close() != 0) write_error(target, "cannot close: " + errno_text(errno));
    // Replaces an existing target in one step, so a reader opening the name gets either the old
    // file or the new one.
    if (::rename(tmp.path().c_str(), target.c_str()) != 0) {
        write_error(target, "cannot replace it: " + errno_text(errno));
    }
    tmp.mark_renamed();
    sync_folder(target.parent_path());
    // Comes after mark_renamed, so a listener that throws leaves the new file in place. It gets
    // the name as passed in, leading slashes included.
    if (listener_) listener_(name, target, bytes);
}

void AppDataFolder::write_text(std::string_view name, std::string_view text) {
    write_file(name, std::span<const std::uint8_t>(
                         reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

// A folder by that name, or a path that cannot be examined, counts as absent. A name resolve()
// refuses still throws std::invalid_argument.
std::optional<std::vector<std::uint8_t>> AppDataFolder::read_file(std::string_view name) const {
    const auto file = resolve(name);
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) return std::nullopt;

    // Opening at the end makes tellg give the size, so the buffer is allocated once; seekg then
    // returns to the start.
    std::ifstream in(file, std::ios::binary | std::ios::ate);
    if (!in) throw std::runtime_error("cannot read " + file.string() + ": cannot open it");
    const auto end = in.tellg();
    if (end < 0) throw std::runtime_error("cannot read " + file.string() + ": cannot size it");
    const auto size = static_cast<std::size_t>(end);
    std::vector<std::uint8_t> data(size);
    in.seekg(0);
    // Asks for exactly `size` bytes, so a file that has shrunk since it was sized fails the read
    // and throws instead of returning a tail of zeros.
    if (size > 0 && !in.read(reinterpret_cast<char*>(data.data()),
                             static_cast<std::streamsize>(size))) {
        throw std::runtime_error("cannot read " + file.string());
    }
    return data;
}

bool AppDataFolder::exists(std::string_view name) const {
    std::error_code ec;
    return std::filesystem::is_regular_file(resolve(name), ec);
}

}  // namespace lbar

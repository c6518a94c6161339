#include "platform/file_replace.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <ctime>
#include <limits>
#include <system_error>

#include "platform/unique_fd.h"

namespace lbar {
namespace {

std::string errno_text(int e) { return std::error_code(e, std::generic_category()).message(); }

[[noreturn]] void write_error(const std::filesystem::path& file, const std::string& why) {
    throw FileWriteError("cannot write " + file.string() + ": " + why);
}

constexpr std::string_view kTempMark = ".tmp-";

// The new file, removed again unless the write got as far as the rename.
class TempFile {
public:
    TempFile(int dir_fd, UniqueFd fd, std::string name) : dir_fd_(dir_fd), fd_(std::move(fd)), name_(std::move(name)) {}
    ~TempFile() {
        fd_.reset();
        if (!renamed_) ::unlinkat(dir_fd_, name_.c_str(), 0);
    }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    int fd() const { return fd_.get(); }
    int close() { return fd_.close(); }
    const std::string& name() const { return name_; }
    void mark_renamed() { renamed_ = true; }

private:
    int dir_fd_;
    UniqueFd fd_;
    std::string name_;
    bool renamed_ = false;
};

// A name no other writer uses: the process id keeps processes apart, O_EXCL keeps
// writers within one process apart. O_EXCL also never follows a link at the name.
TempFile create_temp_beside(int dir_fd, const std::string& target, const std::filesystem::path& shown) {
    const std::string base = "." + target + std::string(kTempMark) + std::to_string(::getpid()) + "-";
    for (int n = 0; n < 1000; ++n) {
        std::string candidate = base + std::to_string(n);
        UniqueFd fd(::openat(dir_fd, candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
        if (fd) return TempFile(dir_fd, std::move(fd), std::move(candidate));
        if (errno != EEXIST) write_error(shown, errno_text(errno));
    }
    write_error(shown, "no free temporary name beside it");
}

}  // namespace

void replace_file_in(int dir_fd, const std::string& name, std::span<const std::uint8_t> bytes,
                     const std::filesystem::path& shown, Durability durability) {
    TempFile tmp = create_temp_beside(dir_fd, name, shown);
    const auto* p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(tmp.fd(), p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            write_error(shown, errno_text(errno));
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    // A synced file has its data on disk before the rename makes it the file; otherwise
    // a power loss could leave the new name pointing at a short or empty file. A full
    // disk may show only here or at the close.
    if (durability == Durability::Synced && ::fsync(tmp.fd()) != 0) write_error(shown, errno_text(errno));
    if (tmp.close() != 0) write_error(shown, errno_text(errno));
    if (::renameat(dir_fd, tmp.name().c_str(), dir_fd, name.c_str()) != 0) write_error(shown, errno_text(errno));
    tmp.mark_renamed();
    // Makes the rename itself durable. Best effort: the new file is already complete.
    if (durability == Durability::Synced) ::fsync(dir_fd);
}

void replace_file(const std::filesystem::path& file, std::span<const std::uint8_t> bytes, Durability durability) {
    const auto folder = file.parent_path().empty() ? std::filesystem::path(".") : file.parent_path();
    const UniqueFd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dir) write_error(file, errno_text(errno));
    replace_file_in(dir.get(), file.filename().string(), bytes, file, durability);
}

void replace_file(const std::filesystem::path& file, std::string_view text, Durability durability) {
    replace_file(file, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()), durability);
}

std::optional<TemporaryFileName> parse_temporary_file_name(std::string_view s) {
    // .<target>.tmp-<pid>-<n>, every number plain decimal digits.
    const auto digits = [](std::string_view d) {
        return !d.empty() && d.find_first_not_of("0123456789") == std::string_view::npos;
    };
    if (s.size() < 2 || s.front() != '.') return std::nullopt;
    const auto dash = s.rfind('-');
    if (dash == std::string_view::npos || !digits(s.substr(dash + 1))) return std::nullopt;
    const auto mark = s.rfind(kTempMark, dash);
    if (mark == std::string_view::npos || mark < 2 || mark + kTempMark.size() >= dash) return std::nullopt;
    const auto pid_text = s.substr(mark + kTempMark.size(), dash - mark - kTempMark.size());
    if (!digits(pid_text)) return std::nullopt;
    long long pid = 0;
    const auto [end, ec] = std::from_chars(pid_text.data(), pid_text.data() + pid_text.size(), pid);
    if (ec != std::errc() || pid <= 0 || pid > std::numeric_limits<pid_t>::max()) return std::nullopt;
    return TemporaryFileName{std::string(s.substr(1, mark - 1)), static_cast<pid_t>(pid)};
}

namespace {

bool process_alive(pid_t pid) {
    // EPERM: there is a process, of another user.
    return ::kill(pid, 0) == 0 || errno == EPERM;
}

bool remove_if_stale(const std::filesystem::path& file) {
    const auto temp = parse_temporary_file_name(file.filename().string());
    if (!temp) return false;
    struct stat st{};
    if (::lstat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    const bool old = std::time(nullptr) - st.st_mtime > kStaleTemporaryAgeSeconds;
    // Our own pid: a writer of this process may be at work on it right now.
    const bool gone = temp->pid != ::getpid() && !process_alive(temp->pid);
    return (gone || old) && ::unlink(file.c_str()) == 0;
}

}  // namespace

int remove_stale_temporary_files(const std::filesystem::path& folder, bool recursive) {
    namespace fs = std::filesystem;
    int removed = 0;
    std::error_code ec;
    // Neither iterator follows a link to a folder.
    if (recursive) {
        for (auto it = fs::recursive_directory_iterator(folder, fs::directory_options::skip_permission_denied, ec);
             !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
            removed += remove_if_stale(it->path());
    } else {
        for (auto it = fs::directory_iterator(folder, ec); !ec && it != fs::directory_iterator(); it.increment(ec))
            removed += remove_if_stale(it->path());
    }
    return removed;
}

}  // namespace lbar

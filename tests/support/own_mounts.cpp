/*
 * Forks a child that detaches into its own mount namespace, runs the mounts and then the body
 * there, and sends the body's text back through a pipe. The parent reads until end of file, reaps
 * the child and turns the bytes into an optional. The two mount helpers are meant to be called
 * from the mounts callback, since elsewhere they would act on the caller's own namespace. Changes
 * the body makes to variables stay in the child; only the returned text crosses over.
 */
#include "support/own_mounts.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <system_error>

namespace lbar::testing {
namespace {

void write_whole(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        done += static_cast<std::size_t>(n);
    }
}

// A mount namespace of the calling (single-threaded) process's own; as another user
// than root, inside a user namespace that maps that user to root.
bool enter_own_namespace() {
    // Read before unshare: in a new user namespace without a map these calls return the overflow
    // id instead.
    const uid_t uid = ::geteuid();
    const gid_t gid = ::getegid();
    if (uid == 0) {
        if (::unshare(CLONE_NEWNS) != 0) return false;
    } else {
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return false;
        // The kernel refuses an unprivileged gid_map write until setgroups is denied, so this
        // comes first.
        std::ofstream("/proc/self/setgroups") << "deny";
        // Inside id, outside id, count: for uid 1000 the line is "0 1000 1".
        std::ofstream("/proc/self/uid_map") << "0 " << uid << " 1";
        std::ofstream("/proc/self/gid_map") << "0 " << gid << " 1";
    }
    // Nothing mounted here may reach the namespace it came from.
    return ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}

}  // namespace

std::optional<std::string> with_own_mounts(const std::function<void()>& mounts,
                                           const std::function<std::string()>& body) {
    int pipe_fds[2];
    if (::pipe2(pipe_fds, O_CLOEXEC) != 0) return std::nullopt;
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(pipe_fds[0]);
        ::close(pipe_fds[1]);
        return std::nullopt;
    }
    if (child == 0) {
        ::close(pipe_fds[0]);
        // The first byte says whether the mounts were made.
        if (!enter_own_namespace()) ::_exit(0);
        try {
            mounts();
        } catch (const std::exception&) {
            ::_exit(0);
        }
        std::string result;
        try {
            result = body();
        } catch (const std::exception& e) {
            result = std::string("exception: ") + e.what();
        }
        // The plus sign keeps an empty result, sent as "+", distinct from a child that left
        // without writing.
        write_whole(pipe_fds[1], "+" + result);
        ::_exit(0);
    }
    ::close(pipe_fds[1]);
    // Drained before waitpid, as a child with more text than the pipe holds blocks until someone
    // reads.
    std::string got;
    char buf[4096];
    for (;;) {
        const ssize_t n = ::read(pipe_fds[0], buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got.append(buf, static_cast<std::size_t>(n));
    }
    ::close(pipe_fds[0]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (got.empty() || got.front() != '+') return std::nullopt;
    return got.substr(1);
}

void mount_tmpfs(const std::filesystem::path& dir, std::size_t bytes) {
    const std::string options = "size=" + std::to_string(bytes);
    if (::mount("tmpfs", dir.c_str(), "tmpfs", 0, options.c_str()) != 0)
        throw std::system_error(errno, std::generic_category(), "mount tmpfs on " + dir.string());
}

void mount_read_only(const std::filesystem::path& dir) {
    // A plain bind ignores MS_RDONLY, so a second call remounts the new bind mount read-only.
    if (::mount(dir.c_str(), dir.c_str(), nullptr, MS_BIND, nullptr) != 0 ||
        ::mount(nullptr, dir.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) != 0)
        throw std::system_error(errno, std::generic_category(), "mount " + dir.string() + " read-only");
}

}  // namespace lbar::testing

#include "platform/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

#include "platform/unique_fd.h"

namespace lbar {
namespace {

std::string errno_text(int e) { return std::error_code(e, std::generic_category()).message(); }

}  // namespace

std::string read_input_file(const std::filesystem::path& file, std::uint64_t max_bytes, const std::string& what) {
    const std::string name = file.string();
    auto fail = [&](const std::string& why) { return InputFileError(name + why); };
    auto too_large = [&] {
        return fail(" is larger than " + (max_bytes % kMegabyte == 0 ? std::to_string(max_bytes / kMegabyte) + " MB"
                                                                     : std::to_string(max_bytes) + " bytes"));
    };
    // Looked at before it is opened: opening a FIFO waits for a writer.
    struct stat st{};
    if (::stat(file.c_str(), &st) != 0) {
        if (errno == ENOENT || errno == ENOTDIR) throw fail(": no such " + what);
        throw fail(": cannot read: " + errno_text(errno));
    }
    if (!S_ISREG(st.st_mode)) throw fail(" is not a regular file");

    // O_NONBLOCK: should something else have taken the name since, the open still
    // returns, and the check below refuses it.
    const UniqueFd fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (fd.get() < 0) throw fail(": cannot read: " + errno_text(errno));
    if (::fstat(fd.get(), &st) != 0) throw fail(": cannot read: " + errno_text(errno));
    if (!S_ISREG(st.st_mode)) throw fail(" is not a regular file");
    if (static_cast<std::uint64_t>(st.st_size) > max_bytes) throw too_large();

    std::string bytes;
    bytes.resize(static_cast<std::size_t>(st.st_size));
    std::size_t got = 0;
    for (;;) {
        // A file that grows while it is read is read to the cap and one byte past it.
        if (got == bytes.size()) {
            if (got > max_bytes) throw too_large();
            bytes.resize(std::min<std::uint64_t>(max_bytes + 1, got + 64 * 1024));
        }
        const ssize_t n = ::read(fd.get(), bytes.data() + got, bytes.size() - got);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw fail(": cannot read: " + errno_text(errno));
        }
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    if (got > max_bytes) throw too_large();
    bytes.resize(got);
    return bytes;
}

}  // namespace lbar

#pragma once
// Reading a whole input file named by a user without trusting what stands at the name:
// only a regular file is read (a device or a FIFO may give bytes for ever, or block for
// ever), and only up to a size the caller names, checked before anything is allocated.
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace lbar {

class InputFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

inline constexpr std::uint64_t kMegabyte = 1024 * 1024;

// The file's bytes. Throws InputFileError "<file>: no such <what>" when nothing is
// there, "<file> is not a regular file", "<file> is larger than N MB" (or "N bytes" for a cap
// that is no whole number of megabytes), or "<file>: cannot read: <the system's reason>".
std::string read_input_file(const std::filesystem::path& file, std::uint64_t max_bytes, const std::string& what);

}  // namespace lbar

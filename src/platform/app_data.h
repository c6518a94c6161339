#pragma once
// The app data folder: the files the module keeps between runs (photos, saved
// images), by the names module code gives them. Whole-file writes replace the old
// file atomically, so a crash leaves the old file or the new one, never part of one.
// Files stay inside the folder: no symbolic link below its root is followed, for a
// write or a read.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace lbar {

class AppDataFolder {
public:
    // Removes the temporary files a killed writer left in the folder (see
    // remove_stale_temporary_files); nothing else is touched until a write.
    explicit AppDataFolder(std::filesystem::path root);

    const std::filesystem::path& root() const { return root_; }

    // Writes the whole file, creating the folder (and any sub folder the name holds)
    // when missing. Throws FileWriteError (a std::runtime_error) naming the file and the
    // system's reason when it cannot, or when a sub folder or the file is a symbolic
    // link; the old file is then as it was.
    void write_file(std::string_view name, std::span<const std::uint8_t> bytes);
    void write_text(std::string_view name, std::string_view text);

    // The file's bytes; absent when there is no file by that name. Throws
    // std::runtime_error naming the file when it exists but cannot be read, or when the
    // way to it holds a symbolic link.
    std::optional<std::vector<std::uint8_t>> read_file(std::string_view name) const;
    // True when a regular file by that name exists, reached without a link.
    bool exists(std::string_view name) const;

    // The path of a name inside the folder. Leading slashes are dropped
    // ("/best.png" is best.png in the folder); a name that is empty, names no file, or
    // would leave the folder ("..", a root) throws std::invalid_argument.
    std::filesystem::path resolve(std::string_view name) const;

    // Told of every file written whole, after the write: the name as given, the
    // path and the bytes. A device has none; the simulator lists the photos with it.
    using WriteListener =
        std::function<void(std::string_view name, const std::filesystem::path& path, std::span<const std::uint8_t>)>;
    void set_write_listener(WriteListener listener) { listener_ = std::move(listener); }

private:
    std::filesystem::path relative(std::string_view name) const;

    std::filesystem::path root_;
    WriteListener listener_;
};

}  // namespace lbar

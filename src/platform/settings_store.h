#pragma once
// The per-device settings store: texts, integers and floats by key, in SQLite in the
// app data folder. Every set is committed before it returns; a key holds one type
// (setting a key with another type replaces it); missing keys read as absent.
// The file holds one table, entries(key TEXT PRIMARY KEY, type INTEGER, value), with
// type 0 int (value INTEGER), 1 float (REAL), 2 text (TEXT). One store object is used
// from one thread at a time; other processes may open the same file.
// An entry another program damaged (an unknown type, a value of another type than its
// own) reads as absent and is reported once to the warning sink; the others read on.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace lbar {

class SettingsError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct SettingsSnapshot;

class SettingsStore {
public:
    enum class Type { Int, Float, Text };
    using Entry = std::variant<std::int64_t, float, std::string>;  // index matches Type

    // Opens (creating if needed) the database file. Throws SettingsError naming the
    // file when it cannot be opened, is not a settings database, or it or one of
    // SQLite's side files beside it is a symbolic link.
    explicit SettingsStore(const std::filesystem::path& db_file);
    ~SettingsStore();
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    // Every entry of the database file as it is now, read without writing anything: no
    // file is made (not even SQLite's side files), the journal mode stays as it is, and
    // a read-only folder will do. An empty file holds no entries. Throws SettingsError
    // as the constructor does, and when there is no file.
    static SettingsSnapshot read_only(const std::filesystem::path& db_file);

    void set_int(std::string_view key, std::int64_t v);
    void set_float(std::string_view key, float v);
    void set_text(std::string_view key, std::string_view v);
    // Sets every (key, text) in order, all in one transaction: committed together when
    // this returns, or none of them when it throws. A repeated key takes its last text.
    void set_texts(std::span<const std::pair<std::string_view, std::string_view>> entries);

    // Absent when the key is missing, damaged or holds another type.
    std::optional<std::int64_t> get_int(std::string_view key) const;
    std::optional<float> get_float(std::string_view key) const;
    std::optional<std::string> get_text(std::string_view key) const;
    std::optional<Entry> get(std::string_view key) const;

    // True when get(key) has a value.
    bool has(std::string_view key) const;
    // Removes the entry, damaged or not; false when there was none.
    bool remove(std::string_view key);
    // Every entry that is not damaged, sorted by key.
    std::vector<std::pair<std::string, Entry>> all() const;

    // Starts copying what SQLite's log holds into the file itself, with the syncs that
    // make it last, on a connection and thread of its own; this store reads and writes
    // on meanwhile. Closing the store waits for it, and then has little left to do when
    // nothing was set since: a caller about to close the store starts this first, and
    // does other work while the disk syncs.
    void start_checkpoint();
    // Opens the connection start_checkpoint will use, so that it starts with the syncs.
    void ready_checkpoint();

    // Told of each damaged entry the first time it is read: "settings store FILE: the
    // entry "KEY" is damaged (WHAT)".
    using WarningSink = std::function<void(std::string_view)>;
    void set_warning_sink(WarningSink sink);

    const std::filesystem::path& file() const;

    static Type type_of(const Entry& e) { return static_cast<Type>(e.index()); }
    static const char* type_name(Type t);  // "int", "float", "text"

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

struct SettingsSnapshot {
    std::vector<std::pair<std::string, SettingsStore::Entry>> entries;  // sorted by key, damaged ones left out
    std::vector<std::pair<std::string, std::string>> damaged;          // key, the warning a store gives for it
};

}  // namespace lbar

#include "platform/settings_store.h"

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <limits>
#include <set>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>

namespace lbar {
namespace {

// The one table. `type` holds the Type index (0 int, 1 float, 2 text); `value` has no
// declared type so SQLite keeps each value in the storage class it was bound with.
constexpr const char* kCreateTable =
    "CREATE TABLE entries(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value)";

// What SQLite turns the values stored in a column into, by the column's declared type
// (its type affinity).
enum class Affinity { Integer, Text, None, Real, Numeric };

Affinity affinity_of(std::string_view declared) {
    std::string t(declared);
    for (char& c : t) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    const auto has = [&t](const char* part) { return t.find(part) != std::string::npos; };
    if (has("INT")) return Affinity::Integer;
    if (has("CHAR") || has("CLOB") || has("TEXT")) return Affinity::Text;
    if (has("BLOB") || t.empty()) return Affinity::None;
    if (has("REAL") || has("FLOA") || has("DOUB")) return Affinity::Real;
    return Affinity::Numeric;
}

struct DbCloser {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
struct StmtFinalizer {
    void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using DbHandle = std::unique_ptr<sqlite3, DbCloser>;
using Statement = std::unique_ptr<sqlite3_stmt, StmtFinalizer>;

// Returns a cached statement to its ready state however the use of it ended, so a
// failed step never leaves a read transaction open.
class StatementUse {
public:
    explicit StatementUse(sqlite3_stmt* s) : s_(s) {}
    ~StatementUse() {
        sqlite3_reset(s_);
        sqlite3_clear_bindings(s_);
    }
    StatementUse(const StatementUse&) = delete;
    StatementUse& operator=(const StatementUse&) = delete;
    sqlite3_stmt* get() const { return s_; }

private:
    sqlite3_stmt* s_;
};

// SQLite binds a null pointer as NULL, not as an empty text. No destructor is passed
// with the binds below: every bound view outlives the step that reads it.
const char* text_ptr(std::string_view s) { return s.data() ? s.data() : ""; }

std::string quoted(std::string_view key) {
    std::string s;
    s.reserve(key.size() + 2);
    s += '"';
    s += key;
    s += '"';
    return s;
}

// SQLite follows a link at the database's own name and writes wherever it leads; the
// store's files are kept where the store is, so a link is refused. (At the names of its
// side files SQLite refuses one itself, with a less telling message.)
void refuse_links(const std::filesystem::path& db_file) {
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
        const std::filesystem::path f = db_file.string() + suffix;
        std::error_code ec;
        if (std::filesystem::is_symlink(f, ec)) {
            throw SettingsError("settings store " + db_file.string() + ": " + f.string() +
                                " is a symbolic link, and the store's files stay in its folder; it "
                                "was left as it is");
        }
    }
}

// A file name as an SQLite URI's path: every byte but the plainest escaped.
std::string uri_path(const std::string& path) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : path) {
        const auto u = static_cast<unsigned char>(c);
        if ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || c == '/' || c == '-' ||
            c == '_' || c == '.' || c == '~') {
            out += c;
        } else {
            out += '%';
            out += hex[u >> 4];
            out += hex[u & 15];
        }
    }
    return out;
}

// What shows whether a writer touched the store: the file itself, and whether a log
// (WAL, or the rollback journal of another program's writer) stands beside it.
struct FileState {
    bool exists = false;
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    timespec mtime{};
    timespec ctime{};
    bool has_log = false;

    static FileState of(const std::filesystem::path& db_file) {
        FileState f;
        struct stat st{};
        if (::stat(db_file.c_str(), &st) == 0) {
            f = {true, st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim, false};
        }
        for (const char* suffix : {"-wal", "-journal"}) {
            const std::string log = db_file.string() + suffix;
            f.has_log = f.has_log || ::lstat(log.c_str(), &st) == 0;
        }
        return f;
    }
    bool operator==(const FileState& o) const {
        const auto same = [](const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; };
        return exists == o.exists && dev == o.dev && ino == o.ino && size == o.size && same(mtime, o.mtime) &&
               same(ctime, o.ctime) && has_log == o.has_log;
    }
};

}  // namespace

struct SettingsStore::Impl {
    std::filesystem::path file;
    // Declared before the statements, so it is closed after them: closing the last
    // connection checkpoints the WAL and removes its side files.
    DbHandle db;
    Statement put;
    Statement fetch;
    Statement erase;
    Statement list;
    std::function<void(std::string_view key, const std::string& text)> on_damage;
    // Keys whose damage was reported: a module may read a key every frame, and one line
    // says it. A set or a remove of the key forgets it.
    mutable std::set<std::string, std::less<>> reported;
    // The connection start_checkpoint uses, opened ahead by ready_checkpoint. Closed
    // before the store's own, as it is not the one to fold the WAL in.
    DbHandle checkpointer;
    // Last, so it is joined first: its connection must be gone before the store's own
    // closes, or that close would leave the WAL and its index behind.
    std::jthread checkpointing;

    [[noreturn]] void fail(const std::string& what) const {
        if ((sqlite3_errcode(db.get()) & 0xff) == SQLITE_NOTADB) {
            throw SettingsError("settings store " + file.string() +
                                ": the file is not a SQLite database; it was left as it is");
        }
        // SQLite's own words ("database or disk is full") do not say what the system
        // refused; its errno does ("No space left on device", "Read-only file system").
        // SQLite clears its errno for a full disk, which it tells apart itself (the store
        // sets no page limit, the other cause of SQLITE_FULL).
        // Only for errors of the disk: the errno of another kind of error may be stale.
        std::string why = sqlite3_errmsg(db.get());
        const int code = sqlite3_errcode(db.get()) & 0xff;
        int e = 0;
        if (code == SQLITE_IOERR || code == SQLITE_CANTOPEN || code == SQLITE_READONLY) e = sqlite3_system_errno(db.get());
        if (code == SQLITE_FULL) e = ENOSPC;
        if (e != 0) why += " (" + std::error_code(e, std::generic_category()).message() + ")";
        throw SettingsError("settings store " + file.string() + ": " + what + ": " + why);
    }

    Statement prepare(const char* sql) {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v3(db.get(), sql, -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr) !=
            SQLITE_OK) {
            fail(std::string("cannot prepare \"") + sql + "\"");
        }
        return Statement(s);
    }

    void exec(const char* sql, const char* what) {
        if (sqlite3_exec(db.get(), sql, nullptr, nullptr, nullptr) != SQLITE_OK) fail(what);
    }

    void bind_key(sqlite3_stmt* s, std::string_view key) {
        if (sqlite3_bind_text64(s, 1, text_ptr(key), key.size(), nullptr, SQLITE_UTF8) !=
            SQLITE_OK) {
            fail("cannot use key " + quoted(key));
        }
    }

    // Runs a statement that returns no rows; it is committed when this returns, as no
    // explicit transaction is left open beyond the set_texts call that opened it.
    void run(sqlite3_stmt* s, std::string_view key, const char* what) {
        if (sqlite3_step(s) != SQLITE_DONE) fail(std::string(what) + " " + quoted(key));
    }

    void open(const std::string& name, int flags);
    // False for an empty file in a read-only open, which holds no table yet.
    bool check_shape(bool may_create);
    // The entry of the row, or absent (reported once) when it is damaged.
    std::optional<Entry> read_entry(sqlite3_stmt* s, int type_col, int value_col, std::string_view key) const;
    void report_damage(std::string_view key, const std::string& what) const;
    // The file checked whole; an index that no longer matches its table is built again.
    void check_sound();
    std::string integrity_problems();
    void put_entry(std::string_view key, Type t, const auto& bind_value);
};

void SettingsStore::Impl::open(const std::string& name, int flags) {
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(name.c_str(), &raw, flags, nullptr);
    db.reset(raw);  // closed on every path, even when the open failed
    if (rc != SQLITE_OK) {
        throw SettingsError("settings store " + file.string() + ": cannot open: " +
                            (raw ? sqlite3_errmsg(raw) : sqlite3_errstr(rc)));
    }
    sqlite3_extended_result_codes(raw, 1);
    // Another process (the command line tool beside a run) may hold the lock briefly.
    sqlite3_busy_timeout(raw, 2000);
}

bool SettingsStore::Impl::check_shape(bool may_create) {
    // The first read of the file is where SQLite finds out whether it is a database at
    // all; nothing has been written to it yet, so a foreign file is left as it was.
    Statement objects = prepare("SELECT type, name FROM sqlite_master");
    bool any_object = false;
    bool has_table = false;
    for (;;) {
        const int rc = sqlite3_step(objects.get());
        if (rc == SQLITE_DONE) break;
        if (rc != SQLITE_ROW) fail("cannot read the database");
        any_object = true;
        const auto* kind = reinterpret_cast<const char*>(sqlite3_column_text(objects.get(), 0));
        const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(objects.get(), 1));
        if (kind && name && std::string_view(kind) == "table" &&
            sqlite3_stricmp(name, "entries") == 0) {
            has_table = true;
        }
    }
    objects.reset();

    // Texts and keys are kept as the bytes given only in a UTF-8 database: one in
    // UTF-16 turns whatever is not UTF-8 into other characters.
    Statement encoding = prepare("PRAGMA encoding");
    if (sqlite3_step(encoding.get()) != SQLITE_ROW) fail("cannot read the database's text encoding");
    const auto* named = reinterpret_cast<const char*>(sqlite3_column_text(encoding.get(), 0));
    const std::string text_encoding = named ? named : "";
    if (text_encoding != "UTF-8") {
        throw SettingsError("settings store " + file.string() + ": the file is a SQLite database in " +
                            text_encoding + ", not UTF-8; it was left as it is");
    }
    encoding.reset();

    if (!any_object) {
        if (may_create) exec(kCreateTable, "cannot create the entries table");
        return may_create;
    }
    if (!has_table) {
        throw SettingsError("settings store " + file.string() +
                            ": the file is a SQLite database but holds no entries table; it "
                            "was left as it is");
    }

    // Expect exactly key (the primary key), type, value, in that order, declared so that
    // they keep what is set as it was set: a column of another affinity turns a type
    // into a decimal, a number into a text or a text into a number, and the entry reads
    // back as damaged.
    Statement info = prepare("SELECT name, pk, type FROM pragma_table_info('entries')");
    static constexpr const char* expected[] = {"key", "type", "value"};
    static constexpr Affinity affinities[] = {Affinity::Text, Affinity::Integer, Affinity::None};
    std::size_t n = 0;
    bool ok = true;
    for (;;) {
        const int rc = sqlite3_step(info.get());
        if (rc == SQLITE_DONE) break;
        if (rc != SQLITE_ROW) fail("cannot read the entries table's columns");
        const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(info.get(), 0));
        const int pk = sqlite3_column_int(info.get(), 1);
        const auto* declared = reinterpret_cast<const char*>(sqlite3_column_text(info.get(), 2));
        if (n >= 3 || !name || sqlite3_stricmp(name, expected[n]) != 0 || pk != (n == 0 ? 1 : 0) ||
            affinity_of(declared ? declared : "") != affinities[n]) {
            ok = false;
        }
        ++n;
    }
    if (!ok || n != 3) {
        throw SettingsError("settings store " + file.string() +
                            ": the entries table has the wrong columns (expected key as the "
                            "primary key, type, value, declared as text, integer and no type); "
                            "it was left as it is");
    }
    return true;
}

std::string SettingsStore::Impl::integrity_problems() {
    Statement check = prepare("PRAGMA integrity_check(8)");
    std::string problems;
    for (;;) {
        const int rc = sqlite3_step(check.get());
        if (rc == SQLITE_DONE) break;
        // Pages too broken to walk stop the check itself.
        if ((rc & 0xff) == SQLITE_CORRUPT) return sqlite3_errmsg(db.get());
        if (rc != SQLITE_ROW) fail("cannot check the database");
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(check.get(), 0));
        const std::string_view line = text ? text : "";
        if (line == "ok") continue;
        problems += problems.empty() ? "" : "; ";
        problems += line;
    }
    return problems;
}

void SettingsStore::Impl::check_sound() {
    // SQLite's reads do not notice an index that misses rows of its table: a set would
    // seem to vanish and a read find nothing. The file is checked whole on opening, and
    // an index that does not match the table is built again from it.
    std::string problems = integrity_problems();
    if (problems.empty()) return;
    if (problems.find("index") != std::string::npos &&
        sqlite3_exec(db.get(), "REINDEX entries", nullptr, nullptr, nullptr) == SQLITE_OK &&
        integrity_problems().empty()) {
        return;
    }
    throw SettingsError("settings store " + file.string() + ": the file is damaged (" + problems +
                        "); it was left as it is");
}

namespace {

const char* storage_name(int storage) {
    switch (storage) {
        case SQLITE_INTEGER: return "a whole number";
        case SQLITE_FLOAT: return "a decimal number";
        case SQLITE_TEXT: return "a text";
        case SQLITE_BLOB: return "bytes";
        default: return "no value";
    }
}

}  // namespace

std::optional<SettingsStore::Entry> SettingsStore::Impl::read_entry(sqlite3_stmt* s, int type_col, int value_col,
                                                                    std::string_view key) const {
    if (sqlite3_column_type(s, type_col) != SQLITE_INTEGER) {
        report_damage(key, std::string("its type is ") + storage_name(sqlite3_column_type(s, type_col)) +
                               ", not 0 (int), 1 (float) or 2 (text)");
        return std::nullopt;
    }
    const auto type = sqlite3_column_int64(s, type_col);
    const int storage = sqlite3_column_type(s, value_col);
    switch (type) {
        case static_cast<int>(Type::Int):
            if (storage == SQLITE_INTEGER) {
                return static_cast<std::int64_t>(sqlite3_column_int64(s, value_col));
            }
            break;
        case static_cast<int>(Type::Float):
            if (storage == SQLITE_FLOAT || storage == SQLITE_INTEGER) {
                return static_cast<float>(sqlite3_column_double(s, value_col));
            }
            // SQLite stores a NaN as NULL.
            if (storage == SQLITE_NULL) return std::numeric_limits<float>::quiet_NaN();
            break;
        case static_cast<int>(Type::Text):
            if (storage == SQLITE_TEXT) {
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, value_col));
                const int bytes = sqlite3_column_bytes(s, value_col);
                return std::string(text ? text : "", static_cast<std::size_t>(bytes));
            }
            break;
        default:
            report_damage(key, "its type is " + std::to_string(type) + ", not 0 (int), 1 (float) or 2 (text)");
            return std::nullopt;
    }
    static constexpr const char* articles[] = {"an int", "a float", "a text"};
    report_damage(key, std::string(articles[type]) + " entry holds " + storage_name(storage));
    return std::nullopt;
}

void SettingsStore::Impl::report_damage(std::string_view key, const std::string& what) const {
    if (reported.contains(key)) return;
    reported.emplace(key);
    if (on_damage) on_damage(key, "settings store " + file.string() + ": the entry " + quoted(key) + " is damaged (" + what + ")");
}

void SettingsStore::Impl::put_entry(std::string_view key, Type t, const auto& bind_value) {
    if (const auto at = reported.find(key); at != reported.end()) reported.erase(at);
    StatementUse use(put.get());
    bind_key(use.get(), key);
    if (sqlite3_bind_int(use.get(), 2, static_cast<int>(t)) != SQLITE_OK ||
        bind_value(use.get(), 3) != SQLITE_OK) {
        fail("cannot use the value for " + quoted(key));
    }
    run(use.get(), key, "cannot set");
}

SettingsStore::SettingsStore(const std::filesystem::path& db_file) : impl_(std::make_unique<Impl>()) {
    impl_->file = db_file;
    const auto parent = db_file.parent_path();
    if (!parent.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(parent, ec);
        if (ec) {
            throw SettingsError("settings store " + db_file.string() +
                                ": cannot create the folder " + parent.string() + ": " +
                                ec.message());
        }
    }

    refuse_links(db_file);
    impl_->open(db_file.string(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    // SQLite opens a file it may not write read-only without a word; every later step
    // would then fail for a reason it no longer knows.
    if (sqlite3_db_readonly(impl_->db.get(), "main") == 1) {
        std::string why = "cannot write";
        for (const auto& f : {db_file, parent.empty() ? std::filesystem::path(".") : parent}) {
            if (::access(f.c_str(), W_OK) != 0) {
                why += " " + f.string() + ": " + std::error_code(errno, std::generic_category()).message();
                break;
            }
        }
        throw SettingsError("settings store " + db_file.string() + ": " + why + "; it was left as it is");
    }
    // A file without the table yet gets it below, once the journal mode is set.
    const bool has_table = impl_->check_shape(false);
    if (has_table) impl_->check_sound();

    // WAL with synchronous=NORMAL: each set is its own transaction, and its commit is
    // written to the WAL file before sqlite3_step returns, so a crash or kill of the
    // process never loses a set that returned. Only an OS crash or power loss can drop
    // the last few commits (never corrupting the file); FULL would close that too at the
    // price of an fsync per set, which the module's frequent small sets cannot afford.
    // A new file is made without syncs, and its switch to WAL without a journal file:
    // until its table is there it holds nothing to lose, and the syncs and the journal
    // would be most of the time it takes to open.
    if (!has_table) {
        impl_->exec("PRAGMA synchronous=OFF", "cannot set the sync mode");
        impl_->exec("PRAGMA journal_mode=MEMORY", "cannot set the journal mode");
    }
    impl_->exec("PRAGMA journal_mode=WAL", "cannot switch to WAL mode");
    if (!has_table) impl_->exec(kCreateTable, "cannot create the entries table");
    impl_->exec("PRAGMA synchronous=NORMAL", "cannot set the sync mode");

    impl_->put = impl_->prepare("INSERT OR REPLACE INTO entries(key, type, value) VALUES(?1, ?2, ?3)");
    impl_->fetch = impl_->prepare("SELECT type, value FROM entries WHERE key = ?1");
    impl_->erase = impl_->prepare("DELETE FROM entries WHERE key = ?1");
    impl_->list = impl_->prepare("SELECT key, type, value FROM entries ORDER BY key");
}

SettingsStore::~SettingsStore() = default;

namespace {

// A connection of its own to `file`, or none. It knows the file is in WAL mode only once
// it has read it; before that a checkpoint does nothing.
DbHandle open_checkpointer(const std::filesystem::path& file) {
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW, nullptr);
    DbHandle db(raw);
    if (rc != SQLITE_OK || sqlite3_exec(raw, "PRAGMA schema_version", nullptr, nullptr, nullptr) != SQLITE_OK) return {};
    return db;
}

}  // namespace

void SettingsStore::ready_checkpoint() {
    if (!impl_->checkpointer && !impl_->checkpointing.joinable()) impl_->checkpointer = open_checkpointer(impl_->file);
}

void SettingsStore::start_checkpoint() {
    if (impl_->checkpointing.joinable()) return;
    try {
        impl_->checkpointing = std::jthread([file = impl_->file, db = std::move(impl_->checkpointer)]() mutable {
            // Best effort: whatever it leaves, the close checkpoints. The log emptied
            // here is quicker for the close to remove.
            if (!db) db = open_checkpointer(file);
            if (db) sqlite3_wal_checkpoint_v2(db.get(), nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
        });
    } catch (const std::system_error&) {
        // No thread: the close does it all.
    }
}

SettingsSnapshot SettingsStore::read_only(const std::filesystem::path& db_file) {
    refuse_links(db_file);
    // A reader of a store in WAL mode makes the log and its index beside it when they are
    // missing, and cannot open at all where it may not make them. With no log there, the
    // whole store is in the file: it is read as an immutable file, and read again should
    // a writer have come meanwhile. With a log there, a writer is at work (or died at
    // work), and the store is read as SQLite reads it beside a writer.
    for (int attempt = 0;; ++attempt) {
        const FileState before = FileState::of(db_file);
        const bool alone = before.exists && !before.has_log && attempt < 3;
        Impl impl;
        impl.file = db_file;
        SettingsSnapshot out;
        impl.on_damage = [&out](std::string_view key, const std::string& text) {
            out.damaged.emplace_back(std::string(key), text);
        };
        if (alone) {
            impl.open("file:" + uri_path(db_file.string()) + "?immutable=1",
                      SQLITE_OPEN_READONLY | SQLITE_OPEN_URI);
        } else {
            impl.open(db_file.string(), SQLITE_OPEN_READONLY);
        }
        if (impl.check_shape(false)) {
            const Statement list = impl.prepare("SELECT key, type, value FROM entries ORDER BY key");
            for (;;) {
                const int rc = sqlite3_step(list.get());
                if (rc == SQLITE_DONE) break;
                if (rc != SQLITE_ROW) impl.fail("cannot list the entries");
                const auto* k = reinterpret_cast<const char*>(sqlite3_column_text(list.get(), 0));
                std::string key(k ? k : "", static_cast<std::size_t>(sqlite3_column_bytes(list.get(), 0)));
                if (auto e = impl.read_entry(list.get(), 1, 2, key)) out.entries.emplace_back(std::move(key), std::move(*e));
            }
        }
        if (!alone || FileState::of(db_file) == before) return out;
    }
}

void SettingsStore::set_int(std::string_view key, std::int64_t v) {
    impl_->put_entry(key, Type::Int,
                     [v](sqlite3_stmt* s, int i) { return sqlite3_bind_int64(s, i, v); });
}

void SettingsStore::set_float(std::string_view key, float v) {
    impl_->put_entry(key, Type::Float, [v](sqlite3_stmt* s, int i) {
        return sqlite3_bind_double(s, i, static_cast<double>(v));
    });
}

void SettingsStore::set_text(std::string_view key, std::string_view v) {
    impl_->put_entry(key, Type::Text, [v](sqlite3_stmt* s, int i) {
        return sqlite3_bind_text64(s, i, text_ptr(v), v.size(), nullptr, SQLITE_UTF8);
    });
}

void SettingsStore::set_texts(std::span<const std::pair<std::string_view, std::string_view>> entries) {
    if (entries.empty()) return;
    // One commit for the lot: a commit per entry makes a large batch take seconds.
    impl_->exec("BEGIN IMMEDIATE", "cannot start writing");
    try {
        for (const auto& [key, text] : entries) set_text(key, text);
        impl_->exec("COMMIT", "cannot commit");
    } catch (...) {
        sqlite3_exec(impl_->db.get(), "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

std::optional<SettingsStore::Entry> SettingsStore::get(std::string_view key) const {
    StatementUse use(impl_->fetch.get());
    impl_->bind_key(use.get(), key);
    const int rc = sqlite3_step(use.get());
    if (rc == SQLITE_DONE) return std::nullopt;
    if (rc != SQLITE_ROW) impl_->fail("cannot read " + quoted(key));
    return impl_->read_entry(use.get(), 0, 1, key);
}

void SettingsStore::set_warning_sink(WarningSink sink) {
    if (!sink) {
        impl_->on_damage = nullptr;
        return;
    }
    impl_->on_damage = [sink = std::move(sink)](std::string_view, const std::string& text) { sink(text); };
}

std::optional<std::int64_t> SettingsStore::get_int(std::string_view key) const {
    auto e = get(key);
    if (!e || !std::holds_alternative<std::int64_t>(*e)) return std::nullopt;
    return std::get<std::int64_t>(*e);
}

std::optional<float> SettingsStore::get_float(std::string_view key) const {
    auto e = get(key);
    if (!e || !std::holds_alternative<float>(*e)) return std::nullopt;
    return std::get<float>(*e);
}

std::optional<std::string> SettingsStore::get_text(std::string_view key) const {
    auto e = get(key);
    if (!e || !std::holds_alternative<std::string>(*e)) return std::nullopt;
    return std::move(std::get<std::string>(*e));
}

bool SettingsStore::has(std::string_view key) const { return get(key).has_value(); }

bool SettingsStore::remove(std::string_view key) {
    if (const auto at = impl_->reported.find(key); at != impl_->reported.end()) impl_->reported.erase(at);
    StatementUse use(impl_->erase.get());
    impl_->bind_key(use.get(), key);
    impl_->run(use.get(), key, "cannot remove");
    return sqlite3_changes(impl_->db.get()) > 0;
}

std::vector<std::pair<std::string, SettingsStore::Entry>> SettingsStore::all() const {
    std::vector<std::pair<std::string, Entry>> out;
    StatementUse use(impl_->list.get());
    for (;;) {
        const int rc = sqlite3_step(use.get());
        if (rc == SQLITE_DONE) break;
        if (rc != SQLITE_ROW) impl_->fail("cannot list the entries");
        const auto* k = reinterpret_cast<const char*>(sqlite3_column_text(use.get(), 0));
        std::string key(k ? k : "", static_cast<std::size_t>(sqlite3_column_bytes(use.get(), 0)));
        if (auto e = impl_->read_entry(use.get(), 1, 2, key)) out.emplace_back(std::move(key), std::move(*e));
    }
    return out;
}

const std::filesystem::path& SettingsStore::file() const { return impl_->file; }

const char* SettingsStore::type_name(Type t) {
    switch (t) {
        case Type::Int: return "int";
        case Type::Float: return "float";
        case Type::Text: return "text";
    }
    return "?";
}

}  // namespace lbar

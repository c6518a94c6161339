#include "platform/settings_store.h"

#include <sqlite3.h>

#include <limits>
#include <system_error>
#include <utility>

namespace lbar {
namespace {

// The one table. `type` holds the Type index (0 int, 1 float, 2 text); `value` has no
// declared type so SQLite keeps each value in the storage class it was bound with.
constexpr const char* kCreateTable =
    "CREATE TABLE entries(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value)";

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

}  // namespace

struct SettingsStore::Impl {
    std::filesystem::path file;
    // Declared before the statements, so it is closed after them: closing the last
    // connection checkpoints the WAL and removes its side files.
    DbHandle db;
    Statement put;
    Statement fetch;
    Statement exists;
    Statement erase;
    Statement list;

    [[noreturn]] void fail(const std::string& what) const {
        if ((sqlite3_errcode(db.get()) & 0xff) == SQLITE_NOTADB) {
            throw SettingsError("settings store " + file.string() +
                                ": the file is not a SQLite database; it was left as it is");
        }
        throw SettingsError("settings store " + file.string() + ": " + what + ": " +
                            sqlite3_errmsg(db.get()));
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

    // Whether the file is a settings database: true when it is, false when it is empty
    // and the table is still to be made; throws when it is something else.
    bool check_shape();
    Entry read_entry(sqlite3_stmt* s, int type_col, int value_col, std::string_view key) const;
    void put_entry(std::string_view key, Type t, const auto& bind_value);
};

bool SettingsStore::Impl::check_shape() {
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

    if (!any_object) return false;
    if (!has_table) {
        throw SettingsError("settings store " + file.string() +
                            ": the file is a SQLite database but holds no entries table; it "
                            "was left as it is");
    }

    // Expect exactly key (the primary key), type, value, in that order.
    Statement info = prepare("SELECT name, pk FROM pragma_table_info('entries')");
    static constexpr const char* expected[] = {"key", "type", "value"};
    std::size_t n = 0;
    bool ok = true;
    for (;;) {
        const int rc = sqlite3_step(info.get());
        if (rc == SQLITE_DONE) break;
        if (rc != SQLITE_ROW) fail("cannot read the entries table's columns");
        const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(info.get(), 0));
        const int pk = sqlite3_column_int(info.get(), 1);
        if (n >= 3 || !name || sqlite3_stricmp(name, expected[n]) != 0 || pk != (n == 0 ? 1 : 0)) {
            ok = false;
        }
        ++n;
    }
    if (!ok || n != 3) {
        throw SettingsError("settings store " + file.string() +
                            ": the entries table has the wrong columns (expected key as the "
                            "primary key, type, value); it was left as it is");
    }
    return true;
}

SettingsStore::Entry SettingsStore::Impl::read_entry(sqlite3_stmt* s, int type_col, int value_col,
                                                     std::string_view key) const {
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
            break;
    }
    throw SettingsError("settings store " + file.string() + ": the entry " + quoted(key) +
                        " is damaged (type " + std::to_string(type) +
                        " does not match its value)");
}

void SettingsStore::Impl::put_entry(std::string_view key, Type t, const auto& bind_value) {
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

    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(db_file.c_str(), &raw,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    impl_->db.reset(raw);  // closed on every path, even when the open failed
    if (rc != SQLITE_OK) {
        throw SettingsError("settings store " + db_file.string() + ": cannot open: " +
                            (raw ? sqlite3_errmsg(raw) : sqlite3_errstr(rc)));
    }
    sqlite3_extended_result_codes(raw, 1);
    // Another process (the command line tool beside a run) may hold the lock briefly.
    sqlite3_busy_timeout(raw, 2000);

    const bool has_table = impl_->check_shape();

    // WAL with synchronous=NORMAL: each set is its own transaction, and its commit is
    // written to the WAL file before sqlite3_step returns, so a crash or kill of the
    // process never loses a set that returned. Only an OS crash or power loss can drop
    // the last few commits (never corrupting the file); FULL would close that too at the
    // price of an fsync per set, which the module's frequent small sets cannot afford.
    // A new file is made without syncs: until its table is there it holds nothing to
    // lose, and the syncs of making it and of the switch to WAL would be most of the
    // time it takes to open.
    if (!has_table) impl_->exec("PRAGMA synchronous=OFF", "cannot set the sync mode");
    impl_->exec("PRAGMA journal_mode=WAL", "cannot switch to WAL mode");
    if (!has_table) impl_->exec(kCreateTable, "cannot create the entries table");
    impl_->exec("PRAGMA synchronous=NORMAL", "cannot set the sync mode");

    impl_->put = impl_->prepare("INSERT OR REPLACE INTO entries(key, type, value) VALUES(?1, ?2, ?3)");
    impl_->fetch = impl_->prepare("SELECT type, value FROM entries WHERE key = ?1");
    impl_->exists = impl_->prepare("SELECT 1 FROM entries WHERE key = ?1");
    impl_->erase = impl_->prepare("DELETE FROM entries WHERE key = ?1");
    impl_->list = impl_->prepare("SELECT key, type, value FROM entries ORDER BY key");
}

SettingsStore::~SettingsStore() = default;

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

bool SettingsStore::has(std::string_view key) const {
    StatementUse use(impl_->exists.get());
    impl_->bind_key(use.get(), key);
    const int rc = sqlite3_step(use.get());
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) impl_->fail("cannot read " + quoted(key));
    return rc == SQLITE_ROW;
}

void SettingsStore::remove(std::string_view key) {
    StatementUse use(impl_->erase.get());
    impl_->bind_key(use.get(), key);
    impl_->run(use.get(), key, "cannot remove");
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
        Entry e = impl_->read_entry(use.get(), 1, 2, key);
        out.emplace_back(std::move(key), std::move(e));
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

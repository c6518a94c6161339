/*
 * Checks SettingsStore, a typed key-value store in a SQLite table named entries, against real
 * files in a temporary folder. Tests set and read through the store's own methods; where a file
 * needs a shape or damage of its own, they prepare it with raw SQL or plain bytes, then open it
 * through the store. Refusals arrive as SettingsError, and those tests look at the message and at
 * what is left on disk. Scopes matter: a store in an inner block is closed at its end, so that the
 * main file holds its data before a test reads the bytes or opens the file again.
 */
#include "platform/settings_store.h"

#include <sqlite3.h>
#include <unistd.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <optional>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/engine_fixture.h"
#include "support/own_mounts.h"

namespace lbar {
namespace {

namespace fs = std::filesystem;
using Entry = SettingsStore::Entry;
using ::testing::HasSubstr;

class SettingsStoreTest : public ::testing::Test {
protected:

    fs::path db() const { return dir_ / "settings.db"; }

    // Writes the file through SQLite directly, as another program would.
    void raw_sql(const fs::path& file, const std::string& sql) const {
        // A failed ASSERT returns from this helper alone: the calling test goes on, already marked
        // as failed.
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
        char* msg = nullptr;
        const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &msg);
        // SQLite leaves msg null on success, and a std::string must not be built from null. The
        // text is copied here because the next call frees it.
        const std::string error = msg ? msg : "";
        sqlite3_free(msg);
        sqlite3_close(db);
        // Judged only after the close, so a statement that fails does not leave a connection, and
        // its locks, on the file.
        ASSERT_EQ(rc, SQLITE_OK) << error;
    }

    // Reads the main database file only. Compared before and after an open, it shows whether a
    // single byte moved; the file must exist, since file_size throws otherwise.
    static std::string read_all(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::string s(fs::file_size(p), '\0');
        in.read(s.data(), static_cast<std::streamsize>(s.size()));
        return s;
    }

    // Must stay declared before dir_: members are initialised in order of declaration, and dir_
    // takes its path from this one. The folder's owner therefore also outlives the path.
    lbar::testing::TempDir temp_;
    const fs::path dir_ = temp_.path();
};

TEST_F(SettingsStoreTest, EachTypeReadsBackExactlyAndOnlyAsItsOwnType) {
    // The values sit at the edges of each type. SQLite's REAL is a 64-bit double, which holds each
    // 32-bit float exactly, so the comparison below needs no tolerance even for 0.1f or the
    // smallest denormal.
    const struct {
        const char* key;
        Entry value;
    } cases[] = {
        {"int", std::int64_t{42}},
        {"int min", std::numeric_limits<std::int64_t>::min()},
        {"int max", std::numeric_limits<std::int64_t>::max()},
        {"float", 0.1f},
        {"float tiny", std::numeric_limits<float>::denorm_min()},
        {"float max", std::numeric_limits<float>::max()},
        {"float inf", -std::numeric_limits<float>::infinity()},
        {"text", std::string("hello")},
        {"text empty", std::string()},
        {"text utf8", std::string("Grüße, 東京")},
        {"text nul", std::string("a\0b", 3)},
    };
    SettingsStore store(db());
    for (const auto& c : cases) {
        // The setter is chosen by the alternative the Entry holds, so one table can drive all
        // three of them.
        std::visit(
            [&](const auto& v) {
                using V = std::decay_t<decltype(v)>;
                // The constexpr matters: with a plain if, each branch would have to compile for
                // each type, such as set_int with a string. decay_t above strips the const
                // reference from decltype(v), without which no is_same_v would match.
                if constexpr (std::is_same_v<V, std::int64_t>) store.set_int(c.key, v);
                else if constexpr (std::is_same_v<V, float>) store.set_float(c.key, v);
                else store.set_text(c.key, v);
            },
            c.value);
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        // Variant equality compares the alternative as well as the value, so an int read back as a
        // float fails here even when the numbers agree.
        EXPECT_EQ(store.get(c.key), c.value);
        const auto t = SettingsStore::type_of(c.value);
        // One typed getter may answer and the other two must be empty. For "int", t is Int, so
        // get_int has a value while get_float and get_text have none: there is no conversion
        // between types.
        EXPECT_EQ(store.get_int(c.key).has_value(), t == SettingsStore::Type::Int);
        EXPECT_EQ(store.get_float(c.key).has_value(), t == SettingsStore::Type::Float);
        EXPECT_EQ(store.get_text(c.key).has_value(), t == SettingsStore::Type::Text);
        EXPECT_TRUE(store.has(c.key));
    }
}

// NaN needs a test of its own for two reasons: it is unequal even to itself, so the table above
// could not compare it, and SQLite turns a NaN bound as a double into NULL, which could come back
// as no value at all.
TEST_F(SettingsStoreTest, NanFloatStaysAFloat) {
    SettingsStore store(db());
    store.set_float("nan", std::numeric_limits<float>::quiet_NaN());
    const auto v = store.get_float("nan");
    ASSERT_TRUE(v.has_value());
    EXPECT_TRUE(std::isnan(*v));
}

// A key names one entry whatever its type. After the set of "seven" the int 7 must be gone, not
// hidden behind the text, and the final count of 1 shows that the three sets did not add three
// rows.
TEST_F(SettingsStoreTest, SettingAnotherTypeReplacesTheEntry) {
    SettingsStore store(db());
    store.set_int("k", 7);
    store.set_text("k", "seven");
    EXPECT_EQ(store.get_int("k"), std::nullopt);
    EXPECT_EQ(store.get_text("k"), "seven");
    store.set_float("k", 7.5f);
    EXPECT_EQ(store.get_text("k"), std::nullopt);
    EXPECT_EQ(store.get_float("k"), 7.5f);
    ASSERT_EQ(store.all().size(), 1u);
}

TEST_F(SettingsStoreTest, MissingKeysReadAsAbsent) {
    SettingsStore store(db());
    store.set_int("present", 1);
    EXPECT_EQ(store.get("absent"), std::nullopt);
    EXPECT_EQ(store.get_int("absent"), std::nullopt);
    EXPECT_EQ(store.get_float("absent"), std::nullopt);
    EXPECT_EQ(store.get_text("absent"), std::nullopt);
    EXPECT_FALSE(store.has("absent"));
    // Removing a key that is not there is no error, so callers need not ask has() first.
    EXPECT_NO_THROW(store.remove("absent"));

    store.remove("present");
    EXPECT_FALSE(store.has("present"));
    EXPECT_TRUE(store.all().empty());
}

TEST_F(SettingsStoreTest, SetIsCommittedWhenItReturnsAndSurvivesReopen) {
    {
        // The writer stays open while the reader looks, so a commit put off until the destructor
        // would show up here as a missing "level" or a "name" that is still there.
        SettingsStore writer(db());
        writer.set_int("level", 3);
        writer.set_text("name", "Ada");
        writer.set_float("volume", 0.25f);
        writer.remove("name");
        // A second connection sees only committed data.
        const SettingsStore reader(db());
        EXPECT_EQ(reader.get_int("level"), 3);
        EXPECT_FALSE(reader.has("name"));
    }
    // By now both earlier connections are closed, so this reads what the file itself kept.
    const SettingsStore reopened(db());
    EXPECT_EQ(reopened.get_int("level"), 3);
    EXPECT_EQ(reopened.get_float("volume"), 0.25f);
    EXPECT_FALSE(reopened.has("name"));
    EXPECT_EQ(reopened.file(), db());
}

TEST_F(SettingsStoreTest, CreatesAMissingParentFolder) {
    // Neither "a" nor "a/b" exists yet, so more than one level has to be made.
    const auto nested = dir_ / "a" / "b" / "settings.db";
    SettingsStore store(nested);
    store.set_int("x", 1);
    EXPECT_TRUE(fs::is_regular_file(nested));
}

TEST_F(SettingsStoreTest, FileThatIsNoDatabaseIsRefusedAndLeftIntact) {
    const std::string content = "these are the user's notes, not a database\n";
    {
        std::ofstream(db(), std::ios::binary) << content;
    }
    try {
        SettingsStore store(db());
        // FAIL records the failure and returns from the test; it is no SettingsError, so the
        // handler below does not swallow it.
        FAIL() << "opened a file that is no database";
    } catch (const SettingsError& e) {
        EXPECT_THAT(e.what(), HasSubstr(db().string()));
        EXPECT_THAT(e.what(), HasSubstr("not a SQLite database"));
    }
    EXPECT_EQ(read_all(db()), content);
    // A refused open must not leave a side file next to a file that belongs to someone else.
    EXPECT_FALSE(fs::exists(dir_ / "settings.db-wal"));
}

TEST_F(SettingsStoreTest, DatabaseOfAnotherShapeIsRefusedAndLeftIntact) {
    // SQLite derives a column's affinity from parts of its declared type, and the last three cases
    // turn on that. IREALER contains REAL but not INT, so a type of 1 would be kept as 1.0; a TEXT
    // value column would keep the int 7 as '7'; a NUMERIC key column would turn the key '007' into
    // 7.
    const struct {
        const char* name;
        const char* schema;
        const char* message;
    } cases[] = {
        {"other tables only", "CREATE TABLE photos(x)", "no entries table"},
        {"other columns", "CREATE TABLE entries(k TEXT PRIMARY KEY, v)", "wrong columns"},
        {"extra column", "CREATE TABLE entries(key TEXT PRIMARY KEY, type INTEGER, value, x)",
         "wrong columns"},
        {"no primary key", "CREATE TABLE entries(key TEXT, type INTEGER, value)", "wrong columns"},
        {"composite key",
         "CREATE TABLE entries(key TEXT, type INTEGER, value, PRIMARY KEY(key, type))",
         "wrong columns"},
        // Columns that change what is stored: every entry set would read back as damaged.
        {"types kept as decimals", "CREATE TABLE entries(key TEXT PRIMARY KEY NOT NULL, type IREALER NOT NULL, value)",
         "wrong columns"},
        {"values kept as texts", "CREATE TABLE entries(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value TEXT)",
         "wrong columns"},
        {"keys kept as numbers", "CREATE TABLE entries(key NUMERIC PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value)",
         "wrong columns"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs a fresh file, since a second CREATE TABLE entries or marker in the same
        // one would fail.
        fs::remove(db());
        raw_sql(db(), c.schema);
        raw_sql(db(), "CREATE TABLE marker(x); INSERT INTO marker VALUES(1)");
        try {
            SettingsStore store(db());
            // ADD_FAILURE, unlike FAIL, lets the loop go on to the remaining shapes.
            ADD_FAILURE() << "opened a database of another shape";
        } catch (const SettingsError& e) {
            EXPECT_THAT(e.what(), HasSubstr(db().string()));
            EXPECT_THAT(e.what(), HasSubstr(c.message));
        }
        // Still the same database, with its own tables.
        raw_sql(db(), "SELECT x FROM marker");
    }
}

TEST_F(SettingsStoreTest, ADatabaseInUtf16IsRefusedAndLeftIntact) {
    // Its texts would not read back as the bytes set when they are not UTF-8.
    const char* schemas[] = {
        "PRAGMA encoding='UTF-16le'; CREATE TABLE entries(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value)",
        // Nothing in it yet, but its encoding is set.
        "PRAGMA encoding='UTF-16be'; CREATE TABLE t(x); DROP TABLE t",
    };
    // SQLite fixes a database's encoding when its first content is written. The second schema
    // creates and drops a table for that purpose: no table remains, yet the file is not empty and
    // stays UTF-16.
    for (const char* schema : schemas) {
        SCOPED_TRACE(schema);
        fs::remove(db());
        raw_sql(db(), schema);
        const auto before = read_all(db());
        try {
            SettingsStore store(db());
            ADD_FAILURE() << "opened a database in UTF-16";
        } catch (const SettingsError& e) {
            EXPECT_THAT(e.what(), HasSubstr(db().string()));
            EXPECT_THAT(e.what(), HasSubstr("UTF-16"));
        }
        EXPECT_EQ(read_all(db()), before);
    }
}

// The counterpart to the refused shapes: what decides is the affinity, not the spelling.
// VARCHAR(64) counts as text, INT as integer, and BLOB converts nothing. So the key '007' keeps
// its zeros, and the text "12" is not turned into a number.
TEST_F(SettingsStoreTest, ATableDeclaredInOtherWordsOfTheSameKindsOpensAndKeepsWhatIsSet) {
    raw_sql(db(), "CREATE TABLE entries(key VARCHAR(64) PRIMARY KEY NOT NULL, type INT NOT NULL, value BLOB);"
                  "INSERT INTO entries VALUES('007', 0, 7)");
    SettingsStore store(db());
    EXPECT_EQ(store.get_int("007"), std::optional<std::int64_t>(7));
    store.set_text("n", "12");
    store.set_float("f", 0.5f);
    EXPECT_EQ(store.get_text("n"), std::optional<std::string>("12"));
    EXPECT_EQ(store.get_float("f"), std::optional<float>(0.5f));
}

TEST_F(SettingsStoreTest, ALinkAtTheStoreOrItsSideFilesIsRefusedAndNotFollowed) {
    const fs::path outside = dir_ / "outside";
    fs::create_directories(outside);
    { SettingsStore make(outside / "real.db"); make.set_int("k", 1); }
    // Taken after the store in the block above has closed, so no later fold of its WAL can change
    // these bytes.
    const auto before = read_all(outside / "real.db");
    // The empty suffix puts the link at the database path itself; the others put it at a side
    // file, for example data-wal/settings.db-wal, beside a database that does not exist yet.
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
        SCOPED_TRACE(suffix);
        const fs::path folder = dir_ / (std::string("data") + suffix);
        fs::create_directories(folder);
        const fs::path db_file = folder / "settings.db";
        const fs::path link = db_file.string() + suffix;
        // For the side files the target does not exist. Opening such a link for writing would
        // create outside/side, which is how the last check tells whether one was followed.
        fs::create_symlink(std::string(suffix).empty() ? outside / "real.db" : outside / "side", link);
        try {
            SettingsStore store(db_file);
            // The set is inside the try too, so the test holds whether the refusal comes from the
            // open or from the first write.
            store.set_int("k", 2);
            ADD_FAILURE() << "opened";
        } catch (const SettingsError& e) {
            EXPECT_THAT(e.what(), HasSubstr(link.string() + " is a symbolic link"));
        }
        // is_symlink looks at the link and not its target, so this also fails if the link was
        // deleted or replaced by a real file.
        EXPECT_TRUE(fs::is_symlink(link));
    }
    EXPECT_EQ(read_all(outside / "real.db"), before);
    EXPECT_FALSE(fs::exists(outside / "side"));
}

TEST_F(SettingsStoreTest, AReadOnlyLookChangesNoFileAndNoJournalMode) {
    // Made by another program, in SQLite's default rollback journal mode.
    raw_sql(db(), "CREATE TABLE entries(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value);"
                  "INSERT INTO entries VALUES('b', 2, 'two'), ('a', 0, 1), ('bad', 5, 0)");
    const auto before = read_all(db());
    // The rows were inserted as b, a, bad. The snapshot lists the sound ones sorted by key and
    // puts "bad", whose type 5 is none of the known ones, in a list of its own instead of failing
    // the whole read.
    const auto snapshot = SettingsStore::read_only(db());
    EXPECT_EQ(snapshot.entries, (std::vector<std::pair<std::string, Entry>>{{"a", Entry(std::int64_t{1})},
                                                                           {"b", Entry(std::string("two"))}}));
    ASSERT_EQ(snapshot.damaged.size(), 1u);
    EXPECT_EQ(snapshot.damaged[0].first, "bad");
    EXPECT_THAT(snapshot.damaged[0].second, HasSubstr("the entry \"bad\" is damaged (its type is 5"));
    EXPECT_EQ(read_all(db()), before) << "the journal mode (byte 18 of the header) too";
    // Counts the folder's files: settings.db alone, so no -wal, -shm or -journal was left behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);

    // An empty file is an empty store, and stays empty.
    std::ofstream(dir_ / "empty.db").flush();
    EXPECT_TRUE(SettingsStore::read_only(dir_ / "empty.db").entries.empty());
    EXPECT_EQ(fs::file_size(dir_ / "empty.db"), 0u);

    std::ofstream(dir_ / "junk.db") << "not a database at all";
    EXPECT_THROW(SettingsStore::read_only(dir_ / "junk.db"), SettingsError);
    // A look must not create what it looks for: the missing file is an error here, while opening a
    // SettingsStore on such a path makes one.
    EXPECT_THROW(SettingsStore::read_only(dir_ / "missing.db"), SettingsError);
    EXPECT_FALSE(fs::exists(dir_ / "missing.db"));
}

TEST_F(SettingsStoreTest, AFullDiskIsNamedAndEverySetThatReturnedIsKept) {
    // The folder has to exist before a file system can be mounted on it.
    fs::create_directories(dir_);
    // The first function prepares the mounts and the second runs with them. The disk holds 262,144
    // bytes while the loop would store some 10 million, so it ends in an error long before its
    // limit.
    const auto seen = testing::with_own_mounts([&] { testing::mount_tmpfs(dir_, 256 * 1024); }, [&] {
        int returned = 0;
        std::string error;
        {
            SettingsStore store(db());
            try {
                // The count goes up only once set_text has returned, so the set that failed is not
                // among those that must be kept.
                for (; returned < 10000; ++returned) store.set_text("k" + std::to_string(returned), std::string(1000, 'x'));
            } catch (const SettingsError& e) {
                error = e.what();
            }
        }
        // A new connection after the failed one has closed, so entries are counted from the disk
        // and not from anything the first store held.
        const SettingsStore again(db());
        int kept = 0;
        for (int i = 0; i < returned; ++i) kept += again.get_text("k" + std::to_string(i)) == std::string(1000, 'x');
        // All findings travel back in one string and are checked outside. "|1|1" at its end means
        // that each set that returned was kept, and that at least one did, without which the first
        // would prove nothing.
        return error + "|" + std::to_string(kept == returned) + "|" + std::to_string(returned > 0);
    });
    if (!seen) GTEST_SKIP() << "no mount namespace for a small disk here";
    EXPECT_THAT(*seen, HasSubstr("settings store " + db().string() + ": cannot set \"k"));
    EXPECT_THAT(*seen, HasSubstr("database or disk is full (No space left on device)|1|1"));
}

TEST_F(SettingsStoreTest, EntryWhoseValueDoesNotMatchItsTypeIsReportedDamaged) {
    // Damage another program could leave; each once made every read of the store fail.
    const struct {
        const char* row;  // (type, value)
        const char* what;
    } cases[] = {
        {"0, 'not a number'", "an int entry holds a text"},
        {"1, 'text'", "a float entry holds a text"},
        {"2, 12", "a text entry holds a whole number"},
        {"2, x'00ff'", "a text entry holds bytes"},
        {"0, NULL", "an int entry holds no value"},
        {"7, 1", "its type is 7, not 0 (int), 1 (float) or 2 (text)"},
        {"-1, 1", "its type is -1, not"},
        {"'int', 1", "its type is a text, not"},
        {"1.5, 1", "its type is a decimal number, not"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        // Clears the whole folder, side files included; the store created next makes the folder
        // again.
        fs::remove_all(dir_);
        {
            SettingsStore create(db());
            // "bad" sorts before both "good" and "zz", so a listing that stopped at the damaged
            // entry would return neither.
            create.set_int("good", 1);
            create.set_text("zz", "last");
        }
        raw_sql(db(), std::string("INSERT INTO entries VALUES('bad', ") + c.row + ")");
        // Opened after the bad row is in place: one damaged entry must not keep the store from
        // opening, unlike a table of the wrong shape.
        SettingsStore store(db());
        std::vector<std::string> warnings;
        // The sink gets a view, so the text is copied into a string to be looked at later.
        store.set_warning_sink([&](std::string_view w) { warnings.emplace_back(w); });

        // The three single reads and the full listing below each meet the damaged entry, yet only
        // one warning may result.
        EXPECT_EQ(store.get("bad"), std::nullopt);
        EXPECT_EQ(store.get_int("bad"), std::nullopt);
        EXPECT_FALSE(store.has("bad"));
        const auto all = store.all();
        ASSERT_EQ(all.size(), 2u) << "the others still list";
        EXPECT_EQ(all[0].first, "good");
        EXPECT_EQ(all[1].first, "zz");
        ASSERT_EQ(warnings.size(), 1u) << "once, however often it is read";
        EXPECT_THAT(warnings[0], HasSubstr(db().string()));
        EXPECT_THAT(warnings[0], HasSubstr("the entry \"bad\" is damaged ("));
        EXPECT_THAT(warnings[0], HasSubstr(c.what));

        // A set mends it; damage that comes back is told again.
        store.set_text("bad", "mended");
        EXPECT_EQ(store.get_text("bad"), "mended");
        raw_sql(db(), std::string("UPDATE entries SET type = 7 WHERE key = 'bad'"));
        // The same key is damaged a second time, but a successful set lies between, so the count
        // goes from 1 to 2 instead of staying at 1.
        EXPECT_EQ(store.get("bad"), std::nullopt);
        EXPECT_EQ(warnings.size(), 2u);
        EXPECT_TRUE(store.remove("bad")) << "a damaged entry can be removed";
        // remove tells whether there was something to remove: true for the damaged row, false once
        // it is gone.
        EXPECT_FALSE(store.remove("bad"));
    }
}

TEST_F(SettingsStoreTest, AnIndexThatMissesEntriesIsBuiltAgainWhenTheFileIsOpened) {
    {
        SettingsStore create(db());
        create.set_text("a", "1");
        create.set_text("b", "2");
        create.set_text("c", "3");
    }
    // Damage of a kind SQLite's reads do not notice: the key index is swapped for the
    // index of a table that holds "a" alone, and that table is dropped.
    raw_sql(db(), "CREATE TABLE spare(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value);"
                  "INSERT INTO spare SELECT * FROM entries WHERE key = 'a'");
    // The temporary table keeps both root pages as they were. Without it the second UPDATE would
    // read the page the first had just written, and both indexes would end up on the same one.
    // writable_schema is what lets sqlite_master be updated at all.
    raw_sql(db(), "CREATE TEMP TABLE roots AS SELECT name, rootpage FROM sqlite_master WHERE type = 'index';"
                  "PRAGMA writable_schema = ON;"
                  "UPDATE sqlite_master SET rootpage = (SELECT rootpage FROM roots WHERE name = "
                  "'sqlite_autoindex_spare_1') WHERE name = 'sqlite_autoindex_entries_1';"
                  "UPDATE sqlite_master SET rootpage = (SELECT rootpage FROM roots WHERE name = "
                  "'sqlite_autoindex_entries_1') WHERE name = 'sqlite_autoindex_spare_1'");
    // This runs on a new connection, which reads the swapped schema afresh. The drop therefore
    // frees the index that used to belong to entries, and leaves entries with one that knows only
    // "a".
    raw_sql(db(), "DROP TABLE spare");

    SettingsStore store(db());
    // The rows for "b" and "c" are still in the table, but a lookup through the short index would
    // not find them.
    EXPECT_EQ(store.get_text("b"), "2");
    EXPECT_EQ(store.get_text("c"), "3");
    // With the short index, this set would not notice the existing "b" and would insert a second
    // one; the count of 3 below rules that out.
    store.set_text("b", "4");
    EXPECT_EQ(store.get_text("b"), "4");
    EXPECT_EQ(store.all().size(), 3u);
}

TEST_F(SettingsStoreTest, AFileDamagedBeyondItsIndexIsRefusedAndLeftIntact) {
    {
        SettingsStore create(db());
        for (int i = 0; i < 50; ++i) create.set_text("key" + std::to_string(i), std::string(40, 'v'));
    }
    // The entries table's first page gets a page type no b-tree has.
    std::string bytes = read_all(db());
    const std::size_t page = 4096;
    // SQLite's first page holds the schema, so the entries table starts at offset 4096. More than
    // 8192 bytes means that a page follows it as well, so the file really has the layout the next
    // line relies on.
    ASSERT_GT(bytes.size(), 2 * page);
    bytes[page] = '\x7f';
    std::ofstream(db(), std::ios::binary | std::ios::trunc) << bytes;
    try {
        SettingsStore store(db());
        ADD_FAILURE() << "opened a damaged file";
    } catch (const SettingsError& e) {
        EXPECT_THAT(e.what(), HasSubstr(db().string()));
        EXPECT_THAT(e.what(), HasSubstr("damaged"));
    }
    // The comparison is with the bytes including the damage: a refusal must not attempt a repair,
    // unlike the case where only the index is wrong.
    EXPECT_EQ(read_all(db()), bytes);
}

TEST_F(SettingsStoreTest, KeysWithQuotesAndOddCharactersAreKeptAsGiven) {
    // Keys must reach the database as data, never as SQL or as patterns. The last one gives its
    // length, 3 + 1 + 6 = 10, because a string built from a plain literal would end at the NUL.
    const std::string keys[] = {
        "it's",
        "say \"hi\"",
        "x'); DROP TABLE entries; --",
        "%_*?",
        "",
        " spaced ",
        "line\nbreak",
        "ключ",
        std::string("nul\0inside", 10),
    };
    SettingsStore store(db());
    for (std::size_t i = 0; i < std::size(keys); ++i) {
        // Each key's value is its own position, so two keys taken for one another show up as a
        // wrong number.
        store.set_int(keys[i], static_cast<std::int64_t>(i));
    }
    for (std::size_t i = 0; i < std::size(keys); ++i) {
        SCOPED_TRACE(keys[i]);
        EXPECT_EQ(store.get_int(keys[i]), static_cast<std::int64_t>(i));
    }
    EXPECT_FALSE(store.has("nul"));  // the part before the NUL is another key
    EXPECT_EQ(store.all().size(), std::size(keys));
}

// Set out of order on purpose. The order is that of raw bytes, not of a language: "B" is 0x42 and
// comes before "a" at 0x61, "a" comes before the longer "ab", and "é" begins with 0xC3.
TEST_F(SettingsStoreTest, AllListsEveryEntrySortedByKeyBytes) {
    SettingsStore store(db());
    store.set_text("b", "2");
    store.set_int("B", 1);
    store.set_float("a", 0.5f);
    store.set_int("ab", 3);
    store.set_text("é", "last");  // UTF-8 bytes sort above ASCII
    const auto all = store.all();
    std::vector<std::string> keys;
    for (const auto& [k, v] : all) keys.push_back(k);
    EXPECT_EQ(keys, (std::vector<std::string>{"B", "a", "ab", "b", "é"}));
    EXPECT_EQ(all[0].second, Entry(std::int64_t{1}));
    EXPECT_EQ(all[1].second, Entry(0.5f));
    EXPECT_EQ(all[3].second, Entry(std::string("2")));
}

TEST_F(SettingsStoreTest, ManyTextsAreSetTogetherAndCommittedWhenTheCallReturns) {
    SettingsStore writer(db());
    writer.set_int("kept", 1);
    writer.set_int("b", 2);
    // "b" exists already as an int and "a" comes twice. Applied in order, this leaves a = "z" and
    // b = "y", which with "kept" makes three entries.
    const std::vector<std::pair<std::string_view, std::string_view>> texts = {{"a", "x"}, {"b", "y"}, {"a", "z"}};
    writer.set_texts(texts);
    // An empty list is a valid call that changes nothing.
    writer.set_texts({});
    const SettingsStore reader(db());
    EXPECT_EQ(reader.get_text("a"), "z") << "a repeated key takes its last text";
    EXPECT_EQ(reader.get_text("b"), "y") << "another type is replaced";
    EXPECT_EQ(reader.get_int("kept"), 1);
    EXPECT_EQ(reader.all().size(), 3u);
    // If the batch left its transaction open, this set would join it and stay invisible to the
    // reader's connection.
    writer.set_text("after", "a single set still commits on its own");
    EXPECT_TRUE(reader.has("after"));
}

// A missing file and an empty one are both made into a store on its first open, in
// WAL mode with its table, and keep what is set once it is closed.
TEST_F(SettingsStoreTest, NewOrEmptyFileBecomesAWalStoreThatKeepsItsEntries) {
    // Looks at the file without SettingsStore, so a mistake shared by its writing and reading
    // cannot hide. A failure at any step gives an empty string, which matches none of the expected
    // texts.
    const auto first_text = [](const fs::path& file, const char* sql) {
        sqlite3* raw = nullptr;
        std::string out;
        if (sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
            sqlite3_stmt* s = nullptr;
            if (sqlite3_prepare_v2(raw, sql, -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW)
                if (const auto* t = sqlite3_column_text(s, 0)) out = reinterpret_cast<const char*>(t);
            // The statement has to go before the connection, since sqlite3_close refuses to close
            // while one is open. A null statement is accepted.
            sqlite3_finalize(s);
        }
        sqlite3_close(raw);
        return out;
    };
    for (const bool empty_file : {false, true}) {
        SCOPED_TRACE(empty_file ? "empty file" : "no file");
        fs::remove(db());
        if (empty_file) std::ofstream(db(), std::ios::binary).flush();
        {
            SettingsStore store(db());
            store.set_text("name", "Ana");
        }
        // Checked before anything else opens the file, as another connection could bring a WAL
        // back.
        EXPECT_FALSE(fs::exists(dir_ / "settings.db-wal")) << "closing folds the WAL into the file";
        // WAL mode is recorded in the file itself, so a plain connection reports it even after the
        // store has closed.
        EXPECT_EQ(first_text(db(), "PRAGMA journal_mode"), "wal");
        EXPECT_EQ(first_text(db(), "SELECT value FROM entries WHERE key = 'name'"), "Ana");
        const SettingsStore reopened(db());
        EXPECT_EQ(reopened.get_text("name"), "Ana");
    }
}

// A checkpoint started ahead of the close runs on its own connection while the store
// goes on: sets made meanwhile, or a reader of another program, lose nothing, and the
// close leaves the file whole with no side files. So too when its connection was opened
// before the sets it folds in.
TEST_F(SettingsStoreTest, ACheckpointStartedBeforeTheCloseLosesNothingAndLeavesNoSideFiles) {
    struct Case {
        const char* name;
        int sets_after;      // sets made once the checkpoint started
        bool other_reader;   // another connection reads throughout
        bool readied;        // its connection opened before the sets
    };
    for (const Case c : {Case{"nothing set after", 0, false, false}, Case{"sets during it", 200, false, false},
                         Case{"beside a reader", 50, true, false}, Case{"readied before the sets", 20, false, true}}) {
        SCOPED_TRACE(c.name);
        fs::remove(db());
        {
            SettingsStore store(db());
            if (c.readied) store.ready_checkpoint();
            for (int i = 0; i < 100; ++i) store.set_int("before/" + std::to_string(i), i);
            // Declared after the store and so destroyed before it. The store's connection is then
            // the last to close, which is when SQLite can fold in the WAL and delete the side
            // files.
            std::optional<SettingsStore> reader;
            if (c.other_reader) {
                reader.emplace(db());
                EXPECT_EQ(reader->get_int("before/7"), 7);
            }
            store.start_checkpoint();
            store.start_checkpoint();  // once is enough; a second call changes nothing
            for (int i = 0; i < c.sets_after; ++i) store.set_text("after/" + std::to_string(i), std::to_string(i));
            if (reader) {
                EXPECT_EQ(reader->get_int("before/99"), 99);
            }
        }
        EXPECT_FALSE(fs::exists(dir_ / "settings.db-wal"));
        EXPECT_FALSE(fs::exists(dir_ / "settings.db-shm"));
        const SettingsSnapshot kept = SettingsStore::read_only(db());
        // Nothing lost and nothing doubled: beside a reader, for example, 100 + 50 = 150 entries.
        EXPECT_EQ(kept.entries.size(), static_cast<std::size_t>(100 + c.sets_after));
        const SettingsStore reopened(db());
        EXPECT_EQ(reopened.get_int("before/42"), 42);
        if (c.sets_after > 0) {
            // The last set made is the likeliest to be missed by a checkpoint already under way:
            // with 200 sets it is "after/199", holding "199".
            const std::string last = std::to_string(c.sets_after - 1);
            EXPECT_EQ(reopened.get_text("after/" + last), last);
        }
    }
}

}  // namespace
}  // namespace lbar

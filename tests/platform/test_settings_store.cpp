#include "platform/settings_store.h"

#include <sqlite3.h>
#include <unistd.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/engine_fixture.h"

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
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
        char* msg = nullptr;
        const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &msg);
        const std::string error = msg ? msg : "";
        sqlite3_free(msg);
        sqlite3_close(db);
        ASSERT_EQ(rc, SQLITE_OK) << error;
    }

    static std::string read_all(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::string s(fs::file_size(p), '\0');
        in.read(s.data(), static_cast<std::streamsize>(s.size()));
        return s;
    }

    lbar::testing::TempDir temp_;
    const fs::path dir_ = temp_.path();
};

TEST_F(SettingsStoreTest, EachTypeReadsBackExactlyAndOnlyAsItsOwnType) {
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
        std::visit(
            [&](const auto& v) {
                using V = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<V, std::int64_t>) store.set_int(c.key, v);
                else if constexpr (std::is_same_v<V, float>) store.set_float(c.key, v);
                else store.set_text(c.key, v);
            },
            c.value);
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(store.get(c.key), c.value);
        const auto t = SettingsStore::type_of(c.value);
        EXPECT_EQ(store.get_int(c.key).has_value(), t == SettingsStore::Type::Int);
        EXPECT_EQ(store.get_float(c.key).has_value(), t == SettingsStore::Type::Float);
        EXPECT_EQ(store.get_text(c.key).has_value(), t == SettingsStore::Type::Text);
        EXPECT_TRUE(store.has(c.key));
    }
}

TEST_F(SettingsStoreTest, NanFloatStaysAFloat) {
    SettingsStore store(db());
    store.set_float("nan", std::numeric_limits<float>::quiet_NaN());
    const auto v = store.get_float("nan");
    ASSERT_TRUE(v.has_value());
    EXPECT_TRUE(std::isnan(*v));
}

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
    EXPECT_NO_THROW(store.remove("absent"));

    store.remove("present");
    EXPECT_FALSE(store.has("present"));
    EXPECT_TRUE(store.all().empty());
}

TEST_F(SettingsStoreTest, SetIsCommittedWhenItReturnsAndSurvivesReopen) {
    {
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
    const SettingsStore reopened(db());
    EXPECT_EQ(reopened.get_int("level"), 3);
    EXPECT_EQ(reopened.get_float("volume"), 0.25f);
    EXPECT_FALSE(reopened.has("name"));
    EXPECT_EQ(reopened.file(), db());
}

TEST_F(SettingsStoreTest, CreatesAMissingParentFolder) {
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
        FAIL() << "opened a file that is no database";
    } catch (const SettingsError& e) {
        EXPECT_THAT(e.what(), HasSubstr(db().string()));
        EXPECT_THAT(e.what(), HasSubstr("not a SQLite database"));
    }
    EXPECT_EQ(read_all(db()), content);
    EXPECT_FALSE(fs::exists(dir_ / "settings.db-wal"));
}

TEST_F(SettingsStoreTest, DatabaseOfAnotherShapeIsRefusedAndLeftIntact) {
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
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(db());
        raw_sql(db(), c.schema);
        raw_sql(db(), "CREATE TABLE marker(x); INSERT INTO marker VALUES(1)");
        try {
            SettingsStore store(db());
            ADD_FAILURE() << "opened a database of another shape";
        } catch (const SettingsError& e) {
            EXPECT_THAT(e.what(), HasSubstr(db().string()));
            EXPECT_THAT(e.what(), HasSubstr(c.message));
        }
        // Still the same database, with its own tables.
        raw_sql(db(), "SELECT x FROM marker");
    }
}

TEST_F(SettingsStoreTest, EntryWhoseValueDoesNotMatchItsTypeIsReportedDamaged) {
    { SettingsStore create(db()); }
    raw_sql(db(), "INSERT INTO entries VALUES('bad', 0, 'not a number')");
    const SettingsStore store(db());
    EXPECT_THROW(store.get("bad"), SettingsError);
    EXPECT_THROW(store.all(), SettingsError);
}

TEST_F(SettingsStoreTest, KeysWithQuotesAndOddCharactersAreKeptAsGiven) {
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
        store.set_int(keys[i], static_cast<std::int64_t>(i));
    }
    for (std::size_t i = 0; i < std::size(keys); ++i) {
        SCOPED_TRACE(keys[i]);
        EXPECT_EQ(store.get_int(keys[i]), static_cast<std::int64_t>(i));
    }
    EXPECT_FALSE(store.has("nul"));  // the part before the NUL is another key
    EXPECT_EQ(store.all().size(), std::size(keys));
}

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
    const std::vector<std::pair<std::string_view, std::string_view>> texts = {{"a", "x"}, {"b", "y"}, {"a", "z"}};
    writer.set_texts(texts);
    writer.set_texts({});
    const SettingsStore reader(db());
    EXPECT_EQ(reader.get_text("a"), "z") << "a repeated key takes its last text";
    EXPECT_EQ(reader.get_text("b"), "y") << "another type is replaced";
    EXPECT_EQ(reader.get_int("kept"), 1);
    EXPECT_EQ(reader.all().size(), 3u);
    writer.set_text("after", "a single set still commits on its own");
    EXPECT_TRUE(reader.has("after"));
}

// A missing file and an empty one are both made into a store on its first open, in
// WAL mode with its table, and keep what is set once it is closed.
TEST_F(SettingsStoreTest, NewOrEmptyFileBecomesAWalStoreThatKeepsItsEntries) {
    const auto first_text = [](const fs::path& file, const char* sql) {
        sqlite3* raw = nullptr;
        std::string out;
        if (sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
            sqlite3_stmt* s = nullptr;
            if (sqlite3_prepare_v2(raw, sql, -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW)
                if (const auto* t = sqlite3_column_text(s, 0)) out = reinterpret_cast<const char*>(t);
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
        EXPECT_FALSE(fs::exists(dir_ / "settings.db-wal")) << "closing folds the WAL into the file";
        EXPECT_EQ(first_text(db(), "PRAGMA journal_mode"), "wal");
        EXPECT_EQ(first_text(db(), "SELECT value FROM entries WHERE key = 'name'"), "Ana");
        const SettingsStore reopened(db());
        EXPECT_EQ(reopened.get_text("name"), "Ana");
    }
}

}  // namespace
}  // namespace lbar

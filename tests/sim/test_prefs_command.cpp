/*
 * Runs the prefs commands in process against a settings.db in a temporary folder, and checks exit
 * code, output and error text apart from each other. Code 0 means done, 1 a problem with the
 * stored data or its folder, and 2 an argument that was refused. Most tests build their state
 * through the set command itself; the damaged entry and the junk file are written behind its back,
 * since set would not produce them. Several tests also look at the folder afterwards, because what
 * a command leaves on disk is part of its contract.
 */
#include "sim/prefs_command.h"

#include <sqlite3.h>
#include <unistd.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/settings_store.h"
#include "support/engine_fixture.h"
#include "support/own_mounts.h"
#include <nlohmann/json.hpp>

namespace lbar {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

struct Result {
    int code;
    std::string out;
    std::string err;
};

// GoogleTest builds a new fixture for each test, so no test sees another's settings.
class PrefsCommandTest : public ::testing::Test {
protected:

    // Only names the folder and does not create it, so tests can tell whether a command did.
    fs::path data() const { return base_ / "appdata"; }

    // The command runs to its end before the streams are read, so the result holds all it wrote.
    template <class F>
    static Result capture(F&& f) {
        std::ostringstream out, err;
        const int code = f(out, err);
        return {code, out.str(), err.str()};
    }
    Result list(const fs::path& dir) const {
        return capture([&](auto& o, auto& e) { return prefs_list(dir, o, e); });
    }
    Result get(std::string_view key) const {
        return capture([&](auto& o, auto& e) { return prefs_get(data(), key, o, e); });
    }
    Result set(std::string_view key, std::string_view type, std::string_view value) const {
        return capture([&](auto& o, auto& e) { return prefs_set(data(), key, type, value, o, e); });
    }
    Result remove(std::string_view key) const {
        return capture([&](auto& o, auto& e) { return prefs_delete(data(), key, o, e); });
    }
    // A failed ASSERT here returns from this helper only: the failure is recorded, but the calling
    // test goes on.
    void must_set(std::string_view key, std::string_view type, std::string_view value) const {
        const auto r = set(key, type, value);
        ASSERT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "");
    }

    // Must stay declared before base_, which is initialised from it. Its destructor removes the
    // folder with everything the test wrote.
    lbar::testing::TempDir temp_;
    const fs::path base_ = temp_.path();
};

TEST_F(PrefsCommandTest, SetThenGetPrintsTheValueAlone) {
    // The printed form is normalised, not echoed: +7 loses its sign, and a float keeps a
    // fractional part, so 2 comes back as 2.0 and -1.5e3 as -1500.0. The second row is the
    // smallest 64-bit integer.
    const struct {
        const char* type;
        const char* value;
        const char* printed;
    } cases[] = {
        {"int", "42", "42"},
        {"int", "-9223372036854775808", "-9223372036854775808"},
        {"int", "+7", "7"},
        {"float", "0.1", "0.1"},
        {"float", "2", "2.0"},
        {"float", "-1.5e3", "-1500.0"},
        {"text", "hello world", "hello world"},
        {"text", "", ""},
        {"text", "12", "12"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + c.value);
        // The key is the same in each round, so a case also overwrites an entry that may have
        // another type.
        must_set("k", c.type, c.value);
        const auto r = get("k");
        EXPECT_EQ(r.code, 0);
        EXPECT_EQ(r.out, std::string(c.printed) + "\n");
        EXPECT_EQ(r.err, "");
    }
}

TEST_F(PrefsCommandTest, SetRefusesValuesThatDoNotParseAsTheirType) {
    // For the last two rows the refused word is the type, which is matched by case; for the others
    // it is the value. 9223372036854775808 is one more than the largest 64-bit integer, and 1e39
    // exceeds the 32-bit float range of about 3.4e38 though a double could hold it.
    const struct {
        const char* type;
        const char* value;
        const char* message;  // the refused word, quoted
    } cases[] = {
        {"int", "", "\"\""},
        {"int", "4.5", "\"4.5\""},
        {"int", "12abc", "\"12abc\""},
        {"int", " 1", "\" 1\""},
        {"int", "1e3", "\"1e3\""},
        {"int", "+-1", "\"+-1\""},
        {"int", "9223372036854775808", "\"9223372036854775808\""},
        {"float", "", "\"\""},
        {"float", "1.5x", "\"1.5x\""},
        {"float", "nan", "\"nan\""},
        {"float", "-infinity", "\"-infinity\""},
        {"float", "1e39", "\"1e39\""},
        {"float", "0x10", "\"0x10\""},
        {"bool", "true", "\"bool\""},
        {"INT", "1", "\"INT\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " '" + c.value + "'");
        const auto r = set("k", c.type, c.value);
        EXPECT_EQ(r.code, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_THAT(r.err, HasSubstr(c.message));
    }
    // Even the folder is absent, so arguments have to be checked before the store is opened.
    EXPECT_FALSE(fs::exists(data())) << "a refused set touched the disk";
}

// Entries are set out of order to show the sorting, which goes by byte value: "Zed" comes before
// "level" because capitals precede small letters. 0.1 must print as typed; a 32-bit 0.1 widened to
// a double would show as 0.10000000149011612.
TEST_F(PrefsCommandTest, ListPrintsSortedPrettyJson) {
    must_set("volume", "float", "0.1");
    must_set("level", "int", "3");
    must_set("name", "text", "say \"hi\"\n");
    must_set("Zed", "text", "z");
    const auto r = list(data());
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, R"({
  "Zed": {
    "type": "text",
    "value": "z"
  },
  "level": {
    "type": "int",
    "value": 3
  },
  "name": {
    "type": "text",
    "value": "say \"hi\"\n"
  },
  "volume": {
    "type": "float",
    "value": 0.1
  }
}
)");
    EXPECT_EQ(nlohmann::json::parse(r.out)["name"]["value"], "say \"hi\"\n");
}

TEST_F(PrefsCommandTest, SettingAnotherTypeReplacesTheEntry) {
    must_set("k", "int", "1");
    must_set("k", "text", "one");
    const auto parsed = nlohmann::json::parse(list(data()).out);
    // Comparing the whole object also proves that no second entry is left under the old type.
    EXPECT_EQ(parsed, nlohmann::json::parse(R"({"k": {"type": "text", "value": "one"}})"));
}

TEST_F(PrefsCommandTest, ReadsOfAFolderWithoutDatabaseCreateNothing) {
    fs::create_directories(data());
    for (const auto& r : {list(data()), get("k")}) {
        EXPECT_EQ(r.code, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "lbar prefs: no settings.db in " + data().string() + "\n");
    }
    EXPECT_EQ(remove("k").code, 1);
    // SQLite creates a missing database by default, so an empty folder shows that neither the
    // reads nor the delete opened one that way.
    EXPECT_TRUE(fs::is_empty(data()));
}

// Every file of the folder with its bytes.
std::map<std::string, std::string> folder_state(const fs::path& dir) {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::directory_iterator(dir)) {
        std::ifstream in(e.path(), std::ios::binary);
        files[e.path().filename().string()] = std::string(std::istreambuf_iterator<char>(in), {});
    }
    return files;
}

TEST_F(PrefsCommandTest, ListAndGetReadTheStoreWithoutWritingAnything) {
    must_set("level", "int", "3");
    must_set("name", "text", "Ana");
    const auto before = folder_state(data());
    ASSERT_EQ(before.size(), 1u) << "the store alone, its side files gone with its writer";
    EXPECT_EQ(list(data()).code, 0);
    EXPECT_EQ(get("name").out, "Ana\n");
    EXPECT_EQ(get("absent").code, 1);
    // Once, a read left SQLite's log and index beside the store.
    EXPECT_EQ(folder_state(data()), before);

    // Beside a writer that has the store open, the reads see what it set.
    {
        SettingsStore writer(data() / "settings.db");
        writer.set_int("level", 4);
        // Counted after the write, when the writer's side files are already there. Only the number
        // of files is compared, as readers may mark their place in the shared index and so change
        // its bytes.
        const auto beside = folder_state(data()).size();
        // The new value may still sit in the log alone; a read of the main file by itself could
        // answer 3.
        EXPECT_EQ(get("level").out, "4\n");
        EXPECT_THAT(list(data()).out, HasSubstr("\"value\": 4"));
        EXPECT_EQ(folder_state(data()).size(), beside);
    }
}

TEST_F(PrefsCommandTest, AReadOnlyDataFolderCanBeListed) {
    must_set("level", "int", "3");
    must_set("name", "text", "Ana");
    // The first callable prepares the mounts and the second runs under them. The second hands back
    // a single string, so codes and streams are joined with "|" and compared outside.
    const auto seen = testing::with_own_mounts([&] { testing::mount_read_only(data()); }, [&] {
        const auto l = list(data());
        const auto g = get("name");
        return std::to_string(l.code) + "|" + l.err + "|" + l.out + "|" + std::to_string(g.code) + "|" + g.err + g.out;
    });
    if (!seen) GTEST_SKIP() << "no mount namespace for a read-only folder here";
    // Reads as list's code 0, its empty error text, its JSON, then get's code 0 and its empty
    // error text followed by the value.
    EXPECT_EQ(*seen, R"(0||{
  "level": {
    "type": "int",
    "value": 3
  },
  "name": {
    "type": "text",
    "value": "Ana"
  }
}
|0|Ana
)");
}

TEST_F(PrefsCommandTest, ASetOrDeleteThatCannotWriteSaysTheSystemsReasonAndLosesNothing) {
    must_set("level", "int", "3");
    const auto seen = testing::with_own_mounts([&] { testing::mount_read_only(data()); }, [&] {
        const auto s = set("level", "int", "4");
        const auto d = remove("level");
        return std::to_string(s.code) + "|" + s.err + std::to_string(d.code) + "|" + d.err;
    });
    if (!seen) GTEST_SKIP() << "no mount namespace for a read-only folder here";
    const std::string db = (data() / "settings.db").string();
    const std::string said =
        "lbar prefs: settings store " + db + ": cannot write " + db + ": Read-only file system; it was left as it is\n";
    // Both commands must give the same message. It ends in a newline, so the delete's code follows
    // it directly.
    EXPECT_EQ(*seen, "1|" + said + "1|" + said);
    // Read outside the read-only mount: neither the 4 nor the delete reached the file.
    EXPECT_EQ(get("level").out, "3\n");
}

TEST_F(PrefsCommandTest, MissingDataFolderIsAnErrorForReadsAndCreatedBySet) {
    // All three run before the checks, so the test for the folder below covers them together.
    // Delete counts as a read here: it needs a store that exists.
    const Result reads[] = {list(data()), get("k"), remove("k")};
    for (const auto& r : reads) {
        EXPECT_EQ(r.code, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_THAT(r.err, HasSubstr(data().string()));
    }
    EXPECT_FALSE(fs::exists(data()));

    must_set("k", "int", "5");
    EXPECT_TRUE(fs::is_regular_file(data() / "settings.db"));
}

TEST_F(PrefsCommandTest, MissingKeyNamesTheKeyAndTheDatabase) {
    must_set("present", "int", "1");
    // Deleting an absent key is an error like reading one, not a silent success.
    for (const auto& r : {get("absent"), remove("absent")}) {
        EXPECT_EQ(r.code, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_THAT(r.err, HasSubstr("\"absent\""));
        EXPECT_THAT(r.err, HasSubstr((data() / "settings.db").string()));
    }
}

TEST_F(PrefsCommandTest, DeleteRemovesTheEntry) {
    must_set("a", "int", "1");
    must_set("b", "int", "2");
    const auto r = remove("a");
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(get("a").code, 1);
    EXPECT_EQ(get("b").out, "2\n");
}

TEST_F(PrefsCommandTest, ADamagedEntryIsNamedAndLeftOutWhileTheRestLists) {
    must_set("good", "int", "1");
    must_set("bad", "float", "2.5");
    must_set("name", "text", "Ana");
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open((data() / "settings.db").c_str(), &db), SQLITE_OK);
        // Changes the value and leaves the recorded type alone, so a float entry now holds text.
        ASSERT_EQ(sqlite3_exec(db, "UPDATE entries SET value = 'x' WHERE key = 'bad'", nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(db);
    }
    const std::string damage = "settings store " + (data() / "settings.db").string() +
                               ": the entry \"bad\" is damaged (a float entry holds a text)";
    const auto l = list(data());
    // One bad entry does not fail the list. The warning goes to the error stream, so the output
    // remains valid JSON.
    EXPECT_EQ(l.code, 0);
    EXPECT_EQ(nlohmann::json::parse(l.out),
              nlohmann::json::parse(R"({"good": {"type": "int", "value": 1}, "name": {"type": "text", "value": "Ana"}})"));
    EXPECT_EQ(l.err, "lbar prefs: warning: " + damage + "; left out\n");

    const auto g = get("bad");
    // Asked for by name, the same damage is an error, since there is nothing else to print.
    EXPECT_EQ(g.code, 1);
    EXPECT_EQ(g.out, "");
    EXPECT_EQ(g.err, "lbar prefs: " + damage + "\n");
    EXPECT_EQ(get("name").out, "Ana\n");

    // A damaged entry can still be deleted, which clears the warning.
    EXPECT_EQ(remove("bad").code, 0);
    EXPECT_EQ(list(data()).err, "");
}

TEST_F(PrefsCommandTest, DatabaseThatCannotBeReadIsADataProblemAndLeftAlone) {
    fs::create_directories(data());
    const std::string junk = "not a database at all";
    std::ofstream(data() / "settings.db", std::ios::binary) << junk;
    // Set is among them: it must fail too, not replace the junk with a new database.
    const Result results[] = {list(data()), get("k"), set("k", "int", "1"), remove("k")};
    for (const auto& r : results) {
        EXPECT_EQ(r.code, 1);
        EXPECT_THAT(r.err, HasSubstr((data() / "settings.db").string()));
    }
    std::ifstream in(data() / "settings.db", std::ios::binary);
    // Sized from the file as it is now, so added or missing bytes would fail the comparison as
    // well.
    std::string content(fs::file_size(data() / "settings.db"), '\0');
    in.read(content.data(), static_cast<std::streamsize>(content.size()));
    EXPECT_EQ(content, junk);
}

}  // namespace
}  // namespace lbar

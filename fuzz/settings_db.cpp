// settings.db as it may be found on a phone: any bytes in the database file (and in
// its write-ahead log, after a cut "@@" line) open as a store or are refused with a
// settings error, and a store that opens lists, reads back what it lists, and keeps
// what is set in it.
#include <sstream>
#include <string>

#include "fuzz/fuzz_support.h"
#include "sim/prefs_command.h"
#include "platform/settings_store.h"

namespace {

using lbar::SettingsStore;
using lbar::fuzz::property_failed;

std::string show(const SettingsStore::Entry& e) {
    return std::visit(
        [](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::string>)
                return "text " + v;
            else
                return std::string(std::is_same_v<T, float> ? "float " : "int ") + std::to_string(v);
        },
        e);
}

void expect_entry(const SettingsStore& store, const std::string& key, const SettingsStore::Entry& want) {
    const auto got = store.get(key);
    if (!got || !(*got == want)) property_failed("a set does not read back under " + key, show(want), got ? show(*got) : "none");
}

void use_store(const std::filesystem::path& file, std::string_view seed_text) {
    SettingsStore store(file);
    // A damaged file may list keys it cannot find again (a key kept as bytes): each
    // must read or be refused, no more.
    for (const auto& [key, entry] : store.all()) (void)store.get(key);
    const std::string key(seed_text.substr(0, 24));
    const std::string text(seed_text.substr(0, 64));
    store.set_int(key, static_cast<std::int64_t>(seed_text.size()) - 3);
    expect_entry(store, key, static_cast<std::int64_t>(seed_text.size()) - 3);
    store.set_float(key, 0.1f);
    expect_entry(store, key, 0.1f);
    store.set_text("name", text);
    expect_entry(store, "name", text);
    const std::pair<std::string_view, std::string_view> pair[]{{"a", text}, {key, "b"}};
    store.set_texts(pair);
    expect_entry(store, key, std::string("b"));
    store.remove(key);
    if (store.has(key)) property_failed("a removed key is still there", "none", key);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const lbar::fuzz::ScratchDir dir("settings");
    dir.clear();
    const auto parts = lbar::fuzz::split_files(lbar::fuzz::as_text(data, size));
    const auto file = dir.path() / "settings.db";
    lbar::fuzz::write_bytes(file, parts[0]);
    if (parts.size() > 1) lbar::fuzz::write_bytes(dir.path() / "settings.db-wal", parts[1]);
    // The command line's reading first, as `lbar prefs list` finds the folder.
    std::ostringstream out;
    std::ostringstream err;
    (void)lbar::prefs_list(dir.path(), out, err);
    (void)lbar::prefs_get(dir.path(), "GameMarkersState", out, err);
    try {
        use_store(file, parts.back());
    } catch (const lbar::SettingsError&) {
    }
    std::ostringstream after;
    (void)lbar::prefs_set(dir.path(), "MD", "float", "19.5", after, err);
    return 0;
}

/*
 * Lists, reads, writes and deletes entries of the settings database in a data folder. Listing,
 * reading and deleting first go through check_for_read, which looks at the folder and then at the
 * database file; prefs_set skips it and parses its value into a typed entry before it opens the
 * store. Listing and reading work on a read-only snapshot, while setting and deleting open a
 * SettingsStore on the same path. Each command turns a SettingsError into a message and a
 * data-problem status, so callers need only the returned number.
 */
#include "sim/prefs_command.h"

#include <charconv>
#include <cmath>
#include <optional>
#include <ostream>
#include <string>
#include <system_error>
#include <type_traits>
#include <variant>

#include <nlohmann/json.hpp>

#include "platform/number_text.h"
#include "platform/settings_store.h"

namespace lbar {
namespace {

constexpr int kOk = 0;
constexpr int kDataProblem = 1;
// Only prefs_set returns this one, for a type or value it refuses; the other commands fail with
// kDataProblem.
constexpr int kUsageProblem = 2;

// Writes the prefix and hands the stream back; the caller adds the message and its closing
// newline.
std::ostream& complain(std::ostream& err) { return err << "lbar prefs: "; }

// For messages only: a quote inside s is not escaped, so JSON output goes through json_string
// instead.
std::string quoted(std::string_view s) { return "\"" + std::string(s) + "\""; }

// A JSON string literal. Bytes that are not UTF-8 become U+FFFD rather than failing
// the whole listing.
std::string json_string(std::string_view s) {
    return nlohmann::ordered_json(std::string(s))
        .dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

// JSON has no spelling for infinity or NaN, so a stored value of that sort is listed as null.
std::string float_text(float v) { return std::isfinite(v) ? number_text(v) : "null"; }

// Numbers go out bare and text goes out as a literal, so an int 5 gives 5 and a text 5 gives "5".
std::string value_json(const SettingsStore::Entry& e) {
    switch (SettingsStore::type_of(e)) {
        case SettingsStore::Type::Int: return std::to_string(std::get<std::int64_t>(e));
        case SettingsStore::Type::Float: return float_text(std::get<float>(e));
        case SettingsStore::Type::Text: return json_string(std::get<std::string>(e));
    }
    return "null";
}

// The plain counterpart of value_json: text is printed without quotes or escapes, so a text
// holding a line break covers more than one line of output.
std::string value_line(const SettingsStore::Entry& e) {
    switch (SettingsStore::type_of(e)) {
        case SettingsStore::Type::Int: return std::to_string(std::get<std::int64_t>(e));
        case SettingsStore::Type::Float: return number_text(std::get<float>(e));
        case SettingsStore::Type::Text: return std::get<std::string>(e);
    }
    return {};
}

// Reads never create anything: a missing folder or database file is an error, and the
// store is read without writing to it.
struct ReadTarget {
    // When this is not kOk the message is already written, and the caller returns the number as it
    // is.
    int status = kOk;
    // Counts only when status is kOk. A missing database is left to the caller to report, since
    // prefs_delete words it differently from prefs_list and prefs_get.
    bool has_db = false;
};

ReadTarget check_for_read(const std::filesystem::path& data_dir, std::ostream& err) {
    std::error_code ec;
    // The overload with an error code keeps a failed lookup from throwing filesystem_error, which
    // the commands, catching SettingsError, would let through.
    const auto st = std::filesystem::status(data_dir, ec);
    if (!std::filesystem::exists(st)) {
        complain(err) << "the data folder " << data_dir.string() << " does not exist\n";
        return {kDataProblem, false};
    }
    if (!std::filesystem::is_directory(st)) {
        complain(err) << "the data folder " << data_dir.string() << " is not a folder\n";
        return {kDataProblem, false};
    }
    // exists gives false when the lookup itself fails, so that case is treated as having no
    // database.
    return {kOk, std::filesystem::exists(settings_file(data_dir), ec)};
}

std::optional<std::int64_t> parse_int(std::string_view s) {
    // from_chars takes no leading plus, so one is dropped: "+5" reads as 5. "+-5" keeps its plus
    // and is refused, where dropping it would have let -5 through.
    if (s.size() > 1 && s.front() == '+' && s[1] != '-') s.remove_prefix(1);
    std::int64_t v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // Both tests are needed: ec catches empty, non-numeric and overflowing input such as
    // 9223372036854775808, and end catches leftovers, as in "12abc", where parsing stops at the a.
    if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return v;
}

// Parses as a double first and leaves the narrowing to to_float. from_chars also accepts "inf" and
// "nan", so a successful parse here does not yet mean a finite number.
std::optional<float> parse_float(std::string_view s) {
    if (s.size() > 1 && s.front() == '+' && s[1] != '-') s.remove_prefix(1);
    double v = 0;
    const auto [end, ec] =
        std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::general);
    if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    // Read as a scenario's float setting is: the same range check.
    return to_float(v);
}

// Reports and returns the status in one go, so a caller can end with it. prefs_delete also uses it
// when there is no database, as the key is absent either way.
int missing_key(std::string_view key, const std::filesystem::path& data_dir, std::ostream& err) {
    complain(err) << "no setting " << quoted(key) << " in " << settings_file(data_dir).string()
                  << "\n";
    return kDataProblem;
}

int no_store(const std::filesystem::path& data_dir, std::ostream& err) {
    complain(err) << "no settings.db in " << data_dir.string() << "\n";
    return kDataProblem;
}

}  // namespace

// The commands all take the path from here; the message in no_store spells the file name out again
// and has to change with it.
std::filesystem::path settings_file(const std::filesystem::path& data_dir) {
    return data_dir / "settings.db";
}

int prefs_list(const std::filesystem::path& data_dir, std::ostream& out, std::ostream& err) {
    const auto target = check_for_read(data_dir, err);
    // check_for_read has already explained the failure.
    if (target.status != kOk) return target.status;
    if (!target.has_db) return no_store(data_dir, err);
    try {
        const auto snapshot = SettingsStore::read_only(settings_file(data_dir));
        // A damaged entry is left out; the others are still worth seeing.
        for (const auto& [key, warning] : snapshot.damaged) complain(err) << "warning: " << warning << "; left out\n";
        const auto& entries = snapshot.entries;
        // Also reached when the damaged entries were the only ones: the warnings go to err, the
        // output is an empty object and the status is still kOk.
        if (entries.empty()) {
            out << "{}\n";
            return kOk;
        }
        // Collected in one string and written after the loop, so an exception on the way leaves
        // out without a half-finished object.
        std::string text = "{\n";
        for (std::size_t i = 0; i < entries.size(); ++i) {
            const auto& [key, entry] = entries[i];
            text += "  " + json_string(key) + ": {\n";
            text += "    \"type\": \"" + std::string(SettingsStore::type_name(
                                              SettingsStore::type_of(entry))) + "\",\n";
            text += "    \"value\": " + value_json(entry) + "\n";
            // JSON allows no comma after the last member: with two entries, i = 0 closes with a
            // comma and i = 1 without.
            text += i + 1 < entries.size() ? "  },\n" : "  }\n";
        }
        text += "}\n";
        out << text;
        return kOk;
    } catch (const SettingsError& e) {
        complain(err) << e.what() << "\n";
        return kDataProblem;
    }
}

int prefs_get(const std::filesystem::path& data_dir, std::string_view key, std::ostream& out,
              std::ostream& err) {
    const auto target = check_for_read(data_dir, err);
    if (target.status != kOk) return target.status;
    if (!target.has_db) return no_store(data_dir, err);
    try {
        const auto snapshot = SettingsStore::read_only(settings_file(data_dir));
        // Damaged keys are searched first, so such a key gets its own warning instead of being
        // called missing. Damage to other keys is not mentioned here.
        for (const auto& [damaged_key, warning] : snapshot.damaged) {
            if (damaged_key != key) continue;
            complain(err) << warning << "\n";
            return kDataProblem;
        }
        for (const auto& [k, entry] : snapshot.entries) {
            if (k != key) continue;
            out << value_line(entry) << "\n";
            return kOk;
        }
        return missing_key(key, data_dir, err);
    } catch (const SettingsError& e) {
        complain(err) << e.what() << "\n";
        return kDataProblem;
    }
}

int prefs_set(const std::filesystem::path& data_dir, std::string_view key, std::string_view type,
              std::string_view value, std::ostream& /*out*/, std::ostream& err) {
    // The value is checked before anything on disk is touched.
    std::optional<SettingsStore::Entry> entry;
    // Each branch either fills entry or returns, which is what makes the dereference in the visit
    // below valid. The type assigned also picks the variant's alternative, and with it the setter.
    if (type == "int") {
        if (const auto v = parse_int(value)) {
            entry = *v;
        } else {
            complain(err) << quoted(value) << " is not a whole number in the range of int ("
                          << "a 64-bit signed integer)\n";
            return kUsageProblem;
        }
    } else if (type == "float") {
        if (const auto v = parse_float(value)) {
            entry = *v;
        } else {
            complain(err) << quoted(value) << " is not a finite decimal number in the range of "
                          << "float\n";
            return kUsageProblem;
        }
    } else if (type == "text") {
        // Any text is accepted, the empty one included.
        entry = std::string(value);
    } else {
        complain(err) << "unknown type " << quoted(type) << " (expected int, float or text)\n";
        return kUsageProblem;
    }

    std::error_code ec;
    // A missing folder passes this test; only an existing path that is something other than a
    // folder is refused.
    if (std::filesystem::exists(data_dir, ec) && !std::filesystem::is_directory(data_dir, ec)) {
        complain(err) << "the data folder " << data_dir.string() << " is not a folder\n";
        return kDataProblem;
    }
    try {
        SettingsStore store(settings_file(data_dir));
        std::visit(
            [&](const auto& v) {
                using V = std::decay_t<decltype(v)>;
                // The lambda is compiled for every alternative of the entry, so the choice must be
                // made with if constexpr: a plain if would also have to compile set_int with a
                // string.
                if constexpr (std::is_same_v<V, std::int64_t>) {
                    store.set_int(key, v);
                } else if constexpr (std::is_same_v<V, float>) {
                    store.set_float(key, v);
                } else {
                    store.set_text(key, v);
                }
            },
            *entry);
        return kOk;
    } catch (const SettingsError& e) {
        complain(err) << e.what() << "\n";
        return kDataProblem;
    }
}

int prefs_delete(const std::filesystem::path& data_dir, std::string_view key,
                 std::ostream& /*out*/, std::ostream& err) {
    const auto target = check_for_read(data_dir, err);
    if (target.status != kOk) return target.status;
    // Answered before a store is opened, so deleting from a folder without a database does not
    // open one for writing.
    if (!target.has_db) return missing_key(key, data_dir, err);
    try {
        SettingsStore store(settings_file(data_dir));
        // A damaged entry can be removed like any other.
        if (!store.remove(key)) return missing_key(key, data_dir, err);
        return kOk;
    } catch (const SettingsError& e) {
        complain(err) << e.what() << "\n";
        return kDataProblem;
    }
}

}  // namespace lbar

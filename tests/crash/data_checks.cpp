/*
 * Reads back what a stopped run left on disk and turns it into plain values a test can compare.
 * The functions share no state and need no order of calls: each opens the database, log or folder
 * again, and prefs_list runs the command line program for its answer. last_reported_settings and
 * prefs_list both give texts by key, so what a run reported can be held against what the store
 * still has. Failures of the database or the program come back as text instead of an exception.
 */
#include "crash/data_checks.h"

#include <sqlite3.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "crash/child_process.h"
#include "platform/json.h"

namespace lbar::crash {

namespace fs = std::filesystem;

std::string integrity_check(const fs::path& db_file) {
    sqlite3* db = nullptr;
    // Without SQLITE_OPEN_CREATE a missing file is an error; a new empty database would pass the
    // check. Write access lets SQLite roll back a journal left by the kill.
    if (sqlite3_open_v2(db_file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        // SQLite usually gives a handle even when opening fails, so the message is read before the
        // handle is closed.
        std::string why = db ? sqlite3_errmsg(db) : "cannot open";
        sqlite3_close(db);
        return "cannot open: " + why;
    }
    std::string result;
    // Runs once per result row, and returning 0 asks for the next. A sound database gives the
    // single row "ok"; two problems give "first; second".
    auto collect = [](void* out, int columns, char** values, char**) {
        auto& text = *static_cast<std::string*>(out);
        for (int i = 0; i < columns; ++i) text += (text.empty() ? "" : "; ") + std::string(values[i] ? values[i] : "");
        return 0;
    };
    char* error = nullptr;
    if (sqlite3_exec(db, "PRAGMA integrity_check", collect, &result, &error) != SQLITE_OK) {
        result = std::string("the check failed: ") + (error ? error : "");
        sqlite3_free(error);
    }
    sqlite3_close(db);
    return result;
}

std::map<std::string, std::string> last_reported_settings(const fs::path& events_file, const std::string& prefix) {
    std::ifstream in(events_file, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    const std::string text = buffer.str();
    // A line cut by the kill has no newline yet: only whole lines count.
    const auto end = text.rfind('\n');
    if (end == std::string::npos) return {};
    std::map<std::string, std::string> last;
    std::size_t start = 0;
    // `end` is the last newline, so find succeeds on each pass. In "a\nb\ncut" it is 3: the lines
    // start at 0 and 2, then start is 4 and the loop stops.
    while (start <= end) {
        const auto stop = text.find('\n', start);
        const std::string_view line(text.data() + start, stop - start);
        start = stop + 1;
        // A cheap filter that saves parsing other lines; the target is still compared below, since
        // the text may stand elsewhere in a line.
        if (line.find("\"@settings\"") == std::string_view::npos) continue;
        const Value v = parse_json(line);
        const Value* target = v.find("target");
        const Value* value = v.find("value");
        if (!target || !target->is_string() || target->as_string() != "@settings" || !value || !value->is_object())
            continue;
        // A later report replaces the earlier one whole, so a key it no longer has does not
        // linger.
        last.clear();
        for (const auto& [key, entry] : value->as_object()) {
            const Value* e = entry.find("value");
            if (key.starts_with(prefix) && e && e->is_string()) last[key] = e->as_string();
        }
    }
    return last;
}

std::optional<std::map<std::string, std::string>> prefs_list(const fs::path& lbar, const fs::path& data_dir,
                                                             const fs::path& scratch, std::string& why) {
    const RunResult r = run_program(lbar, {"prefs", "list", "--data", data_dir.string()}, scratch);
    if (r.status != 0) {
        why = "lbar prefs list exited " + std::to_string(r.status) + ": " + r.output;
        return std::nullopt;
    }
    try {
        const Value v = parse_json(r.output);
        std::map<std::string, std::string> out;
        for (const auto& [key, entry] : v.as_object()) {
            const Value* e = entry.find("value");
            // A string stays bare, without JSON quotes, so it compares directly with
            // last_reported_settings. Other kinds become JSON text, and an entry without a value
            // becomes empty text.
            out[key] = e ? (e->is_string() ? e->as_string() : to_json(*e)) : "";
        }
        return out;
    } catch (const std::exception& e) {
        why = "lbar prefs list printed what is not a JSON object of entries (" + std::string(e.what()) + "): " + r.output;
        return std::nullopt;
    }
}

std::vector<fs::path> photo_files(const fs::path& data_dir) {
    std::vector<fs::path> out;
    std::error_code ec;
    for (const auto& entry : fs::recursive_directory_iterator(data_dir, ec))
        if (entry.is_regular_file() && entry.path().extension() == ".png") out.push_back(entry.path());
    // Directory order is unspecified; sorting by full path makes two listings comparable.
    std::sort(out.begin(), out.end());
    return out;
}

std::vector<fs::path> temp_files(const fs::path& data_dir) {
    std::vector<fs::path> out;
    std::error_code ec;
    for (const auto& entry : fs::recursive_directory_iterator(data_dir, ec)) {
        const std::string name = entry.path().filename().string();
        // Both marks are needed: ".x.tmp-7" counts, "x.tmp-7" does not.
        if (name.starts_with(".") && name.find(".tmp-") != std::string::npos) out.push_back(entry.path());
    }
    return out;
}

bool same_pixels(const Texture& a, const Texture& b) {
    if (a.width() != b.width() || a.height() != b.height()) return false;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (!(a.get_pixel(x, y) == b.get_pixel(x, y))) return false;
    return true;
}

}  // namespace lbar::crash

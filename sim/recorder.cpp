/*
 * Keeps the record of a run. The event methods build their fields and pass them to line(), which
 * stamps them with the clock last set, writes them as one JSON line and hands the same text to a
 * listener. Scenes, messages, errors and photos are also collected in memory for the report. A
 * failed write does not interrupt the run: its reason is kept until flush() throws it.
 */
#include "sim/recorder.h"

#include <cerrno>
#include <stdexcept>
#include <system_error>

#include "platform/file_replace.h"
#include "platform/json.h"

namespace lbar::sim {

namespace fs = std::filesystem;

Recorder::Recorder(const fs::path& out_dir) : out_dir_(out_dir) {
    std::error_code ec;
    // A failure is not reported here: without the folder the file cannot be opened, and the check
    // below throws.
    fs::create_directories(out_dir, ec);
    // A run killed while it wrote its report left the temporary file.
    remove_stale_temporary_files(out_dir, false);
    // Truncating drops the lines of an earlier run in the same folder, and binary mode keeps line
    // ends as a single newline on every platform.
    events_ = std::make_unique<std::ofstream>(out_dir / "events.jsonl", std::ios::binary | std::ios::trunc);
    if (!*events_) throw std::runtime_error((out_dir / "events.jsonl").string() + ": cannot be created");
}

// Leaves both the folder and the stream empty: lines reach only the listeners, flush() returns at
// once and write_report() throws.
Recorder::Recorder() = default;

void Recorder::line(std::string_view type, Value::Object fields) {
    Value v = Value::object();
    v.set("frame", frame_);
    v.set("time", time_);
    v.set("type", std::string(type));
    for (auto& [k, f] : fields) v.set(k, std::move(f));
    // Serialised once, so the file and the listener get identical text.
    const std::string text = to_json(v);
    if (events_) {
        *events_ << text << '\n';
        // The stream fails in the write that hit the full disk; errno still says why.
        if (!*events_ && !events_error_) events_error_ = std::error_code(errno, std::generic_category()).message();
    }
    // Outside the stream check on purpose of order: listeners go on hearing lines after the file
    // has failed, or when there is none.
    if (listeners_.line) listeners_.line(text);
}

void Recorder::log(std::string_view level, std::string_view text) {
    // Only the level "error" is counted; other levels are just written out.
    if (level == "error") count_error(RunError::Kind::Module, text);
    line("log", {{"level", std::string(level)}, {"text", std::string(text)}});
    if (listeners_.log) listeners_.log(level, text);
}

void Recorder::scene(const std::string& name) {
    scenes_.push_back(name);
    line("scene", {{"name", name}});
    if (listeners_.scene) listeners_.scene(name);
}

void Recorder::host_message(std::string_view message) {
    host_messages_.emplace_back(message);
    line("host", {{"message", std::string(message)}});
    if (listeners_.host_message) listeners_.host_message(message);
}

void Recorder::probe(const std::string& target, Value value) {
    line("probe", {{"target", target}, {"value", std::move(value)}});
}

void Recorder::app_event(std::string_view type) { line(type, {}); }

void Recorder::share(std::string_view title, std::string_view text, const std::optional<std::string>& file) {
    // A share without a file still has the "file" key, holding a default Value.
    line("share", {{"title", std::string(title)}, {"text", std::string(text)}, {"file", file ? Value(*file) : Value()}});
}

void Recorder::sound(std::string_view clip, std::string_view object, float pitch, float volume) {
    line("sound", {{"clip", std::string(clip)}, {"object", std::string(object)}, {"pitch", pitch}, {"volume", volume}});
}

void Recorder::effect(std::string_view name, std::string_view object) {
    line("effect", {{"name", std::string(name)}, {"object", std::string(object)}});
}

void Recorder::permission(std::string_view name, bool granted) {
    line("permission", {{"name", std::string(name)}, {"answer", std::string(granted ? "granted" : "denied")}});
}

void Recorder::error(std::string_view text) {
    // Counted under its own kind, so the same text logged by the module makes a separate entry.
    count_error(RunError::Kind::Scenario, text);
    line("error", {{"text", std::string(text)}});
}

void Recorder::input(std::string_view kind, Value::Object fields) {
    // Put in front so that the kind comes before the input's own fields in the line.
    fields.insert(fields.begin(), {"kind", std::string(kind)});
    line("input", std::move(fields));
}

void Recorder::file_written(std::string_view name, const fs::path& path, std::size_t bytes, bool png) {
    if (!png) return;
    // The earlier record is removed before the new one is appended, so writing a, b, a leaves b,
    // a.
    std::erase_if(photos_, [&](const WrittenPhoto& p) { return p.name == name; });
    photos_.push_back(WrittenPhoto{std::string(name), path.string(), frame_, time_, bytes});
}

void Recorder::count_error(RunError::Kind kind, std::string_view text) {
    // The size of errors_ is the index the new entry will get, so the push_back has to follow
    // before anything else is added. For the texts x, y, x the indexes are 0, 1 and 0 again, and x
    // ends with a count of 2. Since the map stores positions, errors_ must not be reordered or
    // have entries removed.
    auto [at, fresh] = error_index_.try_emplace({kind, std::string(text)}, errors_.size());
    if (fresh) errors_.push_back(RunError{kind, std::string(text), 0, frame_, time_});
    ++errors_[at->second].count;
}

// Adds up occurrences, not distinct texts: one text seen three times counts as 3.
long long Recorder::error_count(RunError::Kind kind) const {
    long long n = 0;
    for (const auto& e : errors_)
        if (e.kind == kind) n += e.count;
    return n;
}

void Recorder::write_report(Value report) const {
    if (!out_dir_) throw std::logic_error("a run without an output folder has no report");
    write_report_file(*out_dir_, report);
}

void write_report_file(const std::filesystem::path& out_dir, const Value& report) {
    // Made again by every run: whole, but not worth the syncs.
    replace_file(out_dir / "report.json", to_json(report, 2) + "\n", Durability::Atomic);
}

void Recorder::flush() {
    if (!events_) return;
    // Once a write has failed, the stream is not flushed again, so the first reason is kept. It is
    // never cleared, and each later call throws it again.
    if (!events_error_ && !events_->flush()) events_error_ = std::error_code(errno, std::generic_category()).message();
    if (events_error_) throw std::runtime_error("cannot write " + (*out_dir_ / "events.jsonl").string() + ": " + *events_error_);
}

}  // namespace lbar::sim

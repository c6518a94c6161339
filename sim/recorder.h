#pragma once
// The run's record: events.jsonl, written line by line as things happen, and the
// figures that report.json sums up at the end.
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/value.h"

namespace lbar::sim {

// A photo the module wrote into the app data folder during the run.
struct WrittenPhoto {
    std::string name;  // as the module named it
    std::string path;  // full path
    long long frame = 0;
    double time = 0;
    std::size_t bytes = 0;
};

// One text of the run's errors: where it first appeared and how often it came.
struct RunError {
    enum class Kind { Module, Scenario };  // a log line at error level; an event not carried out
    Kind kind = Kind::Module;
    std::string text;
    long long count = 0;
    long long frame = 0;  // of the first time
    double time = 0;
};

// Who else hears of the run as it goes: a live session's pipe, an embedding host.
struct RecorderListeners {
    std::function<void(std::string_view line)> line;  // each events.jsonl line, without its newline
    std::function<void(std::string_view message)> host_message;
    std::function<void(std::string_view level, std::string_view text)> log;
    std::function<void(const std::string& scene)> scene;
};

class Recorder {
public:
    // events.jsonl in out_dir, where report.json goes too. Throws std::runtime_error
    // naming the file when it cannot be created.
    explicit Recorder(const std::filesystem::path& out_dir);
    // Lines only to the listeners: there is no folder, hence no report.
    Recorder();

    void set_listeners(RecorderListeners listeners) { listeners_ = std::move(listeners); }

    // The frame and unscaled time that the following lines are stamped with.
    void set_clock(long long frame, double time) {
        frame_ = frame;
        time_ = time;
    }

    void log(std::string_view level, std::string_view text);
    void scene(const std::string& name);
    void host_message(std::string_view message);
    void probe(const std::string& target, Value value);
    void app_event(std::string_view type);  // "quit", "unload"
    // What the module handed to the share sheet; file: none when it sent no file.
    void share(std::string_view title, std::string_view text, const std::optional<std::string>& file);
    // A sound played and a particle effect shown, as a person would hear and see them.
    void sound(std::string_view clip, std::string_view object, float pitch, float volume);
    void effect(std::string_view name, std::string_view object);
    // The simulated user's answer to a permission request, as it comes.
    void permission(std::string_view name, bool granted);
    // A scenario event that could not be carried out.
    void error(std::string_view text);
    // An input the phone or the host gave the module (a fix, an attitude, a touch, a
    // click, a host message as delivered): with these the run can be rebuilt.
    void input(std::string_view kind, Value::Object fields);
    // A file the module wrote; only PNG files count as photos.
    void file_written(std::string_view name, const std::filesystem::path& path, std::size_t bytes, bool png);

    // The experience stopped: its stop screen came, for this reason ("location": the
    // phone left the viewing area, "time": the viewing time ran out).
    struct Stop {
        long long frame = 0;
        double time = 0;
        std::string reason;
        std::string object;  // the experience's scene
    };
    void stop(std::string reason, std::string object) { stops_.push_back({frame_, time_, std::move(reason), std::move(object)}); }
    const std::vector<Stop>& stops() const { return stops_; }

    const std::vector<std::string>& scenes() const { return scenes_; }
    const std::vector<std::string>& host_messages() const { return host_messages_; }
    // In the order of their first appearance, each text once with its count.
    const std::vector<RunError>& errors() const { return errors_; }
    long long error_count(RunError::Kind kind) const;
    // In the order they were written; a photo written again appears once, at its last time.
    const std::vector<WrittenPhoto>& photos() const { return photos_; }

    // report.json, written as write_report_file does.
    void write_report(Value report) const;
    // Throws std::runtime_error naming events.jsonl and the system's reason when a line
    // could not be written.
    void flush();

private:
    void line(std::string_view type, Value::Object fields);
    void count_error(RunError::Kind kind, std::string_view text);

    std::optional<std::filesystem::path> out_dir_;
    std::unique_ptr<std::ofstream> events_;
    std::optional<std::string> events_error_;  // why the first line that failed did
    RecorderListeners listeners_;
    long long frame_ = 0;
    double time_ = 0;
    std::vector<std::string> scenes_;
    std::vector<std::string> host_messages_;
    std::vector<RunError> errors_;
    std::vector<WrittenPhoto> photos_;
    std::vector<Stop> stops_;
    std::map<std::pair<RunError::Kind, std::string>, std::size_t> error_index_;  // into errors_
};

// OUT_DIR/report.json, written whole through a temporary file: a failed write keeps the
// old one. Throws std::runtime_error naming the file and the system's reason.
void write_report_file(const std::filesystem::path& out_dir, const Value& report);

}  // namespace lbar::sim

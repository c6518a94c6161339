#pragma once
// The run's record: events.jsonl, written line by line as things happen, and the
// figures that report.json sums up at the end.
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/value.h"

namespace lbar::sim {

class Recorder {
public:
    // Throws std::runtime_error naming the file when it cannot be created.
    explicit Recorder(const std::filesystem::path& out_dir);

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
    void error(std::string_view text);

    const std::vector<std::string>& scenes() const { return scenes_; }
    const std::vector<std::string>& host_messages() const { return host_messages_; }
    const std::vector<std::string>& error_logs() const { return error_logs_; }

    // report.json, written whole through a temporary file.
    void write_report(Value report) const;
    void flush() { events_.flush(); }

private:
    void line(std::string_view type, Value::Object fields);

    std::filesystem::path out_dir_;
    std::ofstream events_;
    long long frame_ = 0;
    double time_ = 0;
    std::vector<std::string> scenes_;
    std::vector<std::string> host_messages_;
    std::vector<std::string> error_logs_;
};

}  // namespace lbar::sim

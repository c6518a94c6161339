#pragma once
// The engine's log. Lines go to a sink (the simulator writes them to events.jsonl).
#include <functional>
#include <string>
#include <string_view>

namespace lbar {

enum class LogLevel { Info, Warning, Error };
const char* log_level_name(LogLevel level);  // "info", "warning", "error"

class Log {
public:
    using Sink = std::function<void(LogLevel, std::string_view)>;
    void set_sink(Sink s) { sink_ = std::move(s); }
    void write(LogLevel level, std::string_view text) const {
        if (sink_) sink_(level, text);
    }
    void info(std::string_view text) const { write(LogLevel::Info, text); }
    void warning(std::string_view text) const { write(LogLevel::Warning, text); }
    void error(std::string_view text) const { write(LogLevel::Error, text); }

private:
    Sink sink_;
};

}  // namespace lbar

#pragma once
// The `lbar` binary run as a child process: started, killed, waited for.
#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace lbar::crash {

class ChildProcess {
public:
    // Starts `program` with `args`; its stdout and stderr go to `output` (appended).
    ChildProcess(const std::filesystem::path& program, const std::vector<std::string>& args,
                 const std::filesystem::path& output);
    ~ChildProcess();  // a child still running is killed and reaped
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // SIGKILL now, then waits for it.
    void kill_now();
    // Waits for it to end; its exit status, or none when a signal ended it.
    std::optional<int> wait();
    // True once it has ended on its own (without waiting).
    bool ended();

private:
    pid_t pid_ = -1;
    std::optional<int> status_;
    bool reaped_ = false;
};

struct RunResult {
    int status = -1;     // exit status, -1 when a signal ended it
    std::string output;  // stdout and stderr
};

// Runs the program to its end and returns its status and output.
RunResult run_program(const std::filesystem::path& program, const std::vector<std::string>& args,
                      const std::filesystem::path& scratch);

}  // namespace lbar::crash

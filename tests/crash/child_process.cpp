/*
 * Starts a program with posix_spawn and collects its end exactly once. Whichever of wait(),
 * kill_now() and ended() reaps the child sets reaped_, and later calls answer from the stored
 * state, because the kernel hands out an exit status once and may then reuse the pid.
 * run_program() wraps one child's whole life and reads back its output.
 */
#include "crash/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace lbar::crash {

ChildProcess::ChildProcess(const std::filesystem::path& program, const std::vector<std::string>& args,
                           const std::filesystem::path& output) {
    std::vector<std::string> argv_text{program.string()};
    argv_text.insert(argv_text.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // These pointers lead into argv_text's strings, so the list must be complete by now: growing
    // it later could move them.
    for (auto& a : argv_text) argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    // Must follow the open of 1, so that stderr joins the output file and not the parent's stdout.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    const int rc = posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) throw std::runtime_error("cannot start " + program.string() + ": " + std::strerror(rc));
}

ChildProcess::~ChildProcess() {
    if (!reaped_ && pid_ > 0) {
        ::kill(pid_, SIGKILL);
        (void)wait();
    }
}

void ChildProcess::kill_now() {
    if (!reaped_) ::kill(pid_, SIGKILL);
    (void)wait();
}

std::optional<int> ChildProcess::wait() {
    if (reaped_) return status_;
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    reaped_ = true;
    if (WIFEXITED(status)) status_ = WEXITSTATUS(status);
    return status_;
}

bool ChildProcess::ended() {
    if (reaped_) return true;
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) != pid_) return false;
    reaped_ = true;
    if (WIFEXITED(status)) status_ = WEXITSTATUS(status);
    return true;
}

RunResult run_program(const std::filesystem::path& program, const std::vector<std::string>& args,
                      const std::filesystem::path& scratch) {
    const auto out = scratch / "program-output.txt";
    // The child appends to its output, so a file left by an earlier run would mix old text into
    // this result.
    std::filesystem::remove(out);
    RunResult r;
    {
        ChildProcess child(program, args, out);
        r.status = child.wait().value_or(-1);
    }
    std::ifstream in(out, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    r.output = text.str();
    return r;
}

}  // namespace lbar::crash

// `lbar session`: the module driven line by line over a pipe, as a host in another
// language or a test drives it.
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "scenarios/scenario_harness.h"

namespace lbar::scenario_test {
namespace {

// The demo's first moves: the host sets the modes and opens the geyser's tour in demo
// mode; the visitor presses play.
constexpr const char* kDemoStartLines = R"({"host": ["ARManager", "SetUseAsynch", "1"]}
{"host": ["ARManager", "SetDemoMode", "1"]}
{"host": ["ARManager", "StartAR", "StartContinue"]}
{"step": 0.5}
{"host": ["ARManager", "StartAR", "P16TaruvaleGeyser"]}
{"step": 1.0}
{"click": "Canvas/Play"}
{"step": 0.5}
)";

// The same inputs as a scenario: each at the time the session's steps had reached.
constexpr const char* kDemoStartScenario = R"({
  "duration": 2.0,
  "device": {"location": [48.857643, 2.295668]},
  "events": [
    {"at": 0.0, "host": ["ARManager", "SetUseAsynch", "1"]},
    {"at": 0.0, "host": ["ARManager", "SetDemoMode", "1"]},
    {"at": 0.0, "host": ["ARManager", "StartAR", "StartContinue"]},
    {"at": 0.5, "host": ["ARManager", "StartAR", "P16TaruvaleGeyser"]},
    {"at": 1.5, "click": "Canvas/Play"}
  ]
})";

// The location matches the one in kDemoStartScenario; the line-by-line comparison needs both runs
// to start from the same place, so change them together.
constexpr const char* kSetup = R"({"device": {"location": [48.857643, 2.295668], "screen": [720, 1600]}})";

// The three steps add up to the scenario's duration, 0.5 + 1.0 + 0.5 = 2.0, and the click follows
// the first two, so its time there is 0.5 + 1.0 = 1.5. A changed step means changed "at" values.
TEST(Session, TheDemoStartOverAPipeWritesTheLinesARunOfTheSameInputsWrites) {
    Workspace ws;
    const auto setup = ws.write("setup.json", kSetup);
    const RunResult live = run_session(ws, kDemoStartLines, {"--setup", setup.string()});
    ASSERT_EQ(live.exit_code, 0) << live.err;
    EXPECT_EQ(live.scene_names(),
              (std::vector<std::string>{"Start", "StartContinue", "Onboarding", "IntroLBARScene", "InitLBARScene",
                                        "P16TaruvaleGeyser"}));

    Workspace ws2;
    const auto file = ws2.write("same.json", kDemoStartScenario);
    const RunResult run = run_in(ws2, file);
    ASSERT_EQ(run.exit_code, 0) << run.err;
    // Two empty outputs would also compare equal, so a minimum is required first. The size check
    // after it keeps the loop's index inside both lists.
    ASSERT_GT(run.events.size(), 15u);
    ASSERT_EQ(live.events.size(), run.events.size());
    for (std::size_t i = 0; i < run.events.size(); ++i) EXPECT_EQ(live.events[i], run.events[i]) << "line " << i;
}

// Bad lines use up event numbers too: the seven of them are reported as event 1 to event 7, in the
// order written.
TEST(Session, BadLinesAreErrorLinesAndTheSessionGoesOn) {
    Workspace ws;
    const RunResult r = run_session(ws, R"(not json
{"at": 1, "tap": [10, 10]}
{"fly": [1, 2]}
{"step": -1}
{"step": 1e12}
{"probe": "NoSuchObject"}
{"location": [91, 0]}

{"probe": "@time"}
)");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const auto errors = r.error_texts();
    ASSERT_EQ(errors.size(), 7u);
    // Only the beginnings are compared, so the rest of a message may change freely. The sixth
    // entry is just the number; the name it must mention is looked for after the loop.
    const std::vector<std::string> starts = {"event 1: not valid JSON", "event 2: has an \"at\"",
                                             "event 3: unknown event kind \"fly\"", "event 4 (\"step\"): expected seconds",
                                             "event 5 (\"step\"): expected seconds", "event 6: ",
                                             "event 7 (\"location\"): latitude must be between -90 and 90"};
    for (std::size_t i = 0; i < starts.size(); ++i)
        EXPECT_TRUE(errors[i].starts_with(starts[i])) << errors[i];
    EXPECT_NE(errors[5].find("NoSuchObject"), std::string::npos) << errors[5];
    // The blank line is skipped; the probe after it still answers.
    EXPECT_EQ(r.probes("@time").size(), 1u);
}

TEST(Session, ALineOfBrokenUTF8IsAnErrorLineThatIsStillJSON) {
    // The reader's message quotes the bytes it stopped at; the line that carries it is
    // written with U+FFFD for them, so a host's JSON reader takes every line.
    Workspace ws;
    // C3 opens a two-byte UTF-8 sequence and must be followed by a byte from 80 to BF; "(" is 28,
    // so the sequence is broken. The literal is not a raw string because the \x and \n escapes
    // have to be translated.
    const RunResult r = run_session(ws, "{\"host\": [\"ARManager\", \"StartAR\", \"Start\xC3(\"]}\n{\"probe\": \"@time\"}\n");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const auto errors = r.error_texts();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(errors[0].starts_with("event 1: not valid JSON")) << errors[0];
    // EF BF BD is U+FFFD encoded as UTF-8.
    EXPECT_NE(errors[0].find("\xEF\xBF\xBD"), std::string::npos) << errors[0];
    EXPECT_EQ(r.probes("@time").size(), 1u);
}

TEST(Session, AQuitEndsTheSessionAndInputsAfterTheLastStepAreStillCarriedOut) {
    Workspace ws;
    // The step and the probe after the quit are there to be ignored: an answer to the probe would
    // show that reading went on.
    const RunResult quit = run_session(ws, "{\"step\": 0.1}\n{\"control\": \"quit\"}\n{\"step\": 1}\n{\"probe\": \"@time\"}\n");
    ASSERT_EQ(quit.exit_code, 0) << quit.err;
    EXPECT_EQ(quit.of_type("quit").size(), 1u);
    EXPECT_TRUE(quit.probes("@time").empty()) << "nothing is read after the module quit";

    Workspace ws2;
    // This input has no step and no newline at its end, so the line is ended by the end of the
    // input alone. It must still be recorded and its scene loaded.
    const RunResult last = run_session(ws2, R"({"host": ["ARManager", "StartAR", "StartContinue"]})");
    ASSERT_EQ(last.exit_code, 0) << last.err;
    EXPECT_EQ(last.of_type("input").size(), 1u);
    const auto scenes = last.scene_names();
    EXPECT_NE(std::find(scenes.begin(), scenes.end(), "StartContinue"), scenes.end());
}

// The failure is told on the error stream and by exit code 1. Standard output stays empty, so a
// host reading it gets no event lines at all.
TEST(Session, AContentFolderThatCannotBeUsedStopsItBeforeAnyInput) {
    Workspace ws;
    const RunResult r = run_session(ws, "{\"step\": 1}\n", {"--content", (ws.path() / "nowhere").string()});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.err.find("nowhere"), std::string::npos) << r.err;
    EXPECT_TRUE(r.out.empty()) << r.out;
}

// A host that waits for the answer to each line before it writes the next.
class LivePipe {
public:
    explicit LivePipe(const std::vector<std::string>& args) {
        int to_child[2];
        int from_child[2];
        if (pipe(to_child) != 0 || pipe(from_child) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            // The child reads its lines from one pipe as standard input and writes to the other as
            // standard output; its error stream stays the test's own.
            dup2(to_child[0], 0);
            dup2(from_child[1], 1);
            close(to_child[1]);
            close(from_child[0]);
            std::vector<char*> argv;
            std::string binary = LBAR_BINARY;
            argv.push_back(binary.data());
            // execv takes pointers to writable characters, ended by a null pointer. The copies are
            // complete before any pointer into them is taken, and they live until the exec.
            std::vector<std::string> copies = args;
            for (auto& a : copies) argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(binary.c_str(), argv.data());
            // Reached only when execv fails. _exit skips the exit handlers and the buffered output
            // that the child inherited from the test process.
            _exit(127);
        }
        // The parent gives up the child's ends. If it kept the writing end of the output pipe,
        // read would never report the end of output after the child exits.
        close(to_child[0]);
        close(from_child[1]);
        in_ = to_child[1];
        out_ = from_child[0];
    }
    // The input is closed before the wait: a session still waiting for lines ends only when its
    // input does, and waitpid would otherwise block forever.
    ~LivePipe() {
        close_input();
        if (out_ >= 0) close(out_);
        if (pid_ > 0) waitpid(pid_, nullptr, 0);
    }
    LivePipe(const LivePipe&) = delete;
    LivePipe& operator=(const LivePipe&) = delete;

    // ASSERT_EQ returns from this function only; the calling test carries on with the failure
    // recorded.
    void send(const std::string& line) {
        const std::string text = line + "\n";
        ASSERT_EQ(write(in_, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    }
    // The next output line, waiting up to 30 s; empty when none came.
    std::string next_line() {
        // Bytes already buffered are used before more are read, as a read may bring several lines
        // or part of one. From "a\nb" the first call returns "a" and keeps "b" until its newline
        // arrives. The timeout starts again with each poll.
        while (true) {
            if (const auto nl = buffer_.find('\n'); nl != std::string::npos) {
                std::string line = buffer_.substr(0, nl);
                buffer_.erase(0, nl + 1);
                return line;
            }
            pollfd p{out_, POLLIN, 0};
            if (poll(&p, 1, 30000) <= 0) return {};
            std::array<char, 4096> chunk{};
            const ssize_t n = read(out_, chunk.data(), chunk.size());
            // Zero is the end of the output and a negative count an error; both give an empty
            // string, as a timeout does.
            if (n <= 0) return {};
            buffer_.append(chunk.data(), static_cast<std::size_t>(n));
        }
    }
    // The next line of that type, skipping others.
    Json next_of_type(const std::string& type) {
        // Lines of other types are consumed, so calls must follow the order of the output. An
        // empty line ends the search, and the result is then a null Json.
        for (std::string line = next_line(); !line.empty(); line = next_line()) {
            Json j = Json::parse(line);
            if (j.value("type", "") == type) return j;
        }
        return {};
    }
    // Setting in_ to -1 makes a second call harmless: a test may close the input early and the
    // destructor calls this again.
    void close_input() {
        if (in_ >= 0) close(in_);
        in_ = -1;
    }

private:
    pid_t pid_ = -1;
    int in_ = -1;
    int out_ = -1;
    // Bytes read past the last line returned, kept for the next call.
    std::string buffer_;
};

TEST(Session, EachLineIsAnsweredBeforeTheNextIsWritten) {
    Workspace ws;
    LivePipe lbar({"session", "--data", (ws.path() / "data").string()});
    EXPECT_EQ(lbar.next_of_type("scene")["name"], "Start");
    lbar.send(R"({"host": ["ARManager", "StartAR", "StartContinue"]})");
    // 0.25 s is 15 frames at 60 a second, the frame the probe reports below.
    lbar.send(R"({"step": 0.25})");
    EXPECT_EQ(lbar.next_of_type("scene")["name"], "StartContinue");
    lbar.send(R"({"probe": "@time"})");
    const Json time = lbar.next_of_type("probe");
    // A null Json means that no probe line came. The input is closed only after this check, so the
    // answer cannot have been released by the end of input.
    ASSERT_TRUE(time.is_object()) << "no answer while the input is still open";
    EXPECT_EQ(time["frame"], 15);
    lbar.close_input();
}

// The guide's example host is run as written, on this build's binary.
TEST(Session, TheEmbeddingGuidesPythonHostRunsAsWritten) {
    if (std::system("python3 -c pass >/dev/null 2>&1") != 0) GTEST_SKIP() << "no python3";
    std::ifstream in(std::string(LBAR_SCENARIO_DIR) + "/../../docs/embedding.md");
    std::stringstream doc;
    doc << in.rdbuf();
    const std::string text = doc.str();
    const auto start = text.find("```python\n");
    ASSERT_NE(start, std::string::npos);
    // 10 is the length of the opening fence with its newline, so the code starts right after it
    // and stops before the closing fence.
    const auto end = text.find("```", start + 10);
    std::string code = text.substr(start + 10, end - start - 10);
    // The guide's code must start its command list with exactly this text; only the program name
    // is swapped for the built binary's path.
    const std::string tool = "[\"lbar\",";
    const auto at = code.find(tool);
    ASSERT_NE(at, std::string::npos);
    code.replace(at, tool.size(), "[\"" + std::string(LBAR_BINARY) + "\",");
    Workspace ws;
    const auto script = ws.write("host.py", code);
    // Both output streams go to out.txt in the workspace. A script that hangs is stopped after 120
    // s, which gives a nonzero status and fails the test.
    const std::string cmd = "cd '" + ws.path().string() + "' && timeout 120 python3 host.py > out.txt 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    std::ifstream out(ws.path() / "out.txt");
    std::stringstream got;
    got << out.rdbuf();
    // The single quotes are those of a Python dict as print shows it, not of JSON.
    EXPECT_NE(got.str().find("'name': 'P16TaruvaleGeyser'"), std::string::npos) << got.str();
}

}  // namespace
}  // namespace lbar::scenario_test

/*
 * Drives a live module from lines of text: a line moves the simulated clock on, probes a target or
 * queues an event. run_session builds the module, starts it and hands each non-blank line to
 * Session::take, flushing the output after each line read. Queued events wait for the next frame,
 * which a later step runs. Session::pending remembers that some are waiting, so that run_session
 * can run one closing frame when the input ends.
 */
#include "sim/session.h"

#include <cmath>
#include <istream>
#include <ostream>
#include <string>

#include "platform/engine.h"
#include "platform/json.h"
#include "sim/live_module.h"
#include "sim/scenario.h"

namespace lbar::sim {

namespace {

struct Session {
    LiveModule& live;
    const std::filesystem::path& base_dir;  // what GPX files are named relative to
    double clock = 0;                        // the simulated time the steps have reached
    bool pending = false;                    // inputs not yet carried out by a frame

    // Runs the frames that start before the clock.
    void run_frames() {
        // The margin absorbs rounding in the summed frame times. With the clock at 1.0 and the
        // module at 0.9999999999, no further frame starts.
        while (live.time() + 1e-9 < clock && !live.engine().quit_requested()) {
            live.step();
            pending = false;
        }
    }

    void error(const std::string& text) {
        // The recorder's clock is set first so that the error carries the frame and time reached
        // now.
        live.recorder().set_clock(live.frame(), live.time());
        live.recorder().error(text);
    }

    void take(const std::string& text, long long number) {
        const std::string where = "event " + std::to_string(number);
        Value v;
        try {
            v = parse_json(text);
        } catch (const JsonError& e) {
            error(where + ": not valid JSON: " + std::string(e.what()));
            return;
        }
        // Only an object with exactly one key can be a command. Anything else, an unknown single
        // key included, goes to the event reader below, which accepts or refuses it.
        if (v.is_object() && v.as_object().size() == 1) {
            const auto& [key, value] = v.as_object().front();
            if (key == "step") {
                if (!value.is_number() || !std::isfinite(value.as_double()) || value.as_double() < 0 ||
                    value.as_double() > kMaxSimulatedSeconds) {
                    // A step longer than a day is a mistake, not a visit.
                    error(where + " (\"step\"): expected seconds, from 0 to 86400");
                    return;
                }
                // Frames can overshoot the clock, so a step counts from the later of the two. With
                // the clock at 1.00 and the module at 1.01, a step of 0.005 aims at 1.015 and runs
                // a frame; from 1.00 it would run none.
                clock = std::max(clock, live.time()) + value.as_double();
                run_frames();
                return;
            }
            if (key == "probe") {
                if (!value.is_string() || value.as_string().empty()) {
                    error(where + " (\"probe\"): expected a target text (\"@scene\", an object path, ...)");
                    return;
                }
                live.probe(value.as_string(), static_cast<std::size_t>(number));
                return;
            }
        }
        try {
            ScenarioEvent ev = read_live_event(v, static_cast<std::size_t>(number), "input", base_dir);
            // The input line carries no time of its own, so the event is dated to the present.
            ev.at = live.time();
            live.add(std::move(ev));
            pending = true;
        } catch (const ScenarioError& e) {
            // "input: event N ...": the line's number is the event's.
            std::string msg = e.what();
            if (msg.starts_with("input: ")) msg.erase(0, 7);
            error(msg);
        }
    }
};

}  // namespace

SessionSummary run_session(std::istream& in, std::ostream& out, const SessionOptions& options) {
    Scenario setup;
    if (options.setup_file) {
        setup = read_scenario_file(*options.setup_file);
        setup.events.clear();
    }
    LiveModuleOptions lo;
    lo.content_dir = options.content_dir;
    lo.content = options.content;
    lo.data_dir = options.data_dir;
    lo.seed = options.seed;
    lo.listeners.line = [&out](std::string_view line) { out << line << '\n'; };
    LiveModule live(setup, lo);
    // Session keeps a reference to this path, so it must live as long as the session.
    const std::filesystem::path base_dir = options.setup_file ? options.setup_file->parent_path() : "";
    Session session{live, base_dir};
    live.start();
    out.flush();

    SessionSummary summary;
    std::string line;
    // Quitting is tested before reading, so a module that has quit does not wait for another line.
    while (!live.engine().quit_requested() && std::getline(in, line)) {
        ++summary.lines;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Blank lines are skipped but already counted, so the number in an error matches the line
        // in the input.
        if (line.find_first_not_of(" \t") != std::string::npos) session.take(line, summary.lines);
        out.flush();
    }
    // Inputs after the last step are carried out all the same, in one more frame.
    if (session.pending && !live.engine().quit_requested()) live.step();
    live.recorder().flush();
    out.flush();
    summary.frames = live.frame();
    summary.time = live.time();
    summary.quit = live.engine().quit_requested();
    return summary;
}

}  // namespace lbar::sim

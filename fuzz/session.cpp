// The lines of a live session over a pipe (`lbar session`), run on the built-in
// content with a fresh data folder, on a small phone set up by a set-up file. Steps
// are cut to half a second each, and the lines to 64, so one input stays a short run.
#include <filesystem>
#include <sstream>
#include <string>

#include "fuzz/fuzz_support.h"
#include "platform/json.h"
#include "sim/session.h"

namespace {

std::string bounded_lines(std::string_view text) {
    std::string out;
    std::istringstream in{std::string(text)};
    std::string line;
    for (int n = 0; n < 64 && std::getline(in, line); ++n) {
        try {
            const lbar::Value v = lbar::parse_json(line);
            if (const lbar::Value* step = v.is_object() ? v.find("step") : nullptr;
                step && step->is_number() && !(step->as_double() <= 0.5))
                line = "{\"step\": 0.5}";
        } catch (const lbar::JsonError&) {
        }
        out += line + "\n";
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace lbar;
    static const fuzz::ScratchDir dir("session");
    static fuzz::BuiltinContent content;
    // The phone as a set-up file gives it, kept beside the data folder emptied each time.
    static const fuzz::ScratchDir setup_dir("session-setup");
    static const std::filesystem::path setup_file = [] {
        const auto file = setup_dir.path() / "setup.json";
        fuzz::write_bytes(file, "{\"device\": {\"screen\": [" + std::to_string(fuzz::kScreenWidth) + ", " +
                                    std::to_string(fuzz::kScreenHeight) + "]}}");
        return file;
    }();
    dir.clear();
    std::istringstream in(bounded_lines(fuzz::as_text(data, size)));
    std::ostringstream out;
    sim::SessionOptions options;
    options.content_dir = fuzz::builtin_content();
    options.content = content.next();
    options.data_dir = dir.path() / "appdata";
    options.setup_file = setup_file;
    const sim::SessionSummary summary = sim::run_session(in, out, options);
    // Every line the session writes is a JSON object.
    std::istringstream lines(out.str());
    std::string line;
    while (std::getline(lines, line)) {
        try {
            if (!parse_json(line).is_object()) fuzz::property_failed("a session line is not an object", "{...}", line);
        } catch (const JsonError& e) {
            fuzz::property_failed("a session line is not JSON", line, e.what());
        }
    }
    (void)summary;
    return 0;
}

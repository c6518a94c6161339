/*
 * Makes a module for a test, records what its callbacks report, and plays the opening of the
 * geyser tour through the C API. The constructor creates the module and the destructor destroys
 * it. In between, listen() hands the module this Host's own address, and the recorders append to
 * its lists during later steps, so the Host must stay where it is while the module runs.
 */
#include "api/api_host.h"

#include <gtest/gtest.h>

#include <fstream>
#include <stdexcept>

namespace lbar::api_test {

Host::Host(const std::function<void(lbar_options&)>& adjust) : data_dir(dir.path() / "appdata") {
    lbar_options o;
    lbar_options_init(&o);
    // The options hold a bare pointer, so this string has to live until lbar_create returns.
    // adjust runs after it is set and can still replace it.
    const std::string data = data_dir.string();
    o.data_dir = data.c_str();
    if (adjust) adjust(o);
    module = lbar_create(&o);
    // A constructor that throws gets no destructor call, so ~Host does not run for a module that
    // was not made.
    if (!module) throw std::runtime_error(std::string("lbar_create failed: ") + lbar_last_error());
}

Host::~Host() { lbar_destroy(module); }

void Host::listen() {
    lbar_on_scene(module, [](const char* t, void* u) { static_cast<Host*>(u)->scenes.emplace_back(t); }, this);
    lbar_on_host_message(module, [](const char* t, void* u) { static_cast<Host*>(u)->host_messages.emplace_back(t); },
                         this);
    lbar_on_event(module, [](const char* t, void* u) { static_cast<Host*>(u)->events.emplace_back(t); }, this);
    lbar_on_log(module, [](int level, const char* t, void* u) { static_cast<Host*>(u)->logs.push_back({level, t}); },
                this);
}

Json Host::probe(const std::string& target) {
    const char* text = lbar_probe(module, target.c_str());
    if (!text) {
        ADD_FAILURE() << "probe " << target << ": " << lbar_last_error();
        return Json();
    }
    return Json::parse(text);
}

void open_geyser_tour(lbar_module* m) {
    // ASSERT_EQ leaves only this lambda, so a refused call is reported and the remaining calls of
    // the tour still run.
    const auto ok = [](int rc) { ASSERT_EQ(rc, LBAR_OK) << lbar_last_error(); };
    ok(lbar_set_location(m, 48.857643, 2.295668));
    ok(lbar_send(m, "ARManager", "SetUseAsynch", "1"));
    ok(lbar_advance(m, 0.1));
    ok(lbar_send(m, "ARManager", "SetDemoMode", "1"));
    ok(lbar_send(m, "ARManager", "SetInRangeOn", "25.5"));
    ok(lbar_advance(m, 0.1));
    ok(lbar_send(m, "ARManager", "StartAR", "StartContinue"));
    ok(lbar_advance(m, 0.3));
    ok(lbar_send(m, "ARManager", "StartAR", "P16TaruvaleGeyser"));
    ok(lbar_advance(m, 1.0));
    // Play, below the middle of the intro screen.
    ok(lbar_tap(m, 540, 970));
    ok(lbar_advance(m, 0.5));
}

std::vector<std::string> read_lines(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

}  // namespace lbar::api_test

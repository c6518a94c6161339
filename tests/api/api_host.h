#pragma once
// A host app of the C API in a test: a module on the built-in content with a fresh data
// folder, and everything its callbacks heard.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "lbar/lbar.h"
#include "support/engine_fixture.h"

namespace lbar::api_test {

using Json = nlohmann::ordered_json;

struct HeardLog {
    int level;
    std::string text;
};

class Host {
public:
    // `adjust` changes the options before the module is made; the module must come up.
    explicit Host(const std::function<void(lbar_options&)>& adjust = {});
    ~Host();
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    // Every callback on, recording into the lists below.
    void listen();
    // What the module shows of `target`, parsed; fails the test when there is none.
    Json probe(const std::string& target);

    testing::TempDir dir;
    std::filesystem::path data_dir;
    lbar_module* module = nullptr;
    std::vector<std::string> scenes;
    std::vector<std::string> host_messages;
    std::vector<std::string> events;
    std::vector<HeardLog> logs;
};

// The host messages, control words and device inputs of the built-in demo up to the
// geyser's tour: the visitor stands at the Champ de Mars and presses Play.
void open_geyser_tour(lbar_module* module);

std::vector<std::string> read_lines(const std::filesystem::path& file);

}  // namespace lbar::api_test

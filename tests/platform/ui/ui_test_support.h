/*
 * Writes a test's scene to a temporary folder, starts an engine on it and gives short access to
 * its objects and components. Tests build scene JSON with the rect helpers, pass it to load(), and
 * only then use the accessors, since the engine does not exist before that. Widget calls aimed at
 * a "UiTestRecorder" are kept as strings in the order they arrive, and rect_eq compares the
 * resulting rectangles within a small tolerance.
 */
#pragma once
// A scene written by the test, loaded on a 1000 x 2000 screen with the UI types
// registered, and a component that records the calls the widgets send it.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/ui/ui_system.h"
#include "support/engine_fixture.h"

namespace lbar::ui_testing {

// Each operation appends its name, with any argument after a colon: Num(3) leaves "Num:3" and
// Flag(true) leaves "Flag:true".
class Recorder : public Component {
public:
    std::vector<std::string> calls;
    void Ping() { calls.push_back("Ping"); }
    void Say(const std::string& s) { calls.push_back("Say:" + s); }
    void Num(int v) { calls.push_back("Num:" + std::to_string(v)); }
    void Flag(bool b) { calls.push_back(std::string("Flag:") + (b ? "true" : "false")); }
};

// A RectTransform component in content form.
inline std::string rt(float ax0, float ay0, float ax1, float ay1, float px, float py, float x, float y, float w,
                      float h) {
    // std::to_string writes six decimals, so .5f becomes 0.500000, which is valid JSON.
    auto n = [](float f) { return std::to_string(f); };
    return R"({"type": "RectTransform", "fields": {"anchorMin": [)" + n(ax0) + "," + n(ay0) +
           R"(], "anchorMax": [)" + n(ax1) + "," + n(ay1) + R"(], "pivot": [)" + n(px) + "," + n(py) +
           R"(], "anchoredPosition": [)" + n(x) + "," + n(y) + R"(], "sizeDelta": [)" + n(w) + "," + n(h) +
           "]}}";
}
// Centred in the parent at (x, y) from its centre, w x h.
inline std::string centred(float x, float y, float w, float h) { return rt(.5f, .5f, .5f, .5f, .5f, .5f, x, y, w, h); }
// Anchored to all four corners with no size delta, so it fills its parent.
inline std::string stretch() { return rt(0, 0, 1, 1, .5f, .5f, 0, 0, 0, 0); }

class UiTest : public ::testing::Test {
protected:
    UiTest() { std::filesystem::create_directories(dir.path() / "scenes"); }

    // The order matters: the scene file and the types must be there, and the screen sized, before
    // the scene is activated. Another call replaces the engine, so references taken from the
    // earlier one must not be used afterwards.
    Engine& load(const std::string& scene_json) {
        // The unnamed stream closes at the end of this statement, so the file is complete before
        // the engine starts.
        std::ofstream(dir.path() / "scenes" / "S.json") << scene_json;
        fx = std::make_unique<testing::EngineFixture>(dir.path());
        TypeRegistry& types = fx->engine->types();
        // The module's list may register the UI types already.
        if (!types.find("RectTransform")) register_ui_types(types);
        types.add<Recorder>("UiTestRecorder")
            .op("Ping", &Recorder::Ping)
            .op("Say", &Recorder::Say)
            .op("Num", &Recorder::Num)
            .op("Flag", &Recorder::Flag);
        fx->device.screen().width = 1000;
        fx->device.screen().height = 2000;
        fx->engine->activate_scene_now("S");
        return *fx->engine;
    }
    Engine& engine() { return *fx->engine; }
    GameObject& obj(const std::string& path) { return fx->object(path); }
    template <class T>
    T& comp(const std::string& path) {
        return fx->component<T>(path);
    }
    // Needs an object "Target" with a UiTestRecorder in the loaded scene.
    std::vector<std::string>& recorded() { return comp<Recorder>("Target").calls; }

    // Declared before fx, so the engine is destroyed first and the folder outlives it.
    testing::TempDir dir;
    std::unique_ptr<testing::EngineFixture> fx;
};

inline ::testing::AssertionResult rect_eq(const Rect& got, const Rect& want) {
    const float eps = 1e-3f;
    if (std::abs(got.x - want.x) < eps && std::abs(got.y - want.y) < eps && std::abs(got.width - want.width) < eps &&
        std::abs(got.height - want.height) < eps)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "rect (" << got.x << ", " << got.y << ", " << got.width << ", "
                                         << got.height << "), want (" << want.x << ", " << want.y << ", "
                                         << want.width << ", " << want.height << ")";
}

}  // namespace lbar::ui_testing

// The simulated AR layer as a scenario plays it: planes the camera sees, read back
// through @ar, and the errors of events that cannot be carried out.
#include <gtest/gtest.h>

#include "scenarios/scenario_harness.h"

namespace lbar::scenario_test {
namespace {

// Three @ar probes read the plane list at three moments: after the adds, after the update and the
// first remove, and when no plane is left.
TEST(ArLayer, PlanesComeChangeAndGoAsTheScenarioSaysAndTheProbeListsThem) {
    Workspace ws;
    const auto r = run_in(ws, scenario("ar_layer_planes.json"));
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const auto ar = r.probes("@ar");
    ASSERT_EQ(ar.size(), 3u);
    const auto planes = [&](std::size_t i) { return ar[i]["value"]["planes"]; };
    // Found in the frame after the add.
    ASSERT_EQ(planes(0).size(), 2u);
    EXPECT_EQ(planes(0)[0]["id"], "floor");
    // Json compares numbers by value, so the whole numbers written here also match floating-point
    // values such as 2.0 in the report.
    EXPECT_EQ(planes(0)[0]["center"], Json::parse("[0, 0, 2]"));
    EXPECT_EQ(planes(0)[0]["size"], Json::parse("[4, 4]"));
    EXPECT_EQ(planes(0)[0]["rotation"], Json::parse("[0, 0, 0, 1]"));
    EXPECT_EQ(planes(0)[0]["estimated"], false);
    EXPECT_EQ(planes(0)[1]["id"], "table");
    EXPECT_EQ(planes(0)[1]["estimated"], true);
    EXPECT_EQ(planes(0)[1]["polygon"].size(), 3u);
    // The update moved the floor and kept its size; the remove took the table.
    ASSERT_EQ(planes(1).size(), 1u);
    EXPECT_EQ(planes(1)[0]["center"], Json::parse("[1, 0, 3]"));
    EXPECT_EQ(planes(1)[0]["size"], Json::parse("[4, 4]"));
    EXPECT_TRUE(planes(2).empty());
    // An event that names an unknown plane is well formed, so it is recorded as an error while the
    // run goes on and exits with 0; a malformed one stops the run with 1, as the next test shows.
    EXPECT_EQ(r.error_texts(), std::vector<std::string>{"event 5: ar_plane: there is no plane \"wall\""});
}

TEST(ArLayer, ABadPlaneEventStopsTheRunBeforeItStarts) {
    struct Case {
        const char* plane;
        const char* message;
    };
    // The add cases change one field of an otherwise complete add: no normal, a first size of 0, a
    // normal of zero length, which gives no direction, and a field that is not known.
    const Case cases[] = {
        {R"({"id": "a", "op": "add", "center": [0, 0, 1], "size": [1, 1]})", "an add needs"},
        {R"({"id": "a", "op": "add", "center": [0, 0, 1], "size": [0, 1], "normal": [0, 1, 0]})", "more than 0"},
        {R"({"id": "a", "op": "add", "center": [0, 0, 1], "size": [1, 1], "normal": [0, 0, 0]})", "zero length"},
        {R"({"id": "a", "op": "move"})", "must be \"add\", \"update\" or \"remove\""},
        {R"({"op": "remove"})", "\"id\" is missing"},
        {R"({"id": "a", "op": "remove", "center": [0, 0, 1]})", "a remove takes only"},
        {R"({"id": "a", "op": "add", "center": [0, 0, 1], "size": [1, 1], "normal": [0, 1, 0], "colour": 1})",
         "unknown field \"colour\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.plane);
        Workspace ws;
        // The case's text is pasted in as the value of ar_plane, so it must be a complete JSON
        // object; the closing "}]}" ends the event, the list and the scenario.
        const auto file = ws.write("bad.json", std::string(R"({"start_scene": "StartContinue", "duration": 0.1,
            "events": [{"at": 0, "ar_plane": )") + c.plane + "}]}");
        const auto r = run_in(ws, file);
        EXPECT_EQ(r.exit_code, 1);
        EXPECT_NE(r.err.find("event 0 (\"ar_plane\")"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
}

}  // namespace
}  // namespace lbar::scenario_test

namespace lbar::scenario_test {
namespace {

TEST(ArLayer, ImagesInViewAreReportedAddedOnceThenUpdatedAndRemovedWhenTheyGo) {
    Workspace ws;
    const auto r = run_in(ws, scenario("ar_layer_images.json"));
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_TRUE(r.report["errors"].empty()) << r.report["errors"].dump();
    const auto ar = r.probes("@ar");
    ASSERT_EQ(ar.size(), 5u);
    // images_changed tells what one frame altered, while images below holds what the session
    // follows at that moment, so the two are checked side by side.
    const auto changed = [&](std::size_t i) { return ar[i]["value"]["images_changed"]; };
    const auto images = [&](std::size_t i) { return ar[i]["value"]["images"]; };
    // The frame of the event: the session finds it at the next frame's start.
    EXPECT_TRUE(images(0).empty());
    EXPECT_EQ(changed(0), Json::parse(R"({"added": [], "updated": [], "removed": []})"));
    EXPECT_EQ(changed(1), Json::parse(R"({"added": ["kiwi"], "updated": [], "removed": []})"));
    ASSERT_EQ(images(1).size(), 1u);
    EXPECT_EQ(images(1)[0]["state"], "tracking");
    EXPECT_EQ(images(1)[0]["position"], Json::parse("[0, 0, 1.5]"));
    EXPECT_EQ(images(1)[0]["size"], Json::parse("[0.21, 0.297]")) << "the printed size from the content's library";
    EXPECT_EQ(changed(2), Json::parse(R"({"added": [], "updated": ["kiwi"], "removed": []})"));
    // One frame can report an arrival and a departure together: tui comes in as kiwi goes, and one
    // image is left.
    EXPECT_EQ(changed(3), Json::parse(R"({"added": ["tui"], "updated": [], "removed": ["kiwi"]})"));
    ASSERT_EQ(images(3).size(), 1u);
    EXPECT_EQ(images(3)[0]["state"], "limited");
    // A change from limited to tracking is an update of the image already followed, not a second
    // add.
    EXPECT_EQ(changed(4), Json::parse(R"({"added": [], "updated": ["tui"], "removed": []})"));
    EXPECT_EQ(images(4)[0]["state"], "tracking");
    EXPECT_EQ(images(4)[0]["position"], Json::parse("[1, 0.5, 2]"));
    EXPECT_EQ(images(4)[0]["id"], images(3)[0]["id"]) << "the same image, followed on";
}

TEST(ArLayer, AnImageTheLibraryDoesNotHaveOrABadImageEventStopsTheRunBeforeItStarts) {
    struct Case {
        const char* image;
        const char* message;
    };
    // The middle cases use kiwi, a name the library has, so what is refused there is the other
    // field. The last case leaves the name out.
    const Case cases[] = {
        {R"({"name": "moa"})", "event 0 (\"ar_image\"): no reference image \"moa\" in "},
        {R"({"name": "kiwi", "state": "lost"})", "must be \"tracking\", \"limited\" or \"none\""},
        {R"({"name": "kiwi", "op": "remove", "state": "none"})", "a remove takes only \"name\""},
        {R"({"name": "kiwi", "rotation": [0, 0, 0, 0]})", "zero length"},
        {R"({"state": "tracking"})", "\"name\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.image);
        Workspace ws;
        const auto file = ws.write("bad.json", std::string(R"({"start_scene": "StartContinue", "duration": 0.1,
            "events": [{"at": 0, "ar_image": )") + c.image + "}]}");
        const auto r = run_in(ws, file);
        EXPECT_EQ(r.exit_code, 1);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
}

}  // namespace
}  // namespace lbar::scenario_test

namespace lbar::scenario_test {
namespace {

TEST(ArLayer, SoundsAndEffectsAreRecordedAsAPersonWouldHearAndSeeThem) {
    Workspace ws;
    // This run reads a content folder of its own, handed on as extra arguments to run_in.
    const auto content = std::string(LBAR_SCENARIO_DIR) + "/content/ar_layer";
    const auto r = run_in(ws, scenario("ar_layer_sound.json"), {"--content", content});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_TRUE(r.report["errors"].empty()) << r.report["errors"].dump();
    const auto sounds = r.of_type("sound");
    // An exact count, so a sound recorded twice or a third sound fails the test before the entries
    // are read by index.
    ASSERT_EQ(sounds.size(), 2u);
    EXPECT_EQ(sounds[0]["clip"], "chime");
    EXPECT_EQ(sounds[0]["object"], "Chime");
    EXPECT_EQ(sounds[0]["volume"], 0.5);
    EXPECT_EQ(sounds[0]["frame"], 0) << "played as the scene woke";
    EXPECT_EQ(sounds[1]["clip"], "pop");
    EXPECT_EQ(sounds[1]["object"], "ActivationPop_kiwi");
    // 1.2 has no exact binary form, and as a float it is off by about 5e-8, so a tolerance is
    // needed; the volumes 0.5 and 1.0 are exact and can be compared directly.
    EXPECT_NEAR(sounds[1]["pitch"].get<double>(), 1.2, 1e-6);
    EXPECT_EQ(sounds[1]["volume"], 1.0);
    EXPECT_EQ(sounds[1]["frame"], 12) << "the click's frame";
    const auto effects = r.of_type("effect");
    ASSERT_EQ(effects.size(), 1u);
    EXPECT_EQ(effects[0]["name"], "confetti");
    EXPECT_EQ(effects[0]["object"], "Sparkle");
    // The effect falls in the same frame as the pop, so one click brings both at once.
    EXPECT_EQ(effects[0]["frame"], 12);
}

}  // namespace
}  // namespace lbar::scenario_test

// End-to-end: the map quest entered the way a host app enters it, through the intro
// and the launcher, into the quest map scene "ARGame".
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scenarios/scenario_harness.h"

namespace lbar::scenario_test {
namespace {

// The object of the @scene tree at a path of names; null when there is none.
const Json* node(const Json& objects, const std::string& path) {
    // Walks one level per name and takes the first sibling that matches. The pointer returned
    // points into the caller's objects, so that value must outlive it.
    const Json* list = &objects;
    const Json* found = nullptr;
    std::size_t from = 0;
    while (from <= path.size()) {
        // A last name has no slash after it, so find gives npos and min cuts that to the path's
        // length. For "Canvas/Photo" the cuts are at 6 and 12; then from becomes 13, past the size
        // of 12, and the loop ends.
        const std::size_t to = std::min(path.find('/', from), path.size());
        const std::string name = path.substr(from, to - from);
        found = nullptr;
        for (const Json& o : *list)
            if (o["name"] == name) {
                found = &o;
                break;
            }
        if (!found) return nullptr;
        // Read even after the last name, so an object without children still needs its "children"
        // list.
        list = &(*found)["children"];
        from = to + 1;
    }
    return found;
}

bool has_component(const Json& o, const std::string& type) {
    for (const Json& c : o["components"])
        if (c == type) return true;
    return false;
}

TEST(QuestScene, StartARGameLeadsThroughTheIntroIntoTheQuestMapWithEverythingItNeeds) {
    Workspace ws;
    const auto r = run_lbar({"run", scenario("quest_scene_road.json").string(), "--out", (ws.path() / "out").string(),
                             "--quiet"},
                            ws.path() / "out");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    // The text after << is evaluated only when the check fails, so at(0) never meets an empty
    // list.
    EXPECT_TRUE(r.of_type("error").empty()) << r.of_type("error").at(0).dump();
    EXPECT_TRUE(r.report["errors"].empty()) << r.report["errors"].dump();
    EXPECT_TRUE(r.log_texts("error").empty()) << r.log_texts("error").at(0);
    EXPECT_EQ(r.scene_names(), (std::vector<std::string>{"Start", "IntroLBARScene", "InitLBARScene", "ARGame"}));
    EXPECT_EQ(r.report["settings"]["LBARScene"]["value"], "ARGame");

    // Held by value because the pointers node() returns below point into it until the test ends.
    const Json objects = r.probes("@scene").at(0)["value"]["objects"];
    const Json* camera = node(objects, "ARCamera");
    // ASSERT leaves the test here, which keeps the dereferences below from reaching a null
    // pointer.
    ASSERT_NE(camera, nullptr);
    EXPECT_TRUE(has_component(*camera, "ARCameraTrackerNew"));
    EXPECT_TRUE(has_component(*camera, "Camera"));
    for (const char* path : {"ARMapMarkers", "ARNavigationPath", "Canvas/TopBar/ProgressText", "Canvas/TopBar/DebugText",
                             "Canvas/ARGameNavPanel", "Canvas/ARGameToolbarPanel", "Canvas/ARCharacterInteractionPanel",
                             "Journal/List/ListScrollContent", "ARMarkerDetailsPanel/Canvas/ImageMask/Image",
                             "DeletePromptPanel/DeletePhoto", "Canvas/QuizScreen/QuestionText",
                             "Canvas/ContinueThroughScreen"})
        EXPECT_NE(node(objects, path), nullptr) << path;
    for (const char* title : {"TargetFound", "SuccessTitle", "TryAgainTitle"}) {
        const Json* t = node(objects, std::string("Canvas/ARCharacterInteractionPanel/") + title);
        ASSERT_NE(t, nullptr) << title;
        EXPECT_TRUE(has_component(*t, "AnimateObject")) << title << " bounces in";
    }
    for (int n = 1; n <= 4; ++n) {
        const Json* answer = node(objects, "Canvas/QuizScreen/Answer" + std::to_string(n));
        ASSERT_NE(answer, nullptr) << n;
        EXPECT_TRUE(has_component(*answer, "Button"));
        // The search starts at the answer's own children, so the path is relative to that button.
        EXPECT_NE(node((*answer)["children"], "Label"), nullptr);
    }
    const Json* photo = node(objects, "Canvas/Photo");
    ASSERT_NE(photo, nullptr);
    EXPECT_TRUE(has_component(*photo, "AnimateObject"));
    EXPECT_TRUE(has_component(*photo, "PolaroidScript"));

    // One character per quest marker, hidden until its encounter, each drawn by meshes.
    const Json* characters = node(objects, "ARGameCharacters");
    ASSERT_NE(characters, nullptr);
    // The size must be settled first, since the loop below indexes fourteen children without
    // further checks.
    ASSERT_EQ((*characters)["children"].size(), 14u);
    for (std::size_t i = 0; i < 14; ++i) {
        const Json& c = (*characters)["children"][i];
        // The tens digit sits in the prefix and the units come from i % 10: 9 gives "ghost09", 10
        // gives "ghost10" and 13 gives "ghost13". The order of the children is checked along with
        // their names.
        EXPECT_EQ(c["name"], (i < 10 ? "ghost0" : "ghost1") + std::to_string(i % 10));
        EXPECT_EQ(c["active"], false) << c["name"];
        // Guards the children[0] read on the next line.
        ASSERT_FALSE(c["children"].empty());
        EXPECT_TRUE(has_component(c["children"][0], "MeshRenderer")) << c["name"];
    }
    EXPECT_EQ(r.probes("ARGameCharacters/ghost03:LBARObjectTarget").at(0)["value"]["targetGO"], "Heart");

    // The controller's configured objects.
    const Json manager = r.probes("#GameMapManager:GameMapManager").at(0)["value"];
    // The probe gives each reference as the name of an object, so a field left unset or bound to
    // another object would not match.
    EXPECT_EQ(manager["journal"], "Journal");
    EXPECT_EQ(manager["detailPhoto"], "DetailPhoto");
    EXPECT_EQ(manager["deletePromptPanel"], "DeletePromptPanel");
    EXPECT_EQ(manager["deletePhoto"], "DeletePhoto");
    EXPECT_EQ(manager["targetMeter"], "TargetMeter");
    // The detector's needle rests at 40 degrees until it reads something.
    EXPECT_NEAR(r.probes("ARCamera/TargetMeter/Needle").at(0)["value"]["rotation"][2].get<double>(), 40, 1e-3);
}

}  // namespace
}  // namespace lbar::scenario_test

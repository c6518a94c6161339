// The quest object selection: the choice stored by one scene, looked up in the list of
// records of the next, and handed to its tap-to-place component.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/settings_store.h"
#include "shell/quest_object_selection.h"
#include "spotter/tap_to_place.h"
#include "support/engine_fixture.h"

namespace lbar::shell {
namespace {

// Scenes written by the test: "Choose" with a hidden chooser, "Place" with the
// lookup and its records as content gives them.
class SelectionTest : public ::testing::Test {
protected:
    // Both scene files must be on disk before open() runs, because the engine fixture is built on
    // this directory and then activates a scene by its name. The two choosers differ in one field:
    // only "PickOwn" gives a playerPrefsName, so its id goes under "own" and that of "PickTui"
    // under the default key.
    SelectionTest() {
        std::filesystem::create_directories(dir.path() / "scenes");
        write("Choose", R"({"objects": [
          {"name": "ARManager", "components": [{"type": "ARManager"}]},
          {"name": "PickTui", "active": false, "components": [
            {"type": "SetARSceneAndObject", "fields": {"objectName": "tui", "sceneName": "Place"}}]},
          {"name": "PickOwn", "active": false, "components": [
            {"type": "SetARSceneAndObject", "fields": {"objectName": "weta", "playerPrefsName": "own", "sceneName": "Place"}}]}
        ]})");
        // SetARObject gets no playerPrefsName here, so the tests see its default key, "pelvoyid".
        // The second "kiwi" record points to another object so that a lookup taking the last match
        // would show, and its null badge must be read as an empty one.
        write("Place", R"({"objects": [
          {"name": "TapToPlace", "components": [
            {"type": "SetARObject", "fields": {"gameObjects": [
              {"name": "kiwi", "gameObject": "pelmarvoy/kiwi", "badge": "badges/kiwi"},
              {"name": "tui", "gameObject": "pelmarvoy/tui", "badge": "badges/tui"},
              {"name": "kiwi", "gameObject": "pelmarvoy/second_kiwi", "badge": null}]}},
            {"type": "ARTapToPlaceOG", "fields": {"objectToPlace": "pelmarvoy/default"}}]}
        ]})");
    }
    void write(const std::string& name, const std::string& json) {
        std::ofstream(dir.path() / "scenes" / (name + ".json")) << json;
    }
    // Each call replaces the whole engine fixture, so settings and log lines start empty and
    // nothing stored before a call is seen after it. A test must therefore store its id after
    // open() and before the first frame, in which the lookup runs.
    void open(const std::string& scene) {
        f = std::make_unique<testing::EngineFixture>(dir.path());
        f->engine->activate_scene_now(scene);
    }
    SetARObject& selection() { return f->component<SetARObject>("TapToPlace"); }
    std::string placing() { return f->component<spotter::ARTapToPlaceOG>("TapToPlace").objectToPlace; }

    // Declared before the fixture so that it is destroyed after it: members go in reverse order,
    // and the engine was built on this directory.
    testing::TempDir dir;
    std::unique_ptr<testing::EngineFixture> f;
};

TEST_F(SelectionTest, TheRecordsAreReadFromTheSceneInOrder) {
    open("Place");
    const auto& list = selection().gameObjects;
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[1].name, "tui");
    EXPECT_EQ(list[1].gameObject, "pelmarvoy/tui");
    EXPECT_EQ(list[1].badge.path, "badges/tui");
    EXPECT_TRUE(list[2].badge.empty());
    EXPECT_EQ(selection().playerPrefsName, "pelvoyid");
}

TEST_F(SelectionTest, TheStoredIdPicksTheFirstRecordOfThatNameExactly) {
    // An empty `stored` leaves the key unset, which differs from storing an empty text, and empty
    // `records` keep the three that the scene file gives.
    struct Case {
        const char* what;
        std::optional<std::string> stored;
        std::vector<GOID> records;
        std::string placing;
        std::string logged;
    };
    const std::vector<Case> cases = {
        {"the first of two records of the same name wins", "kiwi", {}, "pelmarvoy/kiwi", "FOUND match: kiwi"},
        {"another id", "tui", {}, "pelmarvoy/tui", "FOUND match: tui"},
        {"ids differ in case", "Kiwi", {}, "pelmarvoy/default", "did NOT find any matching to player prefs: Kiwi"},
        {"an id no record has", "moa", {}, "pelmarvoy/default", "did NOT find any matching to player prefs: moa"},
        {"nothing stored: an empty id, which no record has", std::nullopt, {}, "pelmarvoy/default",
         "did NOT find any matching to player prefs: "},
        {"nothing stored: the record with an empty name", std::nullopt,
         {{"kiwi", "pelmarvoy/kiwi", {}}, {"", "pelmarvoy/nameless", {}}}, "pelmarvoy/nameless", "FOUND match: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        open("Place");
        if (c.stored) f->settings->set_text("pelvoyid", *c.stored);
        // The records can still be swapped here because activating the scene does not run the
        // lookup; the frame below does.
        if (!c.records.empty()) selection().gameObjects = c.records;
        f->frames(1);
        EXPECT_EQ(placing(), c.placing);
        ASSERT_FALSE(f->lines.empty());
        // The lookup's message has to be the last line logged in that frame. A miss is an ordinary
        // line and not an error, as the check on errors() shows.
        EXPECT_EQ(f->lines.back().text, c.logged);
        EXPECT_TRUE(f->errors().empty());
    }
}

TEST_F(SelectionTest, TheLookupReadsTheStoreAgainWhenCalledAgain) {
    open("Place");
    f->settings->set_text("pelvoyid", "tui");
    f->frames(1);
    EXPECT_EQ(placing(), "pelmarvoy/tui");
    // No record is called "nobody", so this second lookup must leave the component alone: it keeps
    // "pelmarvoy/tui" and does not go back to the scene's "pelmarvoy/default".
    f->settings->set_text("pelvoyid", "nobody");
    f->object("TapToPlace").send_message("LookUpAndSet");
    EXPECT_EQ(placing(), "pelmarvoy/tui") << "kept";
    // The key is read at each lookup too, not only its value. "pelvoyid" still holds "nobody", so
    // "pelmarvoy/kiwi" can only come from "other".
    selection().playerPrefsName = "other";
    f->settings->set_text("other", "kiwi");
    f->object("TapToPlace").send_message("LookUpAndSet");
    EXPECT_EQ(placing(), "pelmarvoy/kiwi");
}

TEST_F(SelectionTest, AMatchWithNoTapToPlaceBesideItIsAnErrorNamingTheObject) {
    write("Bare", R"({"objects": [{"name": "Chooser", "components": [
      {"type": "SetARObject", "fields": {"gameObjects": [{"name": "tui", "gameObject": "pelmarvoy/tui"}]}}]}]})");
    open("Bare");
    f->settings->set_text("pelvoyid", "tui");
    f->frames(1);
    ASSERT_EQ(f->errors().size(), 1u);
    EXPECT_NE(f->errors()[0].find("\"Chooser\": its object has no ARTapToPlaceOG"), std::string::npos)
        << f->errors()[0];
}

TEST_F(SelectionTest, ShowingAChooserStoresItsIdAndOpensTheScene) {
    open("Choose");
    f->frames(2);
    EXPECT_EQ(f->settings->get_text("pelvoyid"), std::nullopt) << "hidden choosers do nothing";
    // Activation is what triggers the chooser; no tap or call is needed. One frame both stores the
    // id and changes the scene, but the lookup in "Place" needs a frame of its own, so placing()
    // is read only after the next one.
    f->object("PickTui").set_active(true);
    f->frames(1);
    EXPECT_EQ(f->settings->get_text("pelvoyid"), "tui");
    EXPECT_EQ(f->engine->active_scene_name(), "Place") << "at the end of the frame it started in";
    f->frames(1);
    EXPECT_EQ(placing(), "pelmarvoy/tui");

    // Reopening gives an empty store, so the missing "pelvoyid" below shows that this chooser
    // wrote nothing there, although the first half of the test had stored "tui".
    open("Choose");
    f->object("PickOwn").set_active(true);
    f->frames(1);
    EXPECT_EQ(f->settings->get_text("own"), "weta") << "under its own key";
    EXPECT_EQ(f->settings->get_text("pelvoyid"), std::nullopt);
}

}  // namespace
}  // namespace lbar::shell

// The release scene, which shows the characters of the visited markers, and the
// trigger that ends the quest when it is shown.
#include "quest/release_animals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "geo/lbar_global_settings.h"
#include "platform/settings_store.h"
#include "quest/game_map_manager.h"
#include "support/engine_fixture.h"

namespace lbar::quest {
namespace {

using G = geo::LBARGlobalSettings;

using testing::write_file;

// Writes small scenes, configurations and saved progress to a temporary directory, then runs the
// engine on them to see who is released and how the quest ends. Input reaches the components
// through those files, the settings store and the static fields of G, so it has to be in place
// before a scene is activated. Both fixtures therefore declare their content ahead of the engine
// fixture. The names come from ReleaseAnimals::kCharacters, so scenes and expectations follow the
// component's own list.
std::vector<std::string> ghost_names() {
    std::vector<std::string> out;
    for (const auto& [name, field] : ReleaseAnimals::kCharacters) out.emplace_back(name);
    return out;
}

// A "ghost" record per id, and one plain geo-object entry, which only gives default
// parameters elsewhere.
std::string config_of(const std::vector<std::string>& ids) {
    std::string out = "{";
    // Every ghost record ends with a comma and the bench record closes the object, so the JSON
    // stays valid even for an empty id list.
    for (const auto& id : ids)
        out += "\"" + id + "\": {\"id\": \"" + id + R"(", "marker_type": "ghost", "lonLat": [2.29, 48.85]},)";
    return out + R"("bench": {"id": "bench", "marker_type": "general", "lonLat": [2.3, 48.86]}})";
}

// Gives only the isVisited key per entry, which the reader accepts. For ghost03 and true the
// result is {"ghost03":{"isVisited":true}}.
std::string state_of(const std::vector<std::pair<std::string, bool>>& entries) {
    std::string out = "{";
    for (const auto& [id, visited] : entries) {
        // The opening brace makes the length 1, so a greater length means that an entry is already
        // there and a comma is due.
        if (out.size() > 1) out += ",";
        out += "\"" + id + "\":{\"isVisited\":" + (visited ? "true" : "false") + "}";
    }
    return out + "}";
}

// A release scene whose characters are authored shown, less those left out.
class ReleaseContent {
public:
    // All files are written by the time the constructor returns, because the engine fixture is
    // given this directory next. The configuration ids and the scene's characters are independent,
    // so a test can make them disagree.
    ReleaseContent(const std::vector<std::string>& config_ids, const std::set<std::string>& left_out) {
        std::string characters;
        for (const auto& name : ghost_names()) {
            if (left_out.contains(name)) continue;
            characters += (characters.empty() ? "" : ", ") + std::string(R"({"name": ")") + name + "\"}";
        }
        write_file(dir.path() / "scenes" / "Release.json", R"({"objects": [
            {"name": "Animals", "children": [)" + characters + R"(]},
            {"name": "Release", "components": [{"type": "ReleaseAnimals"}]}]})");
        write_file(dir.path() / "resources" / "game_configs" / "full.json", config_of(config_ids));
    }
    testing::TempDir dir;
};

std::vector<std::string> all_ids() { return ghost_names(); }

class ReleaseTest : public ::testing::Test {
protected:
    explicit ReleaseTest(const std::vector<std::string>& ids = all_ids(), const std::set<std::string>& left_out = {})
        : content(ids, left_out), f(content.dir.path()) {}

    // Passing nullopt leaves the store as it is, which serves both for no progress and for
    // progress the test has stored itself. Any state is stored before activation, so the scene can
    // find it when it starts.
    void start(const std::optional<std::string>& state) {
        if (state) f.settings->set_text("GameMarkersState", *state);
        f.engine->activate_scene_now("Release");
        f.frames(1);
    }
    // An object that is not in the scene counts as not shown. The result follows the order of
    // ghost_names(), not that of the scene.
    std::vector<std::string> shown() const {
        std::vector<std::string> out;
        for (const auto& name : ghost_names())
            if (GameObject* o = f.engine->find_any(name); o && o->active_self()) out.push_back(name);
        return out;
    }
    std::vector<std::string> lines() const {
        std::vector<std::string> out;
        for (const auto& l : f.lines) out.push_back(l.text);
        return out;
    }

    // Declared before f because members are built in declaration order: the files exist when the
    // engine fixture opens them, and they outlive it.
    ReleaseContent content;
    testing::EngineFixture f;
};

TEST_F(ReleaseTest, OnlyTheVisitedMarkersWithSavedProgressReleaseTheirCharacters) {
    // A configuration from the host is not the release's: the site's own resource is.
    G::markersConfig = config_of({"other"});
    // Four kinds of entry: two visited, one explicitly not visited, and "nobody", which has no
    // record in the configuration and must add neither a character nor a log line.
    f.settings->set_text("GameMarkersState",
                         state_of({{"ghost03", true}, {"ghost05", false}, {"ghost11", true}, {"nobody", true}}));
    // Taken after the progress is stored, so the later comparison shows only what the release
    // scene itself would change.
    const auto store_before = f.settings->all();
    start(std::nullopt);

    EXPECT_EQ(shown(), (std::vector<std::string>{"ghost03", "ghost11"}));
    EXPECT_TRUE(f.errors().empty()) << ::testing::PrintToString(f.errors());
    const auto& release = f.component<ReleaseAnimals>("Release");
    EXPECT_EQ(release.markerData.size(), 14u) << "the general entry does not enter the table";
    // The text set above with the single id "other" has been replaced by the resource's text.
    EXPECT_EQ(G::markersConfig, config_of(all_ids()));
    EXPECT_EQ(G::gameMarkersData.size(), 14u);
    EXPECT_TRUE(G::gameMarkersData.at("ghost03")->isVisited);
    EXPECT_TRUE(f.settings->all() == store_before) << "the release scene writes nothing to the store";
    // One pair of lines per marker with an entry, in id order, then ghost01's line.
    EXPECT_EQ(lines(), (std::vector<std::string>{"character found: ghost03", "ghost03 is found: True",
                                                 "character found: ghost05", "ghost05 is found: False",
                                                 "character found: ghost11", "ghost11 is found: True",
                                                 "ghost 1 is found: False"}));
}

TEST_F(ReleaseTest, WithoutSavedProgressEveryCharacterStaysHidden) {
    start(std::nullopt);
    // The scene authors its characters as shown, so an empty list means that the component
    // actively hid them.
    EXPECT_TRUE(shown().empty()) << ::testing::PrintToString(shown());
    EXPECT_EQ(lines(), (std::vector<std::string>{"ghost 1 is found: False"}));
    EXPECT_TRUE(f.errors().empty()) << ::testing::PrintToString(f.errors());
}

TEST_F(ReleaseTest, AnUnreadableSavedProgressReleasesNoOneAndIsKept) {
    const std::string bad = R"({"ghost03":{"isVisited":"yes"}})";
    start(bad);
    EXPECT_TRUE(shown().empty());
    // Also guards the index below: with no error logged, errors()[0] would be out of range.
    ASSERT_EQ(f.errors().size(), 1u);
    EXPECT_NE(f.errors()[0].find("\"GameMarkersState\" cannot be read"), std::string::npos) << f.errors()[0];
    EXPECT_EQ(f.settings->get_text("GameMarkersState"), bad);
    // After a failed read the shared table is left empty instead of being filled with unvisited
    // markers.
    EXPECT_TRUE(G::gameMarkersData.empty());
}

class ReleaseOtherIdsTest : public ReleaseTest {
protected:
    // Sets up two mismatches: ghost1 has a record but is no character name, and ghost04 has a
    // record but no object in the scene. ghost01 and ghost05 are complete.
    ReleaseOtherIdsTest() : ReleaseTest({"ghost1", "ghost01", "ghost04", "ghost05"}, {"ghost04"}) {}
};

TEST_F(ReleaseOtherIdsTest, AnIdOutsideTheFourteenNamesAndAMissingCharacterShowNothingButLeaveTheRest) {
    start(state_of({{"ghost1", true}, {"ghost01", true}, {"ghost04", true}, {"ghost05", true}}));
    EXPECT_EQ(shown(), (std::vector<std::string>{"ghost01", "ghost05"}))
        << "\"ghost1\" names no character; \"ghost04\" is not in the scene";
    EXPECT_TRUE(f.errors().empty()) << ::testing::PrintToString(f.errors());
    const auto& release = f.component<ReleaseAnimals>("Release");
    // A character that the scene lacks leaves its field empty, and no error is logged for it.
    EXPECT_FALSE(release.ghost04);
    EXPECT_TRUE(release.ghost05);
    const auto l = lines();
    // The log line reports the marker's saved state, so it appears even when there is no character
    // to show.
    EXPECT_NE(std::find(l.begin(), l.end(), "ghost1 is found: True"), l.end());
    EXPECT_EQ(l.back(), "ghost 1 is found: True");
}

// ---- the trigger that ends the quest

class EndGameTriggerTest : public ::testing::Test {
protected:
    // Calling a member function here is valid only because dir is declared before f and is already
    // built when make_content() uses it.
    EndGameTriggerTest() : f(make_content()) {}

    std::filesystem::path make_content() {
        // Three hidden triggers differ only in their GameManager field: one names the controller,
        // one names an object without a GameMapManager, and one leaves it unset.
        write_file(dir.path() / "scenes" / "Quest.json", R"({"objects": [
            {"name": "ARCamera"},
            {"name": "ARMapMarkers"},
            {"name": "Controller", "components": [{"type": "GameMapManager"}]},
            {"name": "Plain"},
            {"name": "Finish", "active": false,
             "components": [{"type": "EndGameOnEnterMarker", "fields": {"GameManager": "Controller"}}]},
            {"name": "NoController", "active": false,
             "components": [{"type": "EndGameOnEnterMarker", "fields": {"GameManager": "Plain"}}]},
            {"name": "Unset", "active": false, "components": [{"type": "EndGameOnEnterMarker"}]}]})");
        // Empty, since the test only asks whether this scene becomes the active one.
        write_file(dir.path() / "scenes" / "EndGame.json", R"({"objects": []})");
        write_file(dir.path() / "templates" / "MarkerTemplate.json", R"({"name": "MarkerTemplate"})");
        write_file(dir.path() / "resources" / "game_configs" / "full.json", config_of({"ghost1"}));
        return dir.path();
    }
    void show(const std::string& name) {
        f.engine->activate_scene_now("Quest");
        f.frames(2);
        // Makes sure that the quest does not end on its own, so a later scene change is due to the
        // trigger. A failed ASSERT leaves only this helper; the calling test continues.
        ASSERT_EQ(f.engine->active_scene_name(), "Quest");
        f.object(name).set_active(true);
        f.frames(2);
    }

    testing::TempDir dir;
    testing::EngineFixture f;
};

TEST_F(EndGameTriggerTest, ShownDuringTheQuestItFinishesTheQuestAndTheReviewLoads) {
    // The only marker is unvisited, and the quest must still finish: the trigger does not depend
    // on progress.
    f.settings->set_text("GameMarkersState", state_of({{"ghost1", false}}));
    show("Finish");
    EXPECT_EQ(f.engine->active_scene_name(), "EndGame");
    EXPECT_TRUE(f.logged(LogLevel::Info, "completed!"));
    EXPECT_TRUE(f.errors().empty()) << ::testing::PrintToString(f.errors());
}

TEST_F(EndGameTriggerTest, WithoutAControllerToFinishItLogsAnErrorAndTheQuestGoesOn) {
    const struct {
        const char* object;
        const char* error;
    } cases[] = {{"NoController", "\"Plain\" has no GameMapManager"},
                 {"Unset", "no quest controller object (GameManager)"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.object);
        // Drops the messages of the previous case, so that exactly one error can be expected of
        // each.
        f.lines.clear();
        show(c.object);
        EXPECT_EQ(f.engine->active_scene_name(), "Quest");
        // Two frames run after the trigger is shown, so a count of one also means that the error
        // is not repeated every frame.
        ASSERT_EQ(f.errors().size(), 1u) << ::testing::PrintToString(f.errors());
        EXPECT_NE(f.errors()[0].find(c.error), std::string::npos) << f.errors()[0];
    }
}

}  // namespace
}  // namespace lbar::quest

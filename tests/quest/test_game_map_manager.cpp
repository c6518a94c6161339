// The quest map controller in a small quest scene: start-up, the timed proximity
// pass, linear mode, encounters, visits, progress, the saved state, reset, finish,
// taps, jump and the return from the background.
#include "quest/game_map_manager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "geo/ar_camera_tracker.h"
#include "geo/lbar_global_settings.h"
#include "geo/lbar_object_parameters.h"
#include "platform/physics/colliders.h"
#include "platform/render/render_components.h"
#include "platform/settings_store.h"
#include "platform/ui/widgets.h"
#include "quest/game_nav_marker_manager.h"
#include "quest/interaction_panel.h"
#include "support/engine_fixture.h"

namespace lbar::quest {
namespace {

using G = geo::LBARGlobalSettings;

using testing::write_file;

// The scene objects the controller finds by name, three characters, a meter, a
// journal, and the marker template the views are made from.
class QuestContent {
public:
    // Fills a temporary directory with the scenes, template and configuration that the engine
    // loads. The panel and its banner start inactive, so a test that finds them shown knows the
    // controller did it. The journal, meter, details panel and characters carry no such flag, so
    // the start-up checks show that the controller hides them.
    QuestContent() {
        const auto& root = dir.path();
        write_file(root / "scenes" / "Quest.json", R"({"objects": [
            {"name": "ARCamera", "tag": "MainCamera", "components": [{"type": "Camera"}]},
            {"name": "ARMapMarkers"},
            {"name": "ARGameCharacters", "children": [{"name": "ghost1"}, {"name": "ghost2"}, {"name": "ghost3"}]},
            {"name": "ARGameNavPanel"},
            {"name": "ARMarkerDetailsPanel"},
            {"name": "ARCharacterInteractionPanel", "active": false,
             "components": [{"type": "InteractionPanel", "fields": {"targetFound": "Found"}}],
             "children": [{"name": "Found", "active": false}]},
            {"name": "ProgressText", "components": [{"type": "Text"}]},
            {"name": "Journal"},
            {"name": "Meter"},
            {"name": "Quest", "components": [{"type": "GameMapManager", "fields": {"journal": "Journal", "targetMeter": "Meter"}}]}
        ]})");
        // Empty scenes, so that leaving the quest has somewhere to go. The tests only look at the
        // name of the scene that became active.
        for (const char* scene : {"EndGame", "IntroLBARScene", "Start"})
            write_file(root / "scenes" / (std::string(scene) + ".json"), R"({"objects": []})");
        // The Title child receives the marker's heading. The views take their names from the
        // marker ids, for example ghost1_marker.
        write_file(root / "templates" / "MarkerTemplate.json", R"({"name": "MarkerTemplate",
            "components": [{"type": "SpriteRenderer"}, {"type": "BoxCollider"}],
            "children": [{"name": "Title", "components": [{"type": "Text"}]},
                         {"name": "Distance", "components": [{"type": "Text"}]}]})");
        // Only there for the creation of the settings instance; start() puts the test's own
        // configuration in its place.
        write_file(root / "resources" / "game_configs" / "full.json", R"({"ghost1": {"id": "ghost1", "lonLat": [1, 2]}})");
    }
    testing::TempDir dir;
};

// A quest marker at local (x, z), given precomputed so that no geo frame is needed.
std::string ghost(const std::string& id, float x, float z, const std::string& extra = "") {
    // The longitude comes first in lonLat: 2.29 is the longitude and 48.85 the latitude. The extra
    // text is pasted in unchanged before the closing brace, so it must begin with its own comma.
    return "\"" + id + "\": {\"id\": \"" + id + "\", \"marker_type\": \"ghost\", \"lonLat\": [2.29, 48.85], \"unityX\": " +
           std::to_string(x) + ", \"unityZ\": " + std::to_string(z) +
           ", \"popupHeading\": {\"en\": \"Heading " + id + "\"}" + extra + "}";
}

// Joins the records in the order given, so a test can pass ids out of order on purpose. No records
// give an empty object.
std::string config_of(const std::vector<std::string>& records) {
    std::string s = "{";
    for (std::size_t i = 0; i < records.size(); ++i) s += (i ? ", " : "") + records[i];
    return s + "}";
}

// Three markers in a row north of the start, 100 units apart.
const std::string kThree = config_of({ghost("ghost1", 1, 100), ghost("ghost2", 1, 200), ghost("ghost3", 1, 300)});

class GameMapManagerTest : public ::testing::Test {
protected:
    // The content is declared before the engine fixture and is therefore built first, so the files
    // exist when the engine opens the directory.
    GameMapManagerTest() : f(content.dir.path()) {
        G::GetInstance();  // its creation reads the configuration resource: set ours after it
        f.engine->set_target_frame_rate(4);  // quarter seconds: the 2000 ms edge falls on a frame
    }

    // Loads the quest scene with this configuration and runs its first frame.
    GameMapManager& start(const std::string& config = kThree) {
        // Can be called again in one test to play a later start: the settings are not touched, so
        // saved progress carries over. The scene is replaced, so a reference from an earlier call
        // must not be used afterwards. Linear mode, stored state and the reset flag have to be set
        // before the call.
        G::markersConfig = config;
        f.engine->activate_scene_now("Quest");
        f.frames(1);
        return controller();
    }
    // Looks the controller up afresh on every call, which keeps it right after a reload. It does
    // not check for null, so the quest scene must be the active one.
    GameMapManager& controller() const {
        return *f.engine->find("Quest")->get_component<GameMapManager>();
    }
    // The camera stands for the player: moving it is how the tests walk up to a marker.
    GameObject& camera() const { return *f.engine->find("ARCamera"); }
    // Runs frames until the next proximity pass has run.
    void pass() {
        // A pass is recognised by its new time stamp. The limit of 20 frames is 5 seconds at four
        // frames a second, more than two intervals. Do not use this for a pass that ends the
        // quest, since the controller goes away with its scene; count frames instead.
        const double last = controller().lastCheckMilliseconds;
        for (int i = 0; i < 20 && controller().lastCheckMilliseconds == last; ++i) f.frames(1);
        ASSERT_NE(controller().lastCheckMilliseconds, last) << "no pass within 5 s";
    }
    // Gives null when the marker has no view, so a test can check for that before it uses the
    // result.
    GameNavMarkerManager* view(const std::string& id) const {
        GameObject* o = f.engine->find_any(id + "_marker");
        return o ? o->get_component<GameNavMarkerManager>() : nullptr;
    }
    // Reads the object's own flag, not whether its parents are shown.
    bool active(const char* name) const { return f.engine->find_any(name)->active_self(); }
    std::string progress() const { return f.engine->find_any("ProgressText")->get_component<Text>()->text; }
    std::optional<std::string> stored() const { return f.settings->get_text("GameMarkersState"); }

    QuestContent content;
    testing::EngineFixture f;
};

// ---- start-up

TEST_F(GameMapManagerTest, StartUpMakesOneViewPerQuestMarkerAndRegistersDefaults) {
    // Set before the start, because in linear mode just one of the two markers would be in play.
    G::linearMode = false;
    // ghost2 is listed before ghost1 to show that the views follow the ids and not the text. The
    // general entry has the key "walk" but the id "lookout", and its parameters are looked up
    // further down under the id.
    auto& m = start(config_of({ghost("ghost2", 1, 200), ghost("ghost1", 1, 100),
                               R"("walk": {"id": "lookout", "marker_type": "general", "lonLat": [2.5, 48.5],
                                   "config": {"uid": "lookout", "targetLatitude": 10, "targetLongitude": 20, "scaleY": 2}})"}));
    ASSERT_TRUE(m.markersLoaded);
    EXPECT_EQ(m.markerData.size(), 2u) << "a general entry does not enter the quest";
    // Compares keys and markers, so the published table must hold the same markers as the
    // controller's.
    EXPECT_EQ(G::gameMarkersData, m.markerData) << "published for the scenes after the quest";

    GameObject* maps = f.engine->find("ARMapMarkers");
    ASSERT_EQ(maps->child_count(), 2u);
    EXPECT_EQ(maps->child(0)->name(), "ghost1_marker") << "made in ascending id order";
    EXPECT_EQ(maps->child(1)->name(), "ghost2_marker");
    ASSERT_NE(view("ghost1"), nullptr);
    EXPECT_EQ(view("ghost1")->NavMarker, m.markerData.at("ghost1"));
    EXPECT_EQ(maps->child(0)->find_child("Title")->get_component<Text>()->text, "Heading ghost1");
    EXPECT_EQ(progress(), "0/2");

    // A quest marker without a config stands at its own coordinates, coordinates only.
    const auto q = geo::read_stored_parameters(*f.engine, "ghost1_initDefaultParams", "test");
    ASSERT_TRUE(q);
    EXPECT_EQ(q->uid, "ghost1");
    EXPECT_EQ(q->targetLatitude, 48.85);
    EXPECT_EQ(q->targetLongitude, 2.29);
    EXPECT_TRUE(q->coordsOnly);
    // A general entry's own coordinates win over its config's; the rest of it is kept.
    const auto g = geo::read_stored_parameters(*f.engine, "lookout_initDefaultParams", "test");
    ASSERT_TRUE(g);
    // The entry's lonLat says 48.5 and 2.5 while its config says 10 and 20. The scale appears only
    // in the config, so it shows that the rest of the config survives.
    EXPECT_EQ(g->targetLatitude, 48.5);
    EXPECT_EQ(g->targetLongitude, 2.5);
    EXPECT_EQ(g->scaleY, 2.0f);
    EXPECT_FALSE(g->coordsOnly);

    // Map mode: map and navigation shown, no character, panels and meter hidden.
    EXPECT_TRUE(active("ARMapMarkers"));
    EXPECT_TRUE(active("ARGameNavPanel"));
    EXPECT_FALSE(active("ARMarkerDetailsPanel"));
    EXPECT_FALSE(active("ARCharacterInteractionPanel"));
    EXPECT_FALSE(active("Meter"));
    EXPECT_FALSE(active("Journal"));
    for (const char* c : {"ghost1", "ghost2", "ghost3"}) EXPECT_FALSE(active(c)) << c;
}

// ---- the timed pass

TEST_F(GameMapManagerTest, TheFirstFrameRunsAPassAndTheNextComesAfterMoreThan2000Ms) {
    auto& m = start();
    EXPECT_EQ(m.lastCheckMilliseconds, 0) << "the first frame ran a pass, at clock 0";
    // The pass records whether it met a marker still to be visited, and CheckIfFinished relies on
    // that.
    EXPECT_TRUE(m.hasUnvisitedMarker);
    std::vector<double> passes;
    double last = m.lastCheckMilliseconds;
    // Twenty frames are 5000 ms. A third pass would come at 6750 ms, outside this window.
    for (int i = 0; i < 20; ++i) {
        f.frames(1);
        // The assignment inside the call also moves the comparison value on, so each pass is
        // recorded once.
        if (m.lastCheckMilliseconds != last) passes.push_back(last = m.lastCheckMilliseconds);
    }
    // Frames every 250 ms: at exactly 2000 ms no pass runs, at 2250 ms one does.
    EXPECT_EQ(passes, (std::vector<double>{2250, 4500}));
}

// ---- linear mode

TEST_F(GameMapManagerTest, LinearModeShowsOnlyTheFirstUnvisitedMarker) {
    // Only ghost2 is in the saved state. Markers missing from it count as unvisited.
    f.settings->set_text("GameMarkersState", R"({"ghost2":{"isVisited":true}})");
    auto& m = start();
    // Joins the ids of the markers that are both active in the data and shown by their view.
    // Comparing with a single id therefore also proves that no other marker is in play.
    auto shown = [&] {
        std::string s;
        for (const char* id : {"ghost1", "ghost2", "ghost3"})
            if (m.markerData.at(id)->isActive && view(id)->showMarker) s += id;
        return s;
    };
    EXPECT_EQ(shown(), "ghost1");
    EXPECT_FALSE(view("ghost2")->showMarker);

    // Met and completed: ghost2 is done already, so ghost3 is next.
    camera().set_position({1, 0, 100});
    pass();
    ASSERT_TRUE(m.isInCharacterInteractionMode);
    // No frame runs between this call and the checks below, so the next marker must come into play
    // at once and not at the next pass.
    m.MarkAsVisited();
    EXPECT_EQ(shown(), "ghost3");
    EXPECT_FALSE(m.isInCharacterInteractionMode);

    // A marker out of play is not measured, even when the player stands on it.
    camera().set_position({1, 0, 200});
    // The player stands exactly on ghost2, which is visited, and 100 units from ghost3, the marker
    // in play. A meeting here could only come from measuring ghost2.
    pass();
    EXPECT_FALSE(m.isInCharacterInteractionMode);
}

TEST_F(GameMapManagerTest, WithoutLinearModeEveryMarkerStaysInPlay) {
    // ghost2 is already visited and still has to stay active and shown: without linear mode a
    // visit does not take a marker off the map.
    G::linearMode = false;
    f.settings->set_text("GameMarkersState", R"({"ghost2":{"isVisited":true}})");
    auto& m = start();
    for (const char* id : {"ghost1", "ghost2", "ghost3"}) {
        EXPECT_TRUE(m.markerData.at(id)->isActive) << id;
        EXPECT_TRUE(view(id)->showMarker) << id;
    }
}

// ---- encounters

TEST_F(GameMapManagerTest, OfTwoMarkersInRangeTheGreaterIdIsMet) {
    G::linearMode = false;
    auto& m = start(config_of({ghost("ghost1", 1, 100), ghost("ghost2", 1, 110), ghost("ghost3", 1, 500)}));
    // Both markers are 5 units away (100 and 110 seen from 105), so distance cannot decide between
    // them and only the id does. ghost3 is 395 away and plays no part.
    camera().set_position({1, 0, 105});
    pass();
    ASSERT_TRUE(m.isInCharacterInteractionMode);
    ASSERT_TRUE(m.selectedInRangeMarker);
    EXPECT_EQ(m.selectedInRangeMarker->id, "ghost2");
    // The character is the scene object that has the same name as the marker's id.
    EXPECT_EQ(m.activeCharacter.get(), f.engine->find_any("ghost2"));
    EXPECT_TRUE(active("ghost2"));
    EXPECT_FALSE(active("ghost1"));
    EXPECT_FALSE(active("ARMapMarkers"));
    EXPECT_FALSE(active("ARGameNavPanel"));
    EXPECT_TRUE(active("ARCharacterInteractionPanel"));
    EXPECT_TRUE(active("Meter"));
    EXPECT_TRUE(active("Found")) << "the banner announces the find";
    // A value above zero means that the time for showing the banner has begun to run.
    EXPECT_GT(f.engine->find("ARCharacterInteractionPanel")->get_component<InteractionPanel>()->ghostFoundTimeOut, 0);

    // ghost2 visited: the same spot now meets ghost1, which is still in range.
    m.MarkAsVisited();
    EXPECT_EQ(m.markerIDToDelete, "ghost2");
    // The visit ends the first encounter, and the pass then skips ghost2 as visited. The player
    // has not moved, so this meeting comes from the order of choice alone.
    pass();
    ASSERT_TRUE(m.selectedInRangeMarker);
    EXPECT_EQ(m.selectedInRangeMarker->id, "ghost1");
    EXPECT_EQ(m.activeCharacter.get(), f.engine->find_any("ghost1"));
}

TEST_F(GameMapManagerTest, LeavingTheRangeReturnsToTheMapAtTheNextPass) {
    // Linear mode leaves ghost1 as the one marker in play. Camera and marker share x = 1, so the
    // distance is simply the difference in z: 100 - 72 = 28 keeps the encounter, 100 - 69 = 31
    // ends it.
    auto& m = start();
    camera().set_position({1, 0, 85});  // 15 from ghost1
    pass();
    ASSERT_TRUE(m.isInCharacterInteractionMode);
    camera().set_position({1, 0, 72});  // 28: still in range until beyond 30
    pass();
    EXPECT_TRUE(m.isInCharacterInteractionMode);
    camera().set_position({1, 0, 69});  // 31
    // Leaving the range is noticed by a pass, not by the move itself, so the checks have to wait
    // for one.
    pass();
    EXPECT_FALSE(m.isInCharacterInteractionMode);
    EXPECT_TRUE(active("ARMapMarkers"));
    EXPECT_TRUE(active("ARGameNavPanel"));
    EXPECT_FALSE(active("ARCharacterInteractionPanel"));
    EXPECT_FALSE(active("Meter"));
    EXPECT_FALSE(m.activeCharacter);
    EXPECT_FALSE(active("ghost1"));
}

TEST_F(GameMapManagerTest, AMarkerWithoutACharacterStillOpensThePanel) {
    // The scene has characters for ghost1 to ghost3 but not for ghost0. ghost0 sorts first, so
    // linear mode puts it in play.
    auto& m = start(config_of({ghost("ghost0", 1, 100), ghost("ghost1", 1, 400)}));
    camera().set_position({1, 0, 100});
    pass();
    EXPECT_TRUE(m.isInCharacterInteractionMode);
    EXPECT_TRUE(active("ARCharacterInteractionPanel"));
    EXPECT_FALSE(m.activeCharacter);
    // A missing character is logged as a warning and does not stop the encounter.
    EXPECT_TRUE(f.logged(LogLevel::Warning, "no character \"ghost0\""));
}

// ---- finishing

TEST_F(GameMapManagerTest, WithNothingLeftToVisitTheFirstPassFinishes) {
    struct Case {
        const char* what;
        std::string config;
        std::string state;
    };
    const std::vector<Case> cases = {
        {"all visited", kThree,
         R"({"ghost1":{"isVisited":true},"ghost2":{"isVisited":true},"ghost3":{"isVisited":true}})"},
        {"no quest marker", R"({"x": {"id": "x", "marker_type": "general", "lonLat": [1, 2]}})", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // An empty state means no saved progress at all. The key must be removed, because the case
        // before has stored one.
        if (c.state.empty())
            f.settings->remove("GameMarkersState");
        else
            f.settings->set_text("GameMarkersState", c.state);
        G::markersConfig = c.config;
        // start() is not used here: it returns the controller, and the first frame already leaves
        // the quest scene.
        f.engine->activate_scene_now("Quest");
        f.engine->step();
        EXPECT_EQ(f.engine->active_scene_name(), "EndGame");
        EXPECT_TRUE(f.logged(LogLevel::Info, "completed!"));
    }
}

TEST_F(GameMapManagerTest, CheckIfFinishedFinishesOnlyWhenThePassMetNoUnvisitedMarker) {
    auto& m = start(config_of({ghost("ghost1", 1, 100)}));
    // The first frame's pass met ghost1 unvisited, so this call must do nothing. The frame after
    // it gives a wrongly requested scene change the time to show.
    m.CheckIfFinished();
    f.frames(1);
    EXPECT_EQ(f.engine->active_scene_name(), "Quest");

    camera().set_position({1, 0, 100});
    pass();
    controller().MarkAsVisited();
    // The answer comes from the last pass, which ran before the visit. The call therefore does not
    // finish the quest although every marker is visited by now.
    controller().CheckIfFinished();
    EXPECT_EQ(f.engine->active_scene_name(), "Quest") << "the last pass still met ghost1 unvisited";
    // Nine frames of 250 ms make 2250 ms, the first frame beyond the 2000 ms wait. That pass finds
    // nothing unvisited and ends the quest by itself.
    f.frames(9);  // the next pass, 2250 ms on
    EXPECT_EQ(f.engine->active_scene_name(), "EndGame");
}

// ---- progress, saved state, reset

TEST_F(GameMapManagerTest, ProgressCountsVisitedOverAll) {
    std::vector<std::string> records;
    std::string state = "{";
    for (int i = 0; i < 12; ++i) {
        // The ids are padded to two digits, so their order as text is also their order as numbers:
        // ghost09 comes before ghost10.
        const std::string id = "ghost" + std::string(i < 10 ? "0" : "") + std::to_string(i);
        records.push_back(ghost(id, 1, 100.0f * (i + 1)));
        // Marks 1, 5 and 9 as visited, three of the twelve. The comma is left out while the text
        // holds only the opening brace.
        if (i % 4 == 1) state += std::string(state.size() > 1 ? "," : "") + "\"" + id + "\":{\"isVisited\":true}";
    }
    f.settings->set_text("GameMarkersState", state + "}");
    start(config_of(records));
    EXPECT_EQ(progress(), "3/12");
}

TEST_F(GameMapManagerTest, AVisitIsSavedCompactlyAndTheNextStartRestoresIt) {
    auto& m = start();
    camera().set_position({1, 0, 100});
    pass();
    // Written straight into the marker; the visit then saves it along with the rest of the table.
    m.markerData.at("ghost1")->photoRating = "8";
    m.MarkAsVisited();
    EXPECT_EQ(progress(), "1/3");
    // Every marker is saved and not just the visited one, in ascending id order, without spaces
    // and with null for fields that have no value. The adjacent literals form one string.
    EXPECT_EQ(stored(),
              R"({"ghost1":{"isVisited":true,"photoName":null,"photoDescription":null,"photoRating":"8"},)"
              R"("ghost2":{"isVisited":false,"photoName":null,"photoDescription":null,"photoRating":null},)"
              R"("ghost3":{"isVisited":false,"photoName":null,"photoDescription":null,"photoRating":null}})");

    // The reload builds new markers, so the values checked below can only come from the stored
    // text.
    auto& again = start();
    EXPECT_TRUE(again.markerData.at("ghost1")->isVisited);
    EXPECT_EQ(again.markerData.at("ghost1")->photoRating, "8");
    EXPECT_EQ(progress(), "1/3");

    // Unvisiting keeps the photo's fields.
    again.MarkAsUnvisited("ghost1");
    EXPECT_FALSE(again.markerData.at("ghost1")->isVisited);
    EXPECT_EQ(progress(), "0/3");
    EXPECT_NE(stored()->find(R"("ghost1":{"isVisited":false,"photoName":null,"photoDescription":null,"photoRating":"8"})"),
              std::string::npos);
}

TEST_F(GameMapManagerTest, ResetGameAtStartBeginsAgainAndKeepsThePhotoFields) {
    // The saved state is read before the reset is carried out: that is how the rating "7" is still
    // in memory although the stored text is gone.
    f.settings->set_text("GameMarkersState",
                         R"({"ghost1":{"isVisited":true,"photoRating":"7"},"ghost2":{"isVisited":true}})");
    f.settings->set_int("ResetGame", 1);
    auto& m = start();
    for (const char* id : {"ghost1", "ghost2", "ghost3"}) EXPECT_FALSE(m.markerData.at(id)->isVisited) << id;
    EXPECT_EQ(m.markerData.at("ghost1")->photoRating, "7");
    EXPECT_FALSE(f.settings->has("GameMarkersState"));
    // The request is used up, so the following start does not reset the quest again.
    EXPECT_EQ(f.settings->get_int("ResetGame"), 0);
    EXPECT_EQ(progress(), "0/3");
    EXPECT_TRUE(view("ghost1")->showMarker) << "the quest starts again at its first marker";
    EXPECT_FALSE(view("ghost3")->showMarker);
    // Twelve frames are 3000 ms and include a timed pass, so this also shows that a pass alone
    // does not save anything.
    f.frames(12);
    EXPECT_FALSE(f.settings->has("GameMarkersState")) << "not saved again until a visit";
}

// ---- unreadable texts keep the stored progress

TEST_F(GameMapManagerTest, AnUnreadableConfigurationOrStateKeepsTheStoredProgress) {
    const std::string good = R"({"ghost1":{"isVisited":true,"photoName":null,"photoDescription":null,"photoRating":"9"}})";
    struct Case {
        const char* what;
        std::string config;
        std::string state;  // empty: `good`
        std::string logged;
    };
    // Two ways to fail for each text: JSON that breaks off, and valid JSON with a value of the
    // wrong kind. For the wrong kinds the log must name the marker, and for the configuration the
    // field too.
    const std::vector<Case> cases = {
        {"config not JSON", "{\"ghost1\": ", "", "quest configuration (markersConfig) cannot be read"},
        {"config heading as plain text",
         config_of({R"("ghost1": {"id": "ghost1", "marker_type": "ghost", "lonLat": [1, 2], "popupHeading": "Hi"})"}), "",
         "marker \"ghost1\": field \"popupHeading\""},
        {"state not JSON", kThree, "{\"ghost1\":{\"isVisited\":tr", "\"GameMarkersState\" cannot be read"},
        {"state of the wrong kind", kThree, R"({"ghost1":{"isVisited":"yes"}})",
         "\"GameMarkersState\" cannot be read: marker \"ghost1\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string state = c.state.empty() ? good : c.state;
        f.settings->set_text("GameMarkersState", state);
        // A reset is waiting in every case. It would delete the stored progress if a failed start
        // still carried it out.
        f.settings->set_int("ResetGame", 1);
        // Cleared so that a message from the case before cannot satisfy the checks of this one.
        f.lines.clear();
        auto& m = start(c.config);
        EXPECT_FALSE(m.markersLoaded);
        EXPECT_TRUE(m.markerData.empty());
        EXPECT_TRUE(G::gameMarkersData.empty());
        EXPECT_EQ(f.engine->find("ARMapMarkers")->child_count(), 0u);
        EXPECT_TRUE(f.logged(LogLevel::Error, c.logged));
        EXPECT_TRUE(f.logged(LogLevel::Error, "stored progress \"GameMarkersState\" is kept as it is"));

        // Nothing the player or the page does writes over it, and the quest does not end.
        m.MarkAsVisited();
        m.MarkAsUnvisited("ghost1");
        m.resetGame();
        // Long enough for a timed pass. An empty table normally ends the quest, as in the case
        // without quest markers; after a failed load it must not.
        f.frames(12);
        EXPECT_EQ(f.engine->active_scene_name(), "Quest");
        EXPECT_EQ(stored(), state);
        EXPECT_EQ(f.settings->get_int("ResetGame"), 1) << "the reset waits for a start that can read";
    }

    // A readable start restores the progress.
    f.settings->set_text("GameMarkersState", good);
    // Without this the reset still waiting would clear the visit that the next start has to
    // restore.
    f.settings->remove("ResetGame");
    auto& m = start();
    ASSERT_TRUE(m.markersLoaded);
    EXPECT_TRUE(m.markerData.at("ghost1")->isVisited);
    EXPECT_EQ(m.markerData.at("ghost1")->photoRating, "9");
    EXPECT_EQ(progress(), "1/3");
}

TEST_F(GameMapManagerTest, AStateStoredAsANumberIsUnreadableToo) {
    // The key exists but holds another kind of value. Treating it as absent would begin a fresh
    // quest and save over it at the first visit.
    f.settings->set_int("GameMarkersState", 3);
    auto& m = start();
    EXPECT_FALSE(m.markersLoaded);
    EXPECT_EQ(f.settings->get_int("GameMarkersState"), 3);
}

// ---- taps

class TapCounter : public Component {
public:
    int taps = 0;
    // Reached by name through the registration in the test below, so the type must be registered
    // before a tap is sent.
    void OnMouseDown() { ++taps; }
};

TEST_F(GameMapManagerTest, ATapOnAMarkerViewReachesItOnce) {
    f.engine->types().add<TapCounter>("TapCounter").op("OnMouseDown", &TapCounter::OnMouseDown);
    start();
    f.frames(1);  // the views place themselves in their first frame
    GameObject& v = *f.engine->find("ARMapMarkers/ghost1_marker");
    auto& counter = v.add_component<TapCounter>();
    // The point is optional, so it is checked before use. It is where the camera shows the view,
    // which makes the tap land on that marker.
    const auto at = f.engine->find("ARCamera")->get_component<Camera>()->WorldToScreenPoint(v.position());
    ASSERT_TRUE(at);

    // As the device turns a tap into input: the notice to the object under it, and a
    // touch that begins in this frame.
    ASSERT_EQ(send_tap_notice(*f.engine, Vec2(at->x, at->y)), &v);
    f.device.mutable_touches().push_back(Touch{0, Vec2(at->x, at->y), TouchPhase::Began, false});
    f.frames(1);
    // The touch is removed after one frame; left in place, it would be seen as beginning again in
    // the next one.
    f.device.mutable_touches().clear();
    f.frames(1);
    // One tap arrives in two forms, as a notice and as a touch. A count of 2 would mean that the
    // touch was passed on to the view as well.
    EXPECT_EQ(counter.taps, 1);
}

// ---- jump

TEST_F(GameMapManagerTest, JumpMovesThePlayerToTheTappedMarker) {
    auto& m = start();
    auto& tracker = camera().add_component<geo::ARCameraTrackerNew>();
    // The tracker is switched off, and the test reads what the jump leaves in it and in the
    // settings. The request for an update must be set on a disabled tracker too.
    tracker.set_enabled(false);
    // The mock position is where the jump starts from, and the expected start values are these
    // numbers unchanged. The target, in contrast, is the marker's latitude and longitude passed
    // through GetLatTr and GetLonTr.
    G::useMockGPS = true;
    G::mockGPSLat = 48.0;
    G::mockGPSLon = 2.0;
    // The start hides the journal, so it is opened here to show that the jump closes it.
    f.engine->find_any("Journal")->set_active(true);
    // Stands in for the tap that normally chooses the marker; the jump takes its target from this
    // field.
    m.tappedNavMarker = m.markerData.at("ghost2");
    m.jumpHere();
    EXPECT_TRUE(tracker.forceUpdate);
    EXPECT_EQ(G::jumpFromStartLat, 48.0);
    EXPECT_EQ(G::jumpFromStartLon, 2.0);
    EXPECT_EQ(G::jumpToStartLat, G::GetLatTr(48.85));
    EXPECT_EQ(G::jumpToStartLon, G::GetLonTr(2.29));
    EXPECT_FALSE(active("Journal"));
    EXPECT_TRUE(active("ARMapMarkers"));
}

// ---- background

TEST_F(GameMapManagerTest, BackFromTheBackgroundTheSceneChainStartsAgain) {
    auto& m = start();
    // A resume without a pause before it must not leave the quest.
    f.engine->set_app_paused(false);
    f.frames(1);
    EXPECT_EQ(f.engine->active_scene_name(), "Quest") << "no return without a pause";
    f.engine->set_app_paused(true);
    // The pause is recorded at once, without a frame. The scene then stays until the app is
    // resumed and one more frame has run.
    EXPECT_TRUE(m.mWasPaused);
    f.frames(1);
    EXPECT_EQ(f.engine->active_scene_name(), "Quest");
    f.engine->set_app_paused(false);
    f.frames(1);
    EXPECT_EQ(f.engine->active_scene_name(), "IntroLBARScene");
}

}  // namespace
}  // namespace lbar::quest

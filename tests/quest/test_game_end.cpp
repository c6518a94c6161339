// The end scene's review: the quest and the saved progress read back, two columns of
// every photo, the total score, the details of a marker and its share caption.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "geo/lbar_global_settings.h"
#include "platform/app_data.h"
#include "platform/png.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/widgets.h"
#include "quest/game_end_manager.h"
#include "quest/journal_scene.h"

namespace lbar::quest {
namespace {

using namespace journal_testing;
using G = geo::LBARGlobalSettings;

// The component fields name their objects by path from the scene root, so renaming an object here
// means changing its path in the fields as well. The frame width of 620 holds two entries of 300
// with a gap of 20: the second column starts at 320 and ends at 620.
std::string end_scene() {
    return R"({"objects": [
      {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [)" +
           journal_panel("ReviewFrame", 620) + ", " + text_child("ScoreText") + ", " +
           details_panel("Canvas/ARMarkerDetailsPanel", false) + R"(
      ]},
      {"name": "Review", "components": [{"type": "GameEndManager", "fields": {
        "reviewFrame": "Canvas/ReviewFrame", "ARMarkerDetailsPanel": "Canvas/ARMarkerDetailsPanel",
        "detailPhoto": "Canvas/ARMarkerDetailsPanel/Canvas/DetailPhoto", "ScoreText": "Canvas/ScoreText",
        "appName": "Taruvale Quest"}}]}
    ]})";
}

// The order counts: the tests find an entry by its position in the list, so child 1 must be ghost2
// and child 2 must be ghost3.
const std::vector<std::string> kFive = {"ghost1", "ghost2", "ghost3", "ghost4", "ghost5"};

// A plain geo-object entry besides the quest markers: it gives default parameters only.
const std::string kGeneral =
    R"("Bench9": {"id": "Bench9", "marker_type": "general", "lonLat": [2.2940, 48.8570]})";

// Writes one marker of the saved progress as compact JSON. The rating is text even when it is a
// number, and a null pointer becomes a bare JSON null. Nothing is escaped, so ids and ratings must
// not hold quotes or backslashes.
std::string state_member(const std::string& id, bool visited, const char* rating) {
    return "\"" + id + "\":{\"isVisited\":" + (visited ? "true" : "false") + ",\"photoName\":\"Name " + id +
           "\",\"photoDescription\":\"Description " + id + "\",\"photoRating\":" +
           (rating ? "\"" + std::string(rating) + "\"" : std::string("null")) + "}";
}

// 7, 9 and 10 from visited markers; ghost3's rating is not counted (not visited) nor
// ghost5's (not a whole number). ghost4 has no photo file.
const std::string kState = "{" + state_member("ghost1", true, "7") + "," + state_member("ghost2", true, "9") + "," +
                           state_member("ghost3", false, "5") + "," + state_member("ghost4", true, "10") + "," +
                           state_member("ghost5", true, "x") + "}";

class GameEndTest : public ::testing::Test {
protected:
    GameEndTest() : content(kFive, {{"End", end_scene()}}), resource(write_config_resource()), f(content.dir.path()) {
        G::GetInstance();  // its creation reads the configuration resource: set ours after it
    }
    // The configuration resource the settings instance loads when it is created.
    bool write_config_resource() const {
        // The stream does not create missing directories, so they are made first. The unnamed
        // stream closes at the end of its statement, which leaves the whole file on disk before
        // the engine starts.
        std::filesystem::create_directories(content.dir.path() / "resources" / "game_configs");
        std::ofstream(content.dir.path() / "resources" / "game_configs" / "full.json") << quest_config(kFive);
        return true;
    }

    // The end scene starts after a quest with this configuration and saved progress.
    void start(const std::string& config, const std::optional<std::string>& state) {
        // Configuration, progress and photos must be in place before the scene is activated,
        // because the review reads them as it starts. Without a state the settings are left as
        // they are. Only ghost1 and ghost2 get a photo file.
        G::markersConfig = config;
        if (state) f.settings->set_text("GameMarkersState", *state);
        for (const char* id : {"ghost1", "ghost2"})
            f.app_data->write_file("/" + std::string(id) + "_best_Image.png", encode_png(photo_of({90, 60, 30, 255})));
        f.engine->activate_scene_now("End");
        // Shown on purpose before the first frame: a panel found hidden afterwards was hidden by
        // the review and not just left as it was loaded.
        obj("Canvas/ARMarkerDetailsPanel").set_active(true);
        f.frames(1);
        // A borrowed pointer into the active scene, valid only until another scene takes its
        // place.
        review = f.engine->find_any("Review")->get_component<GameEndManager>();
    }
    GameObject& obj(const std::string& path) { return f.object(path); }
    template <class T>
    T& comp(const std::string& path) {
        return f.component<T>(path);
    }
    // The parent of the entries, one child for each photo shown.
    GameObject& area() { return obj("Canvas/ReviewFrame/List/ListScrollContent"); }
    // Throws instead of returning null, because it hands out a reference; the test then fails with
    // the entry and child named. The index is not checked here, so check the child count first.
    template <class T>
    T& in_entry(std::size_t i, const std::string& child) {
        GameObject* o = area().child(i)->find_child(child);
        if (!o || !o->get_component<T>()) throw std::runtime_error("entry " + std::to_string(i) + ": no " + child);
        return *o->get_component<T>();
    }
    // Keeps the order in which the lines were logged, so a test can compare a whole sequence of
    // messages.
    std::vector<std::string> texts_starting(const std::string& prefix) const {
        std::vector<std::string> out;
        for (const auto& l : f.lines)
            if (l.text.starts_with(prefix)) out.push_back(l.text);
        return out;
    }
    const std::string details = "Canvas/ARMarkerDetailsPanel/Canvas/";

    // Members are built in this order, and it matters: the content makes the directory, the next
    // member writes the configuration into it, and only then does the engine open it.
    JournalContent content;
    // Its value is never read. It exists so that writing the file can run as an initializer,
    // between the content and the engine.
    bool resource;
    testing::EngineFixture f;
    GameEndManager* review = nullptr;
};

TEST_F(GameEndTest, TheReviewShowsEveryPhotoInTwoColumnsAndTheTotalScore) {
    start(quest_config(kFive, kGeneral), kState);
    EXPECT_TRUE(f.errors().empty()) << ::testing::PrintToString(f.errors());
    ASSERT_EQ(area().child_count(), 5u);
    // Entry i stands at x = (i % 2) * 320 and y = (i / 2) * 320, counted down from the top: entry
    // 3 is at (320, 320), and entry 4 opens a third row at (0, 640).
    const Vec2 cells[] = {{0, 0}, {320, 0}, {0, 320}, {320, 320}, {0, 640}};
    for (std::size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        const Rect r = world_rect(*area().child(i));
        EXPECT_FLOAT_EQ(r.x, cells[i].x);
        // World y grows upwards, so the top edge is y plus height. Entry 3 has its top at 2340 -
        // 320 = 2020.
        EXPECT_FLOAT_EQ(r.y + r.height, 2340 - cells[i].y);
        EXPECT_FLOAT_EQ(r.width, 300);
        EXPECT_FLOAT_EQ(r.height, 300);
        EXPECT_EQ(in_entry<Text>(i, "Text").text, "Heading " + kFive[i]);
    }
    EXPECT_EQ(texts_starting("width: "),
              (std::vector<std::string>{"width: 300, x offset: 0, y offset: 0", "width: 300, x offset: 320, y offset: 0",
                                        "width: 300, x offset: 0, y offset: 320",
                                        "width: 300, x offset: 320, y offset: 320",
                                        "width: 300, x offset: 0, y offset: 640"}));
    // Five entries fill three rows, and 3 * 320 = 960, so the gap below the last row is counted
    // too.
    EXPECT_FLOAT_EQ(world_rect(area()).height, 960);

    // 7 + 9 + 10. ghost4 counts although it has no photo file: the score comes from the saved
    // ratings, not from the pictures.
    EXPECT_EQ(review->score, 26);
    EXPECT_EQ(comp<Text>("Canvas/ScoreText").text, "26 / 100");
    EXPECT_EQ(texts_starting("Score = "), std::vector<std::string>{"Score = 26"});
    EXPECT_FALSE(obj("Canvas/ARMarkerDetailsPanel").active_self()) << "hidden at start";

    // The photos; an unvisited marker shows its hero and keeps the template's tick.
    ASSERT_TRUE(in_entry<Image>(0, "Image").texture);
    // The colour that start() encoded comes back from the file, so this is the saved photo and not
    // the hero image.
    EXPECT_EQ(in_entry<Image>(0, "Image").texture->get_pixel(1, 1), (Color32{90, 60, 30, 255}));
    EXPECT_EQ(in_entry<Image>(2, "Image").texture, nullptr);
    EXPECT_EQ(in_entry<Image>(2, "Image").sprite.path, "hero_images/ghost3");
    EXPECT_EQ(in_entry<Image>(2, "tick").color, (Color{0, 1, 0, 1}));
    EXPECT_EQ(in_entry<Image>(3, "Image").sprite.path, "hero_images/ghost4") << "visited, no photo file";

    // Only the quest markers enter the table, which is published; nothing is stored.
    EXPECT_EQ(review->markerData.size(), 5u);
    EXPECT_EQ(G::gameMarkersData.size(), 5u);
    // Both tables must lead to the same marker, not to two markers with equal contents.
    EXPECT_EQ(G::gameMarkersData.at("ghost2"), review->markerData.at("ghost2"));
    EXPECT_FALSE(f.settings->has("Bench9_initDefaultParams"));
    EXPECT_FALSE(f.settings->has("ghost1_initDefaultParams"));
    // The text is compared as a whole, so even saving the same progress in another layout would
    // fail here.
    EXPECT_EQ(f.settings->get_text("GameMarkersState"), kState);
}

TEST_F(GameEndTest, AnEntryOpensTheDetailsWithThePhotoAndAShareButtonButNoDelete) {
    start(quest_config(kFive), kState);
    area().child(1)->get_component<Button>()->press();
    EXPECT_EQ(review->tappedNavMarker, review->markerData.at("ghost2"));
    EXPECT_TRUE(obj("Canvas/ARMarkerDetailsPanel").active_self());
    EXPECT_EQ(comp<Text>(details + "Status").text, "Visited");
    EXPECT_TRUE(obj(details + "Share").active_self());
    EXPECT_EQ(comp<Text>(details + "Title").text, "Heading ghost2");
    EXPECT_EQ(comp<Text>(details + "Distance").text, "unmeasured") << "no distance in the review";
    EXPECT_TRUE(obj(details + "DetailPhoto").active_self());
    EXPECT_EQ(comp<Text>(details + "DetailPhoto/PhotoRating").text, "9/10");
    EXPECT_TRUE(comp<RawImage>(details + "DetailPhoto/Picture").texture);

    // Shares the marker tapped last, so the press on ghost2 has to come first. The caption joins
    // the scene's appName with the marker's saved rating and description, and the title uses its
    // saved name.
    review->ShareSelectedMarkerImage();
    ASSERT_EQ(f.device.shares().size(), 1u);
    EXPECT_EQ(f.device.shares()[0],
              (ShareRequest{"Photo of Name ghost2", "Captured Using the Taruvale Quest App. Rated: 9/10. Description ghost2",
                            f.app_data->resolve("/ghost2_best_Image.png").string()}));

    // Pressed while the details of ghost2 are still open: the share button and photo shown for
    // ghost2 must be switched off again for an unvisited marker.
    area().child(2)->get_component<Button>()->press();
    EXPECT_EQ(comp<Text>(details + "Status").text, "Not Visited");
    EXPECT_FALSE(obj(details + "Share").active_self());
    EXPECT_FALSE(obj(details + "DetailPhoto").active_self());

    // Sent by method name with the marker id as its argument, not called directly.
    obj("Review").send_message("closeDetailPanel", Value("ghost3"));
    EXPECT_FALSE(obj("Canvas/ARMarkerDetailsPanel").active_self());
}

TEST_F(GameEndTest, AConfigurationOrSavedStateThatDoesNotParseShowsLessAndKeepsTheProgress) {
    struct Case {
        const char* name;
        std::string config;
        std::string state;
        std::size_t entries;
        const char* error;
    };
    // An unreadable configuration leaves no markers and so no entries. An unreadable state still
    // leaves the five configured markers, all of them unvisited.
    const Case cases[] = {
        {"configuration", "{\"ghost1\": ", kState, 0, "the quest configuration cannot be read"},
        {"saved state", quest_config(kFive), "{\"ghost1\": {\"isVisited\": tru", 5,
         "the saved progress \"GameMarkersState\" cannot be read"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own engine over the same content directory, so settings and log lines
        // do not carry over from the case before.
        testing::EngineFixture run(content.dir.path());
        G::GetInstance();
        G::markersConfig = c.config;
        run.settings->set_text("GameMarkersState", c.state);
        run.engine->activate_scene_now("End");
        run.frames(1);
        EXPECT_TRUE(run.logged(LogLevel::Error, c.error)) << ::testing::PrintToString(run.errors());
        auto* end = run.engine->find_any("Review")->get_component<GameEndManager>();
        EXPECT_EQ(run.engine->find_any("Canvas/ReviewFrame/List/ListScrollContent")->child_count(), c.entries);
        // With the broken configuration the table is empty and this loop checks nothing; the entry
        // count above covers that case.
        for (const auto& [id, m] : end->markerData) EXPECT_FALSE(m->isVisited) << id;
        EXPECT_EQ(end->score, 0);
        // The 100 does not depend on the number of markers: it is the same with no entries as with
        // five.
        EXPECT_EQ(run.engine->find_any("Canvas/ScoreText")->get_component<Text>()->text, "0 / 100");
        EXPECT_EQ(run.settings->get_text("GameMarkersState"), c.state);
    }
}

// The review opened directly, before anything made the settings instance: it reads the
// quest from the configuration resource, as it does after the quest scene.
TEST_F(GameEndTest, AReviewOpenedFirstReadsTheConfigurationResource) {
    testing::EngineFixture run(content.dir.path());
    run.settings->set_text("GameMarkersState", kState);
    run.engine->activate_scene_now("End");
    run.frames(1);
    // The message is evaluated only when the check fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(run.errors().empty()) << run.errors().front();
    // No configuration is set in this test, so the five entries come from the file that the
    // fixture's constructor wrote.
    EXPECT_EQ(run.engine->find_any("Canvas/ReviewFrame/List/ListScrollContent")->child_count(), kFive.size());
    EXPECT_EQ(run.engine->find_any("Canvas/ScoreText")->get_component<Text>()->text, "26 / 100");
}

}  // namespace
}  // namespace lbar::quest

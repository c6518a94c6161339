// The quest map's journal, marker details, delete prompt and share caption, on a
// scene of the panels the quest scene has. The controller's own hooks stay off: these
// operations are driven by buttons and taps, not by frames.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "photo/polaroid_script.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/widgets.h"
#include "quest/game_map_manager.h"
#include "quest/journal_view.h"
#include "quest/journal_scene.h"
#include "quest/marker_table.h"

namespace lbar::quest {
namespace {

using namespace journal_testing;

// Manager's fields name objects by their path from the scene root, and the tests look them up by
// the same paths, so moving or renaming an object here means changing both. The journal's 700 is
// the list width: three entries of 220 with two gaps of 20.
std::string quest_scene() {
    return R"({"objects": [
      {"name": "ARCamera"},
      {"name": "ARMapMarkers"},
      {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
        {"name": "ARGameNavPanel"}, )" +
           journal_panel("Journal", 700) + ", " + details_panel("Canvas/ARMarkerDetailsPanel", true) +
           R"(, {"name": "DeletePrompt", "active": false, "children": [)" +
           photo_card("Canvas/DeletePrompt/DeletePhoto") + R"(]}
      ]},
      {"name": "Manager", "components": [{"type": "GameMapManager", "enabled": false, "fields": {
        "arCamera": "ARCamera", "ARMapMarkers": "ARMapMarkers", "ARGameNavPanel": "Canvas/ARGameNavPanel",
        "ARMarkerDetailsPanel": "Canvas/ARMarkerDetailsPanel",
        "detailPhoto": "Canvas/ARMarkerDetailsPanel/Canvas/DetailPhoto", "journal": "Canvas/Journal",
        "deletePromptPanel": "Canvas/DeletePrompt", "deletePhoto": "Canvas/DeletePrompt/DeletePhoto"}}]}
    ]})";
}

// Seven entries fill two rows of three and start a third, which exercises both the wrap and a
// partly filled last row.
const std::vector<std::string> kSeven = {"ghost1", "ghost2", "ghost3", "ghost4", "ghost5", "ghost6", "ghost7"};

class JournalTest : public ::testing::Test {
protected:
    // Being disabled does not hide the component from get_component, so the tests can call its
    // operations directly.
    JournalTest() : content(kSeven, {{"Quest", quest_scene()}}), f(content.dir.path()) {
        f.engine->activate_scene_now("Quest");
        manager = f.engine->find_any("Manager")->get_component<GameMapManager>();
    }

    // Replaces the manager's whole table with records read from a configuration of these ids, then
    // loads their sprites by hand. Call it before visit, which looks its marker up in this table.
    void use_markers(const std::vector<std::string>& ids) {
        manager->markerData = quest_markers(read_game_config(quest_config(ids)));
        for (auto& [id, m] : manager->markerData) m->loadSprites(*f.engine);
    }
    // Returns the manager's own handle, not a copy of the record, so fields set through it are
    // what the journal and details will read. An unknown id fails in at() instead of adding an
    // empty marker.
    GameMapManager::Marker marker(const std::string& id) { return manager->markerData.at(id); }
    // A visited marker with its photo written.
    void visit(const std::string& id, const std::string& rating, bool with_photo = true) {
        // Passing false for with_photo makes a marker that counts as visited but has no picture on
        // disk, a case the journal has to cope with.
        auto m = marker(id);
        m->isVisited = true;
        m->photoRating = rating;
        m->photoName = "Name " + id;
        m->photoDescription = "Description " + id;
        if (with_photo) m->SaveImage(*f.engine, photo_of({10, 20, 30, 255}));
    }
    GameObject& obj(const std::string& path) { return f.object(path); }
    template <class T>
    T& comp(const std::string& path) {
        return f.component<T>(path);
    }
    // Entries share one name, so their children are found from the entry itself.
    template <class T>
    T& in_entry(std::size_t i, const std::string& child) {
        GameObject* o = entry(i).find_child(child);
        // Names the entry and the child, since a null dereference here would end the whole run
        // without saying which was missing.
        if (!o || !o->get_component<T>()) throw std::runtime_error("entry " + std::to_string(i) + ": no " + child);
        return *o->get_component<T>();
    }
    // The child is dereferenced unchecked, so i must be below the number of entries.
    GameObject& entry(std::size_t i) { return *obj("Canvas/Journal/List/ListScrollContent").child(i); }
    // Ends in a slash so that child names can be appended directly.
    const std::string details = "Canvas/ARMarkerDetailsPanel/Canvas/";

    // Must stay declared before f: members are built in declaration order, and f opens the folder
    // that content has prepared. Destruction runs the other way, so the engine goes first.
    JournalContent content;
    testing::EngineFixture f;
    GameMapManager* manager = nullptr;
};

// Keeps the order of the log, so callers can compare the sequence of lines and not just their
// presence.
std::vector<std::string> lines_starting(const testing::EngineFixture& f, const std::string& prefix) {
    std::vector<std::string> out;
    for (const auto& l : f.lines)
        if (l.text.starts_with(prefix)) out.push_back(l.text);
    return out;
}

TEST_F(JournalTest, ThreeColumnsInRowsOf220AndAContentAreaThatScrollsOverEveryRow) {
    use_markers(kSeven);
    manager->ShowJournal();
    EXPECT_TRUE(obj("Canvas/Journal").active_self());
    GameObject& area = obj("Canvas/Journal/List/ListScrollContent");
    // An ASSERT, because the loop below takes seven children without checking that they exist.
    ASSERT_EQ(area.child_count(), 7u);
    // Entry i stands in column i % 3 and row i / 3, with steps of 240 across and 220 down. Entry 4
    // is at (240, 220) and entry 6 starts the third row at (0, 440). Entries are 220 by 200, which
    // leaves gaps of 20 both ways.
    const Vec2 cells[] = {{0, 0}, {240, 0}, {480, 0}, {0, 220}, {240, 220}, {480, 220}, {0, 440}};
    for (std::size_t i = 0; i < 7; ++i) {
        SCOPED_TRACE(i);
        GameObject& e = entry(i);
        EXPECT_EQ(e.name(), "JournalEntry");
        // From the content area's top-left corner, which is the screen's (0, 2340).
        const Rect r = world_rect(e);
        EXPECT_FLOAT_EQ(r.x, cells[i].x);
        // World y grows upwards while the cells count down from the top, so the top edge is
        // compared: row 1 has its top at 2340 - 220 = 2120.
        EXPECT_FLOAT_EQ(r.y + r.height, 2340 - cells[i].y);
        EXPECT_FLOAT_EQ(r.width, 220);
        EXPECT_FLOAT_EQ(r.height, 200);
        EXPECT_EQ(in_entry<Text>(i, "Text").text, "Heading " + kSeven[i]) << "in id order";
    }
    // One line per entry, in the order they are placed; the y offsets are logged as positive
    // distances downwards.
    EXPECT_EQ(lines_starting(f, "width: "),
              (std::vector<std::string>{"width: 220, x offset: 0, y offset: 0", "width: 220, x offset: 240, y offset: 0",
                                        "width: 220, x offset: 480, y offset: 0", "width: 220, x offset: 0, y offset: 220",
                                        "width: 220, x offset: 240, y offset: 220",
                                        "width: 220, x offset: 480, y offset: 220",
                                        "width: 220, x offset: 0, y offset: 440"}));
    const Rect area_rect = world_rect(area);
    // Three rows of 220, with the single entry in the last row counting as a full one.
    EXPECT_FLOAT_EQ(area_rect.height, 660);
    EXPECT_FLOAT_EQ(area_rect.y + area_rect.height, 2340) << "grown downwards from its top edge";
    EXPECT_FLOAT_EQ(area_rect.width, 700);

    // Built afresh each time: the old entries go at once, the height is set, not added to.
    manager->ShowJournal();
    // No frame runs between the two calls, so entries only marked for later removal would still be
    // counted here and give 14. The height in turn would be 1320 if it were added to the old one.
    EXPECT_EQ(area.child_count(), 7u);
    EXPECT_FLOAT_EQ(world_rect(area).height, 660);
}

TEST_F(JournalTest, AnEmptyJournalKeepsOneRowOfHeight) {
    use_markers({});
    manager->ShowJournal();
    EXPECT_EQ(obj("Canvas/Journal/List/ListScrollContent").child_count(), 0u);
    // A change to the row count has to keep both ends: seven entries give three rows, and none
    // still gives one, not a height of zero.
    EXPECT_FLOAT_EQ(world_rect(obj("Canvas/Journal/List/ListScrollContent")).height, 220);
}

TEST_F(JournalTest, AVisitedEntryShowsItsPhotoAndAnUnvisitedOneItsHeroWithTheTickHidden) {
    use_markers({"ghost1", "ghost2", "ghost3"});
    visit("ghost1", "8");
    visit("ghost3", "6", /*with_photo=*/false);
    manager->ShowJournal();

    const auto& photo = in_entry<Image>(0, "Image");
    ASSERT_TRUE(photo.texture);
    // Size and colour come from the picture saved by visit, so this is the file read back and not
    // the hero image.
    EXPECT_EQ(photo.texture->width(), 12);
    EXPECT_EQ(photo.texture->get_pixel(3, 3), (Color32{10, 20, 30, 255}));
    EXPECT_EQ(in_entry<Image>(0, "tick").color, (Color{0, 1, 0, 1})) << "left as the template has it";

    const auto& hero = in_entry<Image>(1, "Image");
    // An Image can hold a texture or a sprite. The hero goes in as a sprite, and the texture must
    // stay empty or the two would compete.
    EXPECT_EQ(hero.texture, nullptr);
    EXPECT_EQ(hero.sprite.path, "hero_images/ghost2");
    // The tick is hidden by an alpha of 0, not by switching its object off, so its component can
    // still be read here.
    EXPECT_EQ(in_entry<Image>(1, "tick").color, (Color{1, 1, 1, 0}));

    // Visited, but its photo file is gone: the hero stands in; the tick still marks the visit.
    const auto& stand_in = in_entry<Image>(2, "Image");
    EXPECT_EQ(stand_in.texture, nullptr);
    EXPECT_EQ(stand_in.sprite.path, "hero_images/ghost3");
    EXPECT_EQ(in_entry<Image>(2, "tick").color, (Color{0, 1, 0, 1}));

    // A click on an entry opens that marker's details over the map.
    entry(1).get_component<Button>()->press();
    // The handler has to open the marker of its own entry, so the second entry is pressed and not
    // the first, which a wrong index would most easily hit.
    EXPECT_EQ(manager->tappedNavMarker, marker("ghost2"));
    EXPECT_TRUE(obj("Canvas/ARMarkerDetailsPanel").active_self());
    EXPECT_FALSE(obj("ARMapMarkers").active_self());
    EXPECT_FALSE(obj("Canvas/ARGameNavPanel").active_self());
    EXPECT_EQ(comp<Text>(details + "Title").text, "Heading ghost2");
}

TEST_F(JournalTest, TheDetailsOfAVisitedAndOfAnUnvisitedMarker) {
    use_markers({"ghost1", "ghost2"});
    visit("ghost1", "8");
    for (const auto& id : {"ghost1", "ghost2"}) {
        // With the camera at the origin, 300 and 400 make a distance of 500, the figure the panel
        // shows for the first marker.
        marker(id)->unityX = 300;
        marker(id)->unityZ = 400;
    }
    obj("ARCamera").set_position(Vec3(0, 0, 0));
    // A card left enlarged comes back to its resting pose.
    auto& card = comp<photo::PolaroidScript>(details + "DetailPhoto");
    // Opening the details has to undo this, or the card would appear enlarged for the next marker.
    card.zoomed = true;

    manager->handleMarkerSelection(marker("ghost1"));
    EXPECT_EQ(comp<Text>(details + "Status").text, "Visited");
    EXPECT_EQ(comp<Text>(details + "Status").color, (Color{1, 1, 1, 1}));
    EXPECT_TRUE(obj(details + "Share").active_self());
    EXPECT_TRUE(obj(details + "Delete").active_self());
    // The masked picture shows the hero even for a visited marker; the player's own photo goes on
    // the card.
    EXPECT_EQ(comp<Image>(details + "ImageMask/Image").sprite.path, "hero_images/ghost1");
    EXPECT_EQ(comp<Text>(details + "Title").text, "Heading ghost1");
    EXPECT_EQ(comp<Text>(details + "Description").text, "Text ghost1");
    EXPECT_EQ(comp<Text>(details + "Distance").text, "500m");
    EXPECT_TRUE(obj(details + "DetailPhoto").active_self());
    EXPECT_FALSE(card.zoomed);
    // The record holds just 8; the /10 is added when the card is filled.
    EXPECT_EQ(comp<Text>(details + "DetailPhoto/PhotoRating").text, "8/10");
    EXPECT_EQ(comp<Text>(details + "DetailPhoto/PhotoDetails").text, "Description ghost1");
    EXPECT_EQ(comp<Text>(details + "DetailPhoto/PhotoTitle").text, "Name ghost1");
    const auto& picture = comp<RawImage>(details + "DetailPhoto/Picture");
    ASSERT_TRUE(picture.texture);
    EXPECT_EQ(picture.texture->get_pixel(0, 0), (Color32{10, 20, 30, 255}));

    // From here the marker is 3000 and 4000 away, so 5000 m, shown as 5km. The same panel is
    // reused, so whatever the visited marker switched on has to be switched off again.
    obj("ARCamera").set_position(Vec3(-2700, 0, -3600));
    manager->handleMarkerSelection(marker("ghost2"));
    EXPECT_EQ(manager->tappedNavMarker, marker("ghost2"));
    EXPECT_EQ(comp<Text>(details + "Status").text, "Not Visited");
    EXPECT_EQ(comp<Text>(details + "Status").color, (Color{1, 1, 1, 0.5f}));
    EXPECT_FALSE(obj(details + "DetailPhoto").active_self()) << "no photo card";
    EXPECT_FALSE(obj(details + "Share").active_self());
    EXPECT_FALSE(obj(details + "Delete").active_self());
    EXPECT_EQ(comp<Text>(details + "Title").text, "Heading ghost2");
    EXPECT_EQ(comp<Text>(details + "Distance").text, "5km");
}

TEST_F(JournalTest, APanelChildThatIsMissingIsNamedAndNothingChanges) {
    use_markers({"ghost1"});
    // Status is a child the details need, removed before the selection so that the lookup is bound
    // to fail.
    f.engine->destroy_immediate(obj(details + "Status"));
    try {
        manager->handleMarkerSelection(marker("ghost1"));
        // Reached only when nothing was thrown. It records a failure without throwing a
        // runtime_error itself, so the catch below cannot swallow it.
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("\"Status\""), std::string::npos) << e.what();
    }
    // The map is still shown and the panel still closed, so the children must be looked up before
    // either is switched. Reversing that order would leave the player with a half-filled panel and
    // no map.
    EXPECT_TRUE(obj("ARMapMarkers").active_self());
    EXPECT_FALSE(obj("Canvas/ARMarkerDetailsPanel").active_self());
}

TEST_F(JournalTest, DeletingAPhotoClosesThePromptAndTheJournalAndKeepsTheFile) {
    use_markers({"ghost1", "ghost2"});
    visit("ghost2", "9");
    // Taken before the deletion, to check afterwards that this very file is still there.
    const std::string file = marker("ghost2")->SavedFilePath(*f.engine);
    manager->ShowJournal();
    // Sets the tapped marker that PromptDelete works on; without this step it throws, as the end
    // of this test shows.
    manager->handleMarkerSelection(marker("ghost2"));

    manager->PromptDelete();
    EXPECT_EQ(manager->markerIDToDelete, "ghost2");
    EXPECT_TRUE(obj("Canvas/DeletePrompt").active_self());
    EXPECT_EQ(comp<Text>("Canvas/DeletePrompt/DeletePhoto/PhotoRating").text, "9/10");
    EXPECT_EQ(comp<Text>("Canvas/DeletePrompt/DeletePhoto/PhotoTitle").text, "Name ghost2");
    EXPECT_TRUE(comp<RawImage>("Canvas/DeletePrompt/DeletePhoto/Picture").texture);
    EXPECT_FALSE(obj("Canvas/DeletePrompt/DeletePhoto").active_self()) << "filled, not shown: the prompt holds it";
    // Cancelling only closes the prompt; the details stay open, so the prompt can be opened again
    // for the same marker.
    manager->HideDeletePrompt();
    EXPECT_FALSE(obj("Canvas/DeletePrompt").active_self());

    manager->PromptDelete();
    // Deleting clears isVisited and hides the photo controls. The picture and the rating are kept,
    // and since the journal shows photos for visited markers only, the entry goes back to its hero
    // image.
    manager->DeletePhoto();
    EXPECT_FALSE(obj("Canvas/DeletePrompt").active_self());
    EXPECT_FALSE(obj("Canvas/Journal").active_self());
    EXPECT_FALSE(obj(details + "Share").active_self());
    EXPECT_FALSE(obj(details + "Delete").active_self());
    EXPECT_FALSE(obj(details + "DetailPhoto").active_self());
    EXPECT_EQ(comp<Text>(details + "Status").text, "Visited") << "kept until the details open again";
    EXPECT_TRUE(std::filesystem::exists(file));
    EXPECT_EQ(marker("ghost2")->photoRating, "9") << "the photo fields stay";
    EXPECT_FALSE(marker("ghost2")->isVisited);

    // Without open details there is nothing to delete.
    manager->tappedNavMarker = nullptr;
    EXPECT_THROW(manager->PromptDelete(), std::runtime_error);
}

TEST_F(JournalTest, TheShareCaptionGoesToTheShareSheetWithThePhotoFile) {
    use_markers({"ghost1", "ghost2"});
    visit("ghost1", "8");
    manager->handleMarkerSelection(marker("ghost1"));
    // Takes the tapped marker set by the selection above, whereas ShareImage further down is
    // handed its marker directly.
    manager->ShareSelectedMarkerImage();
    // An ASSERT, since the next line takes the first share by index.
    ASSERT_EQ(f.device.shares().size(), 1u);
    const ShareRequest& s = f.device.shares()[0];
    EXPECT_EQ(s.title, "Photo of Name ghost1");
    // The scene sets no appName, so this is the manager's default; it is replaced before the
    // second share.
    EXPECT_EQ(s.text, "Captured Using the App Name App. Rated: 8/10. Description ghost1");
    EXPECT_EQ(s.file, marker("ghost1")->SavedFilePath(*f.engine));
    EXPECT_TRUE(f.logged(LogLevel::Info, "Share: \"Photo of Name ghost1\""));

    // No photo, no photo fields: the caption has empty parts and no file goes along.
    manager->appName = "Taruvale Quest";
    // ghost2 was neither visited nor opened. Missing fields turn into empty text while the fixed
    // words remain, which leaves Rated: /10, and the absent file is passed as no file rather than
    // as a path to nothing.
    manager->ShareImage(marker("ghost2"));
    ASSERT_EQ(f.device.shares().size(), 2u);
    EXPECT_EQ(f.device.shares()[1],
              (ShareRequest{"Photo of ", "Captured Using the Taruvale Quest App. Rated: /10. ", std::nullopt}));

    // From a button with no marker open: an error in the log, nothing shared.
    manager->tappedNavMarker = nullptr;
    // Sent by method name, as a button would do it, so the failure ends up in the log instead of
    // reaching the test as an exception. The count stays at the two shares made above.
    obj("Manager").send_message("ShareSelectedMarkerImage");
    EXPECT_EQ(f.device.shares().size(), 2u);
    EXPECT_TRUE(f.logged(LogLevel::Error, "no marker to share"));
}

// share_caption needs only a name and a record, so no engine or scene is built here.
TEST(ShareCaption, JoinsTheRatingDescriptionAndNameWithoutSeparators) {
    struct Case {
        const char* app;
        std::optional<std::string> rating, description, name;
        const char* title;
        const char* text;
    };
    // Values are inserted as they are: an empty app name leaves two spaces before App, and a
    // missing description leaves the trailing space after the rating.
    const Case cases[] = {
        {"App Name", "8", "D", "N", "Photo of N", "Captured Using the App Name App. Rated: 8/10. D"},
        {"Taruvale", "10", "Well framed. Close enough.", "The Ghost", "Photo of The Ghost",
         "Captured Using the Taruvale App. Rated: 10/10. Well framed. Close enough."},
        {"", std::nullopt, std::nullopt, std::nullopt, "Photo of ", "Captured Using the  App. Rated: /10. "},
    };
    for (const Case& c : cases) {
        GameNavMarker m;
        m.photoRating = c.rating;
        m.photoDescription = c.description;
        m.photoName = c.name;
        const ShareCaption caption = share_caption(c.app, m);
        EXPECT_EQ(caption.title, c.title);
        EXPECT_EQ(caption.text, c.text);
    }
}

}  // namespace
}  // namespace lbar::quest

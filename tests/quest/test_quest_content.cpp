// The quest's built-in content against what the quest's components look for in it:
// the marker pictures, the two templates, the quest scene and the review scene.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "geo/geo_helpers.h"
#include "geo/lbar_global_settings.h"
#include "platform/physics/colliders.h"
#include "platform/png.h"
#include "platform/render/render_components.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/widgets.h"
#include "photo/polaroid_script.h"
#include "quest/game_map_manager.h"
#include "quest/marker_table.h"
#include "support/engine_fixture.h"

namespace lbar::quest {
namespace {

// Runs the shipped configuration and scenes through a real engine and checks that the names,
// paths, components and pictures the quest code relies on are there. GoogleTest builds a new
// fixture for each test, so scenes and objects do not carry over from one test to the next. Marker
// tests start from builtin_markers() and compare its ids with pictures or scene objects; scene
// tests activate a scene first and then look things up in it. ASSERT checks stand before the
// dereferences that depend on them, and the scene tests end by requiring an empty error log.
class QuestContentTest : public ::testing::Test {
protected:
    // Throws when the resource is absent because GoogleTest's ASSERT macros cannot be used in a
    // function that returns a value. An empty table instead would leave the per-marker loops with
    // nothing to check.
    MarkerTable builtin_markers() const {
        const auto text = f.engine->content().text_resource("game_configs/full");
        if (!text) throw std::runtime_error("no quest configuration");
        return quest_markers(read_game_config(*text));
    }
    GameObject& object(const std::string& path) const { return f.object(path); }
    // Adds each name comparison as 0 or 1, so a check against 1 fails both for an absent object
    // and for a duplicated one.
    int count_named(const std::string& name) const {
        int n = 0;
        f.engine->visit_objects([&](GameObject& o) { n += o.name() == name; });
        return n;
    }

    testing::EngineFixture f;
};

// Binary mode keeps line-ending translation from altering picture data on Windows. A file that
// cannot be opened gives an empty string, not an exception, so callers should know beforehand that
// the file is readable.
std::string bytes_of(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST_F(QuestContentTest, EveryQuestMarkerHasItsThreePicturesAndTheyTellTheMarkersApart) {
    const MarkerTable markers = builtin_markers();
    ASSERT_EQ(markers.size(), 14u);
    std::set<std::string> heroes;
    for (const auto& [id, m] : markers) {
        SCOPED_TRACE(id);
        // Must come before the three sprite paths are read below, since they are checked as the
        // outcome of this lookup.
        m->loadSprites(*f.engine);
        std::vector<std::string> pictures;
        // The order fixes the indices used after the loop: 0 is normal, 1 is visited, 2 is hero.
        for (const ResourcePath* p : {&m->markerSpriteNormal, &m->markerSpriteVisited, &m->markerSpriteHero}) {
            ASSERT_FALSE(p->empty()) << "the sprite is found where the marker asks for it";
            const auto file = f.engine->content().resource_file(p->path);
            ASSERT_TRUE(file);
            std::string why;
            // Decoding the picture catches a damaged file, which a check for existence alone would
            // let through; the reason ends up in the failure message.
            const auto png = load_png_file(*file, &why);
            ASSERT_TRUE(png) << *file << ": " << why;
            EXPECT_GE(png->width(), 64);
            // Whole files are compared, not pixels, so the same image encoded in two ways would
            // still count as two different pictures.
            pictures.push_back(bytes_of(*file));
        }
        EXPECT_NE(pictures[0], pictures[1]) << "visited and unvisited look different";
        heroes.insert(pictures[2]);
    }
    // The set drops equal pictures: if two of the 14 markers shared one, it would hold 13 entries
    // and the sizes would differ.
    EXPECT_EQ(heroes.size(), markers.size()) << "each marker has its own picture";
    EXPECT_TRUE(f.engine->content().resource_file("ui/tick")) << "the journal's tick";
}

TEST_F(QuestContentTest, AMarkerViewIsASpriteWithItsTextsAndATapRayHitsWhatItDraws) {
    // The scene has to be active first, because the new view is hung under its ARMapMarkers
    // object.
    f.engine->activate_scene_now("ARGame");
    GameObject* view = f.engine->instantiate("MarkerTemplate", &object("ARMapMarkers"));
    ASSERT_NE(view, nullptr);
    const auto* sprite = view->get_component<SpriteRenderer>();
    ASSERT_NE(sprite, nullptr);
    ASSERT_NE(view->get_component<BoxCollider>(), nullptr);
    for (const char* child : {"Title", "Distance"}) {
        const GameObject* c = view->find_child(child);
        ASSERT_NE(c, nullptr) << child;
        EXPECT_NE(c->get_component<Text>(), nullptr) << child;
    }
    // Placed as the view places itself: 26 units ahead of the camera, facing it.
    view->set_position({0, 0, 26});
    const Vec3 eye{0, 1, 0};
    // The expected edges come from the sprite's own size, so the test follows a resized picture.
    // The points lie 0.1 inside or outside those edges, which is how closely the tappable area
    // must match the drawn one.
    const float half_w = sprite->size.x / 2, half_h = sprite->size.y / 2;
    struct Case {
        Vec3 at;
        bool hits;
    };
    const Case cases[] = {{{0, 0, 26}, true},
                          {{half_w - 0.1f, 0, 26}, true},
                          {{0, half_h - 0.1f, 26}, true},
                          {{half_w + 0.1f, 0, 26}, false},
                          {{0, -half_h - 0.1f, 26}, false}};
    for (const Case& c : cases) {
        // The direction is the point minus the eye, so each ray passes exactly through its point.
        // For the centre that is (0, 0, 26) - (0, 1, 0) = (0, -1, 26), slightly downwards.
        const auto hit = raycast(*f.engine, Ray{eye, c.at - eye});
        // Comparing with the view itself means that a ray stopped by some other object counts as a
        // miss.
        EXPECT_EQ(hit && hit->object == view, c.hits) << c.at.x << " " << c.at.y;
    }
}

TEST_F(QuestContentTest, AJournalEntryIsAButtonWithItsTextPictureAndTick) {
    f.engine->activate_scene_now("ARGame");
    // The entry is created under the scroll content of the journal in the quest scene, the same
    // path that the scene test looks up from the manager's journal.
    GameObject* entry = f.engine->instantiate("JournalEntry", &object("Journal/List/ListScrollContent"));
    ASSERT_NE(entry, nullptr);
    EXPECT_NE(entry->get_component<Button>(), nullptr);
    EXPECT_NE(entry->get_component<RectTransform>(), nullptr);
    ASSERT_NE(entry->find_child("Text"), nullptr);
    EXPECT_NE(entry->find_child("Text")->get_component<Text>(), nullptr);
    for (const char* child : {"Image", "tick"}) {
        ASSERT_NE(entry->find_child(child), nullptr) << child;
        EXPECT_NE(entry->find_child(child)->get_component<Image>(), nullptr) << child;
    }
    // GoogleTest evaluates the streamed message only when the check fails, so front() is never
    // called on an empty list here.
    EXPECT_TRUE(f.errors().empty()) << f.errors().front();
}

TEST_F(QuestContentTest, EachQuestMarkerHasAHiddenCharacterThatDrawsAroundItsAimPoint) {
    const MarkerTable markers = builtin_markers();
    // A phone a kilometre north of the walk, out of every marker's range: no encounter
    // shows a character before this test does.
    geo::LBARGlobalSettings::runInDemoMode = false;
    // The fix is set before the scene is activated, so the first frames already see it. The
    // configuration test keeps markers south of latitude 48.86; 48.8666 is 0.0066 degrees further
    // north, roughly 730 metres at the least.
    f.location.set_fix(48.8666, 2.2957);
    f.engine->activate_scene_now("ARGame");
    f.frames(2);
    GameObject& characters = object("ARGameCharacters");
    std::vector<std::string> names;
    for (const auto& c : characters.children()) names.push_back(c->name());
    std::vector<std::string> ids;
    for (const auto& [id, m] : markers) ids.push_back(id);
    // The table iterates in id order, so this one comparison catches an absent, surplus, misnamed
    // or misplaced character.
    EXPECT_EQ(names, ids);

    int redirected = 0;
    for (const auto& [id, m] : markers) {
        SCOPED_TRACE(id);
        GameObject& c = *characters.find_child(id);
        EXPECT_FALSE(c.active_self()) << "no character shows before its encounter";
        // The character is shown for one frame before its bounds are taken and hidden again at the
        // end of the pass, so the characters are measured one at a time.
        c.set_active(true);
        f.frames(1);
        const auto box = drawn_bounds_in_children(c);
        ASSERT_TRUE(box);
        // Where the detector and the photo aim: the redirect target or the character,
        // raised by the marker's focus height. It must be on the character as drawn.
        const GameObject* aim = &c;
        // The redirect is optional; without it the aim stays on the character's own origin. With
        // it, the target has to be a direct child of that character.
        if (const auto* target = c.get_component<geo::LBARObjectTarget>()) {
            ASSERT_TRUE(target->targetGO);
            EXPECT_EQ(target->targetGO->parent(), &c);
            aim = target->targetGO.get();
            ++redirected;
        }
        // A marker without a config adds no height: ghost00 aims at its origin's level, while
        // ghost02 aims 1.2 higher.
        const float focus = m->config ? m->config->photoFocusHeight : 0.0f;
        const Vec3 p = aim->position() + Vec3(0, focus, 0);
        for (int axis = 0; axis < 3; ++axis) {
            // Both comparisons are strict, so an aim point lying exactly on a face of the box
            // fails.
            EXPECT_GT(p[axis], box->min[axis]) << "axis " << axis;
            EXPECT_LT(p[axis], box->max[axis]) << "axis " << axis;
        }
        c.set_active(false);
    }
    // Some characters must redirect and some must not; otherwise one of the two ways of aiming
    // would go unchecked.
    EXPECT_GT(redirected, 0);
    EXPECT_LT(redirected, static_cast<int>(markers.size()));
    EXPECT_TRUE(f.errors().empty()) << f.errors().front();
}

TEST_F(QuestContentTest, TheQuestSceneHoldsWhatTheControllerFindsAndIsConfiguredWith) {
    f.engine->activate_scene_now("ARGame");
    f.frames(1);
    for (const char* name : {"ARCamera", "ARMapMarkers", "ARGameCharacters", "ARGameToolbarPanel", "ARNavigationPath",
                             "ARMarkerDetailsPanel", "ARGameNavPanel", "ARCharacterInteractionPanel", "ProgressText",
                             "DebugText"})
        EXPECT_EQ(count_named(name), 1) << name;
    EXPECT_NE(object("ProgressText").get_component<Text>(), nullptr);
    for (const char* child : {"Title", "Description", "Status", "Distance"})
        EXPECT_NE(object(std::string("ARMarkerDetailsPanel/Canvas/") + child).get_component<Text>(), nullptr) << child;
    EXPECT_NE(object("ARMarkerDetailsPanel/Canvas/ImageMask/Image").get_component<Image>(), nullptr);
    for (const char* child : {"Share", "Delete"})
        EXPECT_NE(object(std::string("ARMarkerDetailsPanel/Canvas/") + child).get_component<Button>(), nullptr);

    const auto* manager = f.engine->find_object_of_type<GameMapManager>();
    ASSERT_NE(manager, nullptr);
    ASSERT_TRUE(manager->journal);
    EXPECT_NE(manager->journal->find_child("List/ListScrollContent"), nullptr);
    // Both cards are held to the same rule: the reference is set and the object carries a
    // PolaroidScript. Pointers let the loop inspect the manager's own fields.
    for (const ObjectRef* card : {&manager->detailPhoto, &manager->deletePhoto}) {
        ASSERT_TRUE(*card);
        EXPECT_NE((*card)->get_component<photo::PolaroidScript>(), nullptr) << (*card)->path();
    }
    ASSERT_TRUE(manager->deletePromptPanel);
    EXPECT_EQ(manager->deletePhoto->parent(), manager->deletePromptPanel.get()) << "the prompt holds its card";
    ASSERT_TRUE(manager->targetMeter);
    EXPECT_NE(manager->targetMeter->find_child("Needle"), nullptr);
    EXPECT_EQ(manager->targetMeter->parent(), &object("ARCamera")) << "the meter goes with the camera";
    EXPECT_TRUE(f.errors().empty()) << f.errors().front();
}

TEST_F(QuestContentTest, TheReviewSceneHoldsItsJournalScoreAndDetails) {
    f.engine->activate_scene_now("EndGame");
    f.frames(1);
    EXPECT_NE(f.engine->find_any("Canvas/ReviewFrame/List/ListScrollContent"), nullptr);
    EXPECT_NE(object("ScoreText").get_component<Text>(), nullptr);
    GameObject& details = object("ARMarkerDetailsPanel");
    // The details panel has to start hidden; only its own active flag is examined, not that of its
    // parents.
    EXPECT_FALSE(details.active_self());
    for (const char* child : {"Title", "Description", "Status", "Distance"})
        EXPECT_NE(details.find_child(std::string("Canvas/") + child)->get_component<Text>(), nullptr) << child;
    EXPECT_NE(details.find_child("Canvas/ImageMask/Image"), nullptr);
    EXPECT_NE(details.find_child("Canvas/Share"), nullptr);
    // The quest scene's panel of the same name must have this button, so a panel copied from there
    // unchanged would fail here.
    EXPECT_EQ(details.find_child("Canvas/Delete"), nullptr) << "the review deletes nothing";
    EXPECT_NE(details.find_child("Canvas/DetailPhoto")->get_component<photo::PolaroidScript>(), nullptr);
    EXPECT_TRUE(f.errors().empty()) << f.errors().front();
}

}  // namespace
}  // namespace lbar::quest

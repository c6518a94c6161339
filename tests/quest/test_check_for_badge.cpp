// The badge check: the chosen quest object's badge on its overlay and the host told,
// or nothing at all when the choice has no record.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/settings_store.h"
#include "platform/ui/widgets.h"
#include "quest/check_for_badge.h"
#include "support/engine_fixture.h"

namespace lbar::quest {
namespace {

// The badge screen starts hidden with the placed-object screen, as in the AR scene;
// the records live on the selection beside the tap-to-place component.
const char* kScene = R"({"objects": [
  {"name": "TapToPlace", "components": [
    {"type": "SetARObject", "fields": {"playerPrefsName": "KEY", "gameObjects": [
      {"name": "kiwi", "gameObject": "pelmarvoy/kiwi", "badge": "badges/kiwi"},
      {"name": "Tui", "gameObject": "pelmarvoy/tui", "badge": "badges/tui"},
      {"name": "kiwi", "gameObject": "pelmarvoy/kiwi", "badge": "badges/other_kiwi"}]}},
    {"type": "ARTapToPlaceOG"}]},
  {"name": "Placed", "active": false, "components": [
    {"type": "CheckForBadge", "fields": {"objects": "TapToPlace", "canvas": "BadgeCanvas",
                                         "badgeImage": "BadgeCanvas/BadgeImage"}}]},
  {"name": "BadgeCanvas", "components": [{"type": "Canvas"}], "children": [
    {"name": "BadgeImage", "components": [{"type": "Image"}]}]}
]})";

// Each test opens the scene with a stored choice, then shows the hidden "Placed" object, which is
// what lets the check start. Keeping the two steps apart leaves room to look at the canvas, or
// change the check's fields, before it runs.
class BadgeTest : public ::testing::Test {
protected:
    // Writes the scene with the given settings key and starts a new engine on it. With no choice
    // the key is left unset, which is different from storing an empty text.
    void open(std::optional<std::string> chosen, const std::string& key = "pelvoyid") {
        std::filesystem::create_directories(dir.path() / "scenes");
        std::string scene = kScene;
        // The placeholder stands once in the scene, as playerPrefsName, so the selection reads the
        // same key that the choice is stored under below.
        scene.replace(scene.find("KEY"), 3, key);
        std::ofstream(dir.path() / "scenes" / "Place.json") << scene;
        f = std::make_unique<testing::EngineFixture>(dir.path());
        // Stored before the scene is activated, so the choice is already there when its components
        // start.
        if (chosen) f->settings->set_text(key, *chosen);
        f->engine->activate_scene_now("Place");
        f->frames(1);
    }
    // The object is placed: the screen that carries the check shows.
    void place() {
        f->object("Placed").set_active(true);
        f->frames(1);
    }
    bool badge_shown() { return f->object("BadgeCanvas").active_in_hierarchy(); }
    std::string sprite() { return f->component<Image>("BadgeCanvas/BadgeImage").sprite.path; }

    // Outlives the engine below, as members are destroyed in reverse order.
    testing::TempDir dir;
    std::unique_ptr<testing::EngineFixture> f;
};

TEST_F(BadgeTest, TheChosenObjectsBadgeShowsAndTheHostHearsOfIt) {
    open("kiwi");
    EXPECT_TRUE(badge_shown()) << "until the check starts, as the scene has it";
    place();
    EXPECT_TRUE(badge_shown());
    // Two records are named "kiwi"; the later one has badges/other_kiwi, so this tells the first
    // match from the last.
    EXPECT_EQ(sprite(), "badges/kiwi") << "the first record of the name";
    EXPECT_EQ(f->host_messages, std::vector<std::string>{"BadgeCollected:kiwi"});

    // Sent by name, the way a message from outside the component arrives.
    f->object("Placed").send_message("hideCanvas");
    EXPECT_FALSE(badge_shown());
    // Further frames must not send the message to the host again.
    f->frames(2);
    EXPECT_EQ(f->host_messages.size(), 1u) << "once";
    EXPECT_TRUE(f->errors().empty());
}

TEST_F(BadgeTest, WithoutARecordForTheChoiceNothingShowsAndNothingIsSent) {
    struct Case {
        const char* what;
        std::optional<std::string> chosen;
        std::string key;
    };
    // In the last case the record is "Tui" and the choice "tui": names are matched exactly, so it
    // counts as having no record.
    const Case cases[] = {
        {"no choice stored", std::nullopt, "pelvoyid"},
        {"an id with no record", "moa", "pelvoyid"},
        {"ids differ in case", "tui", "pelvoyid"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case gets a new engine, so messages and errors from the case before cannot be
        // counted here.
        open(c.chosen, c.key);
        place();
        EXPECT_FALSE(badge_shown());
        EXPECT_EQ(sprite(), "");
        EXPECT_TRUE(f->host_messages.empty());
        EXPECT_TRUE(f->errors().empty());
    }
}

TEST_F(BadgeTest, TheKeyIsTheSelectionsOwn) {
    // With a key other than the default, the badge is found only if the check takes the key from
    // the selection and has none of its own.
    open("Tui", "chosen-animal");
    place();
    EXPECT_EQ(sprite(), "badges/tui");
    EXPECT_EQ(f->host_messages, std::vector<std::string>{"BadgeCollected:Tui"});
}

TEST_F(BadgeTest, AChecksObjectsWithoutASelectionIsAnErrorNamingIt) {
    open("kiwi");
    // BadgeCanvas exists but carries no SetARObject. The reference is changed while "Placed" is
    // still inactive, before the check starts and reads it.
    f->component<CheckForBadge>("Placed").objects = f->object("BadgeCanvas").ref();
    place();
    ASSERT_EQ(f->errors().size(), 1u);
    EXPECT_NE(f->errors()[0].find("CheckForBadge on \"Placed\""), std::string::npos) << f->errors()[0];
    // The canvas is hidden first and shown again only for a record that was found, so an error in
    // between leaves it hidden.
    EXPECT_FALSE(badge_shown()) << "hidden before the list is read";
    EXPECT_TRUE(f->host_messages.empty());
}

}  // namespace
}  // namespace lbar::quest

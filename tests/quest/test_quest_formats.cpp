// The quest's texts: reading the game configuration into records, the saved-state
// JSON written and read back, and the state applied to a marker table.
#include "quest/marker_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "geo/builtin_config.h"
#include "platform/json.h"
#include "support/engine_fixture.h"

namespace lbar::quest {
namespace {

// Checks the path from configuration text to marker table and the round trip of saved progress.
// read_game_config keeps the records in file order, quest_markers picks the ghosts into a table
// sorted by id, and that table shares its marker objects with the configuration. Saved progress
// goes from table to JSON, back into a SavedState, and is then applied to a table that already
// exists. Both readers report bad input by throwing JsonError, whose text the tests match by
// fragment. This helper covers the single-record cases: it returns the first record, or null when
// there is none, so callers assert the pointer before using it.
std::shared_ptr<GameNavMarker> only_record(const std::string& text) {
    const GameConfig config = read_game_config(text);
    EXPECT_EQ(config.size(), 1u);
    return config.empty() ? nullptr : config.front().second;
}

// Returns the marker text "(read)" when parsing succeeds, so a caller can tell acceptance from any
// error message. Only JsonError is caught; another exception type would escape and fail the test.
std::string error_of_config(const std::string& text) {
    try {
        read_game_config(text);
    } catch (const JsonError& e) {
        return e.what();
    }
    return "(read)";
}

// ---- the game configuration

TEST(QuestConfig, BuiltInResourceIsTheChampDeMarsWalk) {
    testing::EngineFixture f;
    const auto text = f.content->text_resource("game_configs/full");
    ASSERT_TRUE(text);
    const GameConfig config = read_game_config(*text);

    // Collects names in the order the reader returns them. The expected list is not alphabetical
    // at its end, tower_lookout coming before balloon_launch, so the comparison also shows that
    // file order is kept.
    std::vector<std::string> members;
    for (const auto& [member, marker] : config) {
        members.push_back(member);
        // A convention of this built-in file, not of the format: elsewhere a record's member name
        // and its id may differ.
        EXPECT_EQ(marker->id, member);
        EXPECT_FALSE(marker->popupHeadingString().empty()) << member;
        EXPECT_FALSE(marker->popupTextString().empty()) << member;
        // On the Champ de Mars, longitude first.
        EXPECT_GT(marker->lon(), 2.29);
        EXPECT_LT(marker->lon(), 2.31);
        EXPECT_GT(marker->lat(), 48.85);
        EXPECT_LT(marker->lat(), 48.86);
        EXPECT_TRUE(marker->isActive);
        EXPECT_FALSE(marker->isVisited);
    }
    const std::vector<std::string> expected{
        "ghost00", "ghost01", "ghost02", "ghost03", "ghost04", "ghost05", "ghost06", "ghost07", "ghost08",
        "ghost09", "ghost10", "ghost11", "ghost12", "ghost13", "tower_lookout", "balloon_launch",
        "machine_hall", "peace_wall"};
    EXPECT_EQ(members, expected);

    // Of the 18 records, the 14 of type ghost enter the table; the last four stay in the
    // configuration only.
    const MarkerTable table = quest_markers(config);
    ASSERT_EQ(table.size(), 14u);
    EXPECT_EQ(table.begin()->first, "ghost00");
    EXPECT_EQ(table.rbegin()->first, "ghost13");
    for (const auto& [id, marker] : table) EXPECT_EQ(marker->marker_type, "ghost") << id;

    const auto& ghost02 = table.at("ghost02");
    ASSERT_TRUE(ghost02->config);
    EXPECT_EQ(ghost02->config->uid, "ghost02");
    EXPECT_TRUE(ghost02->config->coordsOnly);
    // The f suffix matters: a float holding 1.2 is not equal to the double 1.2, so the exact
    // comparison needs a float literal.
    EXPECT_EQ(ghost02->config->photoFocusHeight, 1.2f);
    EXPECT_FALSE(table.at("ghost00")->config);
    // Index 15 is balloon_launch: the ghosts take 0 to 13 and tower_lookout takes 14.
    EXPECT_EQ(config[15].second->marker_type, "general");
    ASSERT_TRUE(config[15].second->config);
    EXPECT_EQ(config[15].second->config->coordinateY, 30.0f);
}

// The first record carries keys such as gType and coord that have no check below; they must not
// cause a refusal. Its member name, "some name", has no influence on the id, and a null popupText
// counts as absent.
TEST(QuestConfig, RecordKeysAndTheirDefaults) {
    const auto m = only_record(R"({"some name": {
        "id": "ghost7", "type": "st-marker", "gType": "x", "coord": [261700.1, 6250000.2],
        "links-bbn": ["n1", "n2"], "marker_type": "ghost", "lonLat": [2.5, 48.75],
        "popupHeading": {"en": "Seven", "fr": "Sept"}, "popupText": null}})");
    ASSERT_TRUE(m);
    EXPECT_EQ(m->id, "ghost7");
    EXPECT_EQ(m->marker_type, "ghost");
    EXPECT_EQ(m->lon(), 2.5);
    EXPECT_EQ(m->lat(), 48.75);
    EXPECT_EQ(m->popupHeading, (LanguageTexts{{"en", "Seven"}, {"fr", "Sept"}}));
    EXPECT_FALSE(m->popupText);
    EXPECT_FALSE(m->config);
    // Markers are active unless the record says otherwise, while isVisited starts false and the
    // coordinate at zero.
    EXPECT_TRUE(m->isActive);
    EXPECT_EQ(m->unityX, 0.0f);
    EXPECT_FALSE(m->isVisited);
    EXPECT_FALSE(m->photoRating);

    // Other public fields may be given too.
    const auto n = only_record(R"({"a": {"id": "b", "lonLat": [1, 2], "isActive": false,
        "unityX": 12.5, "unityZ": -3, "isVisited": true, "photoRating": "7",
        "config": {"uid": "b", "coordsOnly": true, "minnimumDistanceChange": 5}}})");
    ASSERT_TRUE(n);
    EXPECT_EQ(n->id, "b");
    // No marker_type gives an empty text, not an error; such a record is simply not picked by
    // quest_markers.
    EXPECT_EQ(n->marker_type, "");
    EXPECT_FALSE(n->isActive);
    EXPECT_EQ(n->unityX, 12.5f);
    EXPECT_EQ(n->GetUnityCoordinateX(), 12.5f);
    EXPECT_EQ(n->unityZ, -3.0f);
    EXPECT_TRUE(n->isVisited);
    // The rating is kept as text, so the configuration has to quote the number.
    EXPECT_EQ(n->photoRating, "7");
    ASSERT_TRUE(n->config);
    EXPECT_TRUE(n->config->coordsOnly);
    // A config object may be partial: a key it does not give leaves the field at its default, here
    // zero.
    EXPECT_EQ(n->config->distanceChangeLockDistance, 0.0f);
}

// An object counts as present even with no languages in it, whereas null counts as absent. Both
// fields run through the same cases, so they have to follow the same rule.
TEST(QuestConfig, HeadingAndTextForms) {
    struct Case {
        const char* value;
        bool present;
    };
    const Case cases[] = {
        {R"({"en": "H"})", true},
        {R"({})", true},
        {"null", false},
        {R"("")", false},
    };
    for (const auto& c : cases) {
        // Builds one record per key and value, for example {"m": {"id": "m", "lonLat": [0, 0],
        // "popupText": null}}.
        for (const char* key : {"popupHeading", "popupText"}) {
            const std::string text =
                std::string(R"({"m": {"id": "m", "lonLat": [0, 0], ")") + key + "\": " + c.value + "}}";
            const auto m = only_record(text);
            ASSERT_TRUE(m) << text;
            const auto& field = std::string(key) == "popupHeading" ? m->popupHeading : m->popupText;
            EXPECT_EQ(field.has_value(), c.present) << text;
        }
    }
    // Leaving the key out works like null, and the string accessor then gives an empty text, so
    // callers need not test the optional first.
    const auto absent = only_record(R"({"m": {"id": "m", "lonLat": [0, 0]}})");
    EXPECT_FALSE(absent->popupHeading);
    EXPECT_EQ(absent->popupHeadingString(), "");
}

// Messages go from the outside in: the marker's member name, then the field, then what was
// expected. The member name is used since a record may have no id to report, as in the case
// without one.
TEST(QuestConfig, UnreadableConfigurationsNameWhatIsWrong) {
    struct Case {
        const char* text;
        const char* needle;
    };
    // The cases also fix how strict the types are: a number is no id, quoted coordinates are not
    // converted, 1 is no flag, and lonLat needs both of its values.
    const Case cases[] = {
        {"", ""},
        {"{\"m\": {\"id\": \"m\", ", ""},
        {R"([{"id": "m", "lonLat": [0, 0]}])", "expected object of marker records, got list"},
        {R"({"m": "ghost"})", "marker \"m\": expected marker object, got text"},
        {R"({"m": {"lonLat": [0, 0]}})", "marker \"m\": no \"id\""},
        {R"({"m": {"id": "", "lonLat": [0, 0]}})", "marker \"m\": empty \"id\""},
        {R"({"m": {"id": 5, "lonLat": [0, 0]}})", "marker \"m\": field \"id\": expected text"},
        {R"({"m": {"id": "m"}})", "marker \"m\": no \"lonLat\""},
        {R"({"m": {"id": "m", "lonLat": [2.3]}})", "marker \"m\": field \"lonLat\": needs [longitude, latitude]"},
        {R"({"m": {"id": "m", "lonLat": null}})", "marker \"m\": field \"lonLat\": expected list"},
        {R"({"m": {"id": "m", "lonLat": ["2.3", "48.8"]}})", "field \"lonLat\": expected number"},
        {R"({"m": {"id": "m", "lonLat": [0, 0], "popupHeading": "Ghost1"}})",
         "marker \"m\": field \"popupHeading\": a plain text"},
        {R"({"m": {"id": "m", "lonLat": [0, 0], "popupText": "Hello"}})", "field \"popupText\": a plain text"},
        {R"({"m": {"id": "m", "lonLat": [0, 0], "popupHeading": {"en": 3}}})", "field \"popupHeading\""},
        {R"({"m": {"id": "m", "lonLat": [0, 0], "config": "x"}})", "field \"config\": expected object"},
        {R"({"m": {"id": "m", "lonLat": [0, 0], "isActive": 1}})", "field \"isActive\": expected flag"},
        // A fault in a later record still refuses the whole configuration.
        {R"({"a": {"id": "a", "lonLat": [0, 0]}, "b": {"id": "b"}})", "marker \"b\": no \"lonLat\""},
    };
    for (const auto& c : cases) {
        const std::string error = error_of_config(c.text);
        // Checked apart from the fragment, so a text that was wrongly accepted is reported as
        // such.
        EXPECT_NE(error, "(read)") << c.text;
        EXPECT_NE(error.find(c.needle), std::string::npos) << c.text << " -> " << error;
    }
}

// The geo module's default and the quest's own resource are not interchangeable: the former has
// plain-text headings, which this reader refuses.
TEST(QuestConfig, BuiltInDefaultWithPlainHeadingsCannotBeRead) {
    EXPECT_NE(error_of_config(geo::builtin_default_quest_config()).find("a plain text"), std::string::npos);
}

// Member names run from z to v while the ids are in another order, so file order and id order
// cannot be confused. Two records share the id ghost2, with longitudes 1 and 4; the later one must
// win.
TEST(QuestConfig, TableHoldsQuestMarkersByIdLaterRecordsWinning) {
    const GameConfig config = read_game_config(R"({
        "z": {"id": "ghost2", "marker_type": "ghost", "lonLat": [1, 1]},
        "y": {"id": "ghost1", "marker_type": "ghost", "lonLat": [2, 2]},
        "x": {"id": "rock", "marker_type": "general", "lonLat": [3, 3]},
        "w": {"id": "ghost2", "marker_type": "ghost", "lonLat": [4, 4]},
        "v": {"id": "ghost3", "lonLat": [5, 5]}})");
    // Reading drops nothing: duplicates and other types are all still there, and the selection
    // happens in quest_markers.
    ASSERT_EQ(config.size(), 5u);
    const MarkerTable table = quest_markers(config);
    std::vector<std::string> ids;
    for (const auto& entry : table) ids.push_back(entry.first);
    EXPECT_EQ(ids, (std::vector<std::string>{"ghost1", "ghost2"}));
    EXPECT_EQ(table.at("ghost2")->lon(), 4.0);
    // Compares pointers, not contents: the table refers to the configuration's own record, so a
    // change made through one is seen through the other.
    EXPECT_EQ(table.at("ghost2"), config[3].second);
}

// ---- the saved state

MarkerTable three_markers() {
    // Ids are inserted out of order, so the sorted output comes from the table. Each call makes
    // new markers, which lets a test change one table without touching another.
    MarkerTable table;
    for (const char* id : {"ghost3", "ghost1", "ghost2"}) {
        auto m = std::make_shared<GameNavMarker>();
        m->id = id;
        m->marker_type = "ghost";
        table[id] = m;
    }
    return table;
}

// The state has four fields per marker, and unset texts are written as null instead of being left
// out. ghost3 has a rating without being visited, and the writer records that as it stands.
TEST(QuestSavedState, WritesOneCompactObjectInIdOrder) {
    MarkerTable table = three_markers();
    table["ghost2"]->isVisited = true;
    table["ghost2"]->photoName = "The Balloon Ghost";
    table["ghost2"]->photoDescription = "Nicely framed!";
    table["ghost2"]->photoRating = "8";
    table["ghost3"]->photoRating = "3";
    table["ghost3"]->inRange = true;  // not part of the state

    EXPECT_EQ(write_saved_state(table),
              R"({"ghost1":{"isVisited":false,"photoName":null,"photoDescription":null,"photoRating":null},)"
              R"("ghost2":{"isVisited":true,"photoName":"The Balloon Ghost","photoDescription":"Nicely framed!","photoRating":"8"},)"
              R"("ghost3":{"isVisited":false,"photoName":null,"photoDescription":null,"photoRating":"3"}})");
    EXPECT_EQ(write_saved_state(MarkerTable{}), "{}");
}

TEST(QuestSavedState, RoundTripIsByteForByte) {
    MarkerTable table = three_markers();
    table["ghost1"]->isVisited = true;
    // Covers what needs care in JSON: UTF-8 bytes, quotes and a backslash. The space after \xA9
    // also ends the hexadecimal escape in the C++ literal.
    table["ghost1"]->photoName = "Caf\xC3\xA9 \"Ghost\" \\ 1";
    table["ghost1"]->photoDescription = "Line one\nline two\ttab";
    table["ghost1"]->photoRating = "10";
    // An empty name has to stay distinct from no name: the former is written as "", the latter as
    // null.
    table["ghost3"]->photoName = "";
    const std::string text = write_saved_state(table);

    const SavedState state = read_saved_state(text);
    // First the state is written directly, then through a new table, so a loss in reading can be
    // told from a loss in applying.
    EXPECT_EQ(write_saved_state(state), text);
    MarkerTable fresh = three_markers();
    apply_saved_state(fresh, state);
    EXPECT_EQ(write_saved_state(fresh), text);
    EXPECT_EQ(fresh["ghost1"]->photoName, table["ghost1"]->photoName);
    EXPECT_EQ(fresh["ghost3"]->photoName, "");
    EXPECT_FALSE(fresh["ghost2"]->photoName);
}

TEST(QuestSavedState, AppliedStateTouchesOnlyMarkersItNames) {
    MarkerTable table = three_markers();
    table["ghost1"]->isVisited = true;
    table["ghost1"]->photoRating = "9";
    table["ghost2"]->isVisited = true;
    table["ghost2"]->photoName = "Old";
    table["ghost2"]->inRange = true;
    table["ghost2"]->isActive = false;

    // ghost1 has no member; ghost2's member lacks keys; ghost9 is not in the table.
    apply_saved_state(table, read_saved_state(
                                 R"({"ghost2": {"photoRating": "4"}, "ghost9": {"isVisited": true},)"
                                 R"( "ghost3": {"isVisited": true, "photoName": null, "extra": 1}})"));
    EXPECT_TRUE(table["ghost1"]->isVisited);
    EXPECT_EQ(table["ghost1"]->photoRating, "9");
    // An entry replaces the whole saved part of its marker. ghost2 names only photoRating, so
    // isVisited falls back to false and the name "Old" is cleared; neither keeps its earlier
    // value.
    EXPECT_FALSE(table["ghost2"]->isVisited);
    EXPECT_FALSE(table["ghost2"]->photoName);
    EXPECT_EQ(table["ghost2"]->photoRating, "4");
    // The fields outside the saved state, inRange and isActive, keep their current values even for
    // a marker that has an entry.
    EXPECT_TRUE(table["ghost2"]->inRange);
    EXPECT_FALSE(table["ghost2"]->isActive);
    EXPECT_TRUE(table["ghost3"]->isVisited);
    // The entry for ghost9 is skipped, not added; the table's set of markers comes from the
    // configuration alone.
    EXPECT_EQ(table.size(), 3u);
}

TEST(QuestSavedState, UnreadableStatesAreRefusedWhole) {
    struct Case {
        const char* text;
        const char* needle;
    };
    // In the last case ghost1 is valid and ghost2 is not. The reader throws for the whole text, so
    // no caller can apply just the first half.
    const Case cases[] = {
        {"", ""},
        {"{\"ghost1\":{\"isVisited\":true", ""},
        {"[]", "expected object of marker states"},
        {"null", "expected object of marker states"},
        {R"({"ghost1": true})", "marker \"ghost1\": expected object"},
        {R"({"ghost1": {"isVisited": "yes"}})", "marker \"ghost1\": field \"isVisited\": expected flag"},
        {R"({"ghost1": {"isVisited": true}, "ghost2": {"photoRating": 7}})",
         "marker \"ghost2\": field \"photoRating\": expected text"},
    };
    for (const auto& c : cases) {
        std::string error = "(read)";
        try {
            // The result is dropped because only the exception matters; without one, error keeps
            // its initial "(read)" and the check below fails.
            read_saved_state(c.text);
        } catch (const JsonError& e) {
            error = e.what();
        }
        EXPECT_NE(error, "(read)") << c.text;
        EXPECT_NE(error.find(c.needle), std::string::npos) << c.text << " -> " << error;
    }
}

}  // namespace
}  // namespace lbar::quest

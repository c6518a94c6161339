/*
 * Checks that plain structs are written to and read from JSON through a table of their fields.
 * Each RecordTraits specialisation returns a schema that pairs key names with member pointers;
 * record_to_json writes in that order, and record_from_json fills a record whose absent keys keep
 * the member initialisers. Values of the wrong kind or range raise a JsonError naming the field,
 * while text that does not parse raises one with a line and column. The schemas stand between the
 * structs and the tests because they must be declared before the record calls use them.
 */
#include "platform/json_record.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace lbar {
namespace {

struct Anchor {
    std::string label = "home";
    int floor = 0;
};

// One member for each kind of field under test, including a list, a nested record and an optional.
// Most initial values differ from zero or empty, so a kept default can be told from a cleared
// member.
struct Waypoint {
    float radius = 0.1f;
    double latitude = 52.5;
    std::string name = "gate";
    bool visible = true;
    std::vector<int> steps{1, 2};
    Anchor anchor;
    std::optional<double> altitude;
};

}  // namespace

// The unnamed namespace is closed before this point because a template may only be specialised in
// a namespace that encloses it.
template <>
struct RecordTraits<Anchor> {
    static const RecordSchema<Anchor>& schema() {
        // Built once, on the first call, and kept until the program ends, so the returned
        // reference stays valid.
        static const auto s =
            RecordSchema<Anchor>().field("label", &Anchor::label).field("floor", &Anchor::floor);
        return s;
    }
};

// Has a field of type Anchor, whose own specialisation therefore comes first: it must be declared
// before anything makes the compiler instantiate it.
template <>
struct RecordTraits<Waypoint> {
    static const RecordSchema<Waypoint>& schema() {
        // Deliberately not alphabetical, to show declaration order on write.
        static const auto s = RecordSchema<Waypoint>()
                                  .field("radius", &Waypoint::radius)
                                  .field("latitude", &Waypoint::latitude)
                                  .field("name", &Waypoint::name)
                                  .field("visible", &Waypoint::visible)
                                  .field("steps", &Waypoint::steps)
                                  .field("anchor", &Waypoint::anchor)
                                  .field("altitude", &Waypoint::altitude);
        return s;
    }
};

namespace {

TEST(JsonRecord, WritesFieldsInDeclarationOrderAtTheirOwnPrecision) {
    // An empty optional is written as null, not left out, and the float 0.1f keeps its short form.
    EXPECT_EQ(record_to_json(Waypoint{}),
              R"({"radius":0.1,"latitude":52.5,"name":"gate","visible":true,"steps":[1,2],)"
              R"("anchor":{"label":"home","floor":0},"altitude":null})");
    Waypoint w;
    w.radius = 3.0f;
    w.altitude = 34.25;
    const std::string text = record_to_json(w);
    // The comma and the closing brace in the patterns belong to the check: they show that the
    // number ends there, and that altitude comes last.
    EXPECT_NE(text.find(R"("radius":3.0,)"), std::string::npos) << text;
    EXPECT_NE(text.find(R"("altitude":34.25})"), std::string::npos) << text;
}

TEST(JsonRecord, ReadsBackWhatItWrote) {
    Waypoint w;
    w.radius = 12.7f;
    w.latitude = -33.8688;
    w.name = "Caf\xC3\xA9 \"Nord\"";
    w.visible = false;
    // The initial list is {1, 2}, so reading an empty list must clear it, not leave it or append
    // to it.
    w.steps = {};
    w.anchor = {"roof", 7};
    w.altitude = -0.5;
    const Waypoint r = record_from_json<Waypoint>(record_to_json(w));
    // Exact comparison is meant, as the written digits must read back to the same float, not
    // merely a near one.
    EXPECT_EQ(r.radius, w.radius);
    EXPECT_EQ(r.latitude, w.latitude);
    EXPECT_EQ(r.name, w.name);
    EXPECT_EQ(r.visible, w.visible);
    EXPECT_EQ(r.steps, w.steps);
    EXPECT_EQ(r.anchor.label, "roof");
    EXPECT_EQ(r.anchor.floor, 7);
    EXPECT_EQ(r.altitude, w.altitude);
}

TEST(JsonRecord, UnknownKeysIgnoredMissingKeysKeepDefaults) {
    const Waypoint r = record_from_json<Waypoint>(
        R"({"name":"pier","extra":{"deep":[1,2,3]},"anchor":{"floor":2,"colour":"red"},"radius":5})");
    EXPECT_EQ(r.name, "pier");
    EXPECT_EQ(r.radius, 5.0f);  // an Int in the text reads into a float field
    EXPECT_EQ(r.latitude, 52.5);
    EXPECT_TRUE(r.visible);
    EXPECT_EQ(r.steps, (std::vector<int>{1, 2}));
    // Defaults hold inside a nested record too: the text gives anchor only a floor, so the label
    // stays.
    EXPECT_EQ(r.anchor.label, "home");
    EXPECT_EQ(r.anchor.floor, 2);
    EXPECT_FALSE(r.altitude.has_value());
}

// A text with one misfit and the whole message it must produce, compared to the last character.
struct WrongKindCase {
    const char* text;
    const char* message;
};

TEST(JsonRecord, WrongKindThrowsNamingTheField) {
    // Each enclosing field puts its name in front, outermost first, so a bad floor is reported
    // under "anchor" and then "floor". A bad list element names the list without its index, and a
    // misfit at the top has no field to name.
    const WrongKindCase cases[] = {
        {R"({"radius":"wide"})", R"(field "radius": expected number, got text)"},
        {R"({"visible":1})", R"(field "visible": expected flag, got number)"},
        {R"({"name":null})", R"(field "name": expected text, got null)"},
        {R"({"steps":{}})", R"(field "steps": expected list, got object)"},
        {R"({"steps":[1,"two"]})", R"(field "steps": expected number, got text)"},
        {R"({"anchor":{"floor":[]}})", R"(field "anchor": field "floor": expected number, got list)"},
        {R"({"altitude":false})", R"(field "altitude": expected number, got flag)"},
        {R"([1,2])", "expected object, got list"},
    };
    for (const auto& c : cases) {
        try {
            record_from_json<Waypoint>(c.text);
            ADD_FAILURE() << "read: " << c.text;
        } catch (const JsonError& e) {
            EXPECT_STREQ(e.what(), c.message) << c.text;
        }
    }
}

TEST(JsonRecord, TextThatDoesNotParseThrowsWithPlace) {
    try {
        record_from_json<Waypoint>("{\n  \"name\": \"x\",\n}");
        FAIL();
    } catch (const JsonError& e) {
        EXPECT_EQ(e.line(), 3);
        EXPECT_EQ(e.column(), 1);
    }
}

TEST(JsonRecord, AFloatFieldRefusesANumberBeyondTheFloatRange) {
    // As infinity it would be written back as null, which no longer reads.
    for (const char* text : {R"({"radius":1e39})", R"({"radius":-3.5e38})"}) {
        SCOPED_TRACE(text);
        try {
            record_from_json<Waypoint>(text);
            ADD_FAILURE() << "read";
        } catch (const JsonError& e) {
            // Checked in two pieces, which leaves the spelling of the number between them open.
            EXPECT_NE(std::string(e.what()).find("field \"radius\": number"), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find("is beyond the float range"), std::string::npos) << e.what();
        }
    }
    // The largest float as written, which rounds to it, and doubles keep their range.
    EXPECT_EQ(record_from_json<Waypoint>(R"({"radius":3.4028235e38})").radius, std::numeric_limits<float>::max());
    EXPECT_EQ(record_from_json<Waypoint>(R"({"latitude":1e300})").latitude, 1e300);
}

}  // namespace
}  // namespace lbar

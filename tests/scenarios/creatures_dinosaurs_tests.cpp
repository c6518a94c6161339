// The dinosaurs of the creatures scene, run by the real binary: the sounds of the
// states they enter with their pitches and volumes, the velociraptor's sniffs and its
// placement away from the camera, the scripts' movement operations, and the same
// sounds for the same seed.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <numbers>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "scenarios/scenario_harness.h"

namespace lbar::scenario_test {
namespace {

namespace fs = std::filesystem;

// What each clip of the three creatures may sound like: the source it plays on, its
// pitch range and its volume (the source's volume times the sound's scale: the bodies
// play at 1, the voices at 0.5).
struct Heard {
    // Compared as a whole name, such as "VelociraptorVoice", so a voice clip heard from the body
    // does not match.
    std::string object;
    // Both ends belong to the range, and the pitch is compared without any tolerance, unlike the
    // volume.
    float pitch_min, pitch_max;
    // Equal ends mean a fixed volume; the comparison in the test allows 1e-6 either side for float
    // rounding.
    float volume_min, volume_max;
};

// Maps a clip name to the list of ways it may be heard. A sound has to fit one entry in full, so a
// clip with two uses gets two entries rather than one widened range.
std::map<std::string, std::vector<Heard>> expected_sounds() {
    std::map<std::string, std::vector<Heard>> table;
    struct Creature {
        std::string name, breath, step, swallow, bite, sniff, attack, growl1, growl2, growl3;
    };
    // The rows are filled by position in the order of the fields above, so a new field must go to
    // the same place in every row.
    const Creature creatures[] = {
        {"Velociraptor", "raptor_breath", "raptor_step", "raptor_swallow", "raptor_bite", "raptor_sniff", "raptor_attack",
         "raptor_growl1", "raptor_growl2", "raptor_screech"},
        {"TyrannosaurusRex", "trex_breath", "trex_step", "trex_swallow", "trex_bite", "trex_sniff", "trex_attack",
         "trex_roar1", "trex_roar2", "trex_roar3"},
        {"Pteranodon", "", "ptera_step", "ptera_gulp", "ptera_snap", "ptera_sniff", "ptera_attack", "ptera_cry1",
         "ptera_cry2", "ptera_shriek"},
    };
    for (const auto& s : creatures) {
        const std::string body = s.name + "Body";
        const std::string voice = s.name + "Voice";
        // A creature without a breath clip gets no entry here, so a breath sound from it would
        // count as an unknown clip.
        if (!s.breath.empty()) table[s.breath] = {{body, 0.75f, 1.25f, 0.25f, 0.25f}};
        // The one clip whose volume varies, from 0.25 to 0.5; its pitch may still be anywhere in
        // the range.
        table[s.step] = {{body, 0.75f, 1.25f, 0.25f, 0.5f}};
        table[s.swallow] = {{body, 1.0f, 1.25f, 0.5f, 0.5f}};
        // With the voice source at 0.5, a heard volume of 1.0 means the bite is played at a scale
        // of 2.
        table[s.bite] = {{voice, 0.5f, 0.75f, 1.0f, 1.0f}};
        table[s.sniff] = {{voice, 1.0f, 1.25f, 0.25f, 0.25f}};
        table[s.attack] = {{voice, 0.75f, 1.75f, 0.25f, 0.25f}};
        // Assigned from right to left: the second growl gets the entry and the first a copy of it.
        // Inserting into a map leaves references to its other entries valid, so the chain is
        // sound.
        table[s.growl1] = table[s.growl2] = {{voice, 1.0f, 1.25f, 0.5f, 0.5f}};
        // The third growl is also an attack cry.
        table[s.growl3] = {{voice, 1.0f, 1.25f, 0.5f, 0.5f}, {voice, 0.75f, 1.75f, 0.25f, 0.25f}};
    }
    return table;
}

// Matches by prefix, so the creature itself and its Body and Voice sources all count.
bool is_dinosaur(const std::string& object) {
    for (const char* name : {"Velociraptor", "TyrannosaurusRex", "Pteranodon"})
        if (object.starts_with(name)) return true;
    return false;
}

// "VelociraptorVoice" -> "Velociraptor".
std::string creature_of(const std::string& object) {
    for (const char* part : {"Body", "Voice"})
        if (object.ends_with(part)) return object.substr(0, object.size() - std::string(part).size());
    // A name with neither ending comes back unchanged.
    return object;
}

// Reads in binary mode so that comparisons see the bytes as written. A file that cannot be opened
// gives an empty text, not an error, so callers must check for that themselves.
std::string read_text(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(CreaturesDinosaurs, EachStateEnteredPlaysItsSoundsWithPitchesAndVolumesInRange) {
    Workspace ws;
    const auto r = run_in(ws, scenario("creatures_dinosaurs_sounds.json"));
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_TRUE(r.report["errors"].empty()) << r.report["errors"].dump();
    const auto table = expected_sounds();
    std::map<std::string, std::set<std::string>> clips_by_creature;
    for (const auto& e : r.of_type("sound")) {
        const std::string object = e["object"];
        // Sounds of the scene's other objects are not in the table and would fail the lookup
        // below.
        if (!is_dinosaur(object)) continue;
        const std::string clip = e["clip"];
        // A failed fit reports only a false bool; the trace adds the whole event, with its clip,
        // pitch and volume.
        SCOPED_TRACE(e.dump());
        const auto it = table.find(clip);
        // Has to be an ASSERT: the loop below dereferences the iterator, which must not happen at
        // the end of the map.
        ASSERT_NE(it, table.end()) << "a clip the creatures do not have";
        const float pitch = e["pitch"], volume = e["volume"];
        // Source, pitch and volume must agree within the same entry. A raptor_screech at pitch 1.5
        // and volume 0.5 fails: the first entry stops at pitch 1.25 and the second wants volume
        // 0.25.
        bool fits = false;
        for (const auto& h : it->second)
            fits = fits || (h.object == object && pitch >= h.pitch_min && pitch <= h.pitch_max &&
                            volume >= h.volume_min - 1e-6f && volume <= h.volume_max + 1e-6f);
        EXPECT_TRUE(fits);
        // A set, so a clip heard many times counts once towards the three different ones wanted
        // below.
        clips_by_creature[creature_of(object)].insert(clip);
    }
    for (const char* creature : {"Velociraptor", "TyrannosaurusRex", "Pteranodon"}) {
        SCOPED_TRACE(creature);
        // The lookup adds an empty set for a creature that was never heard, which then fails with
        // size 0.
        EXPECT_GE(clips_by_creature[creature].size(), 3u) << "a minute of random animations, each with its sounds";
    }
    // The pteranodon has no resting clip: resting is quiet, not a warning.
    for (const auto& w : r.log_texts("warning")) EXPECT_EQ(w.find("Pteranodon"), std::string::npos) << w;

    // An attack plays its cry, a step and a bite in one step, after its log line.
    std::size_t attack_line = r.events.size();
    // The loop does not stop at a match, so the last such line is used. The text is compared
    // exactly, in the spelling the run logs.
    for (std::size_t i = 0; i < r.events.size(); ++i)
        if (r.events[i]["type"] == "log" && r.events[i]["text"] == "Callign PlaySound") attack_line = i;
    // Also keeps the next three indices in range: with 100 events a line at 96 passes and reads 97
    // to 99, while one at 97 fails.
    ASSERT_LT(attack_line + 3, r.events.size()) << "the scenario makes the velociraptor pounce";
    std::vector<std::string> after;
    // Takes the events directly after the line, so any other event between the three sounds fails
    // the test too.
    for (std::size_t i = attack_line + 1; i <= attack_line + 3; ++i) {
        EXPECT_EQ(r.events[i]["frame"], r.events[attack_line]["frame"]);
        after.push_back(r.events[i]["clip"]);
    }
    EXPECT_TRUE(after[0] == "raptor_attack" || after[0] == "raptor_screech") << after[0];
    EXPECT_EQ(after[1], "raptor_step");
    EXPECT_EQ(after[2], "raptor_bite");
}

TEST(CreaturesDinosaurs, AScriptsSniffTriggerGivesThreeOverlappingSniffsAtPitchesOfTheirOwn) {
    Workspace ws;
    const auto r = run_in(ws, scenario("creatures_dinosaurs_sounds.json"));
    ASSERT_EQ(r.exit_code, 0) << r.err;
    // Only the first three sniffs in event order matter; later ones may come from random
    // animations.
    std::vector<Json> first_sniffs;
    for (const auto& e : r.of_type("sound"))
        if (e["clip"] == "raptor_sniff" && first_sniffs.size() < 3) first_sniffs.push_back(e);
    ASSERT_EQ(first_sniffs.size(), 3u);
    // Equal pitches collapse in the set, so a size of three proves that all of them differ.
    std::set<float> pitches;
    for (const auto& e : first_sniffs) {
        EXPECT_EQ(e["frame"], first_sniffs[0]["frame"]) << "all three start together";
        EXPECT_EQ(e["object"], "VelociraptorVoice");
        EXPECT_GE(e["time"].get<double>(), 1.0) << "after the script's trigger";
        EXPECT_LT(e["time"].get<double>(), 1.1);
        pitches.insert(e["pitch"].get<float>());
    }
    EXPECT_EQ(pitches.size(), 3u) << "a pitch drawn for each";
    const auto fields = r.probes("#RandomAnimator:RandomAnimator");
    ASSERT_EQ(fields.size(), 1u);
    EXPECT_EQ(fields[0]["value"]["SpotterCharacterName"], "Velociraptor") << "the first dinosaur of the scene";
}

TEST(CreaturesDinosaurs, TheVelociraptorAppearsFiveMetresEightyFurtherFromTheCamera) {
    Workspace ws;
    const auto r = run_in(ws, scenario("creatures_dinosaurs_sounds.json"));
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_TRUE(r.logged("info", "INIT Velociraptor!"));
    const auto probe = r.probes("Velociraptor");
    ASSERT_EQ(probe.size(), 1u);
    // Placed at (-0.1, 0, 1.5) in the scene, the camera at (0, 1, 0).
    const double len = std::sqrt(0.1 * 0.1 + 1.5 * 1.5);
    const auto& p = probe[0]["value"]["position"];
    EXPECT_NEAR(p[0].get<double>(), -0.1 - 0.1 / len * 5.8, 1e-4);
    EXPECT_NEAR(p[1].get<double>(), 0, 1e-6);
    EXPECT_NEAR(p[2].get<double>(), 1.5 + 1.5 / len * 5.8, 1e-4);
}

// Camera and creature share x and z, so the horizontal direction between them has no length and
// cannot be normalised; the creature must keep its position exactly.
TEST(CreaturesDinosaurs, AVelociraptorStraightAboveTheCameraStaysWhereItIs) {
    Workspace ws;
    // The creature's own template and controller, in a scene that puts it overhead.
    const fs::path builtin = fs::path(LBAR_SCENARIO_DIR) / ".." / ".." / "content";
    // A content folder of the test's own, holding just the three copied files and the scene
    // written below.
    const fs::path content = ws.path() / "content";
    for (const char* file : {"templates/creatures/Velociraptor.json", "resources/animation/velociraptor.json",
                             "resources/game_configs/full.json"}) {
        // Copying a file does not create its folders, so they have to exist first.
        fs::create_directories((content / file).parent_path());
        fs::copy_file(builtin / file, content / file);
    }
    fs::create_directories(content / "scenes");
    // The stream is a temporary that closes at the end of this statement, so the scene is fully on
    // disk before the run starts.
    std::ofstream(content / "scenes" / "RaptorOverhead.json") << R"({"objects": [
        {"name": "ARCamera", "tag": "MainCamera", "position": [0, 1, 0], "components": [{"type": "Camera"}]},
        {"template": "creatures/Velociraptor", "position": [0, 4, 0]}]})";
    const auto r = run_in(ws, scenario("creatures_dinosaurs_overhead.json"), {"--content", content.string()});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_TRUE(r.report["errors"].empty()) << r.report["errors"].dump();
    EXPECT_TRUE(r.logged("info", "INIT Velociraptor!"));
    const auto probe = r.probes("Velociraptor");
    ASSERT_EQ(probe.size(), 1u);
    EXPECT_EQ(probe[0]["value"]["position"], Json::parse("[0.0, 4.0, 0.0]"));
}

TEST(CreaturesDinosaurs, AScriptsRunMovesItAheadAndAnAttackEndsItsRandomAnimationsForGood) {
    Workspace ws;
    const auto r = run_in(ws, scenario("creatures_dinosaurs_run.json"));
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_TRUE(r.report["errors"].empty()) << r.report["errors"].dump();
    EXPECT_EQ(r.scene_names(), (std::vector<std::string>{"Start", "CreaturesTest"}));
    const auto at = r.probes("Velociraptor");
    ASSERT_EQ(at.size(), 2u);
    const auto& a = at[0]["value"]["position"];
    const auto& b = at[1]["value"]["position"];
    // The distance is measured on the ground plane, so a change of height would not count.
    const double dx = b[0].get<double>() - a[0].get<double>(), dz = b[2].get<double>() - a[2].get<double>();
    EXPECT_NEAR(std::sqrt(dx * dx + dz * dz), 2.0, 1e-3) << "a second at the speed given";
    // The probe gives the rotation in degrees. Forward has x = sin(yaw): at 90 degrees the whole
    // 2.0 would go into dx, at 0 none of it.
    const double yaw = at[0]["value"]["rotation"][1].get<double>() * std::numbers::pi / 180;
    EXPECT_NEAR(dx, 2.0 * std::sin(yaw), 1e-3) << "along its forward axis";
    const auto fields = r.probes("Velociraptor:RandomAnimator");
    // Three moments: while running, during the attack, which has cleared the run flag, and after
    // the attack flag has dropped again.
    ASSERT_EQ(fields.size(), 3u);
    EXPECT_EQ(fields[0]["value"]["run"], true);
    EXPECT_EQ(fields[0]["value"]["runSpeed"], 2.0);
    EXPECT_EQ(fields[1]["value"]["attack"], true);
    EXPECT_EQ(fields[1]["value"]["run"], false);
    EXPECT_EQ(fields[2]["value"]["attack"], false);
    // The request it was waiting for when the run began still comes; after it the
    // creature only rests, while the others go on.
    int late_raptor = 0, late_others = 0;
    for (const auto& e : r.of_type("sound")) {
        // Leaves time for the pending request to play out before the silence is counted.
        if (e["time"].get<double>() < 12) continue;
        const std::string object = e["object"];
        if (object.starts_with("Velociraptor")) ++late_raptor;
        else if (is_dinosaur(object)) ++late_others;
    }
    EXPECT_EQ(late_raptor, 0);
    // Shows that the silence belongs to the velociraptor and not to a run whose sounds have
    // stopped altogether.
    EXPECT_GT(late_others, 0);
}

TEST(CreaturesDinosaurs, TheSameSeedGivesTheSameEventsByteForByte) {
    // A workspace for each run keeps their output files apart for the comparison.
    Workspace one, two, other;
    const auto a = run_in(one, scenario("creatures_dinosaurs_sounds.json"));
    const auto b = run_in(two, scenario("creatures_dinosaurs_sounds.json"));
    const auto c = run_in(other, scenario("creatures_dinosaurs_sounds.json"), {"--seed", "6"});
    ASSERT_EQ(a.exit_code, 0) << a.err;
    ASSERT_EQ(b.exit_code, 0) << b.err;
    ASSERT_EQ(c.exit_code, 0) << c.err;
    const std::string first = read_text(a.out_dir / "events.jsonl");
    // Two unreadable files would both read as empty and compare equal, so this check has to come
    // first.
    EXPECT_FALSE(first.empty());
    EXPECT_EQ(first, read_text(b.out_dir / "events.jsonl"));
    EXPECT_NE(first, read_text(c.out_dir / "events.jsonl")) << "the sounds follow the seed";
}

}  // namespace
}  // namespace lbar::scenario_test

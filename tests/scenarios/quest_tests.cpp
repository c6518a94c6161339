// End-to-end: the map quest played the way a player plays it. The host sends a quest of
// three markers ("ghost01", "ghost03", "ghost10", in linear mode) and starts it; the
// player walks from marker to marker, aims the phone at each ghost, takes its photo and
// answers its quiz by tapping the real buttons. Later runs on the same data folder are
// the player coming back: continuing, starting over, deleting and sharing a photo, and
// what happens when the configuration or the stored progress cannot be read.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/png.h"
#include "scenarios/scenario_harness.h"

namespace lbar::scenario_test {
namespace {

namespace fs = std::filesystem;

// One marker's saved state as the marker model writes it: compact, the four keys in
// their order, null for a photo text that is not there.
std::string member(const std::string& id, bool visited, const std::string& name = "", const std::string& rating = "") {
    auto text = [](const std::string& t) { return t.empty() ? std::string("null") : "\"" + t + "\""; };
    return "\"" + id + "\":{\"isVisited\":" + (visited ? "true" : "false") + ",\"photoName\":" + text(name) +
           ",\"photoDescription\":" + (name.empty() ? std::string("null") : std::string("\"Perfectly framed \"")) +
           ",\"photoRating\":" + text(rating) + "}";
}

const std::string kFirstDone = "{" + member("ghost01", true, "The Picnic Ghost", "10") + "," +
                               member("ghost03", false) + "," + member("ghost10", false) + "}";

// Runs a scenario of tests/scenarios with its own output folder and a shared data folder.
RunResult play(const Workspace& ws, const std::string& name, const fs::path& data) {
    const fs::path out = ws.path() / ("out-" + name);
    return run_lbar({"run", scenario(name).string(), "--out", out.string(), "--data", data.string(), "--quiet"}, out);
}

// The run went through without a scenario error or a module error.
void expect_clean(const RunResult& r) {
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_TRUE(r.error_texts().empty()) << r.error_texts().at(0);
    EXPECT_TRUE(r.log_texts("error").empty()) << r.log_texts("error").at(0);
}

// The value of a probe of that target, the nth in time (from 0).
Json probe(const RunResult& r, const std::string& target, std::size_t nth = 0) {
    const auto all = r.probes(target);
    if (nth >= all.size()) throw std::runtime_error("no probe " + std::to_string(nth) + " of " + target);
    return all[nth]["value"];
}

std::string saved_state(const Json& settings) { return settings["GameMarkersState"]["value"].get<std::string>(); }

// The photo a marker keeps: a PNG of the screen's central square.
void expect_photo(const fs::path& data, const std::string& id) {
    const fs::path file = data / (id + "_best_Image.png");
    std::string why;
    const auto png = load_png_file(file, &why);
    ASSERT_TRUE(png) << file << ": " << why;
    EXPECT_EQ(png->width(), 1080) << file;
    EXPECT_EQ(png->height(), 1080) << file;
}

// The first run: the first ghost is found. The data folder of the runs after it.
fs::path first_marker_played(const Workspace& ws) {
    const fs::path data = ws.path() / "data";
    const auto r = play(ws, "quest_first_marker.json", data);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_TRUE(r.report["errors"].empty()) << r.report["errors"].dump();
    EXPECT_EQ(probe(r, "Canvas/TopBar/ProgressText")["text"], "1/3");
    EXPECT_EQ(saved_state(r.report["settings"]), kFirstDone);
    return data;
}

TEST(QuestRoad, AWholeQuestOfThreeMarkersFromTheIntroToTheReview) {
    Workspace ws;
    const fs::path data = ws.path() / "data";
    const auto r = play(ws, "quest_whole.json", data);
    expect_clean(r);
    EXPECT_EQ(r.scene_names(),
              (std::vector<std::string>{"Start", "IntroLBARScene", "InitLBARScene", "ARGame", "EndGame"}));

    // The map: only the first marker, with its distance, and nothing found yet.
    EXPECT_EQ(probe(r, "Canvas/TopBar/ProgressText")["text"], "0/3");
    const Json first = probe(r, "ARMapMarkers/ghost01_marker");
    EXPECT_EQ(first["scale"], Json::parse("[1.0, 1.0, 1.0]"));
    EXPECT_EQ(first["sprite"], "marker_icons_unvisited/ghost01");
    EXPECT_EQ(probe(r, "ARMapMarkers/ghost01_marker/Distance")["text"], "85m");
    EXPECT_EQ(probe(r, "ARMapMarkers/ghost03_marker")["scale"], Json::parse("[0.0, 0.0, 0.0]")) << "not yet in play";

    // At the marker: its ghost, the banner and the detector.
    EXPECT_EQ(probe(r, "Canvas/ARCharacterInteractionPanel/TargetFound")["activeInHierarchy"], true);
    EXPECT_EQ(probe(r, "ARGameCharacters/ghost01")["activeInHierarchy"], true);
    EXPECT_EQ(probe(r, "ARCamera/TargetMeter")["activeInHierarchy"], true);

    // Aimed at the ghost: the photo scores 10 out of 10 and the quiz follows.
    EXPECT_EQ(probe(r, "Canvas/Photo/PhotoRating")["text"], "10/10");
    EXPECT_EQ(probe(r, "Canvas/QuizScreen/QuestionText")["text"],
              "Nice Photo! Now move onto the next animal on the path!");

    // Each answered quiz marks its marker visited and saves the progress.
    EXPECT_EQ(saved_state(probe(r, "@settings", 0)), kFirstDone);
    EXPECT_EQ(probe(r, "Canvas/TopBar/ProgressText", 1)["text"], "1/3");
    EXPECT_EQ(saved_state(probe(r, "@settings", 1)),
              "{" + member("ghost01", true, "The Picnic Ghost", "10") + "," +
                  member("ghost03", true, "The Cadet on Parade", "10") + "," + member("ghost10", false) + "}");
    EXPECT_EQ(saved_state(probe(r, "@settings", 2)),
              R"({"ghost01":{"isVisited":true,"photoName":"The Picnic Ghost","photoDescription":"Perfectly framed ",)"
              R"("photoRating":"10"},"ghost03":{"isVisited":true,"photoName":"The Cadet on Parade",)"
              R"("photoDescription":"Perfectly framed ","photoRating":"10"},"ghost10":{"isVisited":true,)"
              R"("photoName":"The Peace Seeker","photoDescription":"Perfectly framed ","photoRating":"10"}})");
    EXPECT_EQ(probe(r, "Canvas/TopBar/ProgressText", 2)["text"], "3/3");
    for (const char* id : {"ghost01", "ghost03", "ghost10"}) expect_photo(data, id);

    // The journal on the way shows the first photo in the marker's details.
    EXPECT_EQ(probe(r, "ARMarkerDetailsPanel/Canvas/Status")["text"], "Visited");
    EXPECT_EQ(probe(r, "ARMarkerDetailsPanel/Canvas/DetailPhoto/PhotoRating")["text"], "10/10");

    // Between markers the map shows the next one, the visited one no more.
    const Json next = probe(r, "ARMapMarkers/ghost03_marker", 1);
    EXPECT_EQ(next["scale"], Json::parse("[1.0, 1.0, 1.0]"));
    EXPECT_EQ(next["sprite"], "marker_icons_unvisited/ghost03");
    EXPECT_EQ(probe(r, "ARMapMarkers/ghost03_marker/Distance")["text"], "106m");
    EXPECT_EQ(probe(r, "ARMapMarkers/ghost01_marker", 1)["scale"], Json::parse("[0.0, 0.0, 0.0]"));

    // The last valley's screen, then the review with every photo and the total.
    EXPECT_EQ(probe(r, "Canvas/ContinueThroughScreen")["activeInHierarchy"], true);
    EXPECT_TRUE(r.logged("info", "completed!"));
    EXPECT_EQ(probe(r, "Canvas/ScoreText")["text"], "30 / 100");
    const Json review = probe(r, "#GameEndManager:GameEndManager");
    EXPECT_EQ(review["score"], 30);
    for (const auto& [id, m] : review["markerData"].items()) EXPECT_EQ(m["isVisited"], true) << id;
    EXPECT_EQ(probe(r, "Canvas/ARMarkerDetailsPanel/Canvas/DetailPhoto/PhotoRating")["text"], "10/10");
    const auto shares = r.of_type("share");
    ASSERT_EQ(shares.size(), 1u);
    EXPECT_EQ(shares[0]["title"], "Photo of The Picnic Ghost");
    EXPECT_EQ(shares[0]["text"], "Captured Using the Champ de Mars App. Rated: 10/10. Perfectly framed ");
    EXPECT_EQ(shares[0]["file"], (data / "ghost01_best_Image.png").string());
}

TEST(QuestRoad, ARestartWithTheSameDataContinuesWhereThePlayerLeftOff) {
    Workspace ws;
    const fs::path data = first_marker_played(ws);
    const auto r = play(ws, "quest_continue.json", data);
    expect_clean(r);
    EXPECT_EQ(probe(r, "Canvas/TopBar/ProgressText")["text"], "1/3");
    EXPECT_EQ(probe(r, "ARMapMarkers/ghost01_marker")["scale"], Json::parse("[0.0, 0.0, 0.0]"));
    EXPECT_EQ(probe(r, "ARMapMarkers/ghost03_marker")["scale"], Json::parse("[1.0, 1.0, 1.0]"));
    EXPECT_EQ(probe(r, "ARMapMarkers/ghost03_marker/Distance")["text"], "140m");
    EXPECT_EQ(probe(r, "#GameMapManager:GameMapManager")["selectedInRangeMarker"], "ghost03")
        << "the second ghost comes next";
}

TEST(QuestRoad, ABadlyAimedPhotoFailsAndChangesNothing) {
    Workspace ws;
    const fs::path data = first_marker_played(ws);
    const auto r = play(ws, "quest_continue.json", data);
    expect_clean(r);
    EXPECT_EQ(probe(r, "Canvas/Photo/PhotoRating")["text"], "0/10");
    EXPECT_EQ(probe(r, "Canvas/Photo/PhotoDetails")["text"], "Out of shot ");
    EXPECT_EQ(probe(r, "Canvas/ARCharacterInteractionPanel/TryAgainTitle")["activeInHierarchy"], true);
    EXPECT_EQ(probe(r, "Canvas/QuizScreen")["activeInHierarchy"], false) << "no quiz after a failed photo";
    EXPECT_EQ(saved_state(probe(r, "@settings")), kFirstDone);
    EXPECT_EQ(probe(r, "Canvas/TopBar/ProgressText", 1)["text"], "1/3");
    EXPECT_EQ(probe(r, "#GameMapManager:GameMapManager", 1)["isInCharacterInteractionMode"], true)
        << "the encounter goes on for another try";
    EXPECT_FALSE(fs::exists(data / "ghost03_best_Image.png"));
}

TEST(QuestRoad, BackFromTheBackgroundInAnEncounterTheARChainStartsAgainFromTheIntro) {
    Workspace ws;
    const fs::path data = first_marker_played(ws);
    const auto r = play(ws, "quest_continue.json", data);
    expect_clean(r);
    EXPECT_EQ(r.scene_names(),
              (std::vector<std::string>{"Start", "StartContinue", "IntroLBARScene", "InitLBARScene", "ARGame",
                                        "IntroLBARScene", "InitLBARScene", "ARGame"}));
    // The intro comes when the app comes back (at 50 s), not when it leaves (at 46 s).
    std::vector<double> intro_times;
    for (const Json& e : r.of_type("scene"))
        if (e["name"] == "IntroLBARScene") intro_times.push_back(e["time"].get<double>());
    ASSERT_EQ(intro_times.size(), 2u);
    EXPECT_GE(intro_times[1], 50.0);
    EXPECT_LT(intro_times[1], 50.1);
    // Play brings back the same progress, and the phone still stands at the second ghost.
    EXPECT_EQ(probe(r, "Canvas/TopBar/ProgressText", 2)["text"], "1/3");
    const Json controller = probe(r, "#GameMapManager:GameMapManager", 2);
    EXPECT_EQ(controller["isInCharacterInteractionMode"], true);
    EXPECT_EQ(controller["selectedInRangeMarker"], "ghost03");
    EXPECT_EQ(saved_state(r.report["settings"]), kFirstDone);
}

TEST(QuestRoad, ResetGameStartsOverAndKeepsThePhotoFiles) {
    Workspace ws;
    const fs::path data = first_marker_played(ws);
    const auto r = play(ws, "quest_reset.json", data);
    expect_clean(r);
    EXPECT_EQ(r.scene_names(), (std::vector<std::string>{"Start", "StartContinue", "Onboarding", "LBARIntro",
                                                         "InitLBARScene", "ARGame"}));
    EXPECT_EQ(probe(r, "Canvas/TopBar/ProgressText")["text"], "0/3");
    const Json marker = probe(r, "ARMapMarkers/ghost01_marker");
    EXPECT_EQ(marker["scale"], Json::parse("[1.0, 1.0, 1.0]")) << "the first marker is in play again";
    EXPECT_EQ(marker["sprite"], "marker_icons_unvisited/ghost01");
    const Json settings = probe(r, "@settings");
    EXPECT_FALSE(settings.contains("GameMarkersState"));
    EXPECT_EQ(settings["ResetGame"]["value"], 0);
    expect_photo(data, "ghost01");
}

TEST(QuestRoad, FiveQuickTapsOnTheProgressRevealTheToolbarWhoseResetStartsOver) {
    Workspace ws;
    const fs::path data = first_marker_played(ws);
    const auto r = play(ws, "quest_toolbar.json", data);
    expect_clean(r);
    EXPECT_EQ(probe(r, "Canvas/ARGameToolbarPanel")["activeInHierarchy"], false) << "four taps, then too long a wait";
    EXPECT_EQ(probe(r, "Canvas/ARGameToolbarPanel", 1)["activeInHierarchy"], true);
    EXPECT_EQ(probe(r, "Canvas/TopBar/ProgressText")["text"], "0/3");
    EXPECT_FALSE(probe(r, "@settings").contains("GameMarkersState"));
    expect_photo(data, "ghost01");
}

TEST(QuestRoad, ADeletedPhotoMakesItsMarkerUnvisitedAndKeepsTheFileAndAShareRecordsItsCaption) {
    Workspace ws;
    const fs::path data = first_marker_played(ws);
    const auto r = play(ws, "quest_journal.json", data);
    expect_clean(r);

    EXPECT_EQ(probe(r, "Journal/List/ListScrollContent/JournalEntry/tick:Image")["color"],
              Json::parse("[1.0, 1.0, 1.0, 1.0]"))
        << "the found ghost's entry has its tick";
    EXPECT_EQ(probe(r, "ARMarkerDetailsPanel/Canvas/Status")["text"], "Visited");
    EXPECT_EQ(probe(r, "ARMarkerDetailsPanel/Canvas/DetailPhoto/PhotoRating")["text"], "10/10");

    const auto shares = r.of_type("share");
    ASSERT_EQ(shares.size(), 1u);
    EXPECT_EQ(shares[0]["title"], "Photo of The Picnic Ghost");
    EXPECT_EQ(shares[0]["text"], "Captured Using the Champ de Mars App. Rated: 10/10. Perfectly framed ");
    EXPECT_EQ(shares[0]["file"], (data / "ghost01_best_Image.png").string());

    EXPECT_EQ(probe(r, "DeletePromptPanel/DeletePhoto/PhotoRating")["text"], "10/10");
    EXPECT_EQ(probe(r, "Canvas/TopBar/ProgressText")["text"], "0/3");
    // Unvisited, with its photo's texts kept.
    const std::string after = "{" + member("ghost01", false, "The Picnic Ghost", "10") + "," +
                              member("ghost03", false) + "," + member("ghost10", false) + "}";
    EXPECT_EQ(saved_state(probe(r, "@settings")), after);
    EXPECT_EQ(saved_state(r.report["settings"]), after);
    EXPECT_EQ(probe(r, "ARMarkerDetailsPanel/Canvas/Delete")["activeInHierarchy"], false);
    expect_photo(data, "ghost01");
    // Back on the map the first ghost is in play again, and the phone stands at it.
    EXPECT_EQ(probe(r, "#GameMapManager:GameMapManager")["selectedInRangeMarker"], "ghost01");
    EXPECT_EQ(probe(r, "ARGameCharacters/ghost01")["activeInHierarchy"], true);
}

TEST(QuestRoad, AConfigurationThatDoesNotParseKeepsTheStoredProgressForTheNextStart) {
    Workspace ws;
    const fs::path data = first_marker_played(ws);
    const auto r = play(ws, "quest_bad_config.json", data);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_TRUE(r.error_texts().empty());
    ASSERT_EQ(r.log_texts("error").size(), 1u);
    EXPECT_TRUE(r.logged("error", "GameMapManager: the quest configuration (markersConfig) cannot be read"));
    EXPECT_TRUE(r.logged("error", "the stored progress \"GameMarkersState\" is kept as it is"));
    const Json controller = probe(r, "#GameMapManager:GameMapManager");
    EXPECT_EQ(controller["markersLoaded"], false);
    EXPECT_TRUE(controller["markerData"].empty());
    EXPECT_EQ(controller["isInCharacterInteractionMode"], false) << "the walk to the second ghost meets nothing";
    EXPECT_EQ(saved_state(r.report["settings"]), kFirstDone);

    // The next start with a configuration that reads brings the progress back.
    const auto again = play(ws, "quest_continue.json", data);
    expect_clean(again);
    EXPECT_EQ(probe(again, "Canvas/TopBar/ProgressText")["text"], "1/3");
}

TEST(QuestRoad, AStoredProgressThatDoesNotParseIsLeftAsItIs) {
    Workspace ws;
    const fs::path data = ws.path() / "data";
    const auto r = play(ws, "quest_bad_state.json", data);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    ASSERT_EQ(r.log_texts("error").size(), 1u);
    EXPECT_TRUE(r.logged("error", "GameMapManager: the stored progress \"GameMarkersState\" cannot be read"));
    const Json controller = probe(r, "#GameMapManager:GameMapManager");
    EXPECT_EQ(controller["markersLoaded"], false);
    EXPECT_EQ(controller["isInCharacterInteractionMode"], false) << "the walk to the first ghost meets nothing";
    EXPECT_EQ(saved_state(r.report["settings"]), R"({"ghost01":{"isVisited":tru)");
    EXPECT_FALSE(fs::exists(data / "ghost01_best_Image.png"));
}

// The ghost "ghost01" and its map pin are drawn in warm orange and brown, which
// neither the sky nor the ground is.
bool warm(const Color32& c) { return c.r > c.b + 60 && c.r > c.g + 25; }

TEST(QuestRoad, TheFramesShowThePinOnTheMapAndTheGhostWhenThePhoneIsAimedAtIt) {
    Workspace ws;
    const fs::path frames = ws.path() / "frames";
    const fs::path out = ws.path() / "out";
    const auto r = run_lbar({"run", scenario("quest_first_marker.json").string(), "--out", out.string(), "--quiet",
                             "--frames", frames.string(), "--every", "60"},
                            out);
    expect_clean(r);
    std::string why;
    // At 10 s, on the way to the first marker: its pin stands in the middle of the screen.
    const auto map = load_png_file(frames / "frame-600.png", &why);
    ASSERT_TRUE(map) << why;
    const int w = map->width(), h = map->height();
    int pin = 0, all = 0;
    for (int y = h / 3; y < 2 * h / 3; y += 4)
        for (int x = w / 4; x < 3 * w / 4; x += 4, ++all) pin += warm(map->get_pixel(x, y));
    EXPECT_GT(pin, all / 10) << "the pin fills a good part of the screen's middle";
    // The marker's title and distance are written in dark ink just beyond the pin's two ends.
    auto ink = [](const Color32& c) { return c.r < 40 && c.g < 40 && c.b < 60; };
    int first = h, last = -1;
    for (int y = 0; y < h; ++y)
        for (int x = w / 4; x < 3 * w / 4; x += 4)
            if (warm(map->get_pixel(x, y))) {
                first = std::min(first, y);
                last = std::max(last, y);
                break;
            }
    ASSERT_LT(first, last);
    auto ink_between = [&](int from, int to) {
        int n = 0;
        for (int y = std::max(0, from); y < std::min(h, to); y += 2)
            for (int x = w / 4; x < 3 * w / 4; x += 2) n += ink(map->get_pixel(x, y));
        return n;
    };
    EXPECT_GT(ink_between(first - 260, first - 60), 200) << "a text beyond one end of the pin";
    EXPECT_GT(ink_between(last + 60, last + 260), 200) << "a text beyond the other end of the pin";
    // At 22 s the phone is aimed at the ghost: it is in the middle of the screen.
    const auto encounter = load_png_file(frames / "frame-1320.png", &why);
    ASSERT_TRUE(encounter) << why;
    const Color32 middle = encounter->get_pixel(w / 2, h / 2);
    EXPECT_TRUE(warm(middle)) << int(middle.r) << " " << int(middle.g) << " " << int(middle.b);
}

}  // namespace
}  // namespace lbar::scenario_test

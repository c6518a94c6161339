// End-to-end: the creature spotter as a player and the host app meet it, from the
// host's StartAR through the printed pictures, the taps that place the creatures, the
// photo and the fun fact.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "scenarios/scenario_harness.h"

namespace lbar::scenario_test {
namespace {

// Runs scripted visits to the spotter scene and judges them by the report each run leaves. A
// script captures the state of an object at moments it picks, and these captures are read back by
// target and index, while sounds, effects, shares and host messages are read as events with a
// frame or a time. The index counts the captures of one target alone, so a new capture in a
// scenario shifts the later indexes of that target and of no other. Tests stop at a non-zero exit
// code, because the checks after it read a finished run.
const std::string kReceived = "UNITY MESSAGE RECEIVED!";
const std::string kTuiFact =
    "A tūī has two voice boxes, so it can sing two notes at the same time. It copies other birds, and even people. "
    "Look for the white tufts of feathers at its throat.";
const std::string kKiwiFact =
    "The kiwi is the only bird with its nostrils at the tip of its beak. It sniffs out worms and grubs under the "
    "leaf litter at night, and it cannot fly.";

// Climbs two levels from the scenario folder. The ".." parts stay in the path and are resolved by
// the file system when a file is opened or tested for, so the content folder has to keep its place
// relative to the scenarios.
std::filesystem::path content_dir() { return std::filesystem::path(LBAR_SCENARIO_DIR) / ".." / ".." / "content"; }

// A file that cannot be opened gives a stream with nothing to read, and parsing that throws, so a
// wrong path ends the test here and does not pass as an empty document.
Json read_json(const std::filesystem::path& file) {
    std::ifstream in(file);
    return Json::parse(in);
}

// How many objects of that name the @scene tree holds, at any depth.
int count_named(const Json& objects, const std::string& name) {
    // Adds one for a match and then whatever the children hold, so a match inside a match counts
    // twice. The recursion ends at an empty "children" list, which is why an object must carry
    // that key even when it has no children. The brackets around the choice are needed, since +
    // binds tighter than ?:.
    int n = 0;
    for (const auto& o : objects) n += (o["name"] == name ? 1 : 0) + count_named(o["children"], name);
    return n;
}

// Straight-line distance over the first three elements. Whole numbers such as the 0 in "[0, 0.75,
// 1.5]" are read as doubles too. From there to [0.2, 0.75, 1.25] the squares are 0.04, 0 and
// 0.0625, which gives about 0.32.
double distance(const Json& a, const Json& b) {
    double s = 0;
    for (int i = 0; i < 3; ++i) s += std::pow(a[i].get<double>() - b[i].get<double>(), 2);
    return std::sqrt(s);
}

// Keeps the whole event and the order of the report, so that callers can check the frame or time
// of a message as well as the count. Other texts sent to the host are left out.
std::vector<Json> host_messages(const RunResult& r) {
    std::vector<Json> out;
    for (const auto& e : r.of_type("host"))
        if (e["message"] == kReceived) out.push_back(e);
    return out;
}

// The value of the i-th probe of a target.
Json probe(const RunResult& r, const std::string& target, std::size_t i = 0) {
    // A target is a path or name in the scene, a "#" with a component to find the object that
    // carries it, or an "@" with a part of the run's state. A ":" and a component name after an
    // object ask for that component's fields.
    const auto all = r.probes(target);
    if (i >= all.size()) {
        // Records a failure but lets the test go on, since an ASSERT cannot be used in a function
        // that returns a value. The record matters where null is expected: a key missing from the
        // empty object returned here reads as null and would match.
        ADD_FAILURE() << "no probe " << i << " of " << target;
        return Json::object();
    }
    return all[i]["value"];
}

std::string text_of(const RunResult& r, const std::string& target, std::size_t i = 0) {
    // Kept const, so the key has to be tested for before it is read. An object without text, or
    // the empty object of a failed probe, then gives a string that the expected texts do not
    // match.
    const Json v = probe(r, target, i);
    return v.contains("text") ? v["text"].get<std::string>() : std::string("<no text>");
}

void expect_clean(const RunResult& r) {
    // Errors are looked for in two places, the report's own list and the log lines of level
    // "error". Both checks print what they found, so a failure shows the cause without opening the
    // report.
    EXPECT_TRUE(r.report["errors"].empty()) << r.report["errors"].dump();
    EXPECT_TRUE(r.log_texts("error").empty()) << ::testing::PrintToString(r.log_texts("error"));
}

// Checks how the scene is wired before anyone plays. A field that refers to a scene object is
// reported by that object's name, so a string means that it is set and null that it is not.
TEST(Spotter, TheHostsStartLeadsIntoTheSceneWithItsGameRecordsAndScreensAsSet) {
    Workspace ws;
    const auto r = run_in(ws, scenario("spotter_road_in.json"));
    ASSERT_EQ(r.exit_code, 0) << r.err;
    expect_clean(r);
    EXPECT_EQ(r.scene_names(), (std::vector<std::string>{"Start", "IntroLBARScene", "InitLBARScene", "ButterfliesTest"}));

    // The AR layer's objects come before the game that listens to them.
    const Json objects = probe(r, "@scene")["objects"];
    std::vector<std::string> top;
    for (const auto& o : objects) top.push_back(o["name"].get<std::string>());
    // Has to stop the test when it fails: the next check takes a range of six from the start,
    // which would run past the end of a shorter list.
    ASSERT_GE(top.size(), 6u);
    EXPECT_EQ(std::vector<std::string>(top.begin(), top.begin() + 6),
              (std::vector<std::string>{"ARManager", "EventSystem", "AR Session", "AR Session Origin", "ARCamera",
                                        "SpotterGame"}));
    // Arrays are compared element by element, so the order of the components counts here as well
    // as their names.
    EXPECT_EQ(probe(r, "#SpotterGameSystem")["components"],
              Json::parse(R"(["SpotterGameSystem", "HostMessenger", "ImageTracking", "ARTapToPlaceObject"])"));

    const Json game = probe(r, "#SpotterGameSystem:SpotterGameSystem");
    EXPECT_EQ(game["takePhotoExtinction"], "PhotoCanvas");
    EXPECT_EQ(game["arsession"], "AR Session");
    EXPECT_EQ(game["FunFactUI"], "FunFactPanel");
    EXPECT_EQ(game["FunFactTitle"], "Title");
    EXPECT_EQ(game["FunFactText"], "Text");
    EXPECT_FALSE(game["NoMarkerHint"].get<std::string>().empty());
    EXPECT_EQ(game["CurrentTrackedMarker"], nullptr);

    const Json tracking = probe(r, "#ImageTracking:ImageTracking");
    EXPECT_EQ(tracking["debugText"], "DebugText");
    // The key is spelled as the component reports it. This second is what the anchored run waits
    // out before its debug line reads "tracking timed out".
    EXPECT_EQ(tracking["TrackingTimout"], 1.0);
    const Json placing = probe(r, "#ARTapToPlaceObject:ARTapToPlaceObject");
    EXPECT_EQ(placing["PlacementIndicator"], "PlacementIndicator");
    EXPECT_EQ(placing["PlacingText"], "PlacingText");
    EXPECT_EQ(placing["takePhotoExtinction"], "PhotoCanvas");
    const Json photo = probe(r, "PhotoCanvas:TakePhotoExtinction");
    for (const char* f : {"photo", "photoTexture", "buttonShare", "buttonFunFact", "buttonTakePhoto", "GOName",
                          "GODetails", "GORating", "hideShowCanvas"})
        EXPECT_TRUE(photo[f].is_string()) << f << " is set";
    EXPECT_EQ(photo["hideShowCanvas"], "PhotoCanvas");

    // One record per printed picture of the AR layer's library, each with a creature
    // template that exists.
    const Json library = read_json(content_dir() / "resources" / "ar" / "reference_images.json");
    // Collected once so that each record below can look up its picture by name.
    std::set<std::string> images;
    for (const auto& i : library["images"]) images.insert(i["name"].get<std::string>());
    struct Record {
        const char* image;
        bool attach;
        bool clear;
        int max;
        const char* placeable;
    };
    // The other tests lean on these values: three taps finish the tui, one kiwi completes its
    // activity, and the weta is attached to its picture and cleared when tracking is lost. A
    // changed limit or flag here changes what those runs should show.
    const Record records[] = {{"kiwi", false, false, 1, "spotter/Kiwi"},
                              {"tui", false, false, 3, "spotter/Tui"},
                              {"weta", true, true, 1, "spotter/Weta"}};
    for (const auto& c : records) {
        SCOPED_TRACE(c.image);
        const Json m = probe(r, std::string("ActivationPop_") + c.image + ":LocationMarkerManager");
        EXPECT_EQ(m["ActivationMarkerName"], c.image);
        EXPECT_TRUE(images.contains(c.image)) << "in the reference-image library";
        EXPECT_EQ(m["AttachToMarker"], c.attach);
        EXPECT_EQ(m["ClearWhenTrackingLost"], c.clear);
        EXPECT_EQ(m["MaxSpawnable"], c.max);
        EXPECT_EQ(m["PlaceableObject"], c.placeable);
        // The record's name is a path below the templates folder without its extension, so
        // "spotter/Tui" is looked for as templates/spotter/Tui.json.
        EXPECT_TRUE(std::filesystem::exists(content_dir() / "templates" / (std::string(c.placeable) + ".json")));
        EXPECT_EQ(m["InFrontOfCameraGameObject"], "InFrontOfCamera");
        EXPECT_EQ(m["MarkerActivated"], false);
        for (const char* f : {"CharacterName", "PlacementInstruction", "PhotoSubject", "PhotoTitle", "PhotoText",
                              "FunFactTitle", "FunFact"})
            EXPECT_FALSE(m[f].get<std::string>().empty()) << f;
    }

    for (const char* hidden : {"PlacementIndicator", "PhotoCanvas", "FunFactPanel"})
        EXPECT_EQ(probe(r, hidden)["active"], false) << hidden << " waits until it is needed";
    // This point in front of the camera is where the activation pops are expected to appear in the
    // run with two pictures. The small tolerance allows for rounding in the world positions.
    EXPECT_NEAR(distance(probe(r, "ARCamera")["position"], probe(r, "ARCamera/InFrontOfCamera")["position"]), 1.5,
                1e-4);
}

TEST(Spotter, WithNoPictureInViewThePlacingLineShowsTheHintAndTheRecordsHaveTheirPop) {
    Workspace ws;
    const auto r = run_in(ws, scenario("spotter_road_in.json"));
    ASSERT_EQ(r.exit_code, 0) << r.err;
    expect_clean(r);
    // Compared with the hint held by the game, not with a literal, so the wording can change
    // without touching this test. The test before this one checks that the hint is not empty.
    EXPECT_EQ(text_of(r, "Canvas/PlacingText"), probe(r, "#SpotterGameSystem:SpotterGameSystem")["NoMarkerHint"]);
    EXPECT_EQ(probe(r, "PhotoCanvas")["active"], false);
    for (const char* image : {"kiwi", "tui", "weta"}) {
        SCOPED_TRACE(image);
        const Json m = probe(r, std::string("ActivationPop_") + image + ":LocationMarkerManager");
        // The pop is reported by name and is the very object that carries the record, while the
        // particle system and the sound source are reported as plain true or false.
        EXPECT_EQ(m["activationPop"], std::string("ActivationPop_") + image);
        EXPECT_EQ(m["particleSystem"], true);
        EXPECT_EQ(m["audioSource"], true);
    }
    EXPECT_TRUE(r.logged("info", "LocationMarkerManager: Initialising"));
}

TEST(Spotter, TwoPicturesSeenInTurnPopInTurnAndTheHostHearsOfEachChangeOnce) {
    Workspace ws;
    const auto r = run_in(ws, scenario("spotter_two_images.json"));
    ASSERT_EQ(r.exit_code, 0) << r.err;
    expect_clean(r);

    // The frame in which the session first reports the kiwi picture, as added only.
    const auto ar = r.probes("@ar");
    // Exactly one capture is required, because the frame it was taken in is the reference for the
    // timing checks that follow.
    ASSERT_EQ(ar.size(), 1u);
    // Also stops the test on failure: if the kiwi were not newly added in this frame, "added + 1"
    // below would mean nothing.
    ASSERT_EQ(ar[0]["value"]["images_changed"]["added"], Json::parse(R"(["kiwi"])"));
    const long long added = ar[0]["frame"].get<long long>();
    EXPECT_EQ(probe(r, "#SpotterGameSystem:SpotterGameSystem")["CurrentTrackedMarker"], nullptr)
        << "an image only added is not acted on";
    EXPECT_EQ(probe(r, "ActivationPop_kiwi:LocationMarkerManager")["MarkerActivated"], false);

    // The kiwi is reported again every frame for a second; the host hears once per picture.
    const auto messages = host_messages(r);
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0]["frame"].get<long long>(), added + 1) << "the first report that lists it as updated";
    EXPECT_GE(messages[1]["time"].get<double>(), 3.5);

    const auto sounds = r.of_type("sound");
    ASSERT_EQ(sounds.size(), 2u);
    // Effects and sounds are two separate event lists, paired here by index. The equal frames
    // further down show that each effect starts together with its sound.
    EXPECT_EQ(sounds[0]["clip"], "kiwi_call");
    EXPECT_EQ(sounds[0]["object"], "ActivationPop_kiwi");
    EXPECT_GT(sounds[0]["frame"].get<long long>(), added);
    EXPECT_EQ(sounds[1]["clip"], "tui_song");
    EXPECT_EQ(sounds[1]["object"], "ActivationPop_tui");
    const auto effects = r.of_type("effect");
    ASSERT_EQ(effects.size(), 2u);
    EXPECT_EQ(effects[0]["name"], "feathers");
    EXPECT_EQ(effects[0]["frame"], sounds[0]["frame"]);
    EXPECT_EQ(effects[1]["name"], "sparkles");
    EXPECT_EQ(effects[1]["frame"], sounds[1]["frame"]);

    // Each pops up where the camera's front point is, and fills the fun fact.
    const Json front = probe(r, "ARCamera/InFrontOfCamera")["position"];
    EXPECT_NEAR(distance(probe(r, "ActivationPop_kiwi")["position"], front), 0, 1e-4);
    EXPECT_NEAR(distance(probe(r, "ActivationPop_tui")["position"], front), 0, 1e-4);
    // Index 1, because the first capture of this target was the null one above. The name goes on
    // after the picture's name, so just its beginning is compared.
    EXPECT_TRUE(probe(r, "#SpotterGameSystem:SpotterGameSystem", 1)["CurrentTrackedMarker"]
                    .get<std::string>()
                    .starts_with("Trackable kiwi"));
    EXPECT_EQ(text_of(r, "FunFactPanel/Title", 0), "A nose at the end of its beak");
    EXPECT_EQ(text_of(r, "FunFactPanel/Text", 0), kKiwiFact);
    EXPECT_EQ(text_of(r, "FunFactPanel/Title", 1), "Two voices at once");
    EXPECT_EQ(text_of(r, "FunFactPanel/Text", 1), kTuiFact);
    EXPECT_EQ(probe(r, "ActivationPop_kiwi:LocationMarkerManager", 1)["MarkerActivated"], false)
        << "the tui's pop lets the kiwi pop again";
    EXPECT_EQ(probe(r, "ActivationPop_tui:LocationMarkerManager")["MarkerActivated"], true);
}

// The placing line is captured five times: before a tap, after the first tap, after a tap on the
// help button, after a held touch, and once the limit is reached. The count goes 0, 1, 1, 2 and
// then the line is hidden.
TEST(Spotter, ThreeTapsOnTheFloorPlaceThreeTuiWhileTheLineCountsThenThePhotoControlsShow) {
    Workspace ws;
    const auto r = run_in(ws, scenario("spotter_tap_to_place.json"));
    ASSERT_EQ(r.exit_code, 0) << r.err;
    expect_clean(r);
    EXPECT_TRUE(r.error_texts().empty()) << ::testing::PrintToString(r.error_texts());

    const std::string line = "Aim at the floor and tap to place a tūī ";
    EXPECT_EQ(text_of(r, "Canvas/PlacingText", 0), line + "(0/3)");
    EXPECT_EQ(text_of(r, "Canvas/PlacingText", 1), line + "(1/3)");
    EXPECT_EQ(probe(r, "Canvas/HelpToggle")["isOn"], true) << "the tap went to the help button";
    EXPECT_EQ(text_of(r, "Canvas/PlacingText", 2), line + "(1/3)") << "and placed nothing";
    EXPECT_EQ(probe(r, "#SpotterGameSystem:SpotterGameSystem")["PlacedPrefabList"].size(), 1u);
    EXPECT_EQ(text_of(r, "Canvas/PlacingText", 3), line + "(2/3)") << "a held touch places once, as it begins";

    // While placing, the ring lies on the floor where the middle of the screen looks.
    const Json ring = probe(r, "PlacementIndicator", 0);
    EXPECT_EQ(ring["active"], true);
    EXPECT_NEAR(ring["position"][1].get<double>(), 0, 1e-4);
    // A look 40 degrees below level from a height of 1.4 meets the floor at 1.4 / tan(40°), about
    // 1.668 ahead. The angle is turned into radians because std::tan takes those.
    EXPECT_NEAR(ring["position"][2].get<double>(), 1.4 / std::tan(40 * 3.14159265358979 / 180), 1e-3);
    EXPECT_EQ(probe(r, "PhotoCanvas", 0)["active"], false);

    // The third tap completes it: the ring and the line go, the photo controls come.
    EXPECT_EQ(probe(r, "Canvas/PlacingText", 4)["active"], false);
    EXPECT_EQ(probe(r, "PlacementIndicator", 1)["active"], false);
    EXPECT_EQ(probe(r, "PhotoCanvas", 1)["active"], true);
    const Json tui = probe(r, "Tui");
    EXPECT_NEAR(tui["position"][1].get<double>(), 0, 1e-4) << "on the floor";
    EXPECT_NEAR(tui["rotation"][1].get<double>(), 180, 1e-2) << "turned to face the player";
    // Counted over the whole scene tree, so a stray copy would show even if the game had not put
    // it in its own list, which the next line checks separately.
    EXPECT_EQ(count_named(probe(r, "@scene")["objects"], "Tui"), 3) << "a fourth tap places nothing";
    EXPECT_EQ(probe(r, "#SpotterGameSystem:SpotterGameSystem", 1)["PlacedPrefabList"].size(), 3u);

    // The photo takes the tūī's name and fun fact, and shares them.
    EXPECT_EQ(probe(r, "PhotoCanvas/Photo")["active"], true);
    EXPECT_EQ(text_of(r, "PhotoCanvas/Photo/PhotoTitle"), "Tūī");
    EXPECT_EQ(text_of(r, "PhotoCanvas/Photo/PhotoDetails"), kTuiFact);
    // The share and fun-fact buttons are expected once a photo exists. The fun-fact test checks
    // the reverse, with both switched off again.
    EXPECT_EQ(probe(r, "PhotoCanvas/ShareButton")["active"], true);
    EXPECT_EQ(probe(r, "PhotoCanvas/FunFactButton")["active"], true);
    const auto shares = r.of_type("share");
    ASSERT_EQ(shares.size(), 1u);
    EXPECT_EQ(shares[0]["title"], "Tūī at Taruvale");
    EXPECT_EQ(shares[0]["text"], kTuiFact + ". Captured using the Taruvale app. ");
    EXPECT_TRUE(std::filesystem::exists(r.out_dir / "appdata" / "spotter_photo.png"));
}

// The scene is captured three times and holds one weta, then none, then one again. This follows
// from its record, which attaches the creature to the picture and clears it when tracking is lost.
TEST(Spotter, TheWetaSitsOnItsPictureFollowsItAndGoesWhenAPictureIsSeenOnlyInPart) {
    Workspace ws;
    const auto r = run_in(ws, scenario("spotter_anchored.json"));
    ASSERT_EQ(r.exit_code, 0) << r.err;
    expect_clean(r);
    EXPECT_TRUE(r.error_texts().empty()) << ::testing::PrintToString(r.error_texts());

    EXPECT_NEAR(distance(probe(r, "Weta", 0)["position"], Json::parse("[0, 0.75, 1.5]")), 0, 1e-4);
    const Json moved = probe(r, "Weta", 1);
    // The picture has moved 0.2 sideways and 0.25 nearer between the two captures and has turned
    // by 45 degrees, and the creature has to show both changes.
    EXPECT_NEAR(distance(moved["position"], Json::parse("[0.2, 0.75, 1.25]")), 0, 1e-4) << "it follows the picture";
    EXPECT_NEAR(moved["rotation"][1].get<double>(), 45, 1e-2);
    EXPECT_EQ(count_named(probe(r, "@scene", 0)["objects"], "Weta"), 1) << "no second copy, and the tap placed none";
    EXPECT_EQ(probe(r, "PlacementIndicator")["active"], false) << "no ring for a creature that sits on its picture";
    EXPECT_EQ(probe(r, "Canvas/PlacingText")["active"], false);
    EXPECT_EQ(probe(r, "PhotoCanvas")["active"], true) << "nothing to place: the photo can be taken";
    // The position in the text is the one the moved weta has above, so the line is expected to
    // follow the picture and not keep its first place.
    EXPECT_EQ(text_of(r, "Canvas/DebugText", 0), "Tracked item = weta\nTracked Position = X: 0.2, Y: 0.75, Z: 1.25");

    // The tūī picture seen only in part clears the weta; once it is gone the weta is back.
    EXPECT_EQ(count_named(probe(r, "@scene", 1)["objects"], "Weta"), 0);
    EXPECT_TRUE(probe(r, "#SpotterGameSystem:SpotterGameSystem", 0)["PlacedPrefabList"].empty());
    EXPECT_EQ(count_named(probe(r, "@scene", 2)["objects"], "Weta"), 1);

    // With the picture seen only in part for over a second, the line says so; the
    // weta's picture stays the current one.
    EXPECT_TRUE(text_of(r, "Canvas/DebugText", 1).starts_with("Tracked item = weta"));
    EXPECT_EQ(text_of(r, "Canvas/DebugText", 2), "tracking timed out");
    EXPECT_TRUE(probe(r, "#SpotterGameSystem:SpotterGameSystem", 1)["CurrentTrackedMarker"]
                    .get<std::string>()
                    .starts_with("Trackable weta"));
    EXPECT_EQ(host_messages(r).size(), 1u) << "the tūī seen in part never became current";
}

// The panel, the photo controls and the session are captured on both sides of Continue: lower
// indexes belong to the open fun fact, higher ones to the time after it.
TEST(Spotter, TheFunFactStartsTheSessionAfreshAndContinueLetsTheSamePicturePopAgain) {
    Workspace ws;
    const auto r = run_in(ws, scenario("spotter_fun_fact.json"));
    ASSERT_EQ(r.exit_code, 0) << r.err;
    expect_clean(r);
    EXPECT_TRUE(r.error_texts().empty()) << ::testing::PrintToString(r.error_texts());
    EXPECT_EQ(probe(r, "PhotoCanvas", 0)["active"], true) << "one kiwi placed: done";

    EXPECT_EQ(probe(r, "FunFactPanel", 0)["active"], true);
    EXPECT_EQ(text_of(r, "FunFactPanel/Title"), "A nose at the end of its beak");
    EXPECT_EQ(probe(r, "PhotoCanvas", 1)["active"], false);
    EXPECT_EQ(probe(r, "PhotoCanvas/TakePhotoButton")["active"], true);
    EXPECT_EQ(probe(r, "PhotoCanvas/ShareButton")["active"], false);
    EXPECT_EQ(probe(r, "PhotoCanvas/FunFactButton")["active"], false);
    EXPECT_EQ(probe(r, "@ar", 0)["resets"], 1);

    EXPECT_EQ(probe(r, "FunFactPanel", 1)["active"], false);
    // The count of resets runs on through the whole session, so 2 means that Continue resets once
    // more after the reset made by the fun fact.
    EXPECT_EQ(probe(r, "@ar", 1)["resets"], 2);
    EXPECT_EQ(count_named(probe(r, "@scene")["objects"], "Kiwi"), 0) << "the placed kiwi is cleared";
    EXPECT_EQ(probe(r, "#SpotterGameSystem:SpotterGameSystem")["CurrentTrackedMarker"], nullptr);
    EXPECT_EQ(probe(r, "ActivationPop_kiwi:LocationMarkerManager", 0)["MarkerActivated"], false);

    // The kiwi picture seen again is a new find: the host hears of it and it pops again.
    EXPECT_EQ(probe(r, "ActivationPop_kiwi:LocationMarkerManager", 1)["MarkerActivated"], true);
    // Filtered by clip, so that a sound of another kind could not shift the two calls being
    // compared.
    std::vector<double> kiwi_calls;
    for (const auto& s : r.of_type("sound"))
        if (s["clip"] == "kiwi_call") kiwi_calls.push_back(s["time"].get<double>());
    ASSERT_EQ(kiwi_calls.size(), 2u);
    // The gap between 3 and 5 seconds keeps the first find apart from the second, so the later
    // call cannot be a late echo of the earlier one.
    EXPECT_LT(kiwi_calls[0], 3.0);
    EXPECT_GE(kiwi_calls[1], 5.0);
    const auto messages = host_messages(r);
    // Guards the call to back(), which must not be made on an empty list. Just the last message is
    // timed, and how many came before it is left open here.
    ASSERT_FALSE(messages.empty());
    EXPECT_GE(messages.back()["time"].get<double>(), 5.0);
}

TEST(Spotter, ATapOnTheGroundPutsALifeSizeCassowaryThereThatWalksAboutOnItsOwn) {
    Workspace ws;
    const auto r = run_in(ws, scenario("spotter_cassowary.json"));
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_TRUE(r.error_texts().empty()) << ::testing::PrintToString(r.error_texts());
    // Found by its component, since the object itself goes by another name, the one checked in the
    // next line. The same lookup later finds it again wherever it has walked.
    const Json placed = probe(r, "#CassowaryCharacter", 0);
    EXPECT_EQ(placed["name"], "CassowaryGO");
    // Placed where the middle of the screen meets the ground, a few metres ahead.
    EXPECT_NEAR(placed["position"][1].get<double>(), 0, 1e-4);
    EXPECT_GT(placed["position"][2].get<double>(), 3.0);
    const Json later = probe(r, "#CassowaryCharacter", 1);
    // No tap is needed for this distance to grow. The start is the first capture, so the check
    // measures how far the bird ended up from there, not the length of its walk.
    EXPECT_GT(distance(placed["position"], later["position"]), 0.5) << "it wanders from where it was put";
    const Json game = probe(r, "#SpotterGameSystem:SpotterGameSystem");
    EXPECT_EQ(game["PlacedPrefabList"], Json::parse(R"(["CassowaryGO"])"));
    // One bird is enough to complete the activity, as with the kiwi.
    EXPECT_EQ(game["activityComplete"], true);
}

}  // namespace
}  // namespace lbar::scenario_test

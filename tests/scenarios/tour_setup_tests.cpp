// End-to-end: a site author calibrating the tour in the setup panel, through the
// toolbar's buttons, the form's fields and Save, as on the phone.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "scenarios/scenario_harness.h"

namespace lbar::scenario_test {
namespace {

// Ends in a slash so that a field's name can be appended. It is a plain C string, so wrap it in
// std::string before using +.
constexpr const char* kPanel = "SetupManager/SetupCanvas/SetupPanel/";
constexpr const char* kParams = "TaruvaleGeyser1_initParams";


// The index counts the probes of this one text in the order the run took them, not the Saves. With
// too few probes, at() throws and the test fails there.
std::string status(const RunResult& r, std::size_t i) {
    return r.probes(std::string(kPanel) + "ValidationStatusText").at(i)["value"]["text"];
}

// The geyser's parameter key as a settings probe saw it; null when it was not stored.
Json stored_params(const RunResult& r, std::size_t i) {
    // The settings probes have a numbering of their own, so index i here need not be the same
    // moment as status(r, i).
    const Json settings = r.probes("@settings").at(i)["value"];
    if (!settings.contains(kParams)) return nullptr;
    // The setting's value is itself JSON text held in a string, so it needs a second parse before
    // its fields can be read.
    return Json::parse(settings[kParams]["value"].get<std::string>());
}

TEST(TourSetup, AMinuteOfCalibratingDoesNotUseUpTheViewingTimeAndSaveStartsItAfresh) {
    Workspace ws;
    const auto r = run_in(ws, scenario("tour_setup_long_calibration.json"));
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const auto timer = r.probes("TaruvaleGeyser1:LBARViewingTimer");
    // Asserted, not expected, because both entries are indexed below: the first is taken with the
    // form open, the second after the Save.
    ASSERT_EQ(timer.size(), 2u);
    EXPECT_EQ(timer[0]["value"]["setupOpen"], true);
    EXPECT_LT(timer[0]["value"]["viewedSeconds"].get<double>(), 1.0) << "only the half second before the form opened";
    // Exactly zero, not merely small: a timer that was only paused would still hold the part of a
    // second counted before the form opened.
    EXPECT_EQ(timer[1]["value"]["viewedSeconds"], 0.0) << "a Save starts it afresh";
    EXPECT_EQ(r.probes("TaruvaleGeyser1").at(0)["value"]["position"][1], -8.0) << "the Save applied";
    EXPECT_EQ(r.probes("@scene").at(0)["value"]["name"], "P16TaruvaleGeyser") << "100 s into the tour";

    // 45 s after the form closed at 62 s, the time message.
    const auto scenes = r.of_type("scene");
    ASSERT_EQ(scenes.back()["name"], "StopLBARScene");
    // 62 s + 45 s = 107 s. Had the time with the form open been counted, the stop would have come
    // well before that, and the scene probe above would not have found the geyser.
    EXPECT_NEAR(scenes.back()["time"].get<double>(), 107.0, 0.1);
    EXPECT_EQ(r.report["settings"]["stopped-ar-time"]["value"], 0);
    // Only the time stop leaves its key. A location key here would mean that the tour ended for
    // being outside the area instead.
    EXPECT_FALSE(r.report["settings"].contains("stopped-ar-location"));
    EXPECT_TRUE(r.report["errors"].empty()) << r.report["errors"].dump();
}

TEST(TourSetup, NumbersThatCannotBeReadBackAreRefusedAndStoreNothing) {
    Workspace ws;
    const auto r = run_in(ws, scenario("tour_setup_bad_numbers.json"));
    ASSERT_EQ(r.exit_code, 0) << r.err;
    // The largest float is about 3.4e38, so 1e39 is a valid double and still has to be refused.
    EXPECT_EQ(status(r, 0), "Error reading values") << "1e39 is beyond the float range";
    EXPECT_TRUE(stored_params(r, 0).is_null());
    EXPECT_TRUE(stored_params(r, 1).is_null()) << "a latitude of 95";
    EXPECT_TRUE(r.logged("warning", "ScaleX: \"1e39\" is not a number of the float range"));
    EXPECT_TRUE(r.logged("warning", "TargetLat: \"95\" is not a number from -90 to 90"));

    EXPECT_EQ(status(r, 1), "") << "opened again";
    // Settings probes 0 and 1 follow the two refused Saves, and probe 2 follows the good one. The
    // status text is probed only twice, so its indices run differently.
    const Json saved = stored_params(r, 2);
    ASSERT_FALSE(saved.is_null());
    EXPECT_EQ(saved["scaleX"], 4.0);
    // Only X was changed. Y and Z keep 8, which shows that the refused attempts left nothing
    // behind in the object either.
    EXPECT_EQ(r.probes("TaruvaleGeyser1").at(0)["value"]["scale"], Json::parse("[4.0, 8.0, 8.0]"));
    EXPECT_EQ(r.report["scene"], "P16TaruvaleGeyser");
}

TEST(TourSetup, OnACommaPhoneALatitudeWithAPointIsRefused) {
    Workspace ws;
    const auto r = run_in(ws, scenario("tour_setup_comma_locale.json"));
    ASSERT_EQ(r.exit_code, 0) << r.err;
    // The point is the group separator in de-DE and is dropped in reading, so the text does parse.
    // It is the range check from -90 to 90 that catches it.
    EXPECT_EQ(status(r, 0), "Error reading values") << "48.855775 reads as 48855775 in de-DE";
    EXPECT_TRUE(stored_params(r, 0).is_null());
    EXPECT_TRUE(r.logged("warning", "TargetLat: \"48.855775\" is not a number from -90 to 90 in de-DE"));
    EXPECT_EQ(status(r, 1), "");
    const Json saved = stored_params(r, 1);
    ASSERT_FALSE(saved.is_null());
    EXPECT_EQ(saved["targetLatitude"], 48.855775);
}

// Phones whose culture came from CLDR rather than a built-in list: a comma is their
// decimal separator, and so "1,5" is one and a half.
TEST(TourSetup, OnGreekHungarianAndEgyptianPhonesACommaIsTheDecimalSeparator) {
    for (const char* locale : {"el-GR", "hu-HU", "ar-EG"}) {
        SCOPED_TRACE(locale);
        // Each locale gets a workspace of its own, because the rewritten scenario has the same
        // file name every time.
        Workspace ws;
        std::ifstream in(scenario("tour_setup_world_locales.json"));
        Json s = Json::parse(in);
        s["device"]["locale"] = locale;
        const auto r = run_in(ws, ws.write("tour_setup_world_locales.json", s.dump(2)));
        // A failed ASSERT leaves the whole test, so the locales after the failing one are not run.
        // SCOPED_TRACE names the one that failed.
        ASSERT_EQ(r.exit_code, 0) << r.err;
        EXPECT_EQ(status(r, 0), "");
        const Json saved = stored_params(r, 0);
        ASSERT_FALSE(saved.is_null());
        EXPECT_EQ(saved["targetLatitude"], 48.855775);
        EXPECT_EQ(saved["scaleX"], 1.5);
        EXPECT_FALSE(r.logged("warning", "locale")) << "a locale CLDR knows";
    }
}

TEST(TourSetup, AnUnknownLocaleIsWarnedAboutAndNumbersReadWithAPoint) {
    Workspace ws;
    std::ifstream in(scenario("tour_setup_world_locales.json"));
    Json s = Json::parse(in);
    s["device"]["locale"] = "xx-YY";
    // The shared scenario's own Save, typed with commas, comes first and is refused. These events
    // then reopen the form, enter the same numbers with a point, save, and probe the settings
    // again, which gives stored_params its index 1.
    s["events"].push_back({{"at", 2.4}, {"click", "SetupManager/SetupCanvas/SetupPanel/SetupClose"}});
    s["events"].push_back({{"at", 2.5}, {"click", "SetupManager/SetupCanvas/ToolbarPanel/OpenSetupButton"}});
    // The inner pair of strings becomes a JSON array of path and text, while the outer pairs, each
    // led by a key, become an object.
    s["events"].push_back({{"at", 2.6}, {"type", {"SetupManager/SetupCanvas/SetupPanel/TargetLat", "48.855775"}}});
    s["events"].push_back({{"at", 2.6}, {"type", {"SetupManager/SetupCanvas/SetupPanel/ScaleX", "1.5"}}});
    s["events"].push_back({{"at", 2.7}, {"click", "SetupManager/SetupCanvas/SetupPanel/SetupSave"}});
    s["events"].push_back({{"at", 2.8}, {"probe", "@settings"}});
    const auto r = run_in(ws, ws.write("tour_setup_world_locales.json", s.dump(2)));
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_TRUE(r.logged("warning", "unknown locale \"xx-YY\": numbers are read and written in the invariant culture"));
    EXPECT_EQ(status(r, 0), "Error reading values") << "48,855775 is no latitude with a point as the decimal separator";
    EXPECT_TRUE(stored_params(r, 0).is_null());
    const Json saved = stored_params(r, 1);
    ASSERT_FALSE(saved.is_null());
    EXPECT_EQ(saved["targetLatitude"], 48.855775);
    EXPECT_EQ(saved["scaleX"], 1.5);
}

TEST(TourSetup, ADirectionLockedObjectMovesToItsNewPlaceOnSave) {
    Workspace ws;
    const auto r = run_in(ws, scenario("tour_setup_direction_lock.json"));
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const auto object = r.probes("TaruvaleGeyser1:LBARObjectNew");
    const auto placed = r.probes("TaruvaleGeyser1");
    ASSERT_EQ(object.size(), 2u);
    ASSERT_EQ(placed.size(), 2u);
    // A precondition: if the object were not locked before the Save, its move would prove nothing
    // about locked objects.
    ASSERT_EQ(object[0]["value"]["lockDirection"], true) << "the lock holds before the move";
    EXPECT_EQ(r.probes(std::string(kPanel) + "TargetLat").at(0)["value"]["text"], "48.855775");
    EXPECT_EQ(object[1]["value"]["lockDirection"], true) << "and again at the new place";

    // 0.0001 degrees north is about 17 units along +Z in the local frame.
    const double moved = placed[1]["value"]["position"][2].get<double>() - placed[0]["value"]["position"][2].get<double>();
    // 0.0001 degrees of latitude is about 11.13 m. Web Mercator stretches it by 1 / cos(48.86
    // degrees), about 1.52, which gives 16.9 units.
    EXPECT_NEAR(moved, 16.9, 0.5);
    // Compared exactly: the longitude was not edited, so X must not drift at all.
    EXPECT_EQ(placed[1]["value"]["position"][0], placed[0]["value"]["position"][0]);
    // The lock must hold the new place. A lock still holding the old position would pass the check
    // of lockDirection alone.
    EXPECT_EQ(object[1]["value"]["lockedPosition"], placed[1]["value"]["position"]);
}

TEST(TourSetup, SwitchingTheRestrictionOffOutsideTheAreaKeepsTheTourGoing) {
    Workspace ws;
    const auto r = run_in(ws, scenario("tour_setup_restriction_off.json"));
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const auto object = r.probes("TaruvaleGeyser1:LBARObjectNew");
    ASSERT_EQ(object.size(), 2u);
    // These two establish the starting state: the position is invalid and only the unlock lets the
    // tour go on.
    ASSERT_EQ(object[0]["value"]["locationIsValid"], false) << "outside, unlocked after the stop screen";
    ASSERT_EQ(object[0]["value"]["unlockRestrictions"], true);
    EXPECT_EQ(status(r, 0), "");
    // With the unlock gone, staying in the scene can no longer rest on it, so the checks below
    // depend on the restriction being off.
    EXPECT_EQ(r.report["settings"]["unlock-stopped"]["value"], 0) << "the Save cleared the unlock";
    EXPECT_EQ(r.probes("@scene").at(0)["value"]["name"], "P16TaruvaleGeyser");
    EXPECT_EQ(object[1]["value"]["locationIsValid"], true);
    EXPECT_EQ(object[1]["value"]["objectInitParams"]["viewingLocationsRestrictionEnabled"], false);
    // The probe above shows one moment after the Save. This shows that the tour had still not been
    // stopped when the run ended.
    EXPECT_EQ(r.report["scene"], "P16TaruvaleGeyser");
}

TEST(TourSetup, ARecordAnOlderBuildSavedWithNullStillPlacesTheObject) {
    Workspace ws;
    const auto r = run_in(ws, scenario("tour_setup_old_record.json"));
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const Json object = r.probes("TaruvaleGeyser1:LBARObjectNew").at(0)["value"];
    ASSERT_FALSE(object["objectInitParams"].is_null()) << "placed";
    // One unreadable field discards the whole record: the height comes from the defaults too, not
    // just scaleX.
    EXPECT_EQ(object["objectInitParams"]["coordinateY"], -10.0) << "by the built-in defaults";
    EXPECT_EQ(r.probes("TaruvaleGeyser1").at(0)["value"]["position"][1], -10.0);
    EXPECT_TRUE(r.logged("error", "TaruvaleGeyser1_initParams: field \"scaleX\": expected number, got null"));
    EXPECT_TRUE(r.logged("warning", "placed by its default parameters instead of TaruvaleGeyser1_initParams"));
    EXPECT_EQ(r.probes(std::string(kPanel) + "ScaleX").at(0)["value"]["text"], "8") << "the form shows the defaults";
    const Json mended = stored_params(r, 0);
    ASSERT_FALSE(mended.is_null());
    // The Save writes the defaults shown in the form over the broken record, so the null becomes a
    // number.
    EXPECT_EQ(mended["scaleX"], 8.0) << "a Save mends the record";
    EXPECT_EQ(r.report["scene"], "P16TaruvaleGeyser") << "the demo anchor follows the same defaults";
}

}  // namespace
}  // namespace lbar::scenario_test

// End-to-end: what a site author looks at after a run: the report page with its map,
// the content's geography as GeoJSON, the checks without a run, the inputs in the
// event log, the photos in report.json and --strict.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/png.h"
#include "scenarios/scenario_harness.h"

namespace lbar::scenario_test {
namespace {

namespace fs = std::filesystem;

// Keeps the order in which of_type gives the events. A kind that was not logged gives an empty
// list, so callers check the size before they index.
std::vector<Json> inputs(const RunResult& r, const std::string& kind) {
    std::vector<Json> out;
    for (const auto& e : r.of_type("input"))
        if (e["kind"] == kind) out.push_back(e);
    return out;
}

// The tour walk, then its report page.
struct WalkReport {
    // Both commands work in this folder, and the screenshot test goes on using its path after the
    // page has been made.
    Workspace ws;
    RunResult run;
    RunResult report;
    std::string html;
};

// The ASSERT macros return without a value, so this has to be a void function and hands its
// results back through w.
void make_walk_report(WalkReport& w) {
    w.run = run_in(w.ws, scenario("report_tour_walk.json"));
    ASSERT_EQ(w.run.exit_code, 0) << w.run.err;
    // Reads the out folder that the run has just filled, so it can only come second; it leaves
    // report.html in the same folder.
    w.report = run_lbar({"report", (w.ws.path() / "out").string()});
    ASSERT_EQ(w.report.exit_code, 0) << w.report.err;
    w.html = read_file(w.ws.path() / "out" / "report.html");
    ASSERT_FALSE(w.html.empty());
}

// The polyline's points, in SVG units.
std::vector<std::pair<double, double>> walk_points(const std::string& html) {
    // The [^>]* keeps the match inside one tag. When there is no such polyline the result is
    // empty, which the callers' checks on the number of points turn into a failure.
    std::smatch m;
    std::vector<std::pair<double, double>> out;
    if (!std::regex_search(html, m, std::regex("<polyline id=\"walk\"[^>]* points=\"([^\"]*)\""))) return out;
    // Blanks part the points and a comma parts x from y: "10.5,20 11,21" gives (10.5, 20) and (11,
    // 21).
    std::istringstream in(m[1].str());
    for (std::string pt; in >> pt;) {
        const auto comma = pt.find(',');
        out.emplace_back(std::stod(pt.substr(0, comma)), std::stod(pt.substr(comma + 1)));
    }
    return out;
}

TEST(ReportPage, ATourWalkShowsEveryFixTheObjectsAndWhereAndWhyItStopped) {
    WalkReport w;
    make_walk_report(w);
    EXPECT_EQ(w.run.scene_names().back(), "StopLBARScene");

    // One point per fix, in the order of the log.
    const auto fixes = inputs(w.run, "fix");
    // Guards front() below, and makes sure the walk is long enough for the count of points to mean
    // something.
    ASSERT_GE(fixes.size(), 3u);
    EXPECT_EQ(fixes.front()["source"], "device");
    // Equal counts show that the page neither drops nor merges fixes.
    EXPECT_EQ(walk_points(w.html).size(), fixes.size());

    // The geyser's viewing area and target; a heading at the look and at the aim.
    EXPECT_NE(w.html.find("class=\"viewing-area\" data-id=\"TaruvaleGeyser1\""), std::string::npos);
    EXPECT_NE(w.html.find("class=\"target\" data-id=\"TaruvaleGeyser1\""), std::string::npos);
    std::size_t headings = 0;
    // find returns where the match starts, so without the ++at the loop would find the same
    // heading for ever.
    for (std::size_t at = 0; (at = w.html.find("class=\"heading\"", at)) != std::string::npos; ++at) ++headings;
    EXPECT_EQ(headings, 2u);
    EXPECT_NE(w.html.find("class=\"stop\""), std::string::npos);
    EXPECT_NE(w.html.find("the phone left an object's viewing area"), std::string::npos);
    EXPECT_NE(w.html.find("<td>P16TaruvaleGeyser</td>"), std::string::npos);

    // Self-contained: nothing for the browser to fetch.
    EXPECT_EQ(w.html.find("http:"), std::string::npos);
    EXPECT_EQ(w.html.find("https:"), std::string::npos);
    EXPECT_EQ(w.html.find("<link"), std::string::npos);
    EXPECT_EQ(w.html.find("<script"), std::string::npos);
    // The lookahead lets src="data:..." through and catches any other value, even a relative one
    // such as href="style.css", which the searches for http: and https: would miss.
    EXPECT_FALSE(std::regex_search(w.html, std::regex("(src|href)=\"(?!data:)")));
}

TEST(ReportPage, TheScreenshotShowsTheWalkInItsColourWhereThePathRuns) {
    // The shell's command -v gives a non-zero status when the browser is not on the PATH; the test
    // is then skipped, not failed.
    if (std::system("command -v chromium >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "chromium is not installed (Debian package \"chromium\"; scripts/install-deps.sh installs it)";
    WalkReport w;
    make_walk_report(w);
    const fs::path shot = w.ws.path() / "shot.png";
    // A scale factor of 1 makes one CSS pixel one pixel of the picture, which the arithmetic below
    // relies on, and a window 1000 wide has room for the whole 800-pixel map. The browser's
    // profile goes into the workspace, apart from the user's own.
    const std::string cmd = "cd '" + w.ws.path().string() +
                            "' && chromium --headless --no-sandbox --disable-gpu --hide-scrollbars "
                            "--force-device-scale-factor=1 --user-data-dir='" +
                            (w.ws.path() / "chromium").string() + "' --screenshot='" + shot.string() +
                            "' --window-size=1000,1000 'file://" + (w.ws.path() / "out" / "report.html").string() +
                            "' >/dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    std::string why;
    const auto png = load_png_file(shot, &why);
    ASSERT_TRUE(png) << why;

    // The map is 800 pixels square at the top left; its viewBox maps SVG units onto it.
    std::smatch m;
    // The four numbers are the least x, the least y, the width and the height. The map is square,
    // so the width serves as the span of both axes and the height is not read.
    ASSERT_TRUE(std::regex_search(w.html, m, std::regex("viewBox=\"([-0-9.]+) ([-0-9.]+) ([-0-9.]+) ([-0-9.]+)\"")));
    const double vx = std::stod(m[1]), vy = std::stod(m[2]), span = std::stod(m[3]);
    const auto points = walk_points(w.html);
    // With three points or more the loop below runs at least once, so looked cannot be 0.
    ASSERT_GE(points.size(), 3u);
    int on_path = 0, looked = 0;
    // The first segment is left out: five points give the segments 1-2, 2-3 and 3-4. Writing i + 1
    // on the left avoids an unsigned subtraction that would wrap on an empty list.
    for (std::size_t i = 1; i + 1 < points.size(); ++i) {
        // Midway along each segment, away from the start (headings) and the end (stop mark).
        const double sx = (points[i].first + points[i + 1].first) / 2, sy = (points[i].second + points[i + 1].second) / 2;
        // With vx 100 and span 400, an sx of 200 lies a quarter of the way across and lands on
        // pixel 200.
        const int px = static_cast<int>(std::lround((sx - vx) / span * 800));
        const int py = static_cast<int>(std::lround((sy - vy) / span * 800));
        // Must come before get_pixel, since a point outside the picture has no pixel to compare.
        ASSERT_TRUE(px >= 0 && px < png->width() && py >= 0 && py < png->height());
        // SVG's y grows downwards, so py counts from the top: in a picture 1000 high, py 0 is
        // stored row 999.
        const auto c = png->get_pixel(px, png->height() - 1 - py);  // rows are stored bottom up
        ++looked;
        // The walk's colour is red 230, green 25, blue 75. Each channel may be up to 23 off, so
        // red passes from 207 to 253, which leaves room for smoothed edges.
        if (std::abs(c.r - 0xe6) < 24 && std::abs(c.g - 0x19) < 24 && std::abs(c.b - 0x4b) < 24) ++on_path;
    }
    // Half is enough: 3 of 5 passes as 6 >= 5, 2 of 5 fails as 4 < 5.
    EXPECT_GE(on_path * 2, looked) << on_path << " of " << looked << " points show the walk's colour";
    // And a pixel far from the walk does not.
    const auto corner = png->get_pixel(5, png->height() - 6);
    // The pixel is five in from the left and five down from the top, as height - 6 is height - 1 -
    // 5. Without this check a map filled with the walk's colour would pass.
    EXPECT_FALSE(std::abs(corner.r - 0xe6) < 24 && std::abs(corner.g - 0x19) < 24);
}

TEST(ReportPage, AFolderWithoutARunIsNamed) {
    Workspace ws;
    // The folder is never made, so the command has to fail on the report.json it cannot find and
    // say so on the error stream.
    const auto r = run_lbar({"report", (ws.path() / "nothing").string()});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.err.find("report.json: missing"), std::string::npos) << r.err;
}

TEST(ReportPage, APageThatCannotBeWrittenSaysWhyAndKeepsTheOldOne) {
    Workspace ws;
    const auto out = ws.path() / "out";
    // The run and a first page must succeed while the folder can still be written; otherwise there
    // would be no old page to keep.
    ASSERT_EQ(run_in(ws, scenario("share_photo_point.json")).exit_code, 0);
    ASSERT_EQ(run_lbar({"report", out.string()}).exit_code, 0);
    std::ifstream before_in(out / "report.html");
    const std::string before((std::istreambuf_iterator<char>(before_in)), {});
    // Binds the folder onto itself read-only, so its path stays the same and the message can be
    // compared whole. A read-only mount also stops root, which permission bits would not.
    const auto r = run_lbar_with_mounts("mount --bind -o ro '" + out.string() + "' '" + out.string() + "'",
                                        {"report", out.string()});
    // No result means the mount could not be set up, which says nothing about the command, so the
    // test is skipped.
    if (!r) GTEST_SKIP() << "no mount namespace for a read-only folder here";
    EXPECT_EQ(r->exit_code, 1);
    // Once it said only "write failed", or nothing of the system's reason.
    EXPECT_EQ(r->err, "lbar: cannot write " + (out / "report.html").string() + ": Read-only file system\n");
    // Compared byte for byte with the copy read earlier, so a page cut short or emptied by the
    // failed write would show.
    std::ifstream after_in(out / "report.html");
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(after_in)), {}), before);
}

TEST(SiteGeoJson, IsAFeatureCollectionOfPointsAndClosedRingsLongitudeFirstWithTheScaleFactor) {
    const auto r = run_lbar({"site"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    // Standard output has to hold the JSON and nothing else, as parse throws on any stray text.
    const Json fc = Json::parse(r.out);
    EXPECT_EQ(fc["type"], "FeatureCollection");
    ASSERT_TRUE(fc["features"].is_array());
    std::set<std::string> roles;
    bool saw_chart = false;
    for (const auto& f : fc["features"]) {
        ASSERT_EQ(f["type"], "Feature");
        ASSERT_TRUE(f["properties"].is_object());
        const auto& props = f["properties"];
        // Gathered over all features and compared at the end, so that each of the four roles must
        // occur and no fifth may.
        roles.insert(props["role"].get<std::string>());
        const auto& g = f["geometry"];
        // An ASSERT in here leaves only the lambda, so the loop over the features goes on after a
        // malformed position.
        auto check_position = [&](const Json& p) {
            ASSERT_TRUE(p.is_array() && p.size() == 2);
            EXPECT_GE(p[0].get<double>(), -180.0);
            EXPECT_LE(p[0].get<double>(), 180.0);
            EXPECT_GE(p[1].get<double>(), -90.0);
            EXPECT_LE(p[1].get<double>(), 90.0);
        };
        if (g["type"] == "Point") {
            check_position(g["coordinates"]);
            const double lat = g["coordinates"][1].get<double>();
            // The stretch of the Mercator projection at that latitude: 1 at the equator, about
            // 1.52 at the chart's 48.857262 degrees, 2 at 60 degrees.
            EXPECT_NEAR(props["scale_factor"].get<double>(), 1.0 / std::cos(lat * M_PI / 180.0), 1e-9);
            // The built-in chart stands at 48.857262 N, 2.295673 E.
            if (props["id"] == "ComparisonChart1" && props["role"] == "target") {
                // The ranges alone would let a swapped pair such as [48.857262, 2.295673] through;
                // the exact comparison settles that longitude comes first. The flag shows that the
                // comparison was reached at all.
                saw_chart = true;
                EXPECT_EQ(g["coordinates"], Json::parse("[2.295673, 48.857262]"));
            }
        } else {
            ASSERT_EQ(g["type"], "Polygon");
            // One ring only: an outline without holes.
            ASSERT_EQ(g["coordinates"].size(), 1u);
            const auto& ring = g["coordinates"][0];
            // The smallest closed ring is a triangle, three corners and the first one again.
            ASSERT_GE(ring.size(), 4u);
            for (const auto& p : ring) check_position(p);
            EXPECT_EQ(ring.front(), ring.back()) << "a ring is closed";
            // The unit square (0,0), (1,0), (1,1), (0,1), (0,0) sums to 2, twice its area, and the
            // same square walked the other way to -2. Only the sign is tested, so the sum is not
            // halved.
            double area = 0;  // shoelace: counter-clockwise exterior rings are positive
            // The last point repeats the first, so the sum closes without wrapping the index.
            for (std::size_t i = 0; i + 1 < ring.size(); ++i)
                area += ring[i][0].get<double>() * ring[i + 1][1].get<double>() -
                        ring[i + 1][0].get<double>() * ring[i][1].get<double>();
            EXPECT_GT(area, 0.0);
            EXPECT_GT(props["radius_units"].get<double>(), 0.0);
            // Map units are stretched by the scale factor, so dividing undoes it: 30 units at a
            // factor of 1.5 are 20 metres.
            EXPECT_NEAR(props["radius_metres"].get<double>(),
                        props["radius_units"].get<double>() / props["scale_factor"].get<double>(), 1e-6);
        }
    }
    EXPECT_TRUE(saw_chart);
    EXPECT_EQ(roles, (std::set<std::string>{"target", "viewing_point", "viewing_area", "in_range_area"}));
}

TEST(SiteGeoJson, AQuestConfigurationThatCannotBeReadIsNamed) {
    Workspace ws;
    // This is well-formed JSON, but the id is a number where a quest's id is a string, so it is
    // the reading of the entry that fails, not the parsing.
    ws.write("content/resources/game_configs/full.json", "{\"a\": {\"id\": 3}}");
    // An empty scenes folder leaves the quest configuration as the only thing wrong with this
    // content.
    fs::create_directories(ws.path() / "content" / "scenes");
    const auto r = run_lbar({"site", "--content", (ws.path() / "content").string()});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.err.find("full.json"), std::string::npos) << r.err;
}

TEST(CheckCommand, ListsEveryProblemOfAScenarioAndItsContentWithFileAndLine) {
    Workspace ws;
    const fs::path content = ws.path() / "content";
    ws.write("content/resources/game_configs/full.json",
             R"({"ghost00": {"id": "ghost00", "type": "st-marker", "lonLat": [2.29, 48.85]}})");
    ws.write("content/scenes/Start.json", "{\"objects\": [\n  {\"name\": \"Root\"},\n  {\"name\": \"Bad\",\n"
                                          "   \"components\": [{\"type\": \"NoSuchType\"}]}\n]}\n");
    const auto file = ws.write("broken.json", "{\n  \"fps\": 0,\n  \"until_scene\": \"Nowhere\",\n  \"events\": [\n"
                                              "    {\"at\": 0, \"probe\": \"@time\"},\n"
                                              "    {\"at\": 1, \"frob\": 2},\n"
                                              "    {\"at\": 2, \"walk\": {\"to\": [99, 0]}}\n  ]\n}\n");
    const auto r = run_lbar({"check", file.string(), "--content", content.string()});
    EXPECT_EQ(r.exit_code, 1);
    // Six texts but five problems, because "Start.json:3: " and "NoSuchType" belong to the same
    // one. The problems go to standard output, their number to the error stream.
    for (const std::string& want : std::vector<std::string>{file.string() + ":2: \"fps\"", file.string() + ":6: event 1",
                                                            file.string() + ":7: event 2", "Start.json:3: ", "NoSuchType",
                                                            "\"until_scene\": no scene \"Nowhere\""})
        EXPECT_NE(r.out.find(want), std::string::npos) << "want \"" << want << "\" in:\n" << r.out;
    EXPECT_NE(r.err.find("5 problems"), std::string::npos) << r.err;
    // Nothing ran.
    EXPECT_FALSE(fs::exists(ws.path() / "lbar-out"));

    // The counterpart: a sound scenario, checked without --content, gives status 0, so the failure
    // above is not simply what the command always returns.
    const auto good = run_lbar({"check", scenario("report_tour_walk.json").string()});
    EXPECT_EQ(good.exit_code, 0) << good.out << good.err;
    EXPECT_NE(good.out.find("no problems"), std::string::npos);
}

TEST(InputEvents, EveryKindOfInputIsLoggedAsItIsGiven) {
    Workspace ws;
    const auto r = run_in(ws, scenario("report_inputs.json"));
    ASSERT_EQ(r.exit_code, 0) << r.err;
    struct Case {
        const char* kind;
        std::size_t count;
        const char* first;  // the first line's fields, as JSON
    };
    // The counts are exact. Only the first event of each kind is compared in the loop; later fixes
    // and the second attitude are looked at after it.
    const Case cases[] = {
        {"fix", 6, R"({"lat": 46.5191, "lon": 6.6323, "source": "device"})"},
        {"host", 1, R"({"object": "ARManager", "operation": "SetDemoMode", "text": "1"})"},
        {"send", 1, R"({"object": "ARManager", "operation": "SetDebugMode", "text": "0"})"},
        {"attitude", 2, R"({"attitude": [0.0, 0.0, 0.0, 1.0], "source": "attitude"})"},
        {"tap", 1, R"({"position": [10.0, 20.0]})"},
        {"hold", 1, R"({"position": [30.0, 40.0], "for": 0.5, "to": [50.0, 60.0]})"},
        {"click", 1, R"({"path": "#Nothing"})"},
        {"app", 2, R"({"state": "background"})"},
        {"control", 2, R"({"word": "pause"})"},
        {"ar_plane", 1, R"({"id": "floor", "op": "add", "center": [0.0, 0.0, 2.0]})"},
        {"ar_image", 1, R"({"name": "kiwi", "state": "limited"})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        const auto got = inputs(r, c.kind);
        // Ends the test on a wrong count, which also protects got[0] here and the fixed indices
        // used after the loop.
        ASSERT_EQ(got.size(), c.count);
        const Json want = Json::parse(c.first);
        // Only the fields named in the case are compared, so an event may carry more. A missing
        // field reads as null and fails with its name, where plain indexing of a const value would
        // not be allowed.
        for (const auto& [k, v] : want.items()) EXPECT_EQ(got[0].value(k, Json()), v) << k;
    }
    // The walk's fixes and the replay's say where they came from; look keeps its view.
    const auto fixes = inputs(r, "fix");
    // Six fixes in the order they were given: index 0 from the device, 1 from a location, 2 from
    // the walk, 5 from the replayed track.
    EXPECT_EQ(fixes[1]["source"], "location");
    EXPECT_EQ(fixes[2]["source"], "walk");
    EXPECT_EQ(fixes[4]["lat"], 46.51925);
    EXPECT_EQ(fixes[5]["source"], "gpx");
    // Both events are logged as "attitude"; the source tells a look from an attitude given
    // directly.
    const auto look = inputs(r, "attitude")[1];
    EXPECT_EQ(look["source"], "look");
    EXPECT_EQ(look["yaw"], 45.0);
    EXPECT_EQ(look["pitch"], 10.0);
}

TEST(StrictRuns, AnyErrorMakesExitStatusThreeAndTheSummarySaysHowMany) {
    Workspace ws;
    // The same scenario ends with status 0 in the test above, so the 3 comes from --strict and not
    // from the error alone.
    const auto r = run_in(ws, scenario("report_inputs.json"), {"--strict"});
    EXPECT_EQ(r.exit_code, 3) << r.err;
    EXPECT_NE(r.out.find("1 error (0 module, 1 scenario)"), std::string::npos) << r.out;
    // The report is still written when the status is 3, and it holds the one error that the
    // summary counts.
    ASSERT_EQ(r.report["errors"].size(), 1u);
    EXPECT_EQ(r.report["errors"][0]["kind"], "scenario");

    // A second workspace keeps the first run's files out of this one, which shows that --strict
    // leaves a run without errors at status 0.
    Workspace clean;
    const auto c = run_in(clean, scenario("report_tour_walk.json"), {"--strict"});
    EXPECT_EQ(c.exit_code, 0) << c.out << c.err;
    EXPECT_NE(c.out.find("no errors"), std::string::npos);
}

TEST(ReportJson, ListsThePhotosWrittenWithTheirCaptionsAndRatings) {
    Workspace ws;
    const fs::path data = ws.path() / "data";
    const auto r = run_in(ws, scenario("quest_whole.json"), {"--data", data.string()});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const auto& photos = r.report["photos"];
    // Without this an empty list would pass the loop below unseen.
    ASSERT_FALSE(photos.empty());
    std::set<std::string> files;
    for (const auto& p : photos) {
        files.insert(p["file"].get<std::string>());
        // Here "path" is where the photo lies on disk, while "file" is the name looked for further
        // down, with its leading slash.
        EXPECT_TRUE(fs::exists(p["path"].get<std::string>())) << p;
        EXPECT_GT(p["bytes"].get<long long>(), 0);
    }
    // Makes sure the photo is listed; otherwise the loop that follows would find nothing to
    // compare and pass.
    EXPECT_EQ(files.count("/ghost01_best_Image.png"), 1u);
    for (const auto& p : photos)
        if (p["file"] == "/ghost01_best_Image.png") {
            EXPECT_EQ(p["marker"], "ghost01");
            EXPECT_EQ(p["caption"], "The Picnic Ghost");
            // The rating is a string in the report, not a number.
            EXPECT_EQ(p["rating"], "10");
        }
    // The report page shows them, the bytes inside the page.
    const auto page = run_lbar({"report", (ws.path() / "out").string()});
    ASSERT_EQ(page.exit_code, 0) << page.err;
    const std::string html = read_file(ws.path() / "out" / "report.html");
    // The photo goes in as a base64 data: URI, a form the tour page's check on src and href
    // allows, so the page still fetches nothing.
    EXPECT_NE(html.find("src=\"data:image/png;base64,iVBORw0KGgo"), std::string::npos);
    EXPECT_NE(html.find("rating 10 / 10"), std::string::npos);
}

}  // namespace
}  // namespace lbar::scenario_test

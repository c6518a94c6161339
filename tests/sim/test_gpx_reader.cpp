// Reading GPX tracks for replay: points in order, their times, and what is wrong
// with a file that cannot be replayed.
#include "sim/gpx_reader.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

namespace lbar::sim {
namespace {

using ::testing::HasSubstr;

std::string gpx(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<gpx version=\"1.1\" creator=\"lbar tests\" xmlns=\"http://www.topografix.com/GPX/1/1\">\n" +
           body + "</gpx>\n";
}

TEST(GpxReader, TrackPointsOfEverySegmentInOrderTimedFromTheFirst) {
    // The points also try what a reader could stumble over: a plus sign before a longitude, spaces
    // around a time, a fraction of a second, and a time with an offset from UTC.
    const auto fixes = read_gpx_text(gpx(R"(
  <trk><name>lake</name>
    <trkseg>
      <trkpt lat="46.5191" lon="6.6323"><ele>372</ele><time>2026-05-01T10:00:00Z</time></trkpt>
      <trkpt lat="46.5195" lon="+6.6330"><time>2026-05-01T10:00:05Z</time></trkpt>
    </trkseg>
    <trkseg>
      <trkpt lat="-46.52" lon="-6.634"><time> 2026-05-01T10:00:07.5Z </time></trkpt>
    </trkseg>
  </trk>
  <trk><trkseg><trkpt lat="0" lon="180"><time>2026-05-01T12:01:00+02:00</time></trkpt></trkseg></trk>
  <rte><rtept lat="1" lon="1"/></rte>
)"),
                                     "lake.gpx");
    // Two points in the first segment, one in the second and one in the second track. They form
    // one list on one clock, whose zero is the very first point, so neither a segment nor a track
    // starts the time again.
    ASSERT_EQ(fixes.size(), 4u);
    EXPECT_EQ(fixes[0].time, 0);
    EXPECT_EQ(fixes[0].lat, 46.5191);
    EXPECT_EQ(fixes[0].lon, 6.6323);
    EXPECT_EQ(fixes[1].time, 5);
    EXPECT_EQ(fixes[1].lon, 6.633);
    EXPECT_EQ(fixes[2].time, 7.5);
    EXPECT_EQ(fixes[2].lat, -46.52);
    EXPECT_EQ(fixes[3].time, 60) << "12:01 at +02:00 is 10:01 UTC; the route is not read beside a track";
    EXPECT_EQ(fixes[3].lon, 180);
}

TEST(GpxReader, RoutePointsWhenThereIsNoTrackAndPointsWithoutTimesASecondApart) {
    // A track element without points does not count as a track, so the route is still read. None
    // of its points has a time, and their index then serves as the time in seconds.
    const auto fixes = read_gpx_text(gpx(R"(<trk><name>empty</name></trk>
<rte><rtept lat="1" lon="2"/><rtept lat="3" lon="4"><name>x</name></rtept><rtept lat="5" lon="6"/></rte>
)"),
                                     "route.gpx");
    ASSERT_EQ(fixes.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(fixes[i].time, static_cast<double>(i));
        EXPECT_EQ(fixes[i].lat, 1.0 + 2.0 * static_cast<double>(i));
    }
}

TEST(GpxReader, FractionalSecondsKeepTheirPrecisionAfterTheEpochsSeconds) {
    const auto fixes = read_gpx_text(gpx(R"(<trk><trkseg>
<trkpt lat="1" lon="1"><time>2026-05-01T10:00:00.1Z</time></trkpt>
<trkpt lat="1" lon="1"><time>2026-05-01T10:00:05.3Z</time></trkpt>
<trkpt lat="1" lon="1"><time>2026-05-01T10:00:05.3Z</time></trkpt>
<trkpt lat="1" lon="1"><time>2026-05-01T10:01:00.123456Z</time></trkpt>
</trkseg></trk>)"),
                                     "f.gpx");
    ASSERT_EQ(fixes.size(), 4u);
    // 5.3 less 0.1. Near 1.78 billion seconds a double can only step by about 2.4e-7, so adding
    // the fraction to the epoch's seconds before subtracting would fail this comparison. Whole
    // seconds and fractions have to be subtracted separately.
    EXPECT_DOUBLE_EQ(fixes[1].time, 5.2);
    EXPECT_EQ(fixes[2].time, fixes[1].time) << "the same time twice is not going backwards";
    EXPECT_DOUBLE_EQ(fixes[3].time, 60.023456);
}

TEST(GpxReader, UtcTimes) {
    // An offset is subtracted to get UTC: 12:00:05 at +02:00 and 05:30:05 at -04:30 are both
    // 10:00:05. Seconds before 1970 are negative, so -1 is a valid result and cannot serve as a
    // sign of failure; an empty optional does that. The refused texts include 29 February of a
    // year that is not a leap year, hour 24 and a month of one digit.
    const struct {
        const char* text;
        std::optional<std::int64_t> seconds;
        double fraction;
    } cases[] = {
        {"1970-01-01T00:00:00Z", 0, 0},
        {"2026-05-01T10:00:05Z", 1777629605, 0},
        {"2026-05-01T10:00:05.25Z", 1777629605, 0.25},
        {"2026-05-01T12:00:05+02:00", 1777629605, 0},
        {"2026-05-01T05:30:05-04:30", 1777629605, 0},
        {"2026-05-01T10:00:05", 1777629605, 0},  // no zone: UTC
        {"2024-02-29T00:00:00Z", 1709164800, 0},
        {"1969-12-31T23:59:59Z", -1, 0},
        {"2026-02-29T00:00:00Z", std::nullopt, 0},
        {"2026-13-01T00:00:00Z", std::nullopt, 0},
        {"2026-05-01T24:00:00Z", std::nullopt, 0},
        {"2026-05-01T10:60:00Z", std::nullopt, 0},
        {"2026-05-01 10:00:05Z", std::nullopt, 0},
        {"2026-05-01T10:00:05.Z", std::nullopt, 0},
        {"2026-05-01T10:00:05ZZ", std::nullopt, 0},
        {"2026-05-01T10:00Z", std::nullopt, 0},
        {"2026-5-01T10:00:05Z", std::nullopt, 0},
        {"yesterday", std::nullopt, 0},
        {"", std::nullopt, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto t = parse_utc_time(c.text);
        ASSERT_EQ(t.has_value(), c.seconds.has_value());
        // Both sides have been found empty by now, so there is nothing left to compare, and
        // reading either value would be undefined.
        if (!t) continue;
        EXPECT_EQ(t->seconds, *c.seconds);
        EXPECT_EQ(t->fraction, c.fraction);
    }
}

TEST(GpxReader, FilesThatCannotBeReplayedNameTheFileThePlaceAndTheProblem) {
    // An empty `time` leaves the whole <time> element out, which is how the cases make a point
    // without a time. Each point ends its line, so a point's index tells its line number.
    const auto point = [](const std::string& attrs, const std::string& time) {
        return "<trkpt " + attrs + ">" + (time.empty() ? "" : "<time>" + time + "</time>") + "</trkpt>\n";
    };
    const auto track = [](const std::string& points) { return gpx("<trk><trkseg>\n" + points + "</trkseg></trk>\n"); };
    const std::string ok = point(R"(lat="1" lon="2")", "2026-05-01T10:00:05Z");
    // Each entry of `message` must occur somewhere in the error text, in no set order. Times may
    // repeat but not fall: 10:00:04.9 after 10:00:05 is refused. Mixing points with and without
    // times is refused either way round, and the point named is the first that differs from the
    // ones before it.
    const struct {
        const char* name;
        std::string text;
        std::vector<std::string> message;
    } cases[] = {
        {"not XML", "<gpx>\n<trk>\n<trkseg></trk>\n</gpx>", {"bad.gpx:3: ", "not valid XML"}},
        {"not XML, CRLF lines", "<gpx>\r\n<trk>\r\n<trkseg></trk>\r\n</gpx>", {"bad.gpx:3: ", "not valid XML"}},
        {"empty", "", {"bad.gpx:1: ", "not valid XML"}},
        {"not GPX", "<?xml version=\"1.0\"?>\n<kml><Placemark/></kml>", {"bad.gpx:2: ", "not a GPX file", "<kml>"}},
        {"no points", gpx("<trk><trkseg></trkseg></trk><wpt lat=\"1\" lon=\"2\"/>\n"),
         {"bad.gpx: ", "no track or route points"}},
        {"latitude out of range", track(ok + point(R"(lat="95" lon="2")", "2026-05-01T10:00:06Z")),
         {"bad.gpx:5: ", "point 1: latitude 95 is out of range (-90 to 90)"}},
        {"longitude out of range", track(point(R"(lat="1" lon="-180.5")", "")),
         {"bad.gpx:4: ", "point 0: longitude -180.5 is out of range"}},
        {"latitude missing", track(ok + ok + point(R"(lon="2")", "2026-05-01T10:00:06Z")),
         {"bad.gpx:6: ", "point 2: the \"lat\" attribute is missing"}},
        {"latitude not a number", track(point(R"(lat="north" lon="2")", "")),
         {"point 0: \"lat\" is not a number: \"north\""}},
        {"bad time", track(ok + point(R"(lat="1" lon="2")", "2026-05-01T10:00:61Z")),
         {"bad.gpx:5: ", "point 1: <time> \"2026-05-01T10:00:61Z\" is not a date and time"}},
        {"time goes backwards", track(ok + point(R"(lat="1" lon="2")", "2026-05-01T10:00:04.9Z")),
         {"bad.gpx:5: ", "point 1: the time goes backwards", "point 0"}},
        {"a time missing", track(ok + point(R"(lat="1" lon="2")", "")),
         {"bad.gpx:5: ", "point 1: has no <time>", "every point has a time or none"}},
        {"a time too many", track(point(R"(lat="1" lon="2")", "") + ok), {"point 1: has a <time>"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            read_gpx_text(c.text, "bad.gpx");
            // Reached only when nothing was thrown. The failure is recorded without leaving the
            // test, so the remaining cases still run.
            ADD_FAILURE() << "read without an error";
        } catch (const GpxError& e) {
            for (const auto& m : c.message) EXPECT_THAT(e.what(), HasSubstr(m));
        }
    }
}

TEST(GpxReader, AMissingFileIsNamed) {
    try {
        read_gpx_file("/nonexistent/walk.gpx");
        ADD_FAILURE() << "read without an error";
    } catch (const GpxError& e) {
        // The whole message is compared here, not a part of it: a file that could not be opened
        // has no line to name, so only the path comes before the problem.
        EXPECT_STREQ(e.what(), "/nonexistent/walk.gpx: no such GPX file");
    }
}

}  // namespace
}  // namespace lbar::sim

/*
 * Turns GPX text into a list of fixes whose times count in seconds from the first point. The XML
 * is parsed whole, track points are gathered in document order, or route points when there are no
 * track points, and each is then checked and converted. The first problem found ends the read with
 * a GpxError that gives the label and, where one is known, the line. Time stamps go through
 * parse_utc_time(), which returns nothing when the text does not fit.
 */
#include "sim/gpx_reader.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <sstream>

#include <pugixml.hpp>

#include "platform/input_file.h"

namespace lbar::sim {

namespace {

std::string_view trim(std::string_view s) {
    const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!s.empty() && space(s.front())) s.remove_prefix(1);
    while (!s.empty() && space(s.back())) s.remove_suffix(1);
    return s;
}

// Exactly `n` digits at `pos`, or -1.
int digits(std::string_view s, std::size_t& pos, std::size_t n) {
    if (pos + n > s.size()) return -1;
    int v = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const char c = s[pos + i];
        if (c < '0' || c > '9') return -1;
        v = v * 10 + (c - '0');
    }
    // pos moves only when all n digits were there, so a failed read leaves it in place.
    pos += n;
    return v;
}

bool expect(std::string_view s, std::size_t& pos, char c) {
    if (pos >= s.size() || s[pos] != c) return false;
    ++pos;
    return true;
}

bool leap_year(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// m has to be 1 to 12, as it indexes the table; parse_utc_time() checks the month before it asks.
int days_in_month(int y, int m) {
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && leap_year(y) ? 29 : days[m - 1];
}

// Days from 1970-01-01 to that date of the proleptic Gregorian calendar.
std::int64_t days_from_civil(std::int64_t y, int m, int d) {
    // January and February count as the end of the year before, so that a leap day falls last in
    // its year.
    y -= m <= 2;
    // Rounds down for negative years too: January of year 0 becomes year -1, and (-1 - 399) / 400
    // gives era -1, with 399 as the year in it.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yoe = y - era * 400;
    const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 1970-01-01 arrives here as year 1969: era 4, year 369 in it, day 306 counted from 1 March,
    // so 584388 + 135080 - 719468 = 0.
    return era * 146097 + doe - 719468;
}

std::optional<double> parse_number(std::string_view s) {
    s = trim(s);
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    double v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // The whole text has to be used up, so 52.5N is refused, and isfinite() turns away the inf and
    // nan that from_chars accepts.
    if (s.empty() || ec != std::errc() || end != s.data() + s.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

// Element names may carry a namespace prefix ("gpx:trkpt").
std::string_view local_name(const pugi::xml_node& n) {
    std::string_view name = n.name();
    if (const auto colon = name.find(':'); colon != std::string_view::npos) name.remove_prefix(colon + 1);
    return name;
}

std::vector<pugi::xml_node> children(const pugi::xml_node& parent, std::string_view name) {
    std::vector<pugi::xml_node> out;
    for (const auto& c : parent.children())
        if (c.type() == pugi::node_element && local_name(c) == name) out.push_back(c);
    return out;
}

// Holds only references to the text and the label, so both have to outlive the reader.
class GpxReader {
public:
    GpxReader(std::string_view text, const std::string& label) : text_(text), label_(label) {}

    std::vector<TrackFix> read() const {
        pugi::xml_document doc;
        // load_buffer() parses a copy, so text_ stays as it was for fail() to count lines in.
        const pugi::xml_parse_result parsed = doc.load_buffer(text_.data(), text_.size());
        if (!parsed) fail(parsed.offset, std::string("not valid XML: ") + parsed.description());
        const pugi::xml_node root = doc.document_element();
        if (local_name(root) != "gpx")
            fail(root.offset_debug(), "not a GPX file: the root element is <" + std::string(root.name()) +
                                          ">, not <gpx>");

        std::vector<pugi::xml_node> points;
        for (const auto& trk : children(root, "trk"))
            for (const auto& seg : children(trk, "trkseg"))
                for (const auto& pt : children(seg, "trkpt")) points.push_back(pt);
        // A route is read only when there is no track point, so a file with both never mixes them.
        if (points.empty())
            for (const auto& rte : children(root, "rte"))
                for (const auto& pt : children(rte, "rtept")) points.push_back(pt);
        if (points.empty()) fail(-1, "no track or route points (<trkpt> or <rtept>)");

        std::vector<TrackFix> fixes;
        std::optional<UtcTime> first, previous;
        for (std::size_t i = 0; i < points.size(); ++i) {
            const pugi::xml_node& pt = points[i];
            const std::string where = "point " + std::to_string(i);
            TrackFix fix;
            fix.lat = coordinate(pt, "lat", 90, where);
            fix.lon = coordinate(pt, "lon", 180, where);
            const auto time_nodes = children(pt, "time");
            // first is set once a point had a time, so it tells what the earlier points did. Point
            // 0 is free to choose; if it has a time and point 1 has none, true != false ends the
            // read.
            if (time_nodes.empty() != !first && i > 0)
                fail(pt.offset_debug(), where + ": " + (first ? "has no <time>, but the points before it have one"
                                                              : "has a <time>, but the points before it have none") +
                                            " (either every point has a time or none)");
            if (time_nodes.empty()) {
                // Points without times are placed one second apart: point 3 gets time 3.
                fix.time = static_cast<double>(i);
            } else {
                const pugi::xml_node& tn = time_nodes.front();
                const std::string_view text = trim(tn.child_value());
                const auto t = parse_utc_time(text);
                if (!t)
                    fail(tn.offset_debug(), where + ": <time> \"" + std::string(text) +
                                                "\" is not a date and time such as 2026-05-01T10:00:05Z");
                // Equal times pass; only a step back is refused.
                if (previous && t->since(*previous) < 0)
                    fail(tn.offset_debug(), where + ": the time goes backwards (" + std::string(text) +
                                                " comes before the time of point " + std::to_string(i - 1) + ")");
                if (!first) first = t;
                previous = t;
                fix.time = t->since(*first);
            }
            fixes.push_back(fix);
        }
        return fixes;
    }

private:
    double coordinate(const pugi::xml_node& pt, const char* name, double limit, const std::string& where) const {
        const pugi::xml_attribute a = pt.attribute(name);
        if (!a) fail(pt.offset_debug(), where + ": the \"" + name + "\" attribute is missing");
        const auto v = parse_number(a.value());
        if (!v) fail(pt.offset_debug(), where + ": \"" + name + "\" is not a number: \"" + a.value() + "\"");
        // The limits themselves are allowed. limit also picks the word in the message, so 90 has
        // to stay the latitude's.
        if (*v < -limit || *v > limit) {
            std::ostringstream msg;
            msg << where << ": " << (limit == 90 ? "latitude " : "longitude ") << a.value()
                << " is out of range (" << -limit << " to " << limit << ")";
            fail(pt.offset_debug(), msg.str());
        }
        return *v;
    }

    // `offset` is a byte offset into the text (negative: no place to name).
    [[noreturn]] void fail(std::ptrdiff_t offset, const std::string& what) const {
        std::string where = label_;
        if (offset >= 0) {
            const auto end = text_.begin() + std::min<std::ptrdiff_t>(offset, static_cast<std::ptrdiff_t>(text_.size()));
            where += ":" + std::to_string(1 + std::count(text_.begin(), end, '\n'));
        }
        throw GpxError(where + ": " + what);
    }

    std::string_view text_;
    const std::string& label_;
};

}  // namespace

// Reads from left to right with p as the cursor, checking each field before the next. Date and
// time have to be complete to the second, while the fraction and the zone may be missing.
std::optional<UtcTime> parse_utc_time(std::string_view s) {
    std::size_t p = 0;
    const int year = digits(s, p, 4);
    if (year < 0 || !expect(s, p, '-')) return std::nullopt;
    const int month = digits(s, p, 2);
    if (month < 1 || month > 12 || !expect(s, p, '-')) return std::nullopt;
    const int day = digits(s, p, 2);
    if (day < 1 || day > days_in_month(year, month) || !expect(s, p, 'T')) return std::nullopt;
    const int hour = digits(s, p, 2);
    if (hour < 0 || hour > 23 || !expect(s, p, ':')) return std::nullopt;
    const int minute = digits(s, p, 2);
    if (minute < 0 || minute > 59 || !expect(s, p, ':')) return std::nullopt;
    const int second = digits(s, p, 2);
    // A leap second written as 60 is refused.
    if (second < 0 || second > 59) return std::nullopt;
    UtcTime t;
    if (p < s.size() && s[p] == '.') {
        const std::size_t start = p++;
        while (p < s.size() && s[p] >= '0' && s[p] <= '9') ++p;
        // A point needs a digit after it: 05.Z fails, while 05.5Z gives a fraction of 0.5.
        if (p == start + 1) return std::nullopt;
        const std::string digits_text = "0" + std::string(s.substr(start, p - start));
        std::from_chars(digits_text.data(), digits_text.data() + digits_text.size(), t.fraction);
        if (t.fraction >= 1) t.fraction = std::nextafter(1.0, 0.0);  // .9999999999999999999 rounds up
    }
    // A time without a zone is taken as UTC.
    std::int64_t offset = 0;
    if (p < s.size() && s[p] == 'Z') {
        ++p;
    } else if (p < s.size() && (s[p] == '+' || s[p] == '-')) {
        const int sign = s[p++] == '+' ? 1 : -1;
        const int oh = digits(s, p, 2);
        if (oh < 0 || oh > 14 || !expect(s, p, ':')) return std::nullopt;
        const int om = digits(s, p, 2);
        if (om < 0 || om > 59) return std::nullopt;
        // 12:00:00+02:00 has an offset of 7200 and becomes 10:00:00Z, as the offset is subtracted
        // below.
        offset = sign * (oh * 3600 + om * 60);
    }
    // Text left over, even a space, makes the time invalid; read() trims it beforehand.
    if (p != s.size()) return std::nullopt;
    t.seconds = days_from_civil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second - offset;
    return t;
}

std::vector<TrackFix> read_gpx_text(std::string_view text, const std::string& label) {
    return GpxReader(text, label).read();
}

std::vector<TrackFix> read_gpx_file(const std::filesystem::path& file) {
    std::string text;
    try {
        text = read_input_file(file, kMaxGpxFileBytes, "GPX file");
    } catch (const InputFileError& e) {
        // Rethrown so that callers meet one exception type, whether the file or its content is at
        // fault.
        throw GpxError(e.what());
    }
    return read_gpx_text(text, file.string());
}

}  // namespace lbar::sim

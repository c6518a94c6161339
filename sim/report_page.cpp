/*
 * Turns a finished run's report.json and events.jsonl into one HTML page with an inline SVG map
 * and photos embedded as base64. The events give the walk, headings, stop, scene list and host
 * messages, while the report gives the places, photos, errors and totals. Positions become offsets
 * from the map's origin, with x east and z north, and z is negated wherever it is drawn because
 * SVG y grows downwards. The view's size must be settled before drawing, since line widths and
 * marker sizes are computed from it. Text helpers turn absent JSON fields into empty strings or
 * zeros, so a sparse report still yields a page.
 */
#include "sim/report_page.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <limits>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "geo/lbar_global_settings.h"
#include "platform/file_replace.h"
#include "platform/json.h"
#include "platform/number_text.h"
#include "sim/geography.h"
#include "sim/scenario.h"

namespace lbar::sim {

namespace fs = std::filesystem;

namespace {

// The map's size on the page, in CSS pixels; the page's tests find the path by it.
constexpr int kMapPixels = 800;
// Places farther than this (local-frame units) from the walk are listed, not drawn.
constexpr double kNearWalk = 1000;
// The page's legend calls the walk red in words, so a new colour here needs a new word there.
constexpr const char* kPathColour = "#e6194b";

// The error_code overload keeps a failing file check from throwing a filesystem error: a missing
// file or a folder at that path ends in ScenarioError like the other input problems. Binary mode
// leaves the bytes unchanged.
std::string read_text(const fs::path& file) {
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) throw ScenarioError(file.string() + ": missing (run `lbar run --out` first)");
    std::ifstream in(file, std::ios::binary);
    if (!in) throw ScenarioError(file.string() + ": cannot be read");
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Escapes text for element content and double-quoted attributes. Apostrophes pass through, so the
// result must not go into a single-quoted attribute. One pass over the input means an ampersand it
// inserts is not escaped again.
std::string esc(std::string_view s) {
    std::string out;
    for (char c : s) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default: out += c;
        }
    }
    return out;
}

// Rounds to two decimals, so 3.14159 is written as 3.14; this applies to coordinates, widths and
// times alike.
std::string num(double v) { return number_text(std::round(v * 100.0) / 100.0); }

// Missing and null both give an empty string, which callers use to mean absent. Strings come back
// without JSON quotes, other values as their JSON text. Nothing is escaped here, so free text
// still needs esc.
std::string text_of(const Value* v) {
    if (!v || v->is_null()) return "";
    if (v->is_string()) return v->as_string();
    return to_json(*v);
}

// A number stored as a string is not converted; it gives the fallback.
double number_of(const Value* v, double fallback = 0) { return v && v->is_number() ? v->as_double() : fallback; }

// Accepts only an array of exactly two numbers. The meaning of the pair is the caller's: (x, z)
// for places and the origin, while the start's first number goes to the scale factor.
std::optional<std::array<double, 2>> pair_of(const Value* v) {
    if (!v || !v->is_array() || v->as_array().size() != 2 || !v->as_array()[0].is_number() ||
        !v->as_array()[1].is_number())
        return std::nullopt;
    return std::array<double, 2>{v->as_array()[0].as_double(), v->as_array()[1].as_double()};
}

// Packs three bytes into 24 bits and emits four 6-bit characters, padding a short last group with
// equals signs. The single byte 0x4D becomes n = 0x4D0000, whose sextets 19 and 16 give TQ==.
std::string base64(const std::vector<char>& bytes) {
    static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    // Rounds up to whole groups: 4 bytes give (4 + 2) / 3 * 4 = 8 characters.
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        // The cast to unsigned char matters where char is signed: a byte of 0x80 or more would
        // otherwise sign-extend, and in the second or third place overwrite the bits of the bytes
        // before it.
        std::uint32_t n = static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i])) << 16;
        if (i + 1 < bytes.size()) n |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i + 1])) << 8;
        if (i + 2 < bytes.size()) n |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i + 2]));
        out += kAlphabet[(n >> 18) & 63];
        out += kAlphabet[(n >> 12) & 63];
        out += i + 1 < bytes.size() ? kAlphabet[(n >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? kAlphabet[n & 63] : '=';
    }
    return out;
}

struct Fix {
    double time;
    double x;  // local east
    double z;  // local north
};

// An attitude placed at the latest fix before it; yaw is in degrees from north towards east.
struct Heading {
    double time;
    double x, z;
    double yaw;
    std::string source;
};

// An axis-aligned box that starts inside out, at plus and minus infinity, so the first add sets
// all four sides. The initialisers of min_z and max_z read min_x and max_x, so the declaration
// order matters.
struct Bounds {
    double min_x = std::numeric_limits<double>::infinity(), min_z = min_x;
    double max_x = -std::numeric_limits<double>::infinity(), max_z = max_x;
    bool empty() const { return min_x > max_x; }
    // Grows the box to hold a circle of radius r: add(10, 20, 5) on an empty box gives x 5 to 15
    // and z 15 to 25.
    void add(double x, double z, double r = 0) {
        min_x = std::min(min_x, x - r);
        max_x = std::max(max_x, x + r);
        min_z = std::min(min_z, z - r);
        max_z = std::max(max_z, z + r);
    }
    // Tests against the box widened by margin, edges included, not against the path itself. On an
    // empty box it is false for every finite point, so callers check empty() first.
    bool near(double x, double z, double margin) const {
        return x >= min_x - margin && x <= max_x + margin && z >= min_z - margin && z <= max_z + margin;
    }
};

}  // namespace

fs::path write_report_page(const fs::path& out_dir) {
    const fs::path report_file = out_dir / "report.json";
    const fs::path events_file = out_dir / "events.jsonl";
    Value report;
    try {
        report = parse_json(read_text(report_file));
    } catch (const JsonError& e) {
        throw ScenarioError(report_file.string() + ":" + std::to_string(e.line()) + ": not valid JSON: " + e.what());
    }
    // Valid JSON can still be an array or a bare number, and the lookups by key below need an
    // object.
    if (!report.is_object()) throw ScenarioError(report_file.string() + ": not a run report (no JSON object)");
    std::vector<Value> events;
    {
        std::istringstream in(read_text(events_file));
        std::string line;
        // n counts blank lines too, so the number in an error matches the file. Each event is
        // parsed alone, so the parser's own line number would not tell where in the file it
        // stands.
        for (int n = 1; std::getline(in, line); ++n) {
            if (line.empty()) continue;
            try {
                events.push_back(parse_json(line));
            } catch (const JsonError& e) {
                throw ScenarioError(events_file.string() + ":" + std::to_string(n) + ": not valid JSON: " + e.what());
            }
        }
    }

    const Value* map = report.find("map");
    // Without an origin the offsets are from (0, 0), which leaves plain Web Mercator coordinates.
    const auto origin = pair_of(map ? map->find("origin") : nullptr).value_or(std::array<double, 2>{0, 0});
    auto local = [&](double lat, double lon) {
        const auto m = geo::web_mercator(lat, lon);
        return std::array<double, 2>{m[0] - origin[0], m[1] - origin[1]};
    };

    // The walk, the headings, where the experience stopped.
    std::vector<Fix> fixes;
    std::vector<Heading> headings;
    std::optional<Fix> stop;
    std::vector<std::pair<double, std::string>> scenes;
    std::vector<std::pair<double, std::string>> host_messages;
    // File order matters here: headings and the stop take their position from the last fix read so
    // far.
    for (const auto& ev : events) {
        const std::string type = text_of(ev.find("type"));
        const double time = number_of(ev.find("time"));
        if (type == "input") {
            const std::string kind = text_of(ev.find("kind"));
            if (kind == "fix") {
                const auto p = local(number_of(ev.find("lat")), number_of(ev.find("lon")));
                fixes.push_back({time, p[0], p[1]});
            } else if (kind == "attitude" && ev.find("yaw") && !fixes.empty()) {
                // Attitudes carry no position of their own, so those before the first fix are
                // dropped.
                headings.push_back(
                    {time, fixes.back().x, fixes.back().z, number_of(ev.find("yaw")), text_of(ev.find("source"))});
            }
        } else if (type == "scene") {
            scenes.emplace_back(time, text_of(ev.find("name")));
            // A stop before any fix has no place on the map but stays in scenes, where the stop
            // text looks for it. If the scene comes up again, the later one replaces the earlier.
            if (text_of(ev.find("name")) == "StopLBARScene" && !fixes.empty()) stop = Fix{time, fixes.back().x, fixes.back().z};
        } else if (type == "host") {
            host_messages.emplace_back(time, text_of(ev.find("message")));
        }
    }

    // The view: the walk and the places near it, square like the map's box.
    Bounds walk;
    for (const auto& f : fixes) walk.add(f.x, f.z);
    const Value* places = map ? map->find("places") : nullptr;
    // Target and viewing point are optional independently of each other; a zero radius or range
    // means that no circle is drawn.
    struct Place {
        std::string id, kind;
        std::optional<std::array<double, 2>> target, viewing;
        double radius = 0, range = 0;
        bool restricted = false;
    };
    std::vector<Place> drawn, far;
    if (places && places->is_array()) {
        for (const auto& p : places->as_array()) {
            Place pl;
            pl.id = text_of(p.find("id"));
            pl.kind = text_of(p.find("kind"));
            pl.target = pair_of(p.find("position"));
            pl.viewing = pair_of(p.find("viewing_position"));
            pl.radius = number_of(p.find("radius"));
            pl.range = number_of(p.find("in_range_on"));
            pl.restricted = p.find("restricted") && p.find("restricted")->is_bool() && p.find("restricted")->as_bool();
            // With no walk to measure from, every place counts as near. Otherwise one near point
            // is enough, and a viewing point may lie farther out by its radius: with radius 300 it
            // passes up to 1300 units from the walk's box. A place with neither point is then
            // listed as far.
            const bool near = walk.empty() || (pl.target && walk.near((*pl.target)[0], (*pl.target)[1], kNearWalk)) ||
                              (pl.viewing && walk.near((*pl.viewing)[0], (*pl.viewing)[1], kNearWalk + pl.radius));
            (near ? drawn : far).push_back(std::move(pl));
        }
    }
    // A copy, because walk must keep its size: the distance tests below still measure from it
    // while view grows.
    Bounds view = walk;
    // Only the parts near the walk widen the view: a record may hold a far point.
    for (const auto& p : drawn) {
        // A place may be drawn for only one of its points, so each is tested again. Letting in a
        // target 50000 units off would make a pixel nearly 69 units wide and shrink the walk to a
        // dot.
        if (p.target && (walk.empty() || walk.near((*p.target)[0], (*p.target)[1], kNearWalk)))
            view.add((*p.target)[0], (*p.target)[1], p.range);
        if (p.viewing && (walk.empty() || walk.near((*p.viewing)[0], (*p.viewing)[1], kNearWalk + p.radius)))
            view.add((*p.viewing)[0], (*p.viewing)[1], p.radius);
    }
    // With neither fixes nor positions the box is still infinite, and its centre would be NaN.
    if (view.empty()) view.add(0, 0);
    // The longer side sets the square, with a tenth added: a walk 100 by 40 units gives a span of
    // 110. The minimum of 20 keeps a single fix from giving a zero span, which the logarithm and
    // the scale below could not use.
    const double span = std::max({view.max_x - view.min_x, view.max_z - view.min_z, 20.0}) * 1.1;
    const double cx = (view.min_x + view.max_x) / 2, cz = (view.min_z + view.max_z) / 2;
    const double vx = cx - span / 2, vy = -cz - span / 2;  // SVG y runs south
    // Multiplying by this gives sizes fixed on screen: at a span of 1100 it is 1.375, so a 4 pixel
    // line is 5.5 units wide.
    const double unit = span / kMapPixels;                   // local units per pixel

    // SVG paints in document order, so the grid lies at the bottom, then places, headings, the
    // walk, and the stop on top.
    std::ostringstream svg;
    svg << "<svg id=\"map\" width=\"" << kMapPixels << "\" height=\"" << kMapPixels
        << "\" viewBox=\"" << num(vx) << ' ' << num(vy) << ' ' << num(span) << ' ' << num(span) << "\">\n";
    svg << "<rect x=\"" << num(vx) << "\" y=\"" << num(vy) << "\" width=\"" << num(span) << "\" height=\"" << num(span)
        << "\" fill=\"#f4f4ef\"/>\n";
    // A grid line every round number of units.
    double step = std::pow(10.0, std::floor(std::log10(span / 4)));
    // The step is the power of ten at or below a quarter of the span, which keeps it to roughly 4
    // to 40 lines each way: a span of 1100 gives 275, hence 100.
    svg << "<g stroke=\"#dcdcd4\" stroke-width=\"" << num(unit) << "\">\n";
    // Starts at the first multiple of step inside the view, so lines fall on round coordinates: vx
    // = -130 with step 100 starts at -100.
    for (double gx = std::ceil(vx / step) * step; gx < vx + span; gx += step)
        svg << "<line x1=\"" << num(gx) << "\" y1=\"" << num(vy) << "\" x2=\"" << num(gx) << "\" y2=\""
            << num(vy + span) << "\"/>\n";
    for (double gy = std::ceil(vy / step) * step; gy < vy + span; gy += step)
        svg << "<line x1=\"" << num(vx) << "\" y1=\"" << num(gy) << "\" x2=\"" << num(vx + span) << "\" y2=\""
            << num(gy) << "\"/>\n";
    svg << "</g>\n";
    for (const auto& p : drawn) {
        const char* colour = p.kind == "quest_marker" ? "#3c78d8" : "#2e9e44";
        // The outline is solid only for a restricted place; dashes tell the reader that the area
        // is not enforced.
        if (p.viewing && p.radius > 0)
            svg << "<circle class=\"viewing-area\" data-id=\"" << esc(p.id) << "\" cx=\"" << num((*p.viewing)[0])
                << "\" cy=\"" << num(-(*p.viewing)[1]) << "\" r=\"" << num(p.radius) << "\" fill=\"" << colour
                << "\" fill-opacity=\"0.12\" stroke=\"" << colour << "\" stroke-width=\"" << num(2 * unit)
                << "\"" << (p.restricted ? "" : " stroke-dasharray=\"" + num(8 * unit) + "\"") << "/>\n";
        if (p.target && p.range > 0)
            svg << "<circle class=\"in-range-area\" data-id=\"" << esc(p.id) << "\" cx=\"" << num((*p.target)[0])
                << "\" cy=\"" << num(-(*p.target)[1]) << "\" r=\"" << num(p.range) << "\" fill=\"" << colour
                << "\" fill-opacity=\"0.12\" stroke=\"" << colour << "\" stroke-width=\"" << num(2 * unit) << "\"/>\n";
        if (p.viewing)
            svg << "<circle class=\"viewing-point\" data-id=\"" << esc(p.id) << "\" cx=\"" << num((*p.viewing)[0])
                << "\" cy=\"" << num(-(*p.viewing)[1]) << "\" r=\"" << num(4 * unit) << "\" fill=\"none\" stroke=\""
                << colour << "\" stroke-width=\"" << num(2 * unit) << "\"/>\n";
        if (p.target) {
            const double s = 6 * unit;
            svg << "<rect class=\"target\" data-id=\"" << esc(p.id) << "\" x=\"" << num((*p.target)[0] - s / 2)
                << "\" y=\"" << num(-(*p.target)[1] - s / 2) << "\" width=\"" << num(s) << "\" height=\"" << num(s)
                << "\" fill=\"" << colour << "\"><title>" << esc(p.id) << "</title></rect>\n";
            svg << "<text x=\"" << num((*p.target)[0] + s) << "\" y=\"" << num(-(*p.target)[1] - s)
                << "\" font-size=\"" << num(12 * unit) << "\" fill=\"#333\">" << esc(p.id) << "</text>\n";
        }
    }
    for (const auto& h : headings) {
        // Yaw 0 points up the page and yaw 90 to the right, hence sine for x and a subtracted
        // cosine for y.
        const double rad = h.yaw * 3.141592653589793 / 180.0;
        const double len = 40 * unit;
        svg << "<line class=\"heading\" x1=\"" << num(h.x) << "\" y1=\"" << num(-h.z) << "\" x2=\""
            << num(h.x + len * std::sin(rad)) << "\" y2=\"" << num(-h.z - len * std::cos(rad))
            << "\" stroke=\"#ff9900\" stroke-width=\"" << num(3 * unit) << "\"><title>" << esc(h.source) << " at "
            << num(h.time) << " s: yaw " << num(h.yaw) << "</title></line>\n";
    }
    if (!fixes.empty()) {
        svg << "<polyline id=\"walk\" class=\"path\" fill=\"none\" stroke=\"" << kPathColour << "\" stroke-width=\""
            << num(4 * unit) << "\" stroke-linejoin=\"round\" stroke-linecap=\"round\" points=\"";
        for (std::size_t i = 0; i < fixes.size(); ++i)
            svg << (i ? " " : "") << num(fixes[i].x) << ',' << num(-fixes[i].z);
        svg << "\"/>\n";
    }
    if (stop)
        svg << "<circle class=\"stop\" cx=\"" << num(stop->x) << "\" cy=\"" << num(-stop->z) << "\" r=\"" << num(7 * unit)
            << "\" fill=\"#000\"><title>stopped at " << num(stop->time) << " s</title></circle>\n";
    svg << "</svg>\n";

    // Why it stopped.
    std::string stop_text = "The run did not reach the stop screen.";
    // The scene list is searched as well because stop stays unset when no fix came before the stop
    // scene; the text then leaves out the time.
    if (stop || std::find_if(scenes.begin(), scenes.end(), [](const auto& s) { return s.second == "StopLBARScene"; }) !=
                    scenes.end()) {
        // The reason comes from the report, not from the events. Only flags that are really true
        // count, and location wins if both are set.
        const Value* stopped = map ? map->find("stopped") : nullptr;
        const bool by_location = stopped && stopped->find("location") && stopped->find("location")->is_bool() &&
                                 stopped->find("location")->as_bool();
        const bool by_time = stopped && stopped->find("time") && stopped->find("time")->is_bool() &&
                             stopped->find("time")->as_bool();
        stop_text = std::string("The experience stopped") + (stop ? " at " + num(stop->time) + " s" : "") + ": " +
                    (by_location ? "the phone left an object's viewing area."
                     : by_time   ? "the viewing time ran out."
                                 : "the reason was not recorded.");
    }

    std::ostringstream html;
    html << "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>lbar run report</title>\n"
         << "<style>\nbody{margin:0;font:14px sans-serif;color:#222}\n#map{display:block}\n"
         << "main{padding:0 16px 16px}\ntable{border-collapse:collapse}\n"
         << "td,th{border:1px solid #ccc;padding:2px 6px;text-align:left;vertical-align:top}\n"
         << "figure{display:inline-block;margin:8px}\nfigure img{max-width:240px;border:1px solid #999}\n"
         << "</style>\n</head>\n<body>\n";
    // The map comes before the main block, and the style removes the body margin, so the map
    // starts at the page's top left corner.
    html << svg.str();
    html << "<main>\n<h1>Run report</h1>\n<p>" << num(number_of(report.find("time"))) << " s simulated, "
         << text_of(report.find("frames")) << " frames, ended in scene &quot;" << esc(text_of(report.find("scene")))
         << "&quot;.</p>\n";
    html << "<h2>Map</h2>\n<p>Local frame units (raw Web Mercator, which the module shows as metres), east to the "
            "right, north up; the grid is every "
         << num(step) << " units. The walk has " << fixes.size() << " fixes (red); objects (green) and quest markers "
         << "(blue) with their target points (squares), viewing points and viewing areas (dashed: not enforced); "
            "headings at look and aim (orange); where it stopped (black).";
    // A scale factor of 2 gives 500 mm for a unit. The factor is printed with four decimals, since
    // num would cut it to two; without a start the sentence is left out.
    if (const auto start = pair_of(map ? map->find("start") : nullptr))
        html << " Here one unit is " << num(1000.0 / mercator_scale_factor((*start)[0]) ) << " mm on the ground"
             << " (scale factor " << number_text(std::round(mercator_scale_factor((*start)[0]) * 1e4) / 1e4) << ").";
    html << "</p>\n<p id=\"stop\">" << esc(stop_text) << "</p>\n";
    if (!far.empty()) {
        html << "<p>Not on the map (more than " << num(kNearWalk) << " units from the walk): ";
        for (std::size_t i = 0; i < far.size(); ++i) html << (i ? ", " : "") << esc(far[i].id);
        html << ".</p>\n";
    }
    html << "<h2>Scenes</h2>\n<table id=\"scenes\">\n<tr><th>time (s)</th><th>scene</th></tr>\n";
    for (const auto& [t, name] : scenes) html << "<tr><td>" << num(t) << "</td><td>" << esc(name) << "</td></tr>\n";
    html << "</table>\n<h2>Photos</h2>\n<div id=\"photos\">\n";
    if (const Value* photos = report.find("photos"); photos && photos->is_array()) {
        for (const auto& p : photos->as_array()) {
            html << "<figure>";
            std::error_code ec;
            // The path is used as the report gives it, so a relative one is resolved against the
            // working folder, not out_dir. If no file is found, the photo keeps its caption and
            // shows a note in place of the picture.
            const fs::path file = text_of(p.find("path"));
            if (!file.empty() && fs::is_regular_file(file, ec)) {
                std::ifstream in(file, std::ios::binary);
                // The extra parentheses stop this from being parsed as a function declaration. The
                // whole picture is held in memory and adds about a third more than its size to the
                // page.
                const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
                html << "<img alt=\"" << esc(text_of(p.find("file"))) << "\" src=\"data:image/png;base64,"
                     << base64(bytes) << "\">";
            } else {
                html << "<p>(the file is no longer there)</p>";
            }
            html << "<figcaption>" << esc(text_of(p.find("file"))) << " at " << num(number_of(p.find("time")))
                 << " s";
            // A photo without a caption or rating, or with null for them, gets no line for it.
            if (const auto caption = text_of(p.find("caption")); !caption.empty())
                html << "<br>" << esc(caption);
            if (const auto rating = text_of(p.find("rating")); !rating.empty())
                html << "<br>rating " << esc(rating) << " / 10";
            html << "</figcaption></figure>\n";
        }
    }
    html << "</div>\n<h2>Host messages</h2>\n<table id=\"host-messages\">\n<tr><th>time (s)</th><th>message</th></tr>\n";
    for (const auto& [t, m] : host_messages) html << "<tr><td>" << num(t) << "</td><td>" << esc(m) << "</td></tr>\n";
    html << "</table>\n<h2>Errors</h2>\n<table id=\"errors\">\n"
         << "<tr><th>kind</th><th>count</th><th>first (s)</th><th>text</th></tr>\n";
    if (const Value* errors = report.find("errors"); errors && errors->is_array())
        for (const auto& e : errors->as_array())
            html << "<tr><td>" << esc(text_of(e.find("kind"))) << "</td><td>" << text_of(e.find("count"))
                 << "</td><td>" << num(number_of(e.find("time"))) << "</td><td>" << esc(text_of(e.find("text")))
                 << "</td></tr>\n";
    html << "</table>\n</main>\n</body>\n</html>\n";

    // Up to here the page exists only in memory, so an exception above leaves an earlier
    // report.html untouched.
    const fs::path file = out_dir / "report.html";
    // A failed write names the system's reason and keeps the old page.
    replace_file(file, html.str(), Durability::Atomic);  // made again from report.json at will
    return file;
}

}  // namespace lbar::sim

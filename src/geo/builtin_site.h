#pragma once
// The site that the built-in content is authored for: the demo coordinate and the
// target and viewing points of the fifteen built-in tour objects.
#include <array>

namespace lbar::geo {

struct GeoPoint {
    double lat = 0.0;
    double lon = 0.0;
};

// The built-in demo coordinate: default demo start and default mock position.
GeoPoint demo_coordinate();

struct SiteObjectPoints {
    const char* uid;
    GeoPoint target;
    GeoPoint viewing;
};

// In the order of the built-in default rows (ComparisonChart1 ... InfernoCraterImage1).
const std::array<SiteObjectPoints, 15>& builtin_object_points();

// The twelve records of the built-in quest configuration, in their order.
struct BuiltinQuestPoint {
    const char* id;
    GeoPoint point;
};
const std::array<BuiltinQuestPoint, 12>& builtin_quest_points();

}  // namespace lbar::geo

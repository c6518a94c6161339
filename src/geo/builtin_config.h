#pragma once
// The configuration the build carries: default parameters of the fifteen tour objects,
// which AR scene shows which object, and the default quest configuration.
#include <array>
#include <string>

#include "geo/builtin_site.h"
#include "platform/value.h"

namespace lbar::geo {

// One default-parameter row. The columns are those of the stored JSON; the older
// "minnimumDistanceChange" is kept because the rows carry it, though no record reads it.
struct BuiltinDefaultRow {
    const char* uid;
    GeoPoint target;
    GeoPoint viewing;
    float coordinateY;
    float initialRotationY;
    float scaleX;
    float scaleY;
    float scaleZ;
    float minnimumDistanceChange;
    bool viewingLocationsRestrictionEnabled;
    bool viewingTimeRestrictionEnabled;
    float viewingLocationRadius;
    float viewingTimeSeconds;
};

// In the order they are written (ComparisonChart1 ... InfernoCraterImage1).
const std::array<BuiltinDefaultRow, 15>& builtin_default_rows();

// The row as an object-parameter JSON object, keys in the stored order.
Value builtin_default_row_value(const BuiltinDefaultRow& row);
std::string builtin_default_row_json(const BuiltinDefaultRow& row);

struct SceneObjectMapping {
    const char* scene;
    const char* uid;
};

// AR scene name -> uid of the object it shows, in the order they are written.
const std::array<SceneObjectMapping, 15>& builtin_scene_object_mapping();

// The quest configuration held before the resource is loaded: twelve "st-marker"
// records keyed by id, headings as plain strings.
std::string builtin_default_quest_config();

}  // namespace lbar::geo

// Built-in site: Parc du Champ de Mars, Paris. All coordinates are WGS 84 degrees.
#include "geo/builtin_site.h"

namespace lbar::geo {

namespace {

// Head of the lawns on the park's long axis, facing the tower: where the walk starts.
constexpr GeoPoint kDemoCoordinate{48.857643, 2.295668};

// Shared points: rows that show the same object from one place, or one object from two
// places, must use the very same coordinates, so they are named once here.
constexpr GeoPoint kEruptionDepositsTarget{48.857274, 2.297797};
constexpr GeoPoint kEruptionDepositsViewing{48.857267, 2.297710};
constexpr GeoPoint kSouthernCraterTarget{48.855696, 2.300038};
constexpr GeoPoint kLakeOverlayTarget{48.854294, 2.299476};

// A viewing point of (0, 0) means "no viewing point": demo mode then anchors on the target.
constexpr GeoPoint kNoViewingPoint{0.0, 0.0};

constexpr GeoPoint kWhiteTerrace{48.856509, 2.297421};
constexpr GeoPoint kPinkTerrace{48.854617, 2.300341};
constexpr GeoPoint kOldLakeEdge{48.853608, 2.301899};

// Own viewing points stand a few metres from their target, well inside the viewing radius
// (radii are Web Mercator units, about 1.52 of them to a ground metre at this latitude).
constexpr std::array<SiteObjectPoints, 15> kObjectPoints{{
    {"ComparisonChart1", {48.857262, 2.295673}, {48.857319, 2.295663}},
    {"EruptionDeposits1", kEruptionDepositsTarget, kEruptionDepositsViewing},
    {"TrinityTerraceEruption1", kEruptionDepositsTarget, kEruptionDepositsViewing},
    {"TaruvaleGeyser1", {48.855775, 2.297092}, {48.855890, 2.297110}},
    {"InfernoCraterVideo1", {48.855752, 2.298589}, kNoViewingPoint},
    {"SouthernCrater1", kSouthernCraterTarget, {48.855696, 2.299980}},
    {"SouthernCrater2", kSouthernCraterTarget, {48.855658, 2.300038}},
    {"LakeOverlay1", kLakeOverlayTarget, {48.854351, 2.299466}},
    {"LakeOverlay2", kLakeOverlayTarget, {48.854288, 2.299563}},
    {"Stomatalites1", {48.854558, 2.301211}, {48.854596, 2.301210}},
    {"SoilLayers1", {48.853604, 2.301126}, {48.853718, 2.301125}},
    {"WhiteTerrace1", kWhiteTerrace, kWhiteTerrace},
    {"PinkTerrace1", kPinkTerrace, kPinkTerrace},
    {"OldLakeEdge1", kOldLakeEdge, kOldLakeEdge},
    {"InfernoCraterImage1", {48.857716, 2.297309}, {48.857653, 2.297309}},
}};

constexpr std::array<BuiltinQuestPoint, 12> kQuestPoints{{
    {"ghost3", {48.855967, 2.297186}},
    {"VideoAR_game", {48.855816, 2.298685}},
    {"rock_2_game", {48.854356, 2.299186}},
    {"ghost4", {48.856231, 2.298921}},
    {"ghost2", {48.856471, 2.296407}},
    {"Marker1_game", {48.857393, 2.296444}},
    {"ghost8", {48.854213, 2.302036}},
    {"ghost7", {48.854012, 2.300204}},
    {"ghost1", {48.857807, 2.296487}},
    {"Moon_game", {48.853670, 2.301608}},
    {"ghost5", {48.855021, 2.298646}},
    {"ghost6", {48.855222, 2.300478}},
}};

}  // namespace

GeoPoint demo_coordinate() { return kDemoCoordinate; }

const std::array<SiteObjectPoints, 15>& builtin_object_points() { return kObjectPoints; }

const std::array<BuiltinQuestPoint, 12>& builtin_quest_points() { return kQuestPoints; }

}  // namespace lbar::geo

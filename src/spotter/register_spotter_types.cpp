/*
 * Describes the spotter components to the type registry: which members it can reach as fields,
 * which values are worked out by a lambda, and which methods can be called as operations. Plain
 * fields are bound by member pointer, while poses and raw pointers go through computed entries
 * that turn them into a Value. The entry names are separate strings, so renaming a C++ member does
 * not rename its entry.
 */
#include "spotter/register_spotter_types.h"

#include "platform/value_codec.h"
#include "spotter/image_tracking.h"
#include "spotter/location_marker_manager.h"
#include "spotter/spotter_game_system.h"
#include "spotter/tap_to_place.h"

namespace lbar::spotter {

namespace {

// Writes a pose as an object value with a position and a rotation, each encoded by the codec of
// its own type. Both tap-to-place components use it for their placementPose, which is registered
// as computed and not as a plain field.
Value pose_value(const ArPose& p) {
    Value v = Value::object();
    v.set("position", FieldCodec<Vec3>::write(p.position));
    v.set("rotation", FieldCodec<Quat>::write(p.rotation));
    return v;
}

}  // namespace

void register_spotter_types(TypeRegistry& types) {
    // placingText and activityComplete have no member behind them: the lambdas ask the getters,
    // which derive the answer from the current record and the placed list. There is thus no stored
    // copy that could fall out of step with the game.
    types.add<SpotterGameSystem>("SpotterGameSystem")
        .field("TAG", &SpotterGameSystem::TAG)
        .field("takePhotoExtinction", &SpotterGameSystem::takePhotoExtinction)
        .field("currentActivationPop", &SpotterGameSystem::currentActivationPop)
        .field("arsession", &SpotterGameSystem::arsession)
        .field("CurrentTrackedMarker", &SpotterGameSystem::CurrentTrackedMarker)
        .field("PlacedPrefabList", &SpotterGameSystem::PlacedPrefabList)
        .field("NoMarkerHint", &SpotterGameSystem::NoMarkerHint)
        .field("FunFactUI", &SpotterGameSystem::FunFactUI)
        .field("FunFactTitle", &SpotterGameSystem::FunFactTitle)
        .field("FunFactText", &SpotterGameSystem::FunFactText)
        .computed("placingText", [](const SpotterGameSystem& s) { return Value(s.GetPlacingText()); })
        .computed("activityComplete", [](const SpotterGameSystem& s) { return Value(s.ActivityComplete()); })
        .op("ShowFunFact", &SpotterGameSystem::ShowFunFact)
        .op("HideFunFact", &SpotterGameSystem::HideFunFact)
        .op("ContinueToNextMarker", &SpotterGameSystem::ContinueToNextMarker)
        .op("DestroyPlacedObjects", &SpotterGameSystem::DestroyPlacedObjects)
        .op("UpdateMarkerVariables", &SpotterGameSystem::UpdateMarkerVariables);

    // particleSystem and audioSource are raw pointers that Init() looks up on the object, so the
    // entries give just a boolean: true when the component was found. MakePop is the one operation
    // here; it replays the effects without touching MarkerActivated.
    types.add<LocationMarkerManager>("LocationMarkerManager")
        .field("TAG", &LocationMarkerManager::TAG)
        .field("ActivationMarkerName", &LocationMarkerManager::ActivationMarkerName)
        .field("AttachToMarker", &LocationMarkerManager::AttachToMarker)
        .field("ClearWhenTrackingLost", &LocationMarkerManager::ClearWhenTrackingLost)
        .field("CharacterName", &LocationMarkerManager::CharacterName)
        .field("PlaceableObject", &LocationMarkerManager::PlaceableObject)
        .field("MaxSpawnable", &LocationMarkerManager::MaxSpawnable)
        .field("PlacementInstruction", &LocationMarkerManager::PlacementInstruction)
        .field("PhotoSubject", &LocationMarkerManager::PhotoSubject)
        .field("PhotoTitle", &LocationMarkerManager::PhotoTitle)
        .field("PhotoText", &LocationMarkerManager::PhotoText)
        .field("FunFactTitle", &LocationMarkerManager::FunFactTitle)
        .field("FunFact", &LocationMarkerManager::FunFact)
        .field("MarkerActivated", &LocationMarkerManager::MarkerActivated)
        .field("activationPop", &LocationMarkerManager::activationPop)
        .computed("particleSystem", [](const LocationMarkerManager& m) { return Value(m.particleSystem != nullptr); })
        .computed("audioSource", [](const LocationMarkerManager& m) { return Value(m.audioSource != nullptr); })
        .field("InFrontOfCameraGameObject", &LocationMarkerManager::InFrontOfCameraGameObject)
        .op("MakePop", &LocationMarkerManager::MakePop);

    // The private missing_template_ is left out, so it cannot be reached through the registry.
    types.add<ImageTracking>("ImageTracking")
        .field("debugText", &ImageTracking::debugText)
        .field("TrackingTimout", &ImageTracking::TrackingTimout)
        .field("TrackingTimoutTimer", &ImageTracking::TrackingTimoutTimer)
        .field("trackedMarkerName", &ImageTracking::trackedMarkerName)
        .field("trackedImageManager", &ImageTracking::trackedImageManager);

    // camera_missing_ is private bookkeeping for the log and is not registered.
    types.add<ARTapToPlaceObject>("ARTapToPlaceObject")
        .field("PlacementIndicator", &ARTapToPlaceObject::PlacementIndicator)
        .field("PlacingText", &ARTapToPlaceObject::PlacingText)
        .field("takePhotoExtinction", &ARTapToPlaceObject::takePhotoExtinction)
        .field("rayManager", &ARTapToPlaceObject::rayManager)
        .computed("placementPose", [](const ARTapToPlaceObject& t) { return pose_value(t.placementPose); })
        .field("placementPoseIsValid", &ARTapToPlaceObject::placementPoseIsValid);

    // Several names differ from the type above in their first letter alone, such as
    // placementIndicator here and PlacementIndicator there, so entries cannot be copied between
    // the two without checking the case.
    types.add<ARTapToPlaceOG>("ARTapToPlaceOG")
        .field("objectToPlace", &ARTapToPlaceOG::objectToPlace)
        .field("placementIndicator", &ARTapToPlaceOG::placementIndicator)
        .field("gameStartCanvas", &ARTapToPlaceOG::gameStartCanvas)
        .field("rayManager", &ARTapToPlaceOG::rayManager)
        .field("hideShowCanvas", &ARTapToPlaceOG::hideShowCanvas)
        .computed("placementPose", [](const ARTapToPlaceOG& t) { return pose_value(t.placementPose); })
        .field("placementPoseIsValid", &ARTapToPlaceOG::placementPoseIsValid)
        .field("UIText", &ARTapToPlaceOG::UIText)
        .field("objectPlaced", &ARTapToPlaceOG::objectPlaced)
        .field("surfaceFound", &ARTapToPlaceOG::surfaceFound)
        .field("gameStarted", &ARTapToPlaceOG::gameStarted)
        .field("aREnabled", &ARTapToPlaceOG::aREnabled);
}

}  // namespace lbar::spotter

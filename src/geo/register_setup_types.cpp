/*
 * Registers the two setup panel components, which share one set of widgets, state and operations.
 * That shared set is written once in a template and applied to each type's builder, after which
 * the members particular to that type are added. The common base itself is not registered, so a
 * member added to it becomes reachable by name on both panels through a single entry in the
 * template.
 */
#include "geo/register_setup_types.h"

#include "geo/lbar_debug.h"

namespace lbar::geo {

namespace {

// The widgets, state and operations both panels share.
template <class T>
void panel_members(TypeBuilder<T>& b) {
    using B = LBARDebugBase;
    // The pointers are to members of the base, which fit both derived panels. updateInterval
    // belongs to the class and not to an object, so no member pointer exists for it and it is read
    // through a function, which gives it no setter here. The cast on UpdateCopyConfig picks the
    // overload that takes a string; without it the name alone would be ambiguous.
    b.field("SetupPanel", &B::SetupPanel)
        .field("ToolbarPanel", &B::ToolbarPanel)
        .field("ValidationStatusText", &B::ValidationStatusText)
        .field("SetupDropdown", &B::SetupDropdown)
        .field("GPSLat", &B::GPSLat)
        .field("GPSLon", &B::GPSLon)
        .field("TargetLat", &B::TargetLat)
        .field("TargetLon", &B::TargetLon)
        .field("CoordinateY", &B::CoordinateY)
        .field("InitialRotationAxisX", &B::InitialRotationAxisX)
        .field("InitialRotationAxisY", &B::InitialRotationAxisY)
        .field("InitialRotationAxisZ", &B::InitialRotationAxisZ)
        .field("ScaleX", &B::ScaleX)
        .field("ScaleY", &B::ScaleY)
        .field("ScaleZ", &B::ScaleZ)
        .field("LockDirectionChange", &B::LockDirectionChange)
        .field("LockDistanceChange", &B::LockDistanceChange)
        .field("ToggleLocation", &B::ToggleLocation)
        .field("ViewingLat", &B::ViewingLat)
        .field("ViewingLon", &B::ViewingLon)
        .field("ViewingRadius", &B::ViewingRadius)
        .field("ToggleTime", &B::ToggleTime)
        .field("ViewingTime", &B::ViewingTime)
        .field("CopyConfig", &B::CopyConfig)
        .field("registeredObjects", &B::registeredObjects)
        .field("dropdownUpdated", &B::dropdownUpdated)
        .field("targetObjectName", &B::targetObjectName)
        .field("targetObject", &B::targetObject)
        .field("targetScript", &B::targetScript)
        .computed("updateInterval", [](const T&) { return Value(B::updateInterval); })
        .op("OpenSetupPanel", &B::OpenSetupPanel)
        .op("Save", &B::Save)
        .op("ResetToDefault", &B::ResetToDefault)
        .op("Close", &B::Close)
        .op("CopyGPSCoordinates", &B::CopyGPSCoordinates)
        .op("CopyGPSCoordinatesLocationRestriction", &B::CopyGPSCoordinatesLocationRestriction)
        .op("UpdateCopyConfig", static_cast<void (B::*)(const std::string&)>(&B::UpdateCopyConfig))
        .op("Return", &B::Return)
        .op("RegisterObject", &B::RegisterObject);
}

}  // namespace

void register_setup_types(TypeRegistry& types) {
    // The builder is held in a named variable because panel_members takes it by non-const
    // reference, and because more fields follow on the same builder.
    auto debug = types.add<LBARDebug>("LBARDebug");
    panel_members(debug);
    debug.field("DemoLat", &LBARDebug::DemoLat).field("DemoLon", &LBARDebug::DemoLon);

    auto demo = types.add<LBARDebugDemo>("LBARDebugDemo");
    panel_members(demo);
    // Only the demo panel has the map and demo object layers, so their toggles stay out of the
    // shared set.
    demo.field("ARMap", &LBARDebugDemo::ARMap)
        .field("LBARDemoObjects", &LBARDebugDemo::LBARDemoObjects)
        .op("ToggleNavLayer", &LBARDebugDemo::ToggleNavLayer)
        .op("ToggleLBARLayer", &LBARDebugDemo::ToggleLBARLayer);
}

}  // namespace lbar::geo

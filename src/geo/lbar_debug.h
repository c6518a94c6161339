#pragma once
// The on-site setup panel: pick a registered geo-anchored object, see the device's
// GPS position, edit the object's parameters, save them under its parameter key and
// watch it move at once. LBARDebug sits on the scene object "SetupManager", to which
// every geo-anchored object sends "RegisterObject"; LBARDebugDemo is the variant for
// demo scenes, with switches for the map layer and the demo objects.
//
// Widgets are references set in the content; a reference left empty is looked up by
// the widget's object name (active objects only) when the panel needs it.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "geo/lbar_object_parameters.h"
#include "platform/component.h"
#include "platform/routine.h"

namespace lbar::geo {

class LBARObjectNew;

// What both panels share: the form, the list of registered objects, the GPS display
// and the operations bound to the form's buttons.
class LBARDebugBase : public Component {
public:
    // ---- widgets
    ObjectRef SetupPanel;            // the form; hidden at start
    ObjectRef ToolbarPanel;          // the toolbar with the button that opens the form
    ObjectRef ValidationStatusText;  // status and error line
    ObjectRef SetupDropdown;         // the registered objects; its option names the target
    ObjectRef GPSLat, GPSLon;        // live device position
    ObjectRef TargetLat, TargetLon;
    ObjectRef CoordinateY;
    ObjectRef InitialRotationAxisX, InitialRotationAxisY, InitialRotationAxisZ;
    ObjectRef ScaleX, ScaleY, ScaleZ;
    ObjectRef LockDirectionChange;  // displayDirectionLockDistance
    ObjectRef LockDistanceChange;   // distanceChangeLockDistance
    ObjectRef ToggleLocation;
    ObjectRef ViewingLat, ViewingLon, ViewingRadius;
    ObjectRef ToggleTime;
    ObjectRef ViewingTime;
    ObjectRef CopyConfig;  // the JSON of the record shown, for copying

    // ---- state
    std::vector<std::string> registeredObjects;  // in registration order
    bool dropdownUpdated = false;                // the dropdown reflects registeredObjects
    std::string targetObjectName;
    ObjectRef targetObject;  // the object last looked up by name (empty: not found)
    ObjectRef targetScript;  // the object whose LBARObjectNew is being edited
    // The registered objects as found when they registered, so that opening and
    // closing the form reach them without a search.
    std::vector<ObjectRef> registeredRefs;
    static constexpr float updateInterval = 0.5f;  // seconds between GPS display updates

    void start() override;

    void OpenSetupPanel(const std::string& targetObjectName);
    void Save();
    void ResetToDefault();
    void Close();
    void CopyGPSCoordinates();
    void CopyGPSCoordinatesLocationRestriction();
    void UpdateCopyConfig(const LBARObjectParameters& initParams);
    // The same from the record's JSON text, as buttons and messages pass it.
    void UpdateCopyConfig(const std::string& initParamsJson);
    void Return();
    void RegisterObject(const std::string& name);

    // The component being edited, if any.
    LBARObjectNew* target_component() const;

protected:
    // The first steps of the start routine, before the GPS display loop.
    virtual void find_panels() = 0;
    // What the form shows of the demo start, between showing it and filling it.
    virtual void show_demo_start() {}

    // The widget of the reference, or of the object of that name when the reference
    // is empty (the reference then keeps what was found). Null when there is none.
    GameObject* widget(ObjectRef& ref, std::string_view name);
    // The same for a widget the operation cannot do without: throws when missing.
    GameObject& required(ObjectRef& ref, std::string_view name);
    void set_status(const std::string& text);
    void set_shown_text(GameObject* o, const std::string& text) const;
    void fill_form(LBARObjectParameters record);
    void refresh_dropdown();

private:
    Routine gps_display();
    // Tells the viewing timers of the registered objects whether the form is open.
    void hold_viewing_times(bool open) const;
    bool form_open();
    std::optional<LBARObjectParameters> read_record(const std::string& key) const;
};

// The controller of the setup panel of the AR scenes.
class LBARDebug : public LBARDebugBase {
public:
    ObjectRef DemoLat, DemoLon;  // demoStartLat, demoStartLon

    void update() override;

protected:
    void find_panels() override;
    void show_demo_start() override;
};

// The demo scenes' panel: the dropdown keeps the options authored in the scene, the
// panels stay as the scene made them, and two layers can be switched.
class LBARDebugDemo : public LBARDebugBase {
public:
    ObjectRef ARMap;            // the navigation map layer
    ObjectRef LBARDemoObjects;  // the demo's geo-anchored objects; hidden at start

    void update() override;

    void ToggleNavLayer();
    void ToggleLBARLayer();

protected:
    void find_panels() override;
};

}  // namespace lbar::geo

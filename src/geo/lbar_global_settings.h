#pragma once
// The module's one process-wide settings object: the geo frame (geographic position
// to the AR scene's local frame), the run modes and tunables, and the device
// position. Class-level state lives for the process; a few fields belong to the
// single instance that GetInstance() creates on first access, which also writes the
// built-in configuration into the settings store.
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/value.h"

namespace lbar {
class Engine;
}

namespace lbar::quest {
class GameNavMarker;  // quest marker record
}

namespace lbar::geo {

// The raw Web Mercator (EPSG:3857) point (x east, y north) of a geographic point,
// without touching any setting; the local frame measures from the truncated one of
// the start coordinate.
std::array<double, 2> web_mercator(double lat, double lng);
// The geographic point (lat, lon) of a raw Web Mercator point.
std::array<double, 2> web_mercator_inverse(double x, double y);

class LBARGlobalSettings {
public:
    // ---- instance fields
    float magneticDeclination = 11.3f;
    bool switchAsynchMode = true;
    std::optional<std::string> nextScene;

    // ---- class-level state (process-wide)
    static std::array<std::int32_t, 2> startCoordinate;  // truncated Web Mercator (x, y)
    static std::array<double, 2> startCoordinateRaw;     // (lat, lon)
    static std::array<double, 2> startCoordinateDemo;    // (lat, lon)
    static bool startCoordinateSet;                      // SetStartCoordinate ran in this process
    static bool debugMode;
    static bool linearMode;
    static std::string lang_code;
    static std::string markersConfig;
    static float inRangeOn;
    static float inRangeOff;
    static float gameMarkersVisibleDistance;
    static bool runInDemoMode;
    static std::map<std::string, std::shared_ptr<quest::GameNavMarker>> gameMarkersData;  // the quest's marker table
    static double demoStartLat, demoStartLon;
    static double jumpToStartLat, jumpToStartLon;
    static double jumpFromStartLat, jumpFromStartLon;
    static bool useMockGPS;
    static double mockGPSLat, mockGPSLon;
    static double lastKnownLat, lastKnownLon;

    // ---- geo frame
    static std::array<double, 2> ConvertCoordinate(double lat, double lng);
    static void SetStartCoordinate(double lat, double lng);
    static void SetStartCoordinateDemo(double lat, double lng);
    static float GetUnityCoordinateXDirect(double lat, double lng);
    static float GetUnityCoordinateZDirect(double lat, double lng);
    static float GetUnityCoordinateXDemo(double lat, double lng);
    static float GetUnityCoordinateZDemo(double lat, double lng);
    static float GetUnityCoordinateX(double lat, double lng);
    static float GetUnityCoordinateZ(double lat, double lng);
    static float GetUnityCoordinateXDirectCameara(double lat, double lng);
    static float GetUnityCoordinateZDirectCamera(double lat, double lng);
    static double GetLatTr(double lat);
    static double GetLonTr(double lng);
    static void setJump(double fromLat, double fromLon, double toLat, double toLon);
    static double DeviceLat();
    static double DeviceLon();
    // Counts the changes of what places content in the local frame (the start
    // coordinate, its raw form and the demo start); placed content compares it to
    // stand where it belongs after a change.
    static std::uint64_t FrameRevision();

    // ---- instance and built-in configuration
    static LBARGlobalSettings& GetInstance();
    // The instance if it exists; never creates it (probes use this).
    static LBARGlobalSettings* PeekInstance();
    static void LoadConfig();
    static void LoadSceneObjectMapping();
    static void loadDefaultGameConfig();
    static void SetARViewingCoordsForDemoMode(const std::string& scene_name);
    static std::string InitParamsKey(const std::string& uid);
    static std::string InitDeafaultParamsKey(const std::string& uid);

    // ---- process
    // The engine whose services (settings store, resources, location provider, log)
    // the settings reach; null detaches.
    static void AttachEngine(Engine* engine);
    static Engine* AttachedEngine();
    // Class-level fields back to their process-start values, no instance: a new process.
    static void ResetProcessState();
    // Every class-level field by name, and "instance": null or its fields.
    static Value Snapshot();

private:
    LBARGlobalSettings() = default;
};

}  // namespace lbar::geo

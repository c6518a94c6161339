#pragma once
// A small spotter scene in a content folder of its own: the AR managers, a camera
// looking down at a floor plane, the game state with its fun-fact panel and photo
// screen, image tracking, tap-to-place and three markers:
//   kiwi: placed by tapping, up to 3 "Bug"s, with a pop sound and effect;
//   tui:  anchored on its image ("Bird"), cleared when tracking is lost, no sound;
//   weta: placed by tapping, one "Bug";
// and an object with the markers' tag but no record.
#include <string>
#include <vector>

#include "platform/ar/ar_components.h"
#include "platform/render/render_components.h"
#include "platform/ui/widgets.h"
#include "spotter/spotter_game_system.h"
#include "support/engine_fixture.h"

namespace lbar::spotter::testing {

using lbar::testing::EngineFixture;
using lbar::testing::TempDir;
using lbar::testing::write_file;

inline const char* const kSpotterScene = R"({"objects": [
  {"name": "AR Session", "components": [{"type": "ARSession"}]},
  {"name": "AR Session Origin", "components": [{"type": "ARTrackedImageManager"}, {"type": "ARRaycastManager"}]},
  {"name": "ARCamera", "tag": "MainCamera", "position": [0, 1.5, 0], "components": [{"type": "Camera"}],
   "children": [{"name": "InFront", "position": [0, 0, 1]}]},
  {"name": "EventSystem", "components": [{"type": "EventSystem"}]},
  {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"name": "PlacingText", "components": [{"type": "Text"}]},
    {"name": "Debug", "components": [{"type": "Text"}]},
    {"name": "PhotoCanvas", "active": false, "children": [
      {"name": "TakePhoto", "components": [
        {"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 0.1], "sizeDelta": [0, 0]}},
        {"type": "Image"}, {"type": "Button"}]}]},
    {"name": "Share", "components": [{"type": "RectTransform"}]},
    {"name": "FunFactButton", "components": [{"type": "RectTransform"}]},
    {"name": "Menu", "components": [
      {"type": "RectTransform", "fields": {"anchorMin": [0, 0.9], "anchorMax": [1, 1], "sizeDelta": [0, 0]}},
      {"type": "Image"}, {"type": "Button"}]},
    {"name": "FunFact", "active": false, "children": [
      {"name": "Title", "components": [{"type": "Text"}]},
      {"name": "Text", "components": [{"type": "Text"}]}]}]},
  {"name": "Photo", "components": [{"type": "TakePhotoExtinction", "fields": {
    "buttonShare": "Canvas/Share", "buttonFunFact": "Canvas/FunFactButton",
    "buttonTakePhoto": "Canvas/PhotoCanvas/TakePhoto", "hideShowCanvas": "Canvas/PhotoCanvas"}}]},
  {"name": "Game", "components": [{"type": "HostMessenger"}, {"type": "SpotterGameSystem", "fields": {
    "takePhotoExtinction": "Photo", "arsession": "AR Session", "NoMarkerHint": "Look for a picture",
    "FunFactUI": "Canvas/FunFact", "FunFactTitle": "Canvas/FunFact/Title", "FunFactText": "Canvas/FunFact/Text"}}]},
  {"name": "Tracking", "components": [{"type": "ImageTracking", "fields": {"debugText": "Canvas/Debug"}}]},
  {"name": "ActivationPop_kiwi", "tag": "Respawn", "components": [
    {"type": "LocationMarkerManager", "fields": {"ActivationMarkerName": "kiwi", "CharacterName": "Kiwi",
      "PlaceableObject": "Bug", "MaxSpawnable": 3, "PlacementInstruction": "Tap to place a kiwi",
      "FunFactTitle": "Kiwi fact", "FunFact": "Kiwi lay big eggs", "InFrontOfCameraGameObject": "ARCamera/InFront"}},
    {"type": "AudioSource", "fields": {"clip": "pop"}}, {"type": "ParticleSystem", "fields": {"effect": "sparkle"}}]},
  {"name": "ActivationPop_tui", "tag": "Respawn", "components": [
    {"type": "LocationMarkerManager", "fields": {"ActivationMarkerName": "tui", "CharacterName": "Tui",
      "PlaceableObject": "Bird", "AttachToMarker": true, "ClearWhenTrackingLost": true,
      "FunFactTitle": "Tui fact", "FunFact": "Tui sing twice at once"}}]},
  {"name": "ActivationPop_weta", "tag": "Respawn", "components": [
    {"type": "LocationMarkerManager", "fields": {"ActivationMarkerName": "weta", "CharacterName": "Weta",
      "PlaceableObject": "Bug", "PlacementInstruction": "Tap to place a weta"}}]},
  {"name": "Spawn point", "tag": "Respawn"},
  {"name": "Indicator", "active": false},
  {"name": "Placer", "components": [{"type": "ARTapToPlaceObject", "fields": {
    "PlacementIndicator": "Indicator", "PlacingText": "Canvas/PlacingText", "takePhotoExtinction": "Photo"}}]}
]})";

// The content folder: the scene above (or another) and the two templates.
class SpotterContent {
public:
    explicit SpotterContent(const std::string& scene = kSpotterScene) {
        write_file(dir.path() / "scenes" / "Spotter.json", scene);
        write_file(dir.path() / "templates" / "Bug.json", R"({"name": "Bug"})");
        write_file(dir.path() / "templates" / "Bird.json", R"({"name": "Bird"})");
    }
    TempDir dir;
};

struct SpotterScene {
    SpotterContent content;
    EngineFixture f{content.dir.path()};

    SpotterScene() {
        f.engine->activate_scene_now("Spotter");
        // Looking down at the middle of a 4 m floor 2 m ahead.
        f.object("ARCamera").set_rotation(look_rotation(normalized(Vec3(0, -1.5f, 2))));
        ar().add_plane(ArPlane{"floor", {0, 0, 2}, {4, 4}, {0, 1, 0}, {}, false});
        f.frames(1);
    }

    SimulatedArSession& ar() { return f.device.simulated_ar(); }
    SpotterGameSystem& game() { return f.component<SpotterGameSystem>("Game"); }
    // An image fully in view, 1.5 m ahead, reported as updated from the second frame.
    void show(const std::string& image, ArTrackingState state = ArTrackingState::Tracking, Vec3 at = {0, 0, 1.5f}) {
        ar().show_image(image, state, ArPose{at, {1, 0, 0, 0}});
    }
    // The image is current once the session reports it as updated.
    void find(const std::string& image) {
        show(image);
        f.frames(2);
    }
    std::string text(const std::string& path) { return f.component<Text>(path).text; }
    bool shown(const std::string& path) { return f.object(path).active_self(); }
    // A finger that touches down at a screen point for one frame and lifts.
    void tap(Vec2 at) {
        f.device.mutable_touches().push_back(Touch{0, at, TouchPhase::Began, false});
        f.frames(1);
        f.device.mutable_touches().clear();
    }
    Vec2 middle() const {
        return Vec2(static_cast<float>(f.device.screen().width) / 2, static_cast<float>(f.device.screen().height) / 2);
    }
    // The top objects of that name (placed copies go to the top of the scene).
    std::vector<GameObject*> tops(const std::string& name) const {
        std::vector<GameObject*> out;
        for (const auto& r : f.engine->roots())
            if (!r->destroyed() && r->name() == name) out.push_back(r.get());
        return out;
    }
};

}  // namespace lbar::spotter::testing

#pragma once
// The spotter game's one state object: which tracked image is current, the marker
// record that belongs to it, the objects placed for it, and the fun-fact and
// continue steps. It tells the host each time the current image changes.
#include <string>
#include <vector>

#include "platform/component.h"

namespace lbar {
class ARTrackedImage;
class HostMessenger;
}  // namespace lbar

namespace lbar::spotter {

class LocationMarkerManager;

class SpotterGameSystem : public Component {
public:
    std::string TAG = "SpotterGameSystem: ";
    ObjectRef takePhotoExtinction;   // configured: carries the TakePhotoExtinction
    ObjectRef currentActivationPop;  // the current marker's activation object
    ObjectRef arsession;             // configured: carries the ARSession
    ObjectRef CurrentTrackedMarker;  // the current tracked image's object; empty: no marker
    std::vector<ObjectRef> PlacedPrefabList;  // owned: destroyed when the list is cleared
    std::string NoMarkerHint;
    ObjectRef FunFactUI;     // configured: the fun-fact panel
    ObjectRef FunFactTitle;  // configured: carries a Text
    ObjectRef FunFactText;   // configured: carries a Text

    // The instance of the scene now loaded: the stored one while it lives, else the
    // first active one in the engine, which is then stored.
    static SpotterGameSystem* Instance(Engine& engine);
    // The host-bridge component on this object; null without one.
    HostMessenger* Manager() const;

    void start() override;

    void UpdateCurrentMarker(ARTrackedImage& trackedMarker);
    void UpdateMarkerVariables();
    bool IsMarkerFound() const;
    void DestroyPlacedObjects();
    std::string GetPlacingText() const;
    std::string GetRemoveText() const;
    std::string GetCharacterName() const;
    int GetMaxSpawnable() const;
    std::string GetPlacementInstruction() const;
    std::string GetPhotoSubject() const;
    std::string GetPhotoTitle() const;
    std::string GetPhotoText() const;
    std::string GetFunFactTitle() const;
    std::string GetFunFact() const;
    std::string GetPlaceableObject() const;  // a template path
    bool GetAttachToMarker() const;
    bool GetClearWhenTrackingLost() const;
    bool ActivityComplete() const;
    void ShowFunFact();
    void HideFunFact();
    void ContinueToNextMarker();

    // The record on `currentActivationPop`; null when there is none.
    LocationMarkerManager* current_marker() const;
    // The current image's reference-image name; empty when no marker is found.
    std::string current_image_name() const;

private:
    // Class-wide, as a weak handle: it never keeps an instance alive, and one of
    // another engine (tests run several in a process) is never handed out.
    static ObjectRef _instance;
    void reset_session();
};

}  // namespace lbar::spotter

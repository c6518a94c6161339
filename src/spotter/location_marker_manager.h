#pragma once
// A spotter marker record, on its activation object "ActivationPop_<image>" (tagged
// "Respawn"): what the marker's image lets the player place, its texts, and the pop
// in front of the camera when its image becomes current.
#include <string>

#include "platform/component.h"

namespace lbar {
class AudioSource;
class ParticleSystem;
}  // namespace lbar

namespace lbar::spotter {

class LocationMarkerManager : public Component {
public:
    std::string TAG = "LocationMarkerManager";
    std::string ActivationMarkerName;
    bool AttachToMarker = false;
    bool ClearWhenTrackingLost = false;
    std::string CharacterName;
    std::string PlaceableObject;  // a template path
    int MaxSpawnable = 1;
    std::string PlacementInstruction;
    std::string PhotoSubject;
    std::string PhotoTitle;
    std::string PhotoText;
    std::string FunFactTitle;
    std::string FunFact;
    bool MarkerActivated = false;
    ObjectRef activationPop;
    ParticleSystem* particleSystem = nullptr;  // on this object, when it has one
    AudioSource* audioSource = nullptr;        // on this object, when it has one
    ObjectRef InFrontOfCameraGameObject;

    void awake() override { Init(); }
    void update() override { CheckToActivate(); }

    void Init();
    void CheckToActivate();
    void MakePop();
    void MarkOtherMarkersUnactivated();
    static void MarkAllMarkersUnactivated(Engine& engine);
};

}  // namespace lbar::spotter

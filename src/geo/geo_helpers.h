#pragma once
// Small helpers that geo-anchored scenes attach to objects: show only in demo mode,
// show when near, travel with the camera, and name another object to aim at.
#include <string>

#include "platform/component.h"

namespace lbar::geo {

class ShowInDemoMode : public Component {
public:
    ObjectRef hideOrShowThis;
    bool isInDemoMode = false;

    void start() override;
};

// Shows an object while two others are near each other and hides it once they are
// far apart; in between it keeps its last state, so it does not flicker at one edge.
class ProximityEnableGO : public Component {
public:
    ObjectRef triggerGO;
    ObjectRef targetGO;
    ObjectRef GOToActivateOrDeactivate;
    float distanceToActivate = 30;
    float distanceToDeactivate = 50;

    void update() override;
};

// Travels with the AR camera, keeping the heading the camera had on the first frame.
class CameraLinkedBase : public Component {
public:
    ObjectRef arCamera;
    bool firstRun = true;

    void start() override;
    void update() override;
};

class LBARObjectCameraLinked : public CameraLinkedBase {};
class LBARObjectCameraLinkedAlways : public CameraLinkedBase {};

// The object that photos and the detector aim at instead of the character carrying
// this component; looked up by name until found.
class LBARObjectTarget : public Component {
public:
    ObjectRef targetGO;
    std::string findGameObject;

    void update() override;
};

}  // namespace lbar::geo

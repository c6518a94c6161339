#pragma once
// Tap-to-place: a placement indicator follows the spot on a detected surface at the
// middle of the screen, and a tap puts a copy of an object there.
#include <string>

#include "platform/ar/ar_session.h"
#include "platform/component.h"

namespace lbar::spotter {

// The spotter game's form: copies of the current marker's object up to its limit,
// with the placing line and the photo controls kept in step with the game.
class ARTapToPlaceObject : public Component {
public:
    ObjectRef PlacementIndicator;   // configured
    ObjectRef PlacingText;          // configured: carries a Text
    ObjectRef takePhotoExtinction;  // configured: carries the TakePhotoExtinction
    ObjectRef rayManager;           // carries the ARRaycastManager
    ArPose placementPose;
    bool placementPoseIsValid = false;

    void start() override;
    void update() override;
    void UpdatePlacementPose();
    void UpdatePlacementIndicator();
    void PlaceObject();
    void updateUIText();
    void showFunFactButton(bool show);

private:
    // The missing camera is logged when it goes missing, not once a frame.
    bool camera_missing_ = false;
};

// The simpler form: one object, placed once, with a start canvas that waits for AR
// tracking.
class ARTapToPlaceOG : public Component {
public:
    std::string objectToPlace;  // a template path; the quest object selection may replace it
    ObjectRef placementIndicator;
    ObjectRef gameStartCanvas;
    ObjectRef rayManager;  // carries the ARRaycastManager
    ObjectRef hideShowCanvas;
    ArPose placementPose;
    bool placementPoseIsValid = false;
    ObjectRef UIText;  // carries a Text
    bool objectPlaced = false;
    bool surfaceFound = false;
    bool gameStarted = false;
    bool aREnabled = true;

    void start() override;
    void update() override;
};

// The rotation that looks along the camera's forward direction laid flat; the
// identity when the camera looks straight up or down.
Quat flat_facing(const Vec3& forward);

}  // namespace lbar::spotter

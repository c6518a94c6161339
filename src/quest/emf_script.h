#pragma once
// The detector meter of the encounter: a needle that shows how well the camera
// points at the character met, with a little restless wobble.
#include "platform/component.h"

namespace lbar::quest {

class GameMapManager;

class EMFscript : public Component {
public:
    ObjectRef MapManager;        // the object that carries the quest controller
    ObjectRef targetGameObject;  // the character aimed at, taken every frame
    ObjectRef playerCam;         // the AR camera
    ObjectRef pin;               // the needle, turned about its local Z axis
    float speed = 5;             // added to the frame time to blend the needle
    float maxRotation = 100;     // upper bound of the reading
    float rotationOffset = 40;   // needle angle at reading 0, degrees
    float noiseAmount = 5;       // wobble amplitude, reading units
    float frequency = 10;        // wobble, radians per second
    float currentReading = 0;
    float newTargetReading = 0;
    float angleDifference = 0;   // camera forward to the aim point, degrees
    ObjectRef gameMapManager;    // the controller's object, taken from MapManager at start

    void start() override;
    void update() override;

    float GetTargetDirection() const { return angleDifference; }

private:
    GameMapManager* controller() const;
};

}  // namespace lbar::quest

#pragma once
// Drives the AR camera of the geo-anchored scenes: orientation from the gyroscope
// every frame, turned by the magnetic declination; position from the device every
// two seconds, reached with a glide.
#include "platform/component.h"
#include "platform/math.h"

namespace lbar::geo {

class ARCameraTrackerNew : public Component {
public:
    bool changeGyroHand = true;
    bool lockMovement = false;
    double demoLat = 0, demoLon = 0;
    bool demoMode = false;
    bool forceUpdate = false;
    double lastKnownLat = 0, lastKnownLon = 0;
    Vec3 newPosition{0, 0, 0};
    bool positionChanged = false;
    bool moveCamera = false;
    float lerpTime = 2;
    float currentLerpTime = 0;

    void start() override;
    void update() override;
    void simulateCameraMove(const Vec3& position);

    // The camera has stood at the device's position (a check with a fix) / has been
    // turned with the device, at least once since the scene started.
    bool placed() const { return placed_; }
    bool oriented() const { return oriented_; }

    // Ry(d + 180) * Rx(90) * attitude * Rz(180): the camera's world rotation.
    static Quat camera_rotation(const Quat& attitude, float declination_degrees, bool change_gyro_hand);

private:
    Routine PositionRoutine();
    void TakeStartCoordinateFromFix();
    bool placed_ = false;  // the first position check puts the camera in place at once
    bool oriented_ = false;
};

}  // namespace lbar::geo

#include "geo/ar_camera_tracker.h"

#include <algorithm>

#include "geo/lbar_global_settings.h"
#include "platform/engine.h"

namespace lbar::geo {

namespace {
constexpr float kDegToRad = 0.017453292519943295f;
}

Quat ARCameraTrackerNew::camera_rotation(const Quat& attitude, float declination_degrees, bool change_gyro_hand) {
    Quat q = attitude;
    if (change_gyro_hand) q = q * glm::angleAxis(180.0f * kDegToRad, Vec3(0, 0, 1));
    const Quat rx = glm::angleAxis(90.0f * kDegToRad, Vec3(1, 0, 0));
    const Quat ry = glm::angleAxis((declination_degrees + 180.0f) * kDegToRad, Vec3(0, 1, 0));
    return ry * rx * q;
}

void ARCameraTrackerNew::start() {
    Engine& e = engine();
    e.device().set_gyro_enabled(true);
    e.set_target_frame_rate(60);
    // The compass is not used; the simulated device has none to switch off.
    if (LBARGlobalSettings::runInDemoMode) {
        if (demoLat == 0) demoLat = LBARGlobalSettings::demoStartLat;
        if (demoLon == 0) demoLon = LBARGlobalSettings::demoStartLon;
        demoMode = true;
        LBARGlobalSettings::SetStartCoordinateDemo(demoLat, demoLon);
    } else if (demoMode) {
        LBARGlobalSettings::SetStartCoordinateDemo(demoLat, demoLon);
    }
    if (!lockMovement) start_routine(PositionRoutine());
}

void ARCameraTrackerNew::TakeStartCoordinateFromFix() {
    if (LBARGlobalSettings::startCoordinateSet) return;
    const double lat = LBARGlobalSettings::DeviceLat();
    const double lon = LBARGlobalSettings::DeviceLon();
    if (lat == 0 && lon == 0) return;  // no fix yet
    // Entered without a screen that sets the frame's origin: without one, local
    // positions would be absolute Web Mercator, far beyond a float's precision, and a
    // demo site would stand nowhere near the phone.
    LBARGlobalSettings::SetStartCoordinate(lat, lon);
    const Culture& c = engine().culture();
    log().info("ARCameraTrackerNew: no start coordinate was set; it is the device position " + c.format(lat) +
               ", " + c.format(lon));
}

Routine ARCameraTrackerNew::PositionRoutine() {
    while (true) {
        TakeStartCoordinateFromFix();
        if (forceUpdate || LBARGlobalSettings::DeviceLat() != lastKnownLat ||
            LBARGlobalSettings::DeviceLon() != lastKnownLon) {
            lastKnownLat = LBARGlobalSettings::DeviceLat();
            lastKnownLon = LBARGlobalSettings::DeviceLon();
            newPosition = Vec3(LBARGlobalSettings::GetUnityCoordinateXDirectCameara(lastKnownLat, lastKnownLon), 1,
                               LBARGlobalSettings::GetUnityCoordinateZDirectCamera(lastKnownLat, lastKnownLon));
            positionChanged = true;
            forceUpdate = false;
            if (!placed_) {
                // The camera stands where the device is from the first check, so that
                // objects judge their viewing area against the real position, not the
                // scene's starting pose.
                game_object().set_position(newPosition);
                placed_ = true;
            }
        } else {
            positionChanged = false;
        }
        co_await WaitSeconds{2};
    }
}

void ARCameraTrackerNew::simulateCameraMove(const Vec3& position) {
    newPosition = position;
    positionChanged = true;
}

void ARCameraTrackerNew::update() {
    Engine& e = engine();
    const float declination = LBARGlobalSettings::GetInstance().magneticDeclination;
    game_object().set_rotation(camera_rotation(e.device().attitude(), declination, changeGyroHand));
    oriented_ = true;
    if (lockMovement) return;
    if (positionChanged) {
        moveCamera = true;
        currentLerpTime = 0;
    } else if (!moveCamera) {
        return;
    }
    currentLerpTime = std::min(currentLerpTime + static_cast<float>(e.time().delta_time), lerpTime);
    const float t = std::clamp(currentLerpTime / lerpTime, 0.0f, 1.0f);
    const Vec3 current = game_object().position();
    // At the end of the glide the camera stands exactly on its target.
    game_object().set_position(t >= 1 ? newPosition : current + (newPosition - current) * t);
    if (approx_equal(game_object().position(), newPosition)) {
        moveCamera = false;
        currentLerpTime = 0;
    }
}

}  // namespace lbar::geo

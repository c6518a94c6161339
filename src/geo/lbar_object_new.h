#pragma once
// A piece of geo-anchored content: placed from its stored parameters (or its authored
// pose), it stops the experience when the camera leaves its viewing area, can lock
// its position near the camera, and can turn with the camera.
#include <cstdint>
#include <optional>
#include <string>

#include "geo/lbar_object_parameters.h"
#include "platform/component.h"
#include "platform/math.h"

namespace lbar::geo {

class ARCameraTrackerNew;

class LBARObjectNew : public Component {
public:
    std::string uid = "set_me";
    double objectLatitude = 0, objectLongitude = 0;
    std::optional<LBARObjectParameters> objectInitParams;
    ObjectRef arCamera;
    bool unlockRestrictions = false;
    bool registered = false;
    Vec3 previousPosition{0, 0, 0};
    Vec3 heading{0, 0, 0};
    float distance = 0;
    Vec3 direction{0, 0, 0};
    Vec3 lockedDirection{0, 0, 0};
    float lockedDistance = 0;
    Vec3 lockedPosition{0, 0, 0};
    bool usePositionLocking = false;
    bool lockDirection = false, lockDistance = false;
    bool locationIsValid = true;

    void start() override;
    void update() override;

    std::string InitParamsKey() const { return uid + "_initParams"; }
    std::string InitDeafaultParamsKey() const { return uid + "_initDefaultParams"; }
    void InitWithParams(const LBARObjectParameters& initParams);
    void ResetValues();

private:
    // The record stored under a key, or none when it holds no readable record.
    std::optional<LBARObjectParameters> read_record(const std::string& key) const;
    float camera_yaw() const;
    // The tracker of the AR camera, if it carries one.
    const ARCameraTrackerNew* camera_tracker() const;
    // 720: turned to the camera once the camera has its first orientation.
    void face_camera_once_oriented();
    // The record applied again after the local frame's origin moved.
    void place_again();
    bool check_viewing_area(const Vec3& camera);
    void lock_position(const Vec3& camera);

    bool facing_pending_ = false;
    std::uint64_t placed_in_frame_ = 0;  // the frame revision the object was placed in
};

// The older per-object component; kept so that scenes carrying it still load.
class LBARObject : public Component {
public:
    double targetLatitude = 0, targetLongitude = 0;
    double viewingLatitude = 0, viewingLongitude = 0;
    float viewingRadius = 0;
    float viewingTime = 0;
    float height = 0;
    Vec3 rotation{0, 0, 0};
    Vec3 scale{1, 1, 1};
    float distanceFactor = 1;
    float speed = 1;
    float gpsPollingInterval = 2;
};

}  // namespace lbar::geo

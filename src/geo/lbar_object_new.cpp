#include "geo/lbar_object_new.h"

#include "geo/ar_camera_tracker.h"
#include "geo/lbar_global_settings.h"
#include "platform/engine.h"
#include "platform/json_record.h"
#include "platform/settings_store.h"

namespace lbar::geo {

std::optional<LBARObjectParameters> LBARObjectNew::read_record(const std::string& key) const {
    return read_stored_parameters(engine(), key, "LBARObjectNew " + uid);
}

void LBARObjectNew::start() {
    Engine& e = engine();
    if (GameObject* cam = e.find("ARCamera")) arCamera = cam->ref();
    SettingsStore& store = e.settings();
    // A stored record that does not read (an older build stored numbers beyond the
    // float range as null) is passed over, so that the object is still placed; the
    // text stays for whoever mends it.
    if (store.has(InitParamsKey())) {
        if (auto rec = read_record(InitParamsKey())) {
            InitWithParams(*rec);
            return;
        }
        log().warning("LBARObjectNew " + uid + ": placed by its default parameters instead of " + InitParamsKey());
    }
    bool write_default = true;
    if (store.has(InitDeafaultParamsKey())) {
        if (auto rec = read_record(InitDeafaultParamsKey())) {
            if (rec->coordsOnly) {
                // Coordinates from the store; height, rotation and scale as authored.
                rec = LBARObjectParameters(uid, game_object(), rec->targetLatitude, rec->targetLongitude);
                store.set_text(InitDeafaultParamsKey(), record_to_json(*rec));
            }
            InitWithParams(*rec);
            return;
        }
        log().warning("LBARObjectNew " + uid + ": placed at its own coordinates instead of by " + InitDeafaultParamsKey());
        write_default = false;
    }
    if (objectLatitude == 0 || objectLongitude == 0) {
        objectLatitude = e.location().latitude();
        objectLongitude = e.location().longitude();
    }
    LBARObjectParameters rec(uid, game_object(), objectLatitude, objectLongitude);
    InitWithParams(rec);
    if (write_default) store.set_text(InitDeafaultParamsKey(), record_to_json(rec));
}

float LBARObjectNew::camera_yaw() const {
    const GameObject* cam = arCamera.get();
    return cam ? cam->euler_angles().y : 0.0f;
}

const ARCameraTrackerNew* LBARObjectNew::camera_tracker() const {
    const GameObject* cam = arCamera.get();
    return cam ? cam->get_component<ARCameraTrackerNew>() : nullptr;
}

void LBARObjectNew::face_camera_once_oriented() {
    // Before the tracker's first frame the camera still has the scene's pose, not the
    // way the phone looks.
    const ARCameraTrackerNew* tracker = camera_tracker();
    if (tracker && tracker->enabled() && !tracker->oriented()) return;
    game_object().set_euler_angles({0, camera_yaw(), 0});
    facing_pending_ = false;
}

void LBARObjectNew::place_again() {
    // The kept place and distance were measured in the old frame.
    lockedPosition = Vec3(0);
    lockedDistance = 0;
    LBARObjectParameters record = *objectInitParams;
    // The record keeps the local positions it computed first; these are computed anew.
    record.targetPosition = record.viewingPosition = Vec3(0);
    InitWithParams(record);
}

void LBARObjectNew::InitWithParams(const LBARObjectParameters& initParams) {
    if (LBARGlobalSettings::debugMode)
        if (auto unlocked = engine().settings().get_int("unlock-stopped")) unlockRestrictions = *unlocked == 1;
    objectInitParams = initParams;
    LBARObjectParameters& p = *objectInitParams;
    GameObject& o = game_object();
    o.set_euler_angles(p.targetRotation());
    o.set_local_scale(p.targetScale());
    o.set_position(p.targetPositionUnity());
    previousPosition = lockedDirection = heading = direction = Vec3(0);
    distance = 0;
    lockDirection = lockDistance = false;
    usePositionLocking = p.displayDirectionLockDistance != 0 || p.distanceChangeLockDistance != 0;
    placed_in_frame_ = LBARGlobalSettings::FrameRevision();
    facing_pending_ = p.initialRotationY == 720;
    if (facing_pending_) face_camera_once_oriented();
}

void LBARObjectNew::ResetValues() {
    if (!engine().settings().has(InitParamsKey())) return;
    auto rec = read_record(InitParamsKey());
    if (!rec) return;
    // Locks taken for the old placement would hold the object where it stood before.
    lockedPosition = Vec3(0);
    lockedDistance = 0;
    InitWithParams(*rec);
}

bool LBARObjectNew::check_viewing_area(const Vec3& camera) {
    LBARObjectParameters& p = *objectInitParams;
    if (p.viewingLocationsRestrictionEnabled) {
        heading = p.viewingPositionUnity() - camera;
        distance = glm::length(heading);
        locationIsValid = distance <= p.viewingLocationRadius;  // the boundary counts as inside
    } else {
        // Without the restriction every place is valid, also right after it was switched
        // off outside the area.
        locationIsValid = true;
    }
    if (locationIsValid) return true;
    if (!unlockRestrictions) {
        engine().settings().set_int("stopped-ar-location", 0);
        engine().load_scene("StopLBARScene");
    }
    return false;
}

void LBARObjectNew::lock_position(const Vec3& camera) {
    LBARObjectParameters& p = *objectInitParams;
    if (approx_equal(camera, previousPosition)) return;
    heading = p.targetPositionUnity() - camera;
    distance = glm::length(heading);
    direction = distance > 0 ? heading / distance : Vec3(0);
    lockDirection = p.displayDirectionLockDistance != 0 && distance < p.displayDirectionLockDistance;
    lockDistance = p.distanceChangeLockDistance != 0 && distance < p.distanceChangeLockDistance;
    if (lockDirection) {
        if (is_zero(lockedDirection)) lockedDirection = direction;
        direction = lockedDirection;
    } else {
        lockedDirection = Vec3(0);
    }
    if (lockDistance) {
        if (lockedDistance == 0) lockedDistance = distance;
        distance = lockedDistance;
    }
    if (lockDirection && is_zero(lockedPosition)) {
        // The locked position keeps the record's height.
        lockedPosition = Vec3(camera.x + direction.x * distance, p.coordinateY, camera.z + direction.z * distance);
    }
    if (lockDirection) game_object().set_position(lockedPosition);
    previousPosition = camera;
}

void LBARObjectNew::update() {
    if (!registered) {
        if (GameObject* setup = engine().find("SetupManager"))
            engine().send_message(*setup, "RegisterObject", Value(game_object().name()));
        registered = true;
    }
    if (!objectInitParams) return;
    if (placed_in_frame_ != LBARGlobalSettings::FrameRevision()) place_again();
    if (facing_pending_) face_camera_once_oriented();
    // Until the tracker's first check with a fix the camera stands where the scene
    // put it, not where the viewer is.
    if (const ARCameraTrackerNew* tracker = camera_tracker();
        tracker && tracker->enabled() && !tracker->lockMovement && !tracker->placed())
        return;
    const GameObject* cam = arCamera.get();
    const Vec3 camera = cam ? cam->position() : Vec3(0);
    if (!check_viewing_area(camera)) return;
    if (usePositionLocking) lock_position(camera);
    if (objectInitParams->initialRotationY == 360) game_object().set_euler_angles({0, camera_yaw(), 0});
}

}  // namespace lbar::geo

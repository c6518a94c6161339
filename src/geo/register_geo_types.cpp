/*
 * Makes the geo components known to a TypeRegistry, tying a text name to each type and to those of
 * its members that are reachable by name. One call covers the whole geo set, because it first
 * hands the registry to the stop and setup registrations and then adds the object and camera
 * tracker types itself. Nothing is kept here; all results go into the registry passed in.
 */
#include "geo/register_geo_types.h"

#include "geo/ar_camera_tracker.h"
#include "geo/lbar_object_new.h"
#include "geo/register_setup_types.h"
#include "geo/register_stop_types.h"

namespace lbar::geo {

void register_geo_types(lbar::TypeRegistry& types) {
    register_stop_types(types);
    register_setup_types(types);
    using O = LBARObjectNew;
    // Both settings and running state are exposed, such as the locked position and
    // locationIsValid. The private facing_pending_ and placed_in_frame_ are left out, so a change
    // made by name cannot touch that bookkeeping. ResetValues is the one operation; placing
    // through InitWithParams stays a C++ call because it needs a record.
    types.add<O>("LBARObjectNew")
        .field("uid", &O::uid)
        .field("objectLatitude", &O::objectLatitude)
        .field("objectLongitude", &O::objectLongitude)
        .field("objectInitParams", &O::objectInitParams)
        .field("arCamera", &O::arCamera)
        .field("unlockRestrictions", &O::unlockRestrictions)
        .field("registered", &O::registered)
        .field("previousPosition", &O::previousPosition)
        .field("heading", &O::heading)
        .field("distance", &O::distance)
        .field("direction", &O::direction)
        .field("lockedDirection", &O::lockedDirection)
        .field("lockedDistance", &O::lockedDistance)
        .field("lockedPosition", &O::lockedPosition)
        .field("usePositionLocking", &O::usePositionLocking)
        .field("lockDirection", &O::lockDirection)
        .field("lockDistance", &O::lockDistance)
        .field("locationIsValid", &O::locationIsValid)
        .op("ResetValues", &O::ResetValues);
    using L = LBARObject;
    // This type has data and no behaviour of its own, so it lists fields and no operations.
    types.add<L>("LBARObject")
        .field("targetLatitude", &L::targetLatitude)
        .field("targetLongitude", &L::targetLongitude)
        .field("viewingLatitude", &L::viewingLatitude)
        .field("viewingLongitude", &L::viewingLongitude)
        .field("viewingRadius", &L::viewingRadius)
        .field("viewingTime", &L::viewingTime)
        .field("height", &L::height)
        .field("rotation", &L::rotation)
        .field("scale", &L::scale)
        .field("distanceFactor", &L::distanceFactor)
        .field("speed", &L::speed)
        .field("gpsPollingInterval", &L::gpsPollingInterval);
    using T = ARCameraTrackerNew;
    // Taking member pointers needs the full class, which is why the tracker's header is included
    // above; the object's header only declares it forward.
    types.add<T>("ARCameraTrackerNew")
        .field("changeGyroHand", &T::changeGyroHand)
        .field("lockMovement", &T::lockMovement)
        .field("demoLat", &T::demoLat)
        .field("demoLon", &T::demoLon)
        .field("demoMode", &T::demoMode)
        .field("forceUpdate", &T::forceUpdate)
        .field("lastKnownLat", &T::lastKnownLat)
        .field("lastKnownLon", &T::lastKnownLon)
        .field("newPosition", &T::newPosition)
        .field("positionChanged", &T::positionChanged)
        .field("moveCamera", &T::moveCamera)
        .field("lerpTime", &T::lerpTime)
        .field("currentLerpTime", &T::currentLerpTime);
}

}  // namespace lbar::geo

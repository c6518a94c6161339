/*
 * Turns the stored record of one geo-anchored object into a position, rotation and scale for the
 * scene. A record is filled from a live object's local transform or read from JSON in the settings
 * store, and its latitude and longitude go through LBARGlobalSettings only when a position is
 * first asked for. Results stay in cache members, so a later edit to the source numbers does not
 * reach a cache that is already filled. The schema at the end decides which members are stored,
 * and the caches are not among them.
 */
#include "geo/lbar_object_parameters.h"

#include <utility>

#include "geo/lbar_global_settings.h"
#include "platform/math.h"
#include "platform/engine.h"
#include "platform/object.h"
#include "platform/settings_store.h"

namespace lbar::geo {

LBARObjectParameters::LBARObjectParameters(std::string id) : uid(std::move(id)) {}

// Only the pose, the coordinates and the uid are captured. The other members keep the defaults
// from the header, so a record made here has both viewing restrictions off.
LBARObjectParameters::LBARObjectParameters(std::string id, const GameObject& go,
                                           double objectLatitude, double objectLongitude)
    : targetLatitude(objectLatitude), targetLongitude(objectLongitude), uid(std::move(id)) {
    const Vec3 euler = go.local_euler_angles();
    const Vec3& s = go.local_scale();
    coordinateY = go.local_position().y;
    initialRotationX = euler.x;
    initialRotationY = euler.y;
    initialRotationZ = euler.z;
    scaleX = s.x;
    scaleY = s.y;
    scaleZ = s.z;
}

// With a coordinateY of 1.5 the result cannot be zero, so the first call settles it. A result of
// (0, 0, 0) looks like an empty cache and is converted again on the next call, with the global
// settings of that moment.
glm::vec3 LBARObjectParameters::targetPositionUnity() {
    if (is_zero(targetPosition))
        targetPosition = {LBARGlobalSettings::GetUnityCoordinateX(targetLatitude, targetLongitude),
                          coordinateY,
                          LBARGlobalSettings::GetUnityCoordinateZ(targetLatitude, targetLongitude)};
    return targetPosition;
}

// The height is fixed at 0 instead of following coordinateY, so only the horizontal place carries
// meaning.
glm::vec3 LBARObjectParameters::viewingPositionUnity() {
    if (is_zero(viewingPosition))
        viewingPosition = {
            LBARGlobalSettings::GetUnityCoordinateX(viewingLocationLatitude, viewingLocationLongitude),
            0.0f,
            LBARGlobalSettings::GetUnityCoordinateZ(viewingLocationLatitude, viewingLocationLongitude)};
    return viewingPosition;
}

// The angles pass through exactly as stored. Wrapping them into 0 to 360 would lose the
// camera-facing modes, since a Y of 720 would become a plain 0.
glm::vec3 LBARObjectParameters::targetRotation() {
    if (is_zero(rotation)) rotation = {initialRotationX, initialRotationY, initialRotationZ};
    return rotation;
}

glm::vec3 LBARObjectParameters::targetScale() {
    if (is_zero(scale)) scale = {scaleX, scaleY, scaleY};
    return scale;
}

std::string LBARObjectParameters::ToString(const Culture& culture) const {
    return uid + "," + (coordsOnly ? "True" : "False") + " lat:" + culture.format(targetLatitude) +
           " lon:" + culture.format(targetLongitude) + " coordy:" + culture.format(coordinateY);
}

std::optional<LBARObjectParameters> read_stored_parameters(const Engine& engine, const std::string& key,
                                                           const std::string& reader) {
    const auto text = engine.settings().get_text(key);
    if (!text) return std::nullopt;
    // Only a JsonError becomes an empty result; an exception of another type would go on to the
    // caller.
    try {
        return record_from_json<LBARObjectParameters>(*text);
    } catch (const JsonError& e) {
        engine.log().error(reader + ": " + key + ": " + e.what());
        return std::nullopt;
    }
}

}  // namespace lbar::geo

namespace lbar {

const RecordSchema<geo::LBARObjectParameters>& RecordTraits<geo::LBARObjectParameters>::schema() {
    using P = geo::LBARObjectParameters;
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid. The strings are the stored names and are separate from the C++ members: a
    // member can be renamed freely, but a changed string no longer matches records saved earlier.
    static const auto s = RecordSchema<P>()
                              .field("targetLatitude", &P::targetLatitude)
                              .field("targetLongitude", &P::targetLongitude)
                              .field("coordinateY", &P::coordinateY)
                              .field("initialRotationX", &P::initialRotationX)
                              .field("initialRotationY", &P::initialRotationY)
                              .field("initialRotationZ", &P::initialRotationZ)
                              .field("scaleX", &P::scaleX)
                              .field("scaleY", &P::scaleY)
                              .field("scaleZ", &P::scaleZ)
                              .field("distanceChangeLockDistance", &P::distanceChangeLockDistance)
                              .field("displayDirectionLockDistance", &P::displayDirectionLockDistance)
                              .field("uid", &P::uid)
                              .field("viewingLocationsRestrictionEnabled",
                                     &P::viewingLocationsRestrictionEnabled)
                              .field("viewingTimeRestrictionEnabled", &P::viewingTimeRestrictionEnabled)
                              .field("viewingLocationLatitude", &P::viewingLocationLatitude)
                              .field("viewingLocationLongitude", &P::viewingLocationLongitude)
                              .field("viewingLocationRadius", &P::viewingLocationRadius)
                              .field("viewingTimeSeconds", &P::viewingTimeSeconds)
                              .field("coordsOnly", &P::coordsOnly)
                              .field("photoFocusHeight", &P::photoFocusHeight);
    return s;
}

}  // namespace lbar

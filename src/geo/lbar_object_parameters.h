#pragma once
// Where one geo-anchored object stands, how it is turned and scaled, and where and for
// how long it may be viewed. Stored as JSON per object in the settings store, edited in
// the setup panel, and carried by each quest marker as its config.
#include <optional>
#include <string>

#include <glm/vec3.hpp>

#include "platform/culture.h"
#include "platform/json_record.h"

namespace lbar {
class Engine;
class GameObject;
}

namespace lbar::geo {

struct LBARObjectParameters {
    // ---- serialized, in this order
    double targetLatitude = 0.0;
    double targetLongitude = 0.0;
    float coordinateY = 0.0f;
    float initialRotationX = 0.0f;
    float initialRotationY = 0.0f;  // 360 and 720 select camera-facing modes
    float initialRotationZ = 0.0f;
    float scaleX = 0.0f;
    float scaleY = 0.0f;
    float scaleZ = 0.0f;  // carried and edited, but targetScale() repeats scaleY
    float distanceChangeLockDistance = 0.0f;
    float displayDirectionLockDistance = 0.0f;
    std::string uid;
    bool viewingLocationsRestrictionEnabled = false;
    bool viewingTimeRestrictionEnabled = false;
    double viewingLocationLatitude = 0.0;
    double viewingLocationLongitude = 0.0;
    float viewingLocationRadius = 0.0f;
    float viewingTimeSeconds = 0.0f;
    bool coordsOnly = false;
    float photoFocusHeight = 0.0f;

    // ---- caches of the computed values; the zero vector counts as empty
    glm::vec3 rotation{0.0f};
    glm::vec3 scale{0.0f};
    glm::vec3 targetPosition{0.0f};
    glm::vec3 viewingPosition{0.0f};

    LBARObjectParameters() = default;
    explicit LBARObjectParameters(std::string id);
    // Captures the object's authored pose from its local transform.
    LBARObjectParameters(std::string id, const GameObject& go, double objectLatitude,
                         double objectLongitude);

    // Each fills its cache on first use; a placed record keeps its position even when
    // demo mode or the start coordinate change later.
    glm::vec3 targetPositionUnity();
    glm::vec3 viewingPositionUnity();
    glm::vec3 targetRotation();
    glm::vec3 targetScale();

    std::string ToString(const Culture& culture = Culture::invariant()) const;
};

// The record stored as JSON under a settings key: none when the key is missing or
// holds no readable record (the reason then goes to the log at error level, with who
// was reading).
std::optional<LBARObjectParameters> read_stored_parameters(const Engine& engine, const std::string& key,
                                                           const std::string& reader);

}  // namespace lbar::geo

namespace lbar {

template <>
struct RecordTraits<geo::LBARObjectParameters> {
    static const RecordSchema<geo::LBARObjectParameters>& schema();
};

}  // namespace lbar

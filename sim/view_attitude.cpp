#include "sim/view_attitude.h"

#include <cmath>

#include "geo/ar_camera_tracker.h"
#include "geo/lbar_global_settings.h"
#include "platform/engine.h"
#include "platform/render/render_components.h"

namespace lbar::sim {

namespace {
constexpr float kRadToDeg = 57.29577951308232f;
constexpr float kDefaultDeclination = 11.3f;
}  // namespace

Quat attitude_for_view(float yaw_degrees, float pitch_degrees, float declination_degrees) {
    // The camera's wanted world rotation: yaw about the vertical, pitch up (a turn
    // about +X pitches down in a left-handed frame, hence the minus).
    const Quat wanted = euler_to_quat({-pitch_degrees, yaw_degrees, 0});
    // camera = Ry(d + 180) * Rx(90) * A * Rz(180), so A = (Ry * Rx)^-1 * camera * Rz(180)^-1.
    const Quat frame = geo::ARCameraTrackerNew::camera_rotation(Quat(1, 0, 0, 0), declination_degrees, false);
    const Quat hand = glm::angleAxis(glm::radians(180.0f), Vec3(0, 0, 1));
    return glm::normalize(glm::inverse(frame) * wanted * glm::inverse(hand));
}

std::optional<Vec2> view_towards(const Engine& engine, const std::string& path, std::string& why) {
    const GameObject* camera = engine.find_any("ARCamera");
    const auto found = engine.find_by_path(path, true);
    const GameObject* target = found.object;
    if (!camera) {
        why = "the scene has no \"ARCamera\"";
        return std::nullopt;
    }
    if (!target) {
        why = found.missing;
        return std::nullopt;
    }
    // The middle of what is drawn: most tour objects have their pivot underground.
    const auto drawn = drawn_bounds_in_children(*target);
    const Vec3 d = (drawn ? drawn->center() : target->position()) - camera->position();
    const float horizontal = std::sqrt(d.x * d.x + d.z * d.z);
    if (horizontal < 1e-6f && std::abs(d.y) < 1e-6f) {
        why = "\"" + path + "\" stands where the camera is";
        return std::nullopt;
    }
    return Vec2(std::atan2(d.x, d.z) * kRadToDeg, std::atan2(d.y, horizontal) * kRadToDeg);
}

float current_declination() {
    const auto* settings = geo::LBARGlobalSettings::PeekInstance();
    return settings ? settings->magneticDeclination : kDefaultDeclination;
}

}  // namespace lbar::sim

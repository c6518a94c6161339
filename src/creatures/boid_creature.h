#pragma once
// A flock member: flies along its velocity, held to its top speed, and faces the way it
// flies. Its flock (BoidScript) pulls the velocity toward its neighbours.
#include <optional>
#include <string_view>
#include <string>

#include "platform/component.h"
#include "platform/math.h"

namespace lbar::creatures {

class BoidCreature : public Component {
public:
    Vec3 velocity{0, 0, 0};  // scene units a second
    float maxSpeed = 1;      // 0 or less: the creature stands still
    std::optional<std::string> id;

    // Characters an id is made of.
    static constexpr std::string_view kIdAlphabet = "abcdefghijklmnopqrstuvwxyz0123456789";
    static constexpr int kIdLength = 12;

    void start() override;
    void update() override;

    // Appends 12 characters drawn from the run's random generator (a creature without an
    // id counts as having an empty one).
    void SetNewID();
};

}  // namespace lbar::creatures

#include "creatures/boid_creature.h"

#include <algorithm>

#include "platform/engine.h"

namespace lbar::creatures {

void BoidCreature::start() {
    if (!id) SetNewID();
}

void BoidCreature::update() {
    // The cap comes first, so a pull added since the last frame never moves the creature
    // faster than its top speed.
    const float cap = std::max(maxSpeed, 0.0f);
    const float speed = glm::length(velocity);
    if (speed > cap) velocity *= cap / speed;
    GameObject& self = game_object();
    self.set_position(self.position() + velocity * static_cast<float>(engine().time().delta_time));
    // A creature that stands still keeps facing the way it last flew.
    self.look_along(velocity);
}

void BoidCreature::SetNewID() {
    std::string text = id.value_or(std::string());
    Random& random = engine().random();
    for (int i = 0; i < kIdLength; ++i)
        text += kIdAlphabet[static_cast<std::size_t>(random.range(0, static_cast<int>(kIdAlphabet.size())))];
    id = std::move(text);
}

}  // namespace lbar::creatures

#include "creatures/boid_script.h"

#include <algorithm>
#include <string>

#include "creatures/boid_creature.h"
#include "platform/engine.h"

namespace lbar::creatures {

void BoidScript::take_members() {
    if (taken_ && otherBoidObjects == taken_from_) return;
    // Later, an empty entry is most likely a member destroyed meanwhile: no news.
    const bool first = !taken_;
    taken_ = true;
    taken_from_ = otherBoidObjects;
    members_.clear();
    for (std::size_t i = 0; i < otherBoidObjects.size(); ++i) {
        GameObject* o = otherBoidObjects[i].get();
        const auto who = [&] { return "BoidScript on \"" + game_object().path() + "\": member " + std::to_string(i); };
        if (!o) {
            if (first) log().warning(who() + " is none; the flock goes on without it");
            continue;
        }
        auto* creature = o->get_component<BoidCreature>();
        if (!creature) {
            log().warning(who() + " (\"" + o->path() + "\") has no BoidCreature; the flock goes on without it");
            continue;
        }
        members_.push_back(Member{otherBoidObjects[i], creature});
    }
}

int BoidScript::memberCount() const {
    return static_cast<int>(std::count_if(members_.begin(), members_.end(), [](const Member& m) { return bool(m.object); }));
}

void BoidScript::CohesionBehavior() {
    take_members();
    if (!directionEnabled) return;
    positions_.clear();
    pulled_.clear();
    for (const Member& m : members_) {
        // A member destroyed since the list was taken is simply gone from the flock.
        const GameObject* o = m.object.get();
        if (!o) continue;
        positions_.push_back(o->position());
        pulled_.push_back(m.creature);
    }
    pulls_.assign(positions_.size(), Vec3(0, 0, 0));
    add_cohesion(positions_, pulls_, CohesionSettings{cohesionRadius, cohesionForce}, grid_);
    // Each entry of the list gets its own pull, as a member listed twice would.
    for (std::size_t i = 0; i < pulled_.size(); ++i)
        if (pulls_[i] != Vec3(0, 0, 0)) pulled_[i]->velocity += pulls_[i];
}

}  // namespace lbar::creatures

#pragma once
// A flock: every frame its members' velocities are pulled toward the centre of their
// near neighbours (cohesion). It holds the member list; the avoidance and centre fields
// are kept for content and do nothing.
#include <vector>

#include "creatures/flock_cohesion.h"
#include "platform/component.h"

namespace lbar::creatures {

class BoidCreature;

class BoidScript : public Component {
public:
    std::vector<ObjectRef> otherBoidObjects;  // the members, each with a BoidCreature
    std::vector<ObjectRef> objectsToAvoid;
    ObjectRef flockCenter;
    float cohesionRadius = 10;
    float cohesionForce = 1;
    float directionForce = 1;
    float avoidanceRadius = 5;
    float avoidanceForce = 2;
    bool centerEnabled = true;
    bool directionEnabled = true;  // switches the cohesion pull on or off
    bool avoidance = true;

    void update() override { CohesionBehavior(); }

    // One cohesion pass over the whole flock.
    void CohesionBehavior();

    // How many members the flock has now: those of the list that are there and carry a
    // BoidCreature (shown to probes).
    int memberCount() const;

private:
    struct Member {
        ObjectRef object;
        // Components live as long as their object, so this holds while `object` does.
        BoidCreature* creature = nullptr;
    };
    // Takes the members from the list again when the list has changed since.
    void take_members();

    std::vector<ObjectRef> taken_from_;  // the list `members_` was taken from
    std::vector<Member> members_;
    bool taken_ = false;
    // One pass's working lists, kept so that a pass allocates nothing.
    std::vector<Vec3> positions_;
    std::vector<Vec3> pulls_;
    std::vector<BoidCreature*> pulled_;
    CohesionGrid grid_;
};

}  // namespace lbar::creatures

#pragma once
// The wandering cassowary: it stands, walks, turns and now and then eats, and walks
// back when it strays beyond its home area. The code never moves the bird itself: it
// sets the animation controller's "Forward" and "Turn" and the controller's root
// motion carries the body. CassowaryCharacter wanders from the start of its scene;
// CassowaryCharacterVuforia waits until StartARAnimation puts it in front of the
// camera. casMovement pushes a physics body along its own x axis.
#include <string>

#include "platform/component.h"
#include "platform/math.h"
#include "platform/routine.h"

namespace lbar {
class Animator;
class Rigidbody;
class TypeRegistry;
}  // namespace lbar

namespace lbar::creatures {

// What both cassowary components do; they differ only in when the cycles start.
class CassowaryBehaviour : public Component {
public:
    // Own components, taken at start (a pointer into the same object, which owns both).
    Animator* cassowaryAnimator = nullptr;
    bool jumpUp = false;
    float groundCheckDistance = 0.1f;
    float groundCheckOffset = 0.01f;
    ObjectRef leftFoot;
    bool leftFootIsGrounded = false;
    ObjectRef rightFoot;
    bool rightFootIsGrounded = false;
    bool IsGrounded = false;  // the scene's to set: Jump acts only when it is on
    float movespeed = 0.5f;
    float jumpSpeed = 1;
    float movementArea = 10;  // radius of the home area, in scene units
    std::string moving = "stop";
    ObjectRef arCamera;
    ObjectRef cassowaryGO;
    Vec3 initialPosition{0, 0, 0};  // local position when the component started
    // The object whose geo-anchored component was found on "CassowaryGO", if any.
    ObjectRef targetLBROObjectScript;
    Rigidbody* cassowaryRigid = nullptr;
    // Made once and reused by every pass of the cycles.
    WaitSeconds intervalA{2.0};
    WaitSeconds intervalB{1.5};
    bool isBusy = false;

    void fixed_update() override { CheckGroundStatus(); }

    void Attack();
    void Hit();
    void Eat();
    void Death();
    void Rebirth();
    void SitDown();
    void StandUp();
    void Jump();
    void Move(float v, float h);
    void MoveForward();
    void MoveBack();
    void MoveStop();
    void CheckGroundStatus();
    Routine AnimationAct();
    Routine AnimationMove();
    void CheckShouldReturn();
    void FinishTurn();
    void ReturnWalk();

protected:
    // Start-up common to both: own components, home point, the named scene objects.
    void take_place();
    void start_cycles();

private:
    Animator& animator() const;
    void trigger(const char* name);
    // A turn while walking, free again half a second later.
    void turn(float rate);
};

class CassowaryCharacter : public CassowaryBehaviour {
public:
    void start() override;
};

class CassowaryCharacterVuforia : public CassowaryBehaviour {
public:
    ObjectRef imageTarget;

    void start() override;
    // Puts the bird `distance` units ahead of the camera, at its own height, and starts
    // it wandering; its home point stays where it stood at start.
    void StartARAnimation(int distance);
};

class casMovement : public Component {
public:
    float speed = 10;

    void update() override;
};

void register_cassowary_types(TypeRegistry& types);

}  // namespace lbar::creatures

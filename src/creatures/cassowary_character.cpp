/*
 * Drives a bird through its Animator's triggers and its "Forward" and "Turn" floats, and registers
 * the components with the type registry. Two endless routines share the work: one picks walks,
 * turns and pauses and keeps the bird near its starting place, the other makes it eat now and
 * then. `isBusy` ties the movement steps together: it is set when a turn or a return begins and
 * cleared by FinishTurn, and no new movement is picked meanwhile. take_place has to run before the
 * routines, as it fills in the animator and the home position they use. One variant starts the
 * routines at once, the other waits for StartARAnimation.
 */
#include "creatures/cassowary_character.h"

#include <stdexcept>
#include <type_traits>

#include "geo/lbar_object_new.h"
#include "platform/animation/animator.h"
#include "platform/culture.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/physics/rigidbody.h"
#include "platform/registry.h"

namespace lbar::creatures {

namespace {

// Shows a component pointer as its object's name, and as an empty Value when the pointer is null.
Value object_name(const Component* c) { return c ? Value(c->game_object().name()) : Value(); }

}  // namespace

// take_place stores whatever get_component finds, null included, so a missing Animator shows up
// here at first use and not at start.
Animator& CassowaryBehaviour::animator() const {
    if (!cassowaryAnimator)
        throw std::runtime_error(type_name() + " on \"" + game_object().name() + "\": the object has no Animator");
    return *cassowaryAnimator;
}

void CassowaryBehaviour::trigger(const char* name) { animator().SetTrigger(name); }

void CassowaryBehaviour::Attack() { trigger("Attack"); }
void CassowaryBehaviour::Hit() { trigger("Hit"); }
void CassowaryBehaviour::Eat() { trigger("Eat"); }
void CassowaryBehaviour::Death() { trigger("Death"); }
void CassowaryBehaviour::Rebirth() { trigger("Rebirth"); }
void CassowaryBehaviour::SitDown() { trigger("SitDown"); }
void CassowaryBehaviour::StandUp() { trigger("StandUp"); }

// Does nothing off the ground. The trigger goes first, so when there is no Animator the throw
// leaves `jumpUp` as it was.
void CassowaryBehaviour::Jump() {
    if (!IsGrounded) return;
    trigger("Jump");
    jumpUp = true;
}

void CassowaryBehaviour::Move(float v, float h) {
    Animator& a = animator();
    a.SetFloat("Forward", v);
    a.SetFloat("Turn", h);
}

void CassowaryBehaviour::MoveForward() { moving = "forward"; }
void CassowaryBehaviour::MoveBack() { moving = "back"; }

// Clears only "Forward"; "Turn" keeps the value the last Move gave it.
void CassowaryBehaviour::MoveStop() {
    animator().SetFloat("Forward", 0);
    moving = "stop";
}

void CassowaryBehaviour::CheckGroundStatus() {
    Animator& a = animator();
    a.applyRootMotion = true;
    a.SetBool("IsGrounded", true);
}

// The first draw comes before the first wait. range leaves out its upper end, so 0 is one of three
// values and the bird eats on about a third of the passes. `isBusy` is not looked at, so this can
// also fall in the middle of a turn.
Routine CassowaryBehaviour::AnimationAct() {
    for (;;) {
        if (engine().random().range(0, 3) == 0) Eat();
        co_await intervalA;
    }
}

Routine CassowaryBehaviour::AnimationMove() {
    for (;;) {
        // Must come before the `isBusy` test: when it starts a return it sets the flag, and this
        // same pass then picks no movement that would overwrite the hard turn.
        CheckShouldReturn();
        if (!isBusy) {
            // Draws 0 to 5: 1 walks, 2 and 3 turn to opposite sides, and 0, 4 and 5 stand, so
            // about half of the picks are pauses.
            switch (engine().random().range(0, 6)) {
                case 1: Move(0.2f, 0); break;  // straight on
                case 2: turn(0.5f); break;
                case 3: turn(-0.5f); break;
                default: Move(0, 0); break;  // stand
            }
        }
        co_await intervalB;
    }
}

void CassowaryBehaviour::turn(float rate) {
    Move(0.2f, rate);
    isBusy = true;
    // The method is named by text, so renaming FinishTurn means changing this string too; without
    // the call `isBusy` would stay set and the bird would pick no further movement.
    invoke("FinishTurn", 0.5);
}

void CassowaryBehaviour::CheckShouldReturn() {
    const Vec3 here = game_object().local_position();
    // Both positions are local to the parent, so moving the parent does not count as straying. A
    // distance of exactly `movementArea` is still inside. The busy test keeps a running turn or
    // return from being started over.
    if (glm::distance(initialPosition, here) <= movementArea || isBusy) return;
    isBusy = true;
    Move(0.3f, -1);  // a hard turn while walking
    // The return has two stages: the hard turn for 1.5, then ReturnWalk straight on for 2, so
    // `isBusy` holds for 3.5 in all before FinishTurn clears it.
    invoke("ReturnWalk", 1.5);
    // The same text in every locale: a point and two decimals.
    const Culture c = Culture::invariant();
    log().info("out of bounds! (" + c.format_fixed(here.x, 2) + ", " + c.format_fixed(here.y, 2) + ", " +
               c.format_fixed(here.z, 2) + ")");
}

// Ends both a plain turn and a return. The bird goes on at a slow straight walk until
// AnimationMove picks again.
void CassowaryBehaviour::FinishTurn() {
    Move(0.1f, 0);
    isBusy = false;
}

// Leaves `isBusy` set, so the straight stretch is not cut short by a random pick.
void CassowaryBehaviour::ReturnWalk() {
    Move(0.2f, 0);
    invoke("FinishTurn", 2);
}

void CassowaryBehaviour::take_place() {
    GameObject& self = game_object();
    cassowaryAnimator = self.get_component<Animator>();
    cassowaryRigid = self.get_component<Rigidbody>();
    // Home is wherever the bird stands at this moment; CheckShouldReturn measures from here.
    initialPosition = self.local_position();
    GameObject* camera = engine().find("ARCamera");
    arCamera = camera ? camera->ref() : ObjectRef();
    GameObject* go = engine().find("CassowaryGO");
    cassowaryGO = go ? go->ref() : ObjectRef();
    targetLBROObjectScript = {};
    // Keeps a reference to the object, not to the component found; either of the two component
    // types is enough.
    if (go && (go->get_component<geo::LBARObjectNew>() || go->get_component<geo::LBARObject>()))
        targetLBROObjectScript = go->ref();
}

void CassowaryBehaviour::start_cycles() {
    start_routine(AnimationMove());
    start_routine(AnimationAct());
}

void CassowaryCharacter::start() {
    take_place();
    start_cycles();
}

// Starts no routines: the bird stays idle until StartARAnimation has placed it.
void CassowaryCharacterVuforia::start() {
    take_place();
    GameObject* target = engine().find("ImageTarget");
    imageTarget = target ? target->ref() : ObjectRef();
}

void CassowaryCharacterVuforia::StartARAnimation(int distance) {
    GameObject* camera = arCamera.get();
    if (!camera)
        throw std::runtime_error("CassowaryCharacterVuforia on \"" + game_object().name() +
                                 "\": there is no \"ARCamera\" to stand in front of");
    const Vec3 p = camera->position();
    const Vec3 f = camera->forward();
    const auto d = static_cast<float>(distance);
    GameObject& self = game_object();
    // Only x and z follow the camera; the bird keeps its own height. With a forward of (0.6, 0,
    // 0.8) and a distance of 5 it lands 3 along x and 4 along z from the camera. The vertical part
    // of forward is dropped, so a tilted camera puts it nearer than `distance`.
    self.set_position(Vec3(p.x + f.x * d, self.position().y, p.z + f.z * d));
    start_cycles();
}

void casMovement::update() {
    auto* body = game_object().get_component<Rigidbody>();
    if (!body) throw std::runtime_error("casMovement on \"" + game_object().name() + "\": the object has no Rigidbody");
    // Pushes along the object's own right axis, scaled by the frame time: a speed of 100 in a
    // frame of 0.02 s gives a force of 2.
    body->AddForce(game_object().right() * (speed * static_cast<float>(engine().time().delta_time)));
}

namespace {

// Registers the shared members once for both variants, through pointers into the base class. The
// `if constexpr` branches keep the Vuforia members from being compiled for the other type, and the
// split chain puts `imageTarget` between the `leftFoot` fields.
template <class T>
void add_cassowary(TypeRegistry& types, const std::string& name) {
    using B = CassowaryBehaviour;
    auto t = types.add<T>(name);
    t.computed("cassowaryAnimator", [](const T& c) { return object_name(c.cassowaryAnimator); })
        .field("jumpUp", &B::jumpUp)
        .field("groundCheckDistance", &B::groundCheckDistance)
        .field("groundCheckOffset", &B::groundCheckOffset)
        .field("leftFoot", &B::leftFoot);
    if constexpr (std::is_same_v<T, CassowaryCharacterVuforia>) t.field("imageTarget", &T::imageTarget);
    t.field("leftFootIsGrounded", &B::leftFootIsGrounded)
        .field("rightFoot", &B::rightFoot)
        .field("rightFootIsGrounded", &B::rightFootIsGrounded)
        .field("IsGrounded", &B::IsGrounded)
        .field("movespeed", &B::movespeed)
        .field("jumpSpeed", &B::jumpSpeed)
        .field("movementArea", &B::movementArea)
        .field("moving", &B::moving)
        .field("arCamera", &B::arCamera)
        .field("cassowaryGO", &B::cassowaryGO)
        .field("initialPosition", &B::initialPosition)
        .field("targetLBROObjectScript", &B::targetLBROObjectScript)
        .computed("cassowaryRigid", [](const T& c) { return object_name(c.cassowaryRigid); })
        .computed("intervalA", [](const T& c) { return Value(c.intervalA.seconds); })
        .computed("intervalB", [](const T& c) { return Value(c.intervalB.seconds); })
        .field("isBusy", &B::isBusy)
        .op("Attack", &B::Attack)
        .op("Hit", &B::Hit)
        .op("Eat", &B::Eat)
        .op("Death", &B::Death)
        .op("Rebirth", &B::Rebirth)
        .op("SitDown", &B::SitDown)
        .op("StandUp", &B::StandUp)
        .op("Jump", &B::Jump)
        .op("MoveForward", &B::MoveForward)
        .op("MoveBack", &B::MoveBack)
        .op("MoveStop", &B::MoveStop)
        .op("CheckGroundStatus", &B::CheckGroundStatus)
        .routine("AnimationAct", &B::AnimationAct)
        .routine("AnimationMove", &B::AnimationMove)
        .op("CheckShouldReturn", &B::CheckShouldReturn)
        .op("FinishTurn", &B::FinishTurn)
        .op("ReturnWalk", &B::ReturnWalk);
    if constexpr (std::is_same_v<T, CassowaryCharacterVuforia>) t.op("StartARAnimation", &T::StartARAnimation);
}

}  // namespace

void register_cassowary_types(TypeRegistry& types) {
    add_cassowary<CassowaryCharacter>(types, "CassowaryCharacter");
    add_cassowary<CassowaryCharacterVuforia>(types, "CassowaryCharacterVuforia");
    types.add<casMovement>("casMovement").field("speed", &casMovement::speed);
}

}  // namespace lbar::creatures

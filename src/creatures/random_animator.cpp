/*
 * Drives a creature from two sides: a routine fires random animations on its own Animator, while
 * the fixed step watches the Animator of the object in anm and reacts when its layer 0 state
 * changes. A change of state updates the walk, run and attack flags and plays the sounds that
 * belong to the new state. The flags, which the start and stop methods also set, are what the
 * frame update turns into forward motion. They also decide whether the creature turns toward its
 * original position and whether the random routine goes on.
 */
#include "creatures/random_animator.h"

#include <array>
#include <initializer_list>
#include <stdexcept>
#include <string_view>

#include "platform/animation/animator.h"
#include "platform/audio/audio_components.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/registry.h"
#include "platform/render/render_components.h"

namespace lbar::creatures {

namespace {

// Indexes into source, so the order of that list matters: resting, step and eating sounds use
// entry 0, while growls, bites, attacks and sniffs use entry 1.
constexpr std::size_t kBody = 0;
constexpr std::size_t kVoice = 1;
// How far a velociraptor is put back from the camera as it appears, so that it does
// not stand on top of the viewer.
constexpr float kRaptorPushBack = 5.8f;

bool is_one_of(std::string_view name, std::initializer_list<std::string_view> names) {
    for (auto n : names)
        if (name == n) return true;
    return false;
}

Value record_value(const AnimationStateRecord& r) {
    Value v = Value::object();
    v.set("fullPathHash", r.fullPathHash);
    v.set("name", r.name);
    return v;
}

}  // namespace

// InitRaptor throws when there is no main camera, and then neither the animator reference nor the
// routine is set up.
void RandomAnimator::start() {
    if (SpotterCharacterName == "Velociraptor") InitRaptor();
    animator = game_object().ref();
    start_routine(PlayRandomly());
}

void RandomAnimator::update() {
    GameObject& self = game_object();
    const float dt = static_cast<float>(engine().time().delta_time);
    float step = 0;
    // The steps add up if more than one flag is on. With only walk on, a walkSpeed of 2 and a
    // frame of 0.02 s give 0.04 units.
    if (walk) step += dt * walkSpeed;
    if (run) step += dt * runSpeed;
    if (attack) step += dt * attackSpeed;
    // The move comes before the turn below, so it follows the facing the creature had when the
    // frame began.
    if (step != 0) self.set_position(self.position() + self.forward() * step);
    updateDirection();
}

void RandomAnimator::fixed_update() {
    GameObject* watched = anm.get();
    Animator* a = watched ? watched->get_component<Animator>() : nullptr;
    if (!a)
        throw std::runtime_error("RandomAnimator on \"" + game_object().name() +
                                 "\": anm names no object with an Animator");
    // With no layers there is no layer 0 to ask about, so the flags and the last state stay as
    // they are.
    if (a->layer_count() == 0) return;
    // A state without clips shows nothing, so it is never the one sounds are chosen for.
    if (a->IsInTransition(0) && !a->GetNextAnimatorClipInfo(0).empty()) {
        // During a blend the incoming state already counts, so its sounds start with the blend and
        // not after it.
        const auto next = a->GetNextAnimatorStateInfo(0);
        OnAnm = {next.fullPathHash, next.name};
    } else if (!a->GetCurrentAnimatorClipInfo(0).empty()) {
        const auto current = a->GetCurrentAnimatorStateInfo(0);
        OnAnm = {current.fullPathHash, current.name};
    }
    // Sounds play once on entry: a looping state keeps its hash and stays quiet until another
    // state has come between. When neither branch above applies, OnAnm is unchanged and the step
    // ends here too.
    if (OnAnm.fullPathHash == PreviousOnAnm.fullPathHash) return;
    // Recorded before the sounds are played, so an exception from a missing audio source is not
    // raised again on each step for the same state.
    PreviousOnAnm = OnAnm;
    if (OnAnm.name == "Walk") {
        walk = true;
        run = false;
        attack = false;
    } else {
        // Only walk is cleared here; run and attack last until their own stop method, another
        // start method or a "Walk" state ends them.
        walk = false;
    }
    play_sounds_of(OnAnm.name);
}

// Matches exact state names; "Walk" and names not listed play nothing.
void RandomAnimator::play_sounds_of(const std::string& state) {
    if (is_one_of(state, {"Idle", "Idle1A", "Idle2A"})) {
        PlaySound("Repose");
    } else if (state == "Walk") {
    } else if (is_one_of(state, {"Atk1", "Atk2"})) {
        log().info("Callign PlaySound");
        // Atk and Bite share the voice source, so the pitch drawn for Bite is the one left on it.
        PlaySound("Atk");
        PlaySound("Step");
        PlaySound("Bite");
    } else if (state == "Atk3") {
        PlaySound("Growl");
    } else if (is_one_of(state, {"EatA", "EatB", "EatC"})) {
        PlaySound("Food");
        PlaySound("Bite");
    } else if (state == "Idle1B") {
        PlaySound("Growl");
    } else if (state == "Idle1C") {
        for (int i = 0; i < 3; ++i) PlaySound("Sniff");
    } else if (state == "Idle2B") {
        for (int i = 0; i < 3; ++i) PlaySound("Bite");
    } else if (state == "Idle2C") {
        PlaySound("Growl");
    } else if (state == "Idle2D") {
        PlaySound("Atk");
    } else if (is_one_of(state, {"Growl", "Growl1", "Growl2"})) {
        PlaySound("Growl");
    }
}

void RandomAnimator::StartWalking(float _walkSpeed) {
    // Zero means keep the stored speed; any other value replaces it for later calls as well.
    if (_walkSpeed != 0) walkSpeed = _walkSpeed;
    walk = true;
    run = false;
    attack = false;
}

void RandomAnimator::StopWalking() { walk = false; }

// Besides moving the creature, the run flag ends PlayRandomly at its next check, and StopRun does
// not start that routine again.
void RandomAnimator::StartRun(float speed) {
    if (speed != 0) runSpeed = speed;
    run = true;
    walk = false;
    attack = false;
}

void RandomAnimator::StopRun() { run = false; }

void RandomAnimator::StartAttack() {
    attack = true;
    walk = false;
    run = false;
}

void RandomAnimator::EndAttack() { attack = false; }

// An index past the end, an empty reference and an object without an AudioSource all end in the
// same exception, so callers can use the result unchecked.
AudioSource& RandomAnimator::audio(std::size_t index) const {
    GameObject* o = index < source.size() ? source[index].get() : nullptr;
    AudioSource* s = o ? o->get_component<AudioSource>() : nullptr;
    if (!s)
        throw std::runtime_error("RandomAnimator on \"" + game_object().name() + "\": source entry " +
                                 std::to_string(index) + " names no object with an AudioSource");
    return *s;
}

void RandomAnimator::play_on(std::size_t index, float pitch_min, float pitch_max, const std::string& clip,
                             float volume_scale) {
    // The source is looked up before the draw, so a missing one throws without using up a random
    // number.
    AudioSource& s = audio(index);
    s.pitch = engine().random().range(pitch_min, pitch_max);
    s.PlayOneShot(clip, volume_scale);
}

void RandomAnimator::PlaySound(const std::string& name, std::int32_t /*time*/) {
    Random& rng = engine().random();
    // The draws come in a fixed order per sound (clip, pitch, volume) so that a seed
    // gives the same sounds on every run.
    if (name == "Growl") {
        AudioSource& voice = audio(kVoice);
        const std::array<const std::string*, 3> growls{&Dino1, &Dino2, &Dino3};
        // The draw indexes the array directly, so its upper bound and the array's length must
        // change together.
        const std::string& clip = *growls[static_cast<std::size_t>(rng.range(0, 3))];
        voice.pitch = rng.range(1.0f, 1.25f);
        voice.PlayOneShot(clip, 1);
    } else if (name == "Bite") {
        play_on(kVoice, 0.5f, 0.75f, Bite, 2);
    } else if (name == "Repose") {
        // A creature without a resting sound stays quiet.
        if (Idle.empty()) return;
        play_on(kBody, 0.75f, 1.25f, Idle, 0.25f);
    } else if (name == "Step") {
        // Not done through play_on: a volume drawn as its argument would come before the pitch and
        // change the order of the draws.
        AudioSource& body = audio(kBody);
        body.pitch = rng.range(0.75f, 1.25f);
        const float volume_scale = rng.range(0.25f, 0.5f);
        body.PlayOneShot(Step, volume_scale);
    } else if (name == "Atk") {
        AudioSource& voice = audio(kVoice);
        // The attack sound is either Attack or Dino3, which is also one of the three growls.
        const std::string& clip = rng.range(0, 2) == 0 ? Attack : Dino3;
        voice.pitch = rng.range(0.75f, 1.75f);
        voice.PlayOneShot(clip, 0.5f);
    } else if (name == "Sniff") {
        play_on(kVoice, 1.0f, 1.25f, Sniff1, 0.5f);
    } else if (name == "Food") {
        play_on(kBody, 1.0f, 1.25f, Swallow, 0.5f);
    } else {
        // An unknown name leaves lastframe alone, as does a Repose without a clip.
        return;
    }
    lastframe = currframe;
}

// Each call moves the creature by the full distance again, so a second call adds to the first.
void RandomAnimator::InitRaptor() {
    log().info("INIT Velociraptor!");
    const Camera* camera = Camera::main(engine());
    if (!camera)
        throw std::runtime_error("RandomAnimator on \"" + game_object().name() +
                                 "\": no main camera to place the velociraptor away from");
    GameObject& self = game_object();
    Vec3 away = self.position() - camera->game_object().position();
    // Dropping the height keeps the push level. With the camera at (0, 2, 0) and the creature at
    // (3, 0, 4), the direction is (0.6, 0, 0.8) and the creature ends at (6.48, 0, 8.64).
    away.y = 0;
    // Straight above or below the camera there is no way away from it: it stays put.
    self.set_position(self.position() + normalized(away) * kRaptorPushBack);
}

Routine RandomAnimator::PlayRandomly() {
    for (;;) {
        // Checked only before the wait: a run or attack that starts during the wait still lets one
        // more animation through, and one that ends within it goes unnoticed.
        if (run || attack) co_return;
        Random& rng = engine().random();
        co_await WaitSeconds{static_cast<double>(rng.range(4, 7))};
        // Looked up afresh after the wait, so no reference to the component is held while the
        // routine is suspended.
        Animator& a = own_animator();
        // The index is set before the trigger, so that a transition fired by the trigger finds the
        // new choice.
        a.SetInteger("AnimateIndex", rng.range(0, NumberOfAnimations));
        a.SetTrigger("Animate");
    }
}

// Uses the creature's own object, stored by start, whereas fixed_update watches anm; the two may
// be different objects.
Animator& RandomAnimator::own_animator() const {
    GameObject* o = animator.get();
    Animator* a = o ? o->get_component<Animator>() : nullptr;
    if (!a)
        throw std::runtime_error("RandomAnimator on \"" + game_object().name() +
                                 "\": the object has no Animator to play random animations on");
    return *a;
}

void RandomAnimator::updateDirection() {
    if (SpotterCharacterName == "Pteranodon" || SpotterCharacterName == "Tyrannosaurus Rex") return;
    // Attack is not tested, so an attacking creature moves forward and is still turned toward its
    // original position each frame.
    if (walk || run) return;
    GameObject& self = game_object();
    Vec3 toward = originalPosition - self.position();
    // Without the height difference the creature turns level and does not tilt up or down.
    toward.y = 0;
    // Standing on the point itself there is nothing to face: the creature keeps its turn.
    self.look_along(toward);
}

// PlaySound is overloaded, so PlayByName selects the form that takes just a name; without the cast
// its address would be ambiguous.
void register_dinosaur_types(TypeRegistry& types) {
    using PlayByName = void (RandomAnimator::*)(const std::string&);
    types.add<RandomAnimator>("RandomAnimator")
        .field("anm", &RandomAnimator::anm)
        .computed("OnAnm", [](const RandomAnimator& r) { return record_value(r.OnAnm); })
        .computed("PreviousOnAnm", [](const RandomAnimator& r) { return record_value(r.PreviousOnAnm); })
        .field("source", &RandomAnimator::source)
        .field("Step", &RandomAnimator::Step)
        .field("Idle", &RandomAnimator::Idle)
        .field("Bite", &RandomAnimator::Bite)
        .field("Swallow", &RandomAnimator::Swallow)
        .field("Sniff1", &RandomAnimator::Sniff1)
        .field("Attack", &RandomAnimator::Attack)
        .field("Dino1", &RandomAnimator::Dino1)
        .field("Dino2", &RandomAnimator::Dino2)
        .field("Dino3", &RandomAnimator::Dino3)
        .field("currframe", &RandomAnimator::currframe)
        .field("lastframe", &RandomAnimator::lastframe)
        .field("NumberOfAnimations", &RandomAnimator::NumberOfAnimations)
        .field("animator", &RandomAnimator::animator)
        .field("walk", &RandomAnimator::walk)
        .field("run", &RandomAnimator::run)
        .field("attack", &RandomAnimator::attack)
        .field("runSpeed", &RandomAnimator::runSpeed)
        .field("walkSpeed", &RandomAnimator::walkSpeed)
        .field("attackSpeed", &RandomAnimator::attackSpeed)
        .field("SpotterCharacterName", &RandomAnimator::SpotterCharacterName)
        .field("originalPosition", &RandomAnimator::originalPosition)
        .computed("attackingAnim", [](const RandomAnimator& r) { return Value(r.attackingAnim()); })
        .op("StartWalking", &RandomAnimator::StartWalking)
        .op("StopWalking", &RandomAnimator::StopWalking)
        .op("StartRun", &RandomAnimator::StartRun)
        .op("StopRun", &RandomAnimator::StopRun)
        .op("StartAttack", &RandomAnimator::StartAttack)
        .op("EndAttack", &RandomAnimator::EndAttack)
        .op("PlaySound", static_cast<PlayByName>(&RandomAnimator::PlaySound))
        .op("InitRaptor", &RandomAnimator::InitRaptor)
        .op("updateDirection", &RandomAnimator::updateDirection)
        .routine("PlayRandomly", &RandomAnimator::PlayRandomly);
}

}  // namespace lbar::creatures

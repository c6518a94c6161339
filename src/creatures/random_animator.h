#pragma once
// A placed dinosaur's life: a random idle or display animation every few seconds,
// forward motion while it walks, runs or attacks, a resting creature kept facing a
// fixed point, and the sounds of each animation state it enters.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/component.h"
#include "platform/math.h"

namespace lbar {
class Animator;
class AudioSource;
class TypeRegistry;
}  // namespace lbar

namespace lbar::creatures {

// Which animation state was seen: the hash is what is compared, the name what is tested.
struct AnimationStateRecord {
    std::int32_t fullPathHash = 0;
    std::string name;
};

class RandomAnimator : public Component {
public:
    ObjectRef anm;  // the object whose Animator is watched for sounds
    AnimationStateRecord OnAnm;
    AnimationStateRecord PreviousOnAnm;
    // Objects with an AudioSource: 0 the body (steps, rest, swallowing), 1 the voice.
    std::vector<ObjectRef> source;
    std::string Step, Idle, Bite, Swallow, Sniff1, Attack, Dino1, Dino2, Dino3;
    float currframe = 0;
    float lastframe = 0;
    int NumberOfAnimations = 1;
    ObjectRef animator;  // own object; its Animator gets the random requests
    bool walk = false;
    bool run = false;
    bool attack = false;
    float runSpeed = 3;
    float walkSpeed = 1;
    float attackSpeed = 0.5f;
    std::string SpotterCharacterName;
    Vec3 originalPosition{0, 0, 0};

    void start() override;
    void update() override;
    void fixed_update() override;

    void StartWalking(float _walkSpeed);
    void StopWalking();
    void StartRun(float speed);
    void StopRun();
    void StartAttack();
    void EndAttack();
    bool attackingAnim() const { return run || attack; }
    // `time` is part of the animation events' call and not used.
    void PlaySound(const std::string& name, std::int32_t time);
    void PlaySound(const std::string& name) { PlaySound(name, 0); }
    void InitRaptor();
    Routine PlayRandomly();
    void updateDirection();

private:
    Animator& own_animator() const;
    AudioSource& audio(std::size_t index) const;
    void play_on(std::size_t index, float pitch_min, float pitch_max, const std::string& clip, float volume_scale);
    void play_sounds_of(const std::string& state);
};

void register_dinosaur_types(TypeRegistry& types);

}  // namespace lbar::creatures

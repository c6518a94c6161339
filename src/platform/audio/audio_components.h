#pragma once
// Components that play a sound or a particle effect on their object, through the
// device's media output: on "Play", or as they first wake with `playOnAwake`.
#include <string>

#include "platform/component.h"

namespace lbar {

class Engine;
class GameObject;
class TypeRegistry;

// Plays through the engine's device; pitch and volume are kept to 0..3 and 0..1.
void play_sound(Engine& engine, const GameObject& object, const std::string& clip, float pitch = 1, float volume = 1);
void play_effect(Engine& engine, const GameObject& object, const std::string& name);

class AudioSource : public Component {
public:
    std::string clip;
    float pitch = 1;
    float volume = 1;
    bool playOnAwake = false;

    void awake() override;
    // A source without a clip plays nothing and says so in the log.
    void Play();
    // Another clip at the source's pitch and volume times the scale, over whatever
    // still plays.
    void PlayOneShot(const std::string& one_shot_clip, float volume_scale = 1);
};

class ParticleSystem : public Component {
public:
    std::string effect;  // the effect's name; empty: the object's name
    bool playOnAwake = false;

    void awake() override;
    void Play();
};

void register_audio_types(TypeRegistry& types);

}  // namespace lbar

#pragma once
// What a person hears and sees besides the drawn scene: sounds played through the
// speaker and particle effects. A phone backend plays them; the simulator records
// each as an output event.
#include <string>

namespace lbar {

struct SoundPlay {
    std::string clip;    // the sound's resource name
    std::string object;  // the object that plays it
    float pitch = 1;
    float volume = 1;
    friend bool operator==(const SoundPlay&, const SoundPlay&) = default;
};

struct EffectPlay {
    std::string name;    // the effect's name
    std::string object;  // the object it plays on
    friend bool operator==(const EffectPlay&, const EffectPlay&) = default;
};

class MediaOutput {
public:
    virtual ~MediaOutput() = default;
    virtual void play_sound(const SoundPlay& sound) = 0;
    virtual void play_effect(const EffectPlay& effect) = 0;
};

}  // namespace lbar

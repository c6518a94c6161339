/*
 * Turns component fields into SoundPlay and EffectPlay requests for the engine's device. Waking
 * with playOnAwake set goes through the same Play as an explicit call, so the check for an empty
 * clip covers both. Each way of playing a sound ends in play_sound, which names the object and
 * limits the values.
 */
#include "platform/audio/audio_components.h"

#include <algorithm>

#include "platform/device.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/object.h"
#include "platform/registry.h"

namespace lbar {

void play_sound(Engine& engine, const GameObject& object, const std::string& clip, float pitch, float volume) {
    // The limits apply to the finished values: a volume of 0.5 scaled by 4 in PlayOneShot arrives
    // here as 2 and is sent as 1.
    engine.device().play_sound(SoundPlay{clip, object.name(), std::clamp(pitch, 0.0f, 3.0f), std::clamp(volume, 0.0f, 1.0f)});
}

void play_effect(Engine& engine, const GameObject& object, const std::string& name) {
    engine.device().play_effect(EffectPlay{name, object.name()});
}

void AudioSource::awake() {
    if (playOnAwake) Play();
}

void AudioSource::Play() {
    if (clip.empty()) {
        log().warning("AudioSource on \"" + game_object().name() + "\": no clip to play");
        return;
    }
    play_sound(engine(), game_object(), clip, pitch, volume);
}

void AudioSource::PlayOneShot(const std::string& one_shot_clip, float volume_scale) {
    if (one_shot_clip.empty()) {
        log().warning("AudioSource on \"" + game_object().name() + "\": no clip to play");
        return;
    }
    play_sound(engine(), game_object(), one_shot_clip, pitch, volume * volume_scale);
}

void ParticleSystem::awake() {
    if (playOnAwake) Play();
}

void ParticleSystem::Play() { play_effect(engine(), game_object(), effect.empty() ? game_object().name() : effect); }

// Content::validate looks types and fields up by these strings, so changing one makes content
// files that use it fail the check.
void register_audio_types(TypeRegistry& types) {
    types.add<AudioSource>("AudioSource")
        .field("clip", &AudioSource::clip)
        .field("pitch", &AudioSource::pitch)
        .field("volume", &AudioSource::volume)
        .field("playOnAwake", &AudioSource::playOnAwake)
        .op("Play", &AudioSource::Play);
    types.add<ParticleSystem>("ParticleSystem")
        .field("effect", &ParticleSystem::effect)
        .field("playOnAwake", &ParticleSystem::playOnAwake)
        .op("Play", &ParticleSystem::Play);
}

}  // namespace lbar

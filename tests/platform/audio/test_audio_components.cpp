// Sounds and particle effects reach the device's media output with the object that
// plays them; pitch and volume are kept in range.
#include <gtest/gtest.h>

#include "platform/audio/audio_components.h"
#include "support/engine_fixture.h"

namespace lbar {
namespace {

TEST(AudioSource, PlayHandsTheClipPitchAndVolumeToTheDevice) {
    struct Case {
        float pitch, volume;
        float heard_pitch, heard_volume;
    };
    // Pitch is held to 0 to 3 and volume to 0 to 1: a pitch of 5 is heard as 3, a volume of 2 as
    // 1, and -1 as 0 for both.
    const Case cases[] = {{1, 1, 1, 1}, {0.5f, 0.25f, 0.5f, 0.25f}, {5, 2, 3, 1}, {-1, -1, 0, 0}};
    testing::EngineFixture f;
    auto& o = f.engine->create_object("ActivationPop_kiwi");
    auto& source = o.add_component<AudioSource>();
    source.clip = "pop";
    for (const auto& c : cases) {
        source.pitch = c.pitch;
        source.volume = c.volume;
        source.Play();
    }
    // The device lists sounds in the order played, so entry i belongs to case i. The count is
    // asserted first because the loop indexes by it.
    ASSERT_EQ(f.device.sounds().size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(f.device.sounds()[i], (SoundPlay{"pop", "ActivationPop_kiwi", cases[i].heard_pitch, cases[i].heard_volume}));
    }
}

TEST(AudioSource, ASourceWithoutAClipPlaysNothingAndSaysSo) {
    testing::EngineFixture f;
    auto& o = f.engine->create_object("Quiet");
    // Play() without a clip is no failure for the caller: it logs a warning that names the object,
    // and no sound reaches the device.
    o.add_component<AudioSource>().Play();
    EXPECT_TRUE(f.device.sounds().empty());
    EXPECT_TRUE(f.logged(LogLevel::Warning, "AudioSource on \"Quiet\": no clip"));
}

TEST(ParticleSystem, PlayShowsTheNamedEffectOrTheObjectsName) {
    testing::EngineFixture f;
    auto& o = f.engine->create_object("Sparkle");
    auto& p = o.add_component<ParticleSystem>();
    // With no effect set, the object's own name serves as the effect name, hence "Sparkle" twice
    // in the first entry.
    p.Play();
    p.effect = "confetti";
    p.Play();
    // The free function takes the effect by argument, so the component's "confetti" plays no part
    // here.
    play_effect(*f.engine, o, "smoke");
    const std::vector<EffectPlay> shown = {{"Sparkle", "Sparkle"}, {"confetti", "Sparkle"}, {"smoke", "Sparkle"}};
    EXPECT_EQ(f.device.effects(), shown);
}

}  // namespace
}  // namespace lbar

namespace lbar {
namespace {

TEST(AudioSource, AOneShotPlaysItsClipAtTheSourcesPitchAndScaledVolume) {
    testing::EngineFixture f;
    auto& o = f.engine->create_object("Raptor");
    auto& voice = o.add_component<AudioSource>();
    voice.pitch = 1.2f;
    voice.volume = 0.8f;
    voice.PlayOneShot("sniff", 0.5f);
    // The limit comes after the scaling: 0.8 times 2 is 1.6, kept to 1. Limiting the scale first
    // would give 0.8. For "sniff", 0.8 times 0.5 gives 0.4.
    voice.PlayOneShot("bite", 2);
    // An empty clip name is warned about and skipped, so three calls leave two sounds.
    voice.PlayOneShot("", 1);
    ASSERT_EQ(f.device.sounds().size(), 2u);
    EXPECT_EQ(f.device.sounds()[0], (SoundPlay{"sniff", "Raptor", 1.2f, 0.4f}));
    EXPECT_EQ(f.device.sounds()[1], (SoundPlay{"bite", "Raptor", 1.2f, 1.0f})) << "kept to 1";
    EXPECT_TRUE(f.logged(LogLevel::Warning, "no clip to play"));
}

}  // namespace
}  // namespace lbar

/*
 * Routes the player between onboarding and the game, and moves three panels sideways as the slide
 * number changes. The settings store links the parts: finishing the quest slides sets
 * onboardingfinished to 1, and ContinueScreen shows its canvas at start only when that value is at
 * least 1. Slide methods change just the number; update() turns it into panel targets, glides the
 * panels and calls complete() once the number passes finalSlide. ProfileOnboarding steers the
 * SliderPageScript on its own object by writing that number directly.
 */
#include "shell/onboarding.h"

#include <algorithm>

#include "platform/engine.h"
#include "platform/settings_store.h"
#include "platform/ui/widgets.h"
#include "shell/runtime_permissions.h"

namespace lbar::shell {

void ContinueScreen::start() {
    Engine& e = engine();
    request_missing_permissions(e.device());
    // A missing entry counts as 0, so a first run goes to the onboarding scene and the canvas is
    // left as it was.
    onboardingFinished = static_cast<int>(e.settings().get_int("onboardingfinished").value_or(0));
    foundGhost = static_cast<int>(e.settings().get_int("foundghost").value_or(0));
    if (onboardingFinished < 1) {
        e.load_scene("Onboarding");
        return;
    }
    set_active(canvas, true);
}

void ContinueScreen::RestartGame() {
    SettingsStore& s = engine().settings();
    s.set_int("ResetGame", 1);
    s.set_int("onboardingfinished", 0);
    s.set_int("foundghost", 0);
    s.set_text("LBARScene", "ARGame");
    engine().load_scene("Onboarding");
}

void ContinueScreen::ContinueGame() {
    engine().settings().set_text("LBARScene", "ARGame");
    engine().settings().set_int("ResetGame", 0);
    engine().load_scene("IntroLBARScene");
}

void ContinueScreen::StartGame(const std::string& /*scene_name*/) {
    engine().settings().set_text("LBARScene", "ARGame");
    engine().load_scene("IntroLBARScene");
}

void SliderPageScript::start() {
    if (GameObject* manager = engine().find("ARManager")) ARManager = manager->ref();
}

void SliderPageScript::NextSlide() {
    // With noFinalContinue the number stops at finalSlide; otherwise 3 becomes 4, which is what
    // makes update() call complete().
    if (!noFinalContinue || slide < finalSlide) ++slide;
}

void SliderPageScript::complete() {
    if (noFinalContinue) return;
    if (SetOnboardingToFinishedAndSetARScene) {
        engine().settings().set_int("onboardingfinished", 1);
        engine().settings().set_text("LBARScene", "ARGame");
    }
    engine().load_scene(nextScene);
}

void SliderPageScriptTour::complete() {
    if (noFinalContinue) return;
    if (SetOnboardingToFinishedAndSetARScene) {
        engine().settings().set_int("onboardingfinishedtour", 1);
        engine().settings().set_text("LBARScene", "ARTour");
    }
    engine().load_scene(nextScene);
}

void SliderPageScriptExtinction::complete() { engine().host().send_to_host("onboarding-complete"); }

void SliderPageScript::update() {
    // Slide 2 gives a shift of 800 and targets -800, 0 and 800. Outside 1 to 3 the targets keep
    // their last values, so the panels settle where they were heading.
    if (slide >= 1 && slide <= 3) {
        const float shift = dontSlide ? 0.0f : static_cast<float>(slide - 1) * 800.0f;
        slide1XPos = 0 - shift;
        slide2XPos = 800 - shift;
        slide3XPos = 1600 - shift;
    }
    if (slide >= finalSlide + 1) complete();
    // A frame of 0.02 s at speed 3 covers 0.06 of the remaining distance. The clamp keeps a long
    // frame from overshooting: 0.5 s would give 1.5 and is held to 1.
    const float t = std::clamp(static_cast<float>(engine().time().delta_time) * lerpSpeed, 0.0f, 1.0f);
    const float targets[] = {slide1XPos, slide2XPos, slide3XPos};
    const ObjectRef* panels[] = {&slide1, &slide2, &slide3};
    for (int i = 0; i < 3; ++i) {
        GameObject* panel = panels[i]->get();
        if (!panel) continue;
        Vec3 p = panel->local_position();
        p.x = p.x + (targets[i] - p.x) * t;
        panel->set_local_position(p);
    }
}

std::string ProfileOnboarding::shown_text() const {
    GameObject* o = profileInputText.get();
    if (!o) return profileName;
    if (auto* field = o->get_component<InputField>()) return field->text;
    if (auto* text = o->get_component<Text>()) return text->text;
    return profileName;
}

SliderPageScript* ProfileOnboarding::slides() const { return game_object().get_component<SliderPageScript>(); }

void ProfileOnboarding::SetName() { profileName = shown_text(); }

void ProfileOnboarding::SaveNameAndContinue() {
    set_active(OnScreenKeyboard, false);
    profileName = shown_text();
    set_active(profileInputText, false);
    engine().settings().set_text("ProfileName", profileName);
    set_active(CamFeed, true);
    if (auto* s = slides()) s->slide = 3;
}

void ProfileOnboarding::RedoNameAndPhoto() {
    set_active(profileInputText, true);
    set_active(OnScreenKeyboard, true);
    set_active(ConfirmScreen, false);
    if (auto* s = slides()) s->slide = 2;
}

void ProfileOnboarding::ConfirmAndFinish() {
    // With the default finalSlide of 3 this is past the end, so the slides' next update() calls
    // complete().
    if (auto* s = slides()) s->slide = 4;
}

}  // namespace lbar::shell

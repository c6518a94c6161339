#pragma once
// The continue screen and the first-run onboarding: slides that glide sideways, one
// of them taking the profile name.
#include <string>

#include "platform/component.h"

namespace lbar::shell {

class ContinueScreen : public Component {
public:
    int onboardingFinished = 0;
    int foundGhost = 0;
    ObjectRef canvas;

    void start() override;
    void RestartGame();
    void ContinueGame();
    void StartGame(const std::string& scene_name);
};

class SliderPageScript : public Component {
public:
    float lerpSpeed = 3;
    ObjectRef slide1, slide2, slide3;
    std::string nextScene = "LBARIntro";
    bool noFinalContinue = false;
    bool dontSlide = false;
    bool SetOnboardingToFinishedAndSetARScene = true;
    int finalSlide = 3;
    ObjectRef ARManager;
    float slide1XPos = 0, slide2XPos = 800, slide3XPos = 1600;
    ObjectRef transformTarget;
    int slide = 1;

    void start() override;
    void update() override;
    void NextSlide();
    void PreviousSlide() { --slide; }
    void SetSlide(int slideNumber) { slide = slideNumber; }

protected:
    // What moving past the final slide does; repeats every frame while it holds.
    virtual void complete();
};

class SliderPageScriptTour : public SliderPageScript {
protected:
    void complete() override;
};

class SliderPageScriptExtinction : public SliderPageScript {
protected:
    void complete() override;
};

class ProfileOnboarding : public Component {
public:
    std::string profileName;
    ObjectRef profileInputText;
    ObjectRef ConfirmScreen;
    ObjectRef OnScreenKeyboard;
    ObjectRef CamFeed;

    void SetName();
    void SaveNameAndContinue();
    void RedoNameAndPhoto();
    void ConfirmAndFinish();

private:
    std::string shown_text() const;
    SliderPageScript* slides() const;
};

}  // namespace lbar::shell

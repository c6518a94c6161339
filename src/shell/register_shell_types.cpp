/*
 * Binds the shell's component classes to names in a TypeRegistry, so that their members can be
 * reached by text. One function makes a single pass: each add() opens a type, and the chained
 * calls attach its fields, properties, computed values, operations and routines. The names are
 * plain strings beside member pointers, so the compiler checks the pointer but not the spelling,
 * and renaming a C++ member leaves its registered name as it was. The three slide types share one
 * helper, which keeps their member lists identical.
 */
#include "shell/register_shell_types.h"

#include "shell/ar_manager.h"
#include "shell/button_functions.h"
#include "shell/check_ar_availability.h"
#include "shell/display_utilities.h"
#include "shell/host_control_receiver.h"
#include "shell/onboarding.h"
#include "shell/quest_object_selection.h"
#include "shell/start_screen.h"
#include "spotter/tap_to_place.h"

namespace lbar::shell {

namespace {

// Runs once for SliderPageScript and once for each of its two subclasses, so a member added here
// appears on all three. complete() is not listed: it is protected, and update() reaches the right
// override through the virtual call.
template <class T>
void slide_page_fields(TypeBuilder<T>& b) {
    // While slide is 1 to 3, update() recomputes slide1XPos, slide2XPos and slide3XPos, so a value
    // set through those names lasts only until the next update. To move the panels, change slide
    // instead.
    b.field("lerpSpeed", &T::lerpSpeed)
        .field("slide1", &T::slide1)
        .field("slide2", &T::slide2)
        .field("slide3", &T::slide3)
        .field("nextScene", &T::nextScene)
        .field("noFinalContinue", &T::noFinalContinue)
        .field("dontSlide", &T::dontSlide)
        .field("SetOnboardingToFinishedAndSetARScene", &T::SetOnboardingToFinishedAndSetARScene)
        .field("finalSlide", &T::finalSlide)
        .field("ARManager", &T::ARManager)
        .field("slide1XPos", &T::slide1XPos)
        .field("slide2XPos", &T::slide2XPos)
        .field("slide3XPos", &T::slide3XPos)
        .field("transformTarget", &T::transformTarget)
        .field("slide", &T::slide)
        .op("NextSlide", &T::NextSlide)
        .op("PreviousSlide", &T::PreviousSlide)
        .op("SetSlide", &T::SetSlide);
}

}  // namespace

void register_shell_types(TypeRegistry& types) {
    // Only behaviour is registered for this type, no fields. LoadSceneAsynch goes in through
    // routine() and not op(), so it is a different kind of member from the rest.
    types.add<ARManager>("ARManager")
        .op("StartAR", &ARManager::StartAR)
        .op("StartAnyScene", &ARManager::StartAnyScene)
        .op("ReturnFromARScene", &ARManager::ReturnFromARScene)
        .op("SetDemoMode", &ARManager::SetDemoMode)
        .op("SetLinearMode", &ARManager::SetLinearMode)
        .op("SetDebugMode", &ARManager::SetDebugMode)
        .op("SetUseAsynch", &ARManager::SetUseAsynch)
        .op("SetInRangeOn", &ARManager::SetInRangeOn)
        .op("SetInRangeOff", &ARManager::SetInRangeOff)
        .op("SetLBARCcnfig", &ARManager::SetLBARCcnfig)
        .op("SetGameCcnfig", &ARManager::SetGameCcnfig)
        .routine("LoadSceneAsynch", &ARManager::LoadSceneAsynch);
    // StartAnyScene is also an operation of ARManager and StartScript. Each registration binds the
    // method of its own class, so a change to one does not reach the others.
    types.add<ButtonFunctions>("ButtonFunctions")
        .op("StartAnyScene", &ButtonFunctions::StartAnyScene)
        .op("RestartScene", &ButtonFunctions::RestartScene);
    types.add<HostControlReceiver>("HostControlReceiver").op("HandleControl", &HostControlReceiver::HandleControl);

    // The two fields write the members directly, while the two properties go through the setters.
    // Whatever a setter does besides storing the number happens only through the property name.
    types.add<SetTargetFramerate>("SetTargetFramerate")
        .field("m_TargetFrameRate", &SetTargetFramerate::m_TargetFrameRate)
        .field("iOSFramerate", &SetTargetFramerate::iOSFramerate)
        .property("targetFrameRate", &SetTargetFramerate::targetFrameRate, &SetTargetFramerate::set_targetFrameRate)
        .property("targetiOSFrameRate", &SetTargetFramerate::targetiOSFrameRate,
                  &SetTargetFramerate::set_targetiOSFrameRate)
        .op("SetFrameRate", &SetTargetFramerate::SetFrameRate);
    types.add<ResolutionSet>("ResolutionSet")
        .field("TargetWidth", &ResolutionSet::TargetWidth)
        .field("TargetHeight", &ResolutionSet::TargetHeight);
    types.add<AnimateObject>("AnimateObject")
        .field("animName", &AnimateObject::animName)
        .field("animTime", &AnimateObject::animTime)
        .field("animSpeed", &AnimateObject::animSpeed)
        .field("isUI", &AnimateObject::isUI)
        .field("playOnStart", &AnimateObject::playOnStart)
        .field("initScale", &AnimateObject::initScale)
        .op("Animate", &AnimateObject::Animate);
    // Registered by name alone; it offers no fields or operations here.
    types.add<SafeAreaFitter>("SafeAreaFitter");

    // start() overwrites onboardingFinished and foundGhost from the settings store, so values
    // given to these fields beforehand do not survive it. canvas has to be set by then, as start()
    // activates it.
    types.add<ContinueScreen>("ContinueScreen")
        .field("onboardingFinished", &ContinueScreen::onboardingFinished)
        .field("foundGhost", &ContinueScreen::foundGhost)
        .field("canvas", &ContinueScreen::canvas)
        .op("RestartGame", &ContinueScreen::RestartGame)
        .op("ContinueGame", &ContinueScreen::ContinueGame)
        .op("StartGame", &ContinueScreen::StartGame);
    // The builder gets a variable of its own because slide_page_fields() takes a non-const
    // reference, which cannot bind to a temporary.
    auto quest_slides = types.add<SliderPageScript>("SliderPageScript");
    slide_page_fields(quest_slides);
    auto tour_slides = types.add<SliderPageScriptTour>("SliderPageScriptTour");
    slide_page_fields(tour_slides);
    // This type's complete() only sends a message to the host, so nextScene and
    // SetOnboardingToFinishedAndSetARScene do not affect how it ends. noFinalContinue still
    // counts, since the inherited NextSlide() reads it.
    auto host_slides = types.add<SliderPageScriptExtinction>("SliderPageScriptExtinction");
    slide_page_fields(host_slides);
    // The operations that change the slide look for a SliderPageScript on the same object. Without
    // one they still do their other work and leave the slide step out.
    types.add<ProfileOnboarding>("ProfileOnboarding")
        .field("profileName", &ProfileOnboarding::profileName)
        .field("profileInputText", &ProfileOnboarding::profileInputText)
        .field("ConfirmScreen", &ProfileOnboarding::ConfirmScreen)
        .field("OnScreenKeyboard", &ProfileOnboarding::OnScreenKeyboard)
        .field("CamFeed", &ProfileOnboarding::CamFeed)
        .op("SetName", &ProfileOnboarding::SetName)
        .op("SaveNameAndContinue", &ProfileOnboarding::SaveNameAndContinue)
        .op("RedoNameAndPhoto", &ProfileOnboarding::RedoNameAndPhoto)
        .op("ConfirmAndFinish", &ProfileOnboarding::ConfirmAndFinish);
    // The keyboard is given as a computed value with a getter only, so it can be read under this
    // name but not set.
    types.add<KeyboardFix>("KeyboardFix")
        .field("m_InputField", &KeyboardFix::m_InputField)
        .computed("keyboard",
                  [](const KeyboardFix& k) {
                      // An empty Value means there is no keyboard, so a reader has to expect
                      // either that or an object holding text and status.
                      if (!k.keyboard) return Value();
                      Value v = Value::object();
                      v.set("text", k.keyboard->text);
                      v.set("status", std::string(keyboard_status_name(k.keyboard->status)));
                      return v;
                  })
        .field("isOpen", &KeyboardFix::isOpen);
    types.add<DisableNativeKeyboardOnInput>("DisableNativeKeyboardOnInput")
        .field("m_InputField", &DisableNativeKeyboardOnInput::m_InputField);
    types.add<SpinIcon>("SpinIcon").field("rotationSpeed", &SpinIcon::rotationSpeed);
    types.add<flareScript>("flareScript").field("fangle", &flareScript::fangle).field("speed", &flareScript::speed);

    types.add<CheckArAvailability>("CheckArAvailability")
        .field("statusUI", &CheckArAvailability::statusUI)
        .field("myCanvas", &CheckArAvailability::myCanvas)
        .field("nextSceneName", &CheckArAvailability::nextSceneName)
        .field("initialisingCount", &CheckArAvailability::initialisingCount)
        .field("initialisingMax", &CheckArAvailability::initialisingMax)
        .field("hideUIAfterCheck", &CheckArAvailability::hideUIAfterCheck)
        .op("continueWithAR", &CheckArAvailability::continueWithAR)
        .op("handleUnsupported", &CheckArAvailability::handleUnsupported);

    // The launcher inside the module.
    types.add<StartScript>("StartScript")
        .field("MD", &StartScript::MD)
        .field("GameConfigDropdown", &StartScript::GameConfigDropdown)
        .field("ARConfigDropdown", &StartScript::ARConfigDropdown)
        .op("SetMD", &StartScript::SetMD)
        .op("ReturnToStart", &StartScript::ReturnToStart)
        .op("OpenSceneList", &StartScript::OpenSceneList)
        .op("StartHybridScene", &StartScript::StartHybridScene)
        .op("StartScene", &StartScript::StartScene)
        .op("StartLBAR", &StartScript::StartLBAR)
        .op("StartAnyScene", &StartScript::StartAnyScene)
        .op("StartAR", &StartScript::StartAR)
        .op("SetMode", &StartScript::SetMode)
        .op("SetupToggleOnChange", &StartScript::SetupToggleOnChange)
        .op("DemoModeToggleOnChange", &StartScript::DemoModeToggleOnChange)
        .op("MockGPSToggleOnChange", &StartScript::MockGPSToggleOnChange)
        .op("StartGame", &StartScript::StartGame)
        .op("StartARFromDropdown", &StartScript::StartARFromDropdown)
        .op("PopulateDropdown", &StartScript::PopulateDropdown)
        .op("PopulateARDropdown", &StartScript::PopulateARDropdown);

    // The quest object selection: the choice made in one scene, looked up in the next.
    types.add<SetARObject>("SetARObject")
        .computed("tapToPlace",
                  [](const SetARObject& s) {
                      // Shows the owning object's name in place of the pointer, and an empty Value
                      // until start() has found the component. The class is only forward-declared
                      // in the selection header, so this call needs spotter/tap_to_place.h.
                      return s.tapToPlace ? Value(s.tapToPlace->game_object().name()) : Value();
                  })
        .field("playerPrefsName", &SetARObject::playerPrefsName)
        .field("gameObjects", &SetARObject::gameObjects)
        .op("LookUpAndSet", &SetARObject::LookUpAndSet);
    // start() reads all three fields at once and then leaves the scene, so they have to be filled
    // in before it runs.
    types.add<SetARSceneAndObject>("SetARSceneAndObject")
        .field("objectName", &SetARSceneAndObject::objectName)
        .field("playerPrefsName", &SetARSceneAndObject::playerPrefsName)
        .field("sceneName", &SetARSceneAndObject::sceneName);
}

}  // namespace lbar::shell

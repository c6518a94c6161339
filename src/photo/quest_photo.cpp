/*
 * Takes a photo of a quest character, grades it by how far the camera points away from the target,
 * and runs the result card and the quiz that complete a marker. TakeSnap() grades and writes the
 * texts at once but merely requests the picture. When it arrives through late_update(),
 * ShowPhoto() opens the quiz, completes the marker or asks for another try. update() counts
 * phototimer down and then hides the card. The steps hand over through member flags and two
 * picture pointers, so the order in which these are set matters.
 */
#include "photo/quest_photo.h"

#include <array>
#include <cmath>
#include <stdexcept>
#include <utility>

#include "geo/geo_helpers.h"
#include "photo/polaroid_script.h"
#include "photo/saved_photo.h"
#include "platform/engine.h"
#include "platform/math.h"
#include "platform/ui/widgets.h"
#include "quest/game_map_manager.h"
#include "shell/display_utilities.h"

namespace lbar::photo {

namespace {

// How long the card stays up while a quiz is open: in effect until it is answered.
constexpr float kQuizHoldSeconds = 100000000.0f;

// Both views point at string literals, so a question handed out by quest_quiz_question() stays
// valid for the whole run.
struct QuizEntry {
    std::string_view id;
    std::string_view question;
};

constexpr std::string_view kNextAnimal = "Nice Photo! Now move onto the next animal on the path!";
constexpr std::string_view kDinosaur = "What do we have here? Some sort of pre-historic dinosaur!";

// The size must match the number of rows. With a larger one the spare rows would have empty ids,
// and an empty marker id would find them.
constexpr std::array<QuizEntry, 14> kQuiz{{
    {"ghost00",
     "Hi there! I am a Cassowary. I am Australia's heaviest bird. I can stand between 1.5-2 metres tall and "
     "can way up to 60kg!"},
    {"ghost01", kNextAnimal},
    {"ghost02", kNextAnimal},
    {"ghost03", kNextAnimal},
    {"ghost04", kNextAnimal},
    {"ghost05", kNextAnimal},
    {"ghost06", "Nice Photo!"},
    {"ghost07", kNextAnimal},
    {"ghost08", kNextAnimal},
    {"ghost09", kNextAnimal},
    {"ghost10",
     "Congratulations. You are almost through the lost valley ...keep an eye out for a few more surprises!"},
    {"ghost11", kDinosaur},
    {"ghost12", kDinosaur},
    {"ghost13", kDinosaur},
}};

// The marker whose correct answer also shows the continue-through screen.
constexpr std::string_view kThroughScreenMarker = "ghost10";

// Like the two helpers below, does nothing when the reference is empty or the component is absent,
// so a scene may leave a widget out.
void set_text(const ObjectRef& o, const std::string& text) {
    if (GameObject* g = o.get())
        if (auto* t = g->get_component<Text>()) t->text = text;
}

void bounce_in(const ObjectRef& o) {
    if (GameObject* g = o.get())
        if (auto* anim = g->get_component<shell::AnimateObject>()) anim->Animate("bounce-in");
}

void set_interactable(const ObjectRef& o, bool on) {
    if (GameObject* g = o.get())
        if (auto* b = g->get_component<Button>()) b->interactable = on;
}

}  // namespace

FramingGrade framing_grade(float angleDegrees) {
    if (angleDegrees < 4) return {"Perfectly framed", 10};
    if (angleDegrees < 7) return {"excellently framed", 9};
    if (angleDegrees < 11) return {"Well framed", 8};
    if (angleDegrees < 15) return {"In shot", 7};
    if (angleDegrees < 20) return {"A bit out of shot", 5};
    if (angleDegrees < 25) return {"Quite out of shot", 3};
    if (angleDegrees < 30) return {"Nearly out of shot", 2};
    return {"Out of shot", 0};
}

std::string framing_angle_note(float angleDegrees) {
    // Exactly 30 is still written as a number, although framing_grade() already counts it as out
    // of shot.
    if (angleDegrees > 30) return "  (over 30\u00B0)";
    // nearbyint rounds exact halves to the even neighbour.
    return "  (" + std::to_string(static_cast<int>(std::nearbyint(angleDegrees))) + "\u00B0)";
}

std::optional<std::string_view> quest_quiz_question(std::string_view markerId) {
    for (const QuizEntry& e : kQuiz)
        if (e.id == markerId) return e.question;
    return std::nullopt;
}

// ---- the controller and the encounter panel

void TakePhoto::start() {
    // The reference is taken over once the object is known to carry the component. Otherwise the
    // error is logged and the screen keeps working without a controller.
    GameObject* manager = MapManager.get();
    if (manager && manager->get_component<quest::GameMapManager>()) {
        gameMapManager = MapManager;
    } else {
        log().error("TakePhoto: MapManager " +
                    std::string(manager ? "\"" + manager->name() + "\" carries no GameMapManager" : "is not set") +
                    "; every photo is a random snap");
    }
}

// May return null, so callers test the result before they use it.
quest::GameMapManager* TakePhoto::controller() const {
    GameObject* o = gameMapManager.get();
    return o ? o->get_component<quest::GameMapManager>() : nullptr;
}

std::shared_ptr<quest::GameNavMarker> TakePhoto::selected_marker() const {
    const quest::GameMapManager* c = controller();
    return c ? c->selectedInRangeMarker : nullptr;
}

// By message: the engine keeps a failure of the controller's operation in the log
// instead of letting it end this one half way.
void TakePhoto::tell_controller(std::string_view operation) const {
    if (GameObject* o = gameMapManager.get()) engine().send_message(*o, operation, Value());
}

// ---- the shot

void TakePhoto::CheckTarget() {
    quest::GameMapManager* c = controller();
    // Outside interaction mode the previous target and name stay as they are; TakeSnap() then
    // returns before it would grade them.
    if (!c || !c->isInCharacterInteractionMode) return;
    // The character itself is the target unless its link component names another object.
    targetGameObject = c->activeCharacter;
    if (GameObject* character = c->activeCharacter.get())
        if (auto* link = character->get_component<geo::LBARObjectTarget>())
            if (link->targetGO) targetGameObject = link->targetGO;
    if (const auto marker = c->selectedInRangeMarker) targetName = marker->popupHeadingString();
}

void TakePhoto::CheckDistances() {
    const GameObject* cam = playerCam.get();
    // Unlike a missing widget, a missing camera is an error: without it there is no angle to
    // grade.
    if (!cam) throw std::runtime_error("TakePhoto: playerCam is not set; the framing cannot be measured");
    float h = 0;
    // Raises the point aimed at above the target's origin. With a height of 1.5, a target whose
    // origin is at its feet is measured 1.5 units up.
    if (const auto marker = selected_marker())
        if (marker->config) h = marker->config->photoFocusHeight;
    const Vec3 f = cam->forward();
    // Without a target there is no direction to it: the zero direction, as for a
    // target at the camera itself.
    Vec3 d(0);
    if (const GameObject* target = targetGameObject.get())
        d = normalized(target->position() + Vec3(0, h, 0) - cam->position());
    angleDifference = angle_between(f, d);
}

void TakePhoto::CheckPhotoQuality() {
    CheckDistances();
    const float theta = angleDifference;
    framingRating = 0;
    distanceRating = 0;
    const GameObject* target = targetGameObject.get();
    // A target that is absent or switched off keeps a framing rating of 0. Even when the camera
    // points the right way the total is 1, for the distance part.
    if (!target || !target->active_self()) {
        ghostDistance = ".";
        if (theta < 25) {
            distanceRating = 1;
            ghostFraming = "Not visible for some reason";
        } else {
            ghostFraming = "Not visible";
        }
        return;
    }
    const FramingGrade grade = framing_grade(theta);
    ghostFraming = grade.verdict;
    framingRating = grade.rating;
    // At 12.4 degrees the text becomes "In shot  (12°)".
    if (showExtraDetails) ghostFraming += framing_angle_note(theta);
}

void TakePhoto::TakeSnap() {
    // Has to run before the grading, which measures against the target chosen here.
    CheckTarget();
    set_active(photo, false);
    set_active(successTitle, false);
    set_active(tryAgainTitle, false);
    if (GameObject* panel = interactionPanel.get()) engine().send_message(*panel, "HideDetectedFast", Value());
    // Requests the picture that late_update() hands to ShowPhoto(). It is set before the mode
    // check, so a random snap gets its picture on the card too.
    takephoto = true;

    const quest::GameMapManager* c = controller();
    if (!c || !c->isInCharacterInteractionMode) {
        set_text(GODetails, "you need to find the target first");
        set_text(GOName, "random snap");
        set_text(GORating, " ");
        return;
    }
    CheckPhotoQuality();
    // The second part can be the "." set for a target that cannot be seen, which gives "Not
    // visible."
    const std::string details = ghostFraming + ghostDistance;
    const std::string rating = std::to_string(framingRating + distanceRating);
    set_text(GODetails, details);
    set_text(GOName, targetName);
    set_text(GORating, IgnorePhotoTesting ? " " : rating + "/10");
    // The framing rating alone decides; the distance part counts towards the number shown.
    // IgnorePhotoTesting passes every snap that gets this far, whatever its grade.
    if (framingRating > 2 || IgnorePhotoTesting) {
        successfulPhoto = true;
        // The marker gets its texts now, but its picture not before CompleteGame() saves it.
        if (const auto marker = c->selectedInRangeMarker) {
            marker->photoDescription = details;
            marker->photoName = targetName;
            marker->photoRating = rating;
        }
    } else {
        successfulPhoto = false;
    }
}

void TakePhoto::late_update() {
    start_requested_capture(*this, takephoto, [this](Texture t) {
        // Each picture gets a new object, so a later snap does not change the one that
        // passedSnapshot_ may still hold.
        snapshot = std::make_shared<const Texture>(std::move(t));
        // The marker is the one selected when the picture arrives. Without one the id is empty,
        // and ShowPhoto() treats the snap as not passed.
        const auto marker = selected_marker();
        ShowPhoto(marker ? marker->id : std::string());
        set_active(photo, true);
    });
}

// ---- the result

void TakePhoto::ShowPhoto(const std::string& beaconName) {
    bounce_in(photo);
    if (GameObject* card = photo.get())
        if (auto* polaroid = card->get_component<PolaroidScript>()) polaroid->ResetFade();
    if (GameObject* picture = photoTexture.get())
        if (auto* raw = picture->get_component<RawImage>()) raw->texture = snapshot;

    // A snap with no marker met is never a pass: there is no marker to keep it.
    if (successfulPhoto && beaconName.empty()) {
        log().info("TakePhoto: no marker is selected; the photo is not kept");
        successfulPhoto = false;
    }
    if (successfulPhoto) {
        // Held apart from snapshot, which another snap may replace while the quiz is still open.
        passedSnapshot_ = snapshot;
        set_active(tryAgainTitle, false);
        if (hasQuiz) {
            SetupQuiz(beaconName);
        } else {
            CompleteGame();
            log().info("No Quiz");
            // Must follow CompleteGame(), which sets the timer to 0; in the other order the card
            // would go away in the next update.
            phototimer = timeToHidePhoto;
        }
    } else {
        set_active(successTitle, false);
        set_active(tryAgainTitle, true);
        bounce_in(tryAgainTitle);
        phototimer = timeToHidePhoto;
    }
    // Lets update() hide this card when its time is up. The pass is cleared with it, so that a
    // later random snap cannot inherit it.
    hiddenPhoto = false;
    successfulPhoto = false;
}

void TakePhoto::update() {
    // The card is hidden in the first frame that finds the timer at or below 0. The hiddenPhoto
    // flag makes that happen once for each card shown, and so the controller gets one
    // CheckIfFinished message for it.
    if (phototimer > 0) {
        phototimer -= static_cast<float>(engine().time().delta_time);
    } else if (!hiddenPhoto) {
        hiddenPhoto = true;
        HidePhoto();
    }
}

void TakePhoto::HidePhoto() {
    set_active(photo, false);
    set_active(successTitle, false);
    set_active(tryAgainTitle, false);
    tell_controller("CheckIfFinished");
}

void TakePhoto::CompleteGame() {
    quizOpen_ = false;
    set_active(QuizScreen, false);
    // Ends the long hold of an open quiz. A caller that wants the card to stay longer sets its own
    // time afterwards.
    phototimer = 0;
    // Taken before the controller moves on, so the photo goes to the marker it marks.
    const auto marker = selected_marker();
    tell_controller("MarkAsVisited");
    set_active(successTitle, true);
    bounce_in(successTitle);
    set_active(tryAgainTitle, false);
    if (marker && passedSnapshot_) marker->SaveImage(engine(), *passedSnapshot_);
    // Kept by one marker only: a later completion without a new pass saves nothing.
    passedSnapshot_.reset();
}

// ---- the quiz

void TakePhoto::SetupQuiz(const std::string& quizbeacon) {
    beaconNameQuiz = quizbeacon;
    set_active(QuizScreen, true);
    if (const auto question = quest_quiz_question(quizbeacon)) {
        // One button in use and answer 1 correct: the viewer sees just "Continue!", and the
        // letters go to buttons that are hidden.
        setQuizQuestionsAndAnswers(std::string(*question), 1, 1, "Continue!", "B", "C", "D");
        phototimer = kQuizHoldSeconds;
        quizOpen_ = true;
        if (quizbeacon == kThroughScreenMarker) showThroughScreen = true;
    } else {
        // A marker without a question is completed at once. The timer and the flag are set after
        // that, so the card stays for its normal time and is then hidden.
        CompleteGame();
        log().info("No Question for these ones");
        hiddenPhoto = false;
        phototimer = timeToHidePhoto;
    }
}

ObjectRef TakePhoto::answer_button(int answer) const {
    switch (answer) {
        case 1: return buttonAnswer1;
        case 2: return buttonAnswer2;
        case 3: return buttonAnswer3;
        case 4: return buttonAnswer4;
        // A number outside 1 to 4 gives an empty reference, which the widget helpers ignore.
        default: return ObjectRef();
    }
}

void TakePhoto::setQuizQuestionsAndAnswers(const std::string& question, int correct_answer,
                                           int number_of_questions, const std::string& answer1,
                                           const std::string& answer2, const std::string& answer3,
                                           const std::string& answer4) {
    // An earlier quiz may have hidden some of the buttons, so all four come back before the unused
    // ones are hidden again.
    for (int i = 1; i <= 4; ++i) set_active(answer_button(i), true);
    set_text(buttonAnswerText1, answer1);
    set_text(buttonAnswerText2, answer2);
    set_text(buttonAnswerText3, answer3);
    set_text(buttonAnswerText4, answer4);
    set_text(QuestionText, question);
    // Has to be one of the buttons left in use below, or the quiz cannot be answered correctly.
    correctAnswer = correct_answer;
    // How many of the four buttons are in use; the others are hidden.
    int shown = 2;
    // Counts answers, not questions. A value other than 1, 3 or 4 gives two buttons, so 0 and 7
    // both show 2.
    if (number_of_questions == 4 || number_of_questions == 3 || number_of_questions == 1)
        shown = number_of_questions;
    for (int i = 1; i <= 4; ++i) {
        if (i <= shown)
            set_interactable(answer_button(i), true);
        else
            set_active(answer_button(i), false);
    }
}

void TakePhoto::AnsweredQuiz(int answer) {
    buttonPressed = answer;
    log().info("beacon name is " + beaconNameQuiz);
    // An answer after the quiz was completed would complete whatever marker the
    // controller has selected by then, with this marker's photo.
    if (!quizOpen_) {
        log().info("TakePhoto: no quiz is open; the answer " + std::to_string(answer) + " is ignored");
        return;
    }
    // A wrong answer leaves the quiz open and the hold running, so the viewer can pick another
    // button.
    if (answer != correctAnswer) {
        IncorrectQuizAnswer(answer);
        log().info("TRY AGAIN!");
        return;
    }
    CompleteGame();
    log().info("CORRECT!");
    // Set by SetupQuiz() for one marker and cleared here, so the screen comes up once for each
    // time that quiz is set up.
    if (showThroughScreen) {
        showThroughScreen = false;
        set_active(ContinueThroughScreen, true);
    }
    // CompleteGame() has set the timer to 0, so the next update hides the card and tells the
    // controller.
    hiddenPhoto = false;
}

void TakePhoto::IncorrectQuizAnswer(int answer) {
    // The wrong button is disabled so it cannot be picked twice. A number outside the range is
    // just logged, yet the try-again title still appears.
    if (answer >= 1 && answer <= 4)
        set_interactable(answer_button(answer), false);
    else
        log().info("NO ACCEPTABLE ANSWER");
    set_active(successTitle, false);
    set_active(tryAgainTitle, true);
    bounce_in(tryAgainTitle);
}

void TakePhoto::HideThroughScreen() { set_active(ContinueThroughScreen, false); }

}  // namespace lbar::photo

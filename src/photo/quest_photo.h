#pragma once
// The quest photo: a shot of the character met at a quest marker, scored on how well
// it is framed, shown on the photo card with a success or try-again title, followed
// by the marker's quiz; a passed marker is marked visited and keeps the photo as its
// file.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/component.h"
#include "platform/texture.h"

namespace lbar::quest {
class GameMapManager;
class GameNavMarker;
}  // namespace lbar::quest

namespace lbar::photo {

// The framing verdict and score of one angle between the view direction and the
// direction to a visible target.
struct FramingGrade {
    const char* verdict;
    int rating;
};
FramingGrade framing_grade(float angleDegrees);
// What the verdict gets appended when the angle is shown: "  (12°)", the angle
// rounded with halves to even, or "  (over 30°)".
std::string framing_angle_note(float angleDegrees);

// The quiz question of a marker id, or none for a marker without a quiz.
std::optional<std::string_view> quest_quiz_question(std::string_view markerId);

class TakePhoto : public Component {
public:
    ObjectRef MapManager;  // carries the quest map controller
    bool hasQuiz = false;
    ObjectRef gameMapManager;    // the object whose GameMapManager was taken at start
    ObjectRef interactionPanel;  // carries the encounter panel
    ObjectRef targetGameObject;  // what the current shot aims at
    std::string targetName = "UNSET. Set this to targets title";
    ObjectRef playerCam;
    ObjectRef photo;         // the card, with AnimateObject and PolaroidScript
    ObjectRef photoTexture;  // carries the RawImage of the card's picture
    std::shared_ptr<const Texture> snapshot;
    ObjectRef successTitle;   // with AnimateObject
    ObjectRef tryAgainTitle;  // with AnimateObject
    ObjectRef QuizScreen;
    ObjectRef QuestionText;  // carries a Text
    ObjectRef buttonAnswer1, buttonAnswer2, buttonAnswer3, buttonAnswer4;  // carry a Button
    ObjectRef buttonAnswerText1, buttonAnswerText2, buttonAnswerText3, buttonAnswerText4;  // carry a Text
    bool IgnorePhotoTesting = false;
    bool takephoto = false;
    ObjectRef GOName, GODetails, GORating;  // text widgets of the card
    int framingRating = 0;
    int distanceRating = 0;
    float angleDifference = 0;
    std::string ghostFraming = " ";
    std::string ghostDistance = " ";
    bool showExtraDetails = false;
    bool hiddenPhoto = true;
    bool successfulPhoto = false;
    float timeToHidePhoto = 5;
    float phototimer = 0;
    std::string beaconNameQuiz = "notset";
    int buttonPressed = 0;
    int correctAnswer = 0;
    bool showThroughScreen = false;
    ObjectRef ContinueThroughScreen;

    void start() override;
    void update() override;
    void late_update() override;

    void TakeSnap();
    void AnsweredQuiz(int answer);
    void HideThroughScreen();
    float GetTargetDirection() const { return angleDifference; }
    void CheckTarget();
    void CheckPhotoQuality();
    void CheckDistances();
    void ShowPhoto(const std::string& beaconName);
    void SetupQuiz(const std::string& quizbeacon);
    void setQuizQuestionsAndAnswers(const std::string& question, int correct_answer, int number_of_questions,
                                    const std::string& answer1, const std::string& answer2,
                                    const std::string& answer3, const std::string& answer4);
    void IncorrectQuizAnswer(int answer);
    void CompleteGame();
    void HidePhoto();

    // A quiz has been set up and not yet answered correctly.
    bool quiz_open() const { return quizOpen_; }

private:
    quest::GameMapManager* controller() const;
    std::shared_ptr<quest::GameNavMarker> selected_marker() const;
    void tell_controller(std::string_view operation) const;
    ObjectRef answer_button(int answer) const;

    bool quizOpen_ = false;
    // The picture of the shot that passed: the one the marker keeps, even when a
    // try-again shot was taken while its quiz was open.
    std::shared_ptr<const Texture> passedSnapshot_;
};

}  // namespace lbar::photo

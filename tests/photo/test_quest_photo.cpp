// The quest photo: the framing score, the card's texts, what a passed or failed shot
// leaves in the marker and its photo file, the quiz, and the calls to the controller.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "geo/geo_helpers.h"
#include "photo/polaroid_script.h"
#include "photo/quest_photo.h"
#include "platform/app_data.h"
#include "platform/png.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/widgets.h"
#include "quest/game_map_manager.h"
#include "shell/display_utilities.h"
#include "support/engine_fixture.h"

namespace lbar::photo {
namespace {

// Stands beside the controller and the encounter panel and hears what they are told.
class CallSpy : public Component {
public:
    // May be empty: tell checks it first, because calling an empty std::function throws.
    std::function<void(const std::string&)> heard;
    void MarkAsVisited() { tell("MarkAsVisited"); }
    void CheckIfFinished() { tell("CheckIfFinished"); }
    void HideDetectedFast() { tell("HideDetectedFast"); }

private:
    void tell(const std::string& what) {
        if (heard) heard(what);
    }
};

constexpr float kDegToRad = 3.14159265358979f / 180.0f;

// The limits are tested from both sides: 3.99 still earns 10, while 4 itself already belongs to
// the next band and earns 9. From 30 upwards the rating is 0.
TEST(QuestPhotoFraming, TheTableGivesTheVerdictAndTheScore) {
    struct Case {
        float angle;
        const char* verdict;
        int rating;
    };
    for (const Case& c : std::vector<Case>{{0, "Perfectly framed", 10},
                                           {3.99f, "Perfectly framed", 10},
                                           {4, "excellently framed", 9},
                                           {6.99f, "excellently framed", 9},
                                           {7, "Well framed", 8},
                                           {11, "In shot", 7},
                                           {15, "A bit out of shot", 5},
                                           {20, "Quite out of shot", 3},
                                           {24.99f, "Quite out of shot", 3},
                                           {25, "Nearly out of shot", 2},
                                           {29.99f, "Nearly out of shot", 2},
                                           {30, "Out of shot", 0},
                                           {180, "Out of shot", 0}}) {
        const FramingGrade g = framing_grade(c.angle);
        // The verdict is a C string, so EXPECT_EQ would compare pointers instead of text.
        EXPECT_STREQ(g.verdict, c.verdict) << c.angle;
        EXPECT_EQ(g.rating, c.rating) << c.angle;
    }
}

TEST(QuestPhotoFraming, TheShownAngleRoundsHalvesToEvenAndStopsAtThirty) {
    struct Case {
        float angle;
        const char* note;
    };
    // 12.5 goes down to 12 and 13.5 up to 14, the even neighbour each time. 30.5 would round to 30
    // as well but is shown as over 30, so the limit is judged on the unrounded angle.
    for (const Case& c : std::vector<Case>{{12.5f, "  (12\u00B0)"},
                                           {13.5f, "  (14\u00B0)"},
                                           {12.6f, "  (13\u00B0)"},
                                           {0, "  (0\u00B0)"},
                                           {30, "  (30\u00B0)"},
                                           {30.5f, "  (over 30\u00B0)"}})
        EXPECT_EQ(framing_angle_note(c.angle), c.note) << c.angle;
}

TEST(QuestPhotoQuiz, QuestionsByMarkerId) {
    // The result is optional, and comparing an empty one with a string is simply unequal. An
    // unknown id therefore fails the check rather than crashing the test.
    EXPECT_EQ(quest_quiz_question("ghost06"), "Nice Photo!");
    EXPECT_EQ(quest_quiz_question("ghost03"), "Nice Photo! Now move onto the next animal on the path!");
    EXPECT_EQ(quest_quiz_question("ghost12"), "What do we have here? Some sort of pre-historic dinosaur!");
    EXPECT_TRUE(quest_quiz_question("ghost00")->starts_with("Hi there! I am a Cassowary."));
    EXPECT_TRUE(quest_quiz_question("ghost10")->starts_with("Congratulations."));
    EXPECT_FALSE(quest_quiz_question("Ghost01")) << "exact and case-sensitive";
    EXPECT_FALSE(quest_quiz_question("ghost14"));
    EXPECT_FALSE(quest_quiz_question(""));
}

// A quest scene cut down to what the photo works with: the controller (kept inactive,
// so only what the photo does to it happens), the camera at the origin looking north,
// the character of one marker, the card, the titles and the quiz panel.
class QuestPhotoTest : public ::testing::Test {
protected:
    QuestPhotoTest() {
        f.engine->activate_scene_now("Start");
        // Registers the spy's methods by name, so that messages sent to its object by name can
        // reach them. This comes before the first spy is created.
        f.engine->types()
            .add<CallSpy>("QuestPhotoCallSpy")
            .op("MarkAsVisited", &CallSpy::MarkAsVisited)
            .op("CheckIfFinished", &CallSpy::CheckIfFinished)
            .op("HideDetectedFast", &CallSpy::HideDetectedFast);
        Engine& e = *f.engine;

        canvas = &e.create_object("Canvas");
        canvas->add_component<Canvas>();
        // A green full-size image behind the card gives the captured shots a known colour, which
        // one test changes to tell two shots apart.
        backdrop = &ui("Backdrop", canvas);
        backdrop->add_component<Image>().color = {0, 1, 0, 1};

        auto& manager = e.create_object("MapManager");
        manager.set_active(false);
        gm = &manager.add_component<quest::GameMapManager>();
        spy(manager);
        // Fills the controller's references with empty objects, so that the photo's calls into it
        // have something to work on.
        for (auto [field, object_name] : {std::pair{&gm->ARMapMarkers, "ARMapMarkers"},
                                   {&gm->ARGameCharacters, "ARGameCharacters"},
                                   {&gm->ARGameNavPanel, "ARGameNavPanel"},
                                   {&gm->ARMarkerDetailsPanel, "ARMarkerDetailsPanel"},
                                   {&gm->ARCharacterInteractionPanel, "ARCharacterInteractionPanel"}})
            *field = e.create_object(object_name).ref();
        auto& progress = e.create_object("ProgressText");
        progress.add_component<Text>();
        gm->progressText = progress.ref();
        // A pass that found markers left: no photo here ends the quest.
        gm->hasUnvisitedMarker = true;

        marker = std::make_shared<quest::GameNavMarker>();
        marker->id = "ghost01";
        marker->marker_type = "ghost";
        // This heading is what the card and the marker later show as the photo's name.
        marker->popupHeading = quest::LanguageTexts{{"en", "Cassowary"}};
        gm->markerData[marker->id] = marker;

        camera = &e.create_object("ARCamera");
        // The character carries the marker's id as its name and sits under the parent the
        // controller holds for its characters.
        character = &e.create_object("ghost01", gm->ARGameCharacters.get());
        place_at_angle(*character, 0);

        panel = &e.create_object("InteractionPanel");
        spy(*panel);

        card = &ui("Card", canvas);
        card->add_component<shell::AnimateObject>();
        card->add_component<PolaroidScript>();
        card->set_active(false);
        picture = &e.create_object("Picture", card);
        picture->add_component<RawImage>();
        name = &text("Name", card);
        details = &text("Details", card);
        rating = &text("Rating", card);
        success = &e.create_object("Success");
        success->add_component<shell::AnimateObject>();
        tryAgain = &e.create_object("TryAgain");
        tryAgain->add_component<shell::AnimateObject>();
        quiz = &e.create_object("Quiz");
        quiz->set_active(false);
        question = &text("Question", quiz);
        // Button i gets answer number i + 1: answers are counted from 1, the arrays here from 0.
        for (int i = 0; i < 4; ++i) {
            buttons[i] = &e.create_object("Answer" + std::to_string(i + 1), quiz);
            buttons[i]->add_component<Button>();
            labels[i] = &text("Label", buttons[i]);
        }
        through = &e.create_object("Through");
        through->set_active(false);

        auto& taker_object = e.create_object("PhotoTaker");
        taker = &taker_object.add_component<TakePhoto>();
        taker->MapManager = manager.ref();
        taker->interactionPanel = panel->ref();
        taker->playerCam = camera->ref();
        taker->photo = card->ref();
        taker->photoTexture = picture->ref();
        taker->successTitle = success->ref();
        taker->tryAgainTitle = tryAgain->ref();
        taker->QuizScreen = quiz->ref();
        taker->QuestionText = question->ref();
        taker->buttonAnswer1 = buttons[0]->ref();
        taker->buttonAnswer2 = buttons[1]->ref();
        taker->buttonAnswer3 = buttons[2]->ref();
        taker->buttonAnswer4 = buttons[3]->ref();
        taker->buttonAnswerText1 = labels[0]->ref();
        taker->buttonAnswerText2 = labels[1]->ref();
        taker->buttonAnswerText3 = labels[2]->ref();
        taker->buttonAnswerText4 = labels[3]->ref();
        taker->GOName = name->ref();
        taker->GODetails = details->ref();
        taker->GORating = rating->ref();
        taker->ContinueThroughScreen = through->ref();
        // A quarter of a second is 15 frames of 1/60 s, so the tests that run 30 frames see the
        // card hidden with time to spare.
        taker->timeToHidePhoto = 0.25f;
        // The component starts in this frame and looks up the controller through MapManager, so
        // the references have to be assigned before it.
        f.frames(1);
    }

    GameObject& ui(const std::string& object_name, GameObject* parent) {
        auto& o = f.engine->create_object(object_name, parent);
        // Anchors from 0 to 1 with no extra size stretch the object over its parent.
        auto& rt = o.add_component<RectTransform>();
        rt.anchor_min = Vec2(0, 0);
        rt.anchor_max = Vec2(1, 1);
        rt.size_delta = Vec2(0, 0);
        return o;
    }
    GameObject& text(const std::string& object_name, GameObject* parent) {
        auto& o = f.engine->create_object(object_name, parent);
        o.add_component<Text>();
        return o;
    }
    void spy(GameObject& o) {
        auto& s = o.add_component<CallSpy>();
        s.heard = [this](const std::string& what) {
            // One list takes the calls heard on both the manager and the panel, so tests can
            // compare their order across the two objects.
            calls.push_back(what);
            // Notes whether the photo file was already there at the moment of the visit. The path
            // is fixed, so this means something only while the marker's id is ghost01.
            if (what == "MarkAsVisited") fileAtVisit = f.app_data->exists("/ghost01_best_Image.png");
        };
    }
    // Ten units away, `degrees` to the east of the camera's view.
    static void place_at_angle(GameObject& o, float degrees, float height = 0) {
        // The camera looks along +z, so the sine goes to x and the cosine to z: 30 degrees gives x
        // = 5 and z = 8.66. A height other than 0 adds a vertical angle to this.
        o.set_position(Vec3(10 * std::sin(degrees * kDegToRad), height, 10 * std::cos(degrees * kDegToRad)));
    }
    // The encounter as the controller opens it; again after each pass, which returns
    // the controller to the map.
    void meet() {
        // Also brings back a character that an earlier step has hidden. A test that wants it
        // hidden has to do so after this call.
        character->set_active(true);
        gm->isInCharacterInteractionMode = true;
        gm->selectedInRangeMarker = marker;
        gm->activeCharacter = character->ref();
    }
    // A shot taken now, captured and shown at the end of the frame.
    void shoot() {
        // The score and the card's texts are ready as soon as TakeSnap returns. The picture, the
        // title and the marker's completion need the frame that follows.
        taker->TakeSnap();
        f.frames(1);
    }
    static const std::string& text_of(const GameObject* o) { return o->get_component<Text>()->text; }
    int count(const std::string& what) const {
        int n = 0;
        for (const auto& c : calls) n += c == what;
        return n;
    }
    // True only while name, description and rating are all unset, which is how the fixture creates
    // the marker.
    bool markerUntouched() const {
        return !marker->photoName && !marker->photoDescription && !marker->photoRating;
    }

    testing::EngineFixture f;
    GameObject* canvas = nullptr;
    GameObject* backdrop = nullptr;
    quest::GameMapManager* gm = nullptr;
    std::shared_ptr<quest::GameNavMarker> marker;
    GameObject *camera = nullptr, *character = nullptr, *panel = nullptr;
    GameObject *card = nullptr, *picture = nullptr, *name = nullptr, *details = nullptr, *rating = nullptr;
    GameObject *success = nullptr, *tryAgain = nullptr, *quiz = nullptr, *question = nullptr, *through = nullptr;
    GameObject* buttons[4]{};
    GameObject* labels[4]{};
    TakePhoto* taker = nullptr;
    std::vector<std::string> calls;
    bool fileAtVisit = false;
};

TEST_F(QuestPhotoTest, TheControllerIsTakenFromTheMapManagerAtStart) {
    EXPECT_EQ(taker->gameMapManager.get(), &gm->game_object());
    // This second component points at an object without a controller. Its start must log the error
    // and leave the reference empty.
    auto& lone = f.engine->create_object("Lone").add_component<TakePhoto>();
    lone.MapManager = canvas->ref();
    f.frames(1);
    EXPECT_FALSE(lone.gameMapManager);
    EXPECT_TRUE(f.logged(LogLevel::Error, "TakePhoto: MapManager \"Canvas\" carries no GameMapManager"));
    lone.TakeSnap();
    EXPECT_EQ(lone.targetName, "UNSET. Set this to targets title") << "without a controller every shot is a random snap";
}

TEST_F(QuestPhotoTest, ARandomSnapAwayFromTheMarkersChangesNothing) {
    // The marker alone does not make an encounter: isInCharacterInteractionMode is not set here,
    // so the shot must not be credited to it.
    gm->selectedInRangeMarker = marker;  // left from an earlier encounter
    shoot();
    EXPECT_EQ(text_of(details), "you need to find the target first");
    EXPECT_EQ(text_of(name), "random snap");
    EXPECT_EQ(text_of(rating), " ");
    EXPECT_FALSE(taker->targetGameObject) << "outside an encounter the target is not chosen";
    EXPECT_TRUE(card->active_self());
    EXPECT_TRUE(tryAgain->active_self());
    EXPECT_EQ(tryAgain->get_component<shell::AnimateObject>()->animName, "bounce-in");
    EXPECT_EQ(picture->get_component<RawImage>()->texture, taker->snapshot);
    EXPECT_TRUE(markerUntouched());
    EXPECT_FALSE(f.app_data->exists("/ghost01_best_Image.png"));
    f.frames(30);
    EXPECT_FALSE(card->active_self()) << "hidden after its display time";
    // The panel is hidden for the shot, and the check for the end comes once the card is gone. No
    // visit is reported in between.
    EXPECT_EQ(calls, (std::vector<std::string>{"HideDetectedFast", "CheckIfFinished"}));
}

TEST_F(QuestPhotoTest, TheAimedAngleScoresTheShotAndOnlyAGoodOnePasses) {
    struct Case {
        float angle;
        const char* details;
        const char* rating;
        bool passes;
    };
    // 22 degrees still passes with a 3 and 26 fails with a 2, so the line between pass and fail
    // lies between these two ratings.
    for (const Case& c : std::vector<Case>{{2, "Perfectly framed ", "10/10", true},
                                           {5.5f, "excellently framed ", "9/10", true},
                                           {22, "Quite out of shot ", "3/10", true},
                                           {26, "Nearly out of shot ", "2/10", false},
                                           {40, "Out of shot ", "0/10", false}}) {
        SCOPED_TRACE(c.angle);
        place_at_angle(*character, c.angle);
        // Needed for each case, because a passed shot ends the encounter and the next one would
        // count as a random snap.
        meet();
        taker->TakeSnap();
        EXPECT_NEAR(taker->GetTargetDirection(), c.angle, 0.01f);
        EXPECT_EQ(text_of(details), c.details);
        EXPECT_EQ(text_of(name), "Cassowary");
        EXPECT_EQ(text_of(rating), c.rating);
        EXPECT_EQ(taker->successfulPhoto, c.passes);
        EXPECT_EQ(marker->photoRating.has_value(), c.passes);
        // The cases share one marker, so its texts are cleared; otherwise a failed case would see
        // the rating of the pass before it.
        marker->photoRating.reset();
        marker->photoName.reset();
        marker->photoDescription.reset();
        // Lets the capture of this shot finish before the next one is taken.
        f.frames(1);
    }
}

TEST_F(QuestPhotoTest, AFailedShotLeavesTheMarkerAsItWas) {
    // 26 degrees is rated 2, just below what passes, so the shot is scored as a real one but must
    // leave nothing behind.
    place_at_angle(*character, 26);
    meet();
    shoot();
    EXPECT_TRUE(tryAgain->active_self());
    EXPECT_FALSE(success->active_self());
    EXPECT_TRUE(markerUntouched());
    EXPECT_FALSE(f.app_data->exists("/ghost01_best_Image.png"));
    EXPECT_FALSE(quiz->active_self());
    f.frames(30);
    EXPECT_FALSE(card->active_self());
    EXPECT_EQ(calls, (std::vector<std::string>{"HideDetectedFast", "CheckIfFinished"}));
}

TEST_F(QuestPhotoTest, AGoodShotWithoutQuizCompletesTheMarkerAndKeepsItsPhoto) {
    place_at_angle(*character, 2);
    meet();
    shoot();
    EXPECT_EQ(marker->photoDescription, "Perfectly framed ");
    EXPECT_EQ(marker->photoName, "Cassowary");
    // The card shows 10/10, while the marker keeps only the first number, without the maximum.
    EXPECT_EQ(marker->photoRating, "10") << "the bare number";
    EXPECT_TRUE(card->active_self());
    EXPECT_TRUE(success->active_self());
    EXPECT_EQ(success->get_component<shell::AnimateObject>()->animName, "bounce-in");
    EXPECT_FALSE(tryAgain->active_self());
    EXPECT_TRUE(f.logged(LogLevel::Info, "No Quiz"));
    // After the shot's own frame the full display time is still left, so the countdown begins only
    // with the next one.
    EXPECT_FLOAT_EQ(taker->phototimer, 0.25f);
    // False here together with the file found below proves the order: the marker is marked as
    // visited before its photo is written.
    EXPECT_FALSE(fileAtVisit) << "visited first, then the photo file";
    const auto bytes = f.app_data->read_file("/ghost01_best_Image.png");
    ASSERT_TRUE(bytes);
    const auto saved = decode_png(*bytes);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->width(), taker->snapshot->width());
    EXPECT_EQ(calls, (std::vector<std::string>{"HideDetectedFast", "MarkAsVisited"}));
    f.frames(30);
    EXPECT_FALSE(card->active_self());
    EXPECT_FALSE(success->active_self());
    EXPECT_EQ(calls, (std::vector<std::string>{"HideDetectedFast", "MarkAsVisited", "CheckIfFinished"}))
        << "the controller checks for the end once the photo is hidden";
}

TEST_F(QuestPhotoTest, TheFocusHeightAndTheTargetLinkMoveTheAimPoint) {
    marker->config = geo::LBARObjectParameters("ghost01");
    marker->config->photoFocusHeight = 1.5f;
    // The character stands 1.5 below the camera and the focus height lifts the aim point by the
    // same 1.5. Aiming at its feet would give about 8.5 degrees and a rating of 8.
    place_at_angle(*character, 0, -1.5f);  // its focus point straight ahead
    meet();
    taker->TakeSnap();
    EXPECT_NEAR(taker->angleDifference, 0, 0.01f);
    EXPECT_EQ(text_of(rating), "10/10");
    f.frames(1);

    // A linked target is aimed at instead of the character.
    marker->config.reset();
    // At 40 degrees the character itself would be rated 0, so a perfect angle below can only come
    // from the linked target.
    place_at_angle(*character, 40);
    meet();
    auto& aim = f.engine->create_object("Aim", character);
    // Sets the world position, so the aim point is straight ahead although its parent stands off
    // to the side.
    aim.set_position(Vec3(0, 0, 10));
    character->add_component<geo::LBARObjectTarget>().targetGO = aim.ref();
    taker->TakeSnap();
    EXPECT_EQ(taker->targetGameObject.get(), &aim);
    EXPECT_NEAR(taker->angleDifference, 0, 0.01f);
}

TEST_F(QuestPhotoTest, AHiddenOrMissingTargetIsNotVisibleAndTheDotStays) {
    place_at_angle(*character, 10);
    meet();
    // Comes after meet, which would switch the character on again.
    character->set_active(false);
    taker->TakeSnap();
    EXPECT_EQ(text_of(details), "Not visible for some reason.");
    // By its angle of 10 degrees the shot would earn an 8, but a hidden character gets 1.
    EXPECT_EQ(text_of(rating), "1/10");
    EXPECT_FALSE(taker->successfulPhoto);
    f.frames(1);
    EXPECT_TRUE(markerUntouched());

    // A hidden character that is also 30 degrees off, where the framing rating is 0, gets the
    // plain text and no point. No new meet is needed, since a failed shot does not end the
    // encounter.
    place_at_angle(*character, 30);
    taker->TakeSnap();
    EXPECT_EQ(text_of(details), "Not visible.");
    EXPECT_EQ(text_of(rating), "0/10");
    f.frames(1);

    // The suffix stays for the component's lifetime.
    character->set_active(true);
    place_at_angle(*character, 2);
    taker->TakeSnap();
    // The same shot in the tests above ends in a space; here the full stop left by the hidden
    // shots takes its place.
    EXPECT_EQ(text_of(details), "Perfectly framed.");
    f.frames(1);

    // A marker whose id no character matches: nothing to aim at, no pass, no crash.
    meet();
    gm->activeCharacter = ObjectRef();
    // The target of the last shot is cleared too, because otherwise there would still be something
    // to aim at.
    taker->targetGameObject = ObjectRef();
    taker->TakeSnap();
    EXPECT_EQ(text_of(details), "Not visible for some reason.");
    EXPECT_FALSE(taker->successfulPhoto);
}

TEST_F(QuestPhotoTest, TheExtraDetailsShowTheAngle) {
    taker->showExtraDetails = true;
    place_at_angle(*character, 12.3f);
    meet();
    taker->TakeSnap();
    EXPECT_EQ(text_of(details), "In shot  (12\u00B0) ");
    // This shot passes with a 7 and so ends the encounter, hence the frame and the second meet
    // before the next one.
    f.frames(1);
    place_at_angle(*character, 35);
    meet();
    taker->TakeSnap();
    EXPECT_EQ(text_of(details), "Out of shot  (over 30\u00B0) ");
}

TEST_F(QuestPhotoTest, IgnorePhotoTestingPassesEveryShotOfACharacter) {
    taker->IgnorePhotoTesting = true;
    place_at_angle(*character, 40);
    meet();
    shoot();
    EXPECT_EQ(text_of(rating), " ");
    // The card leaves the rating blank, but the marker still receives the real score of a shot at
    // 40 degrees.
    EXPECT_EQ(marker->photoRating, "0");
    EXPECT_EQ(marker->photoDescription, "Out of shot ");
    EXPECT_TRUE(success->active_self());
    EXPECT_TRUE(f.app_data->exists("/ghost01_best_Image.png"));
    EXPECT_EQ(count("MarkAsVisited"), 1);

    // Outside an encounter it is still a random snap.
    gm->isInCharacterInteractionMode = false;
    // Lets the first card run out and hide before the next shot is taken.
    f.frames(30);
    shoot();
    EXPECT_EQ(text_of(name), "random snap");
    EXPECT_TRUE(tryAgain->active_self());
    EXPECT_EQ(count("MarkAsVisited"), 1);
}

TEST_F(QuestPhotoTest, APassWithNoMarkerSelectedIsShownAsATryAgain) {
    taker->IgnorePhotoTesting = true;
    meet();
    // Cleared after meet, which selects the marker. The character is still there to be judged, but
    // nothing can receive the result.
    gm->selectedInRangeMarker = nullptr;
    taker->TakeSnap();
    // The judgement itself is a pass. Only when the photo is shown, a frame later, does the absent
    // marker turn it into a try again.
    EXPECT_TRUE(taker->successfulPhoto);
    f.frames(1);
    EXPECT_TRUE(tryAgain->active_self());
    EXPECT_FALSE(success->active_self());
    EXPECT_EQ(count("MarkAsVisited"), 0) << "there is no marker to mark";
    EXPECT_TRUE(markerUntouched());
}

TEST_F(QuestPhotoTest, TheQuizHoldsTheCardUntilTheRightAnswer) {
    taker->hasQuiz = true;
    // The id alone decides the question and the name of the photo file, so changing it here is
    // enough to get another quiz.
    marker->id = "ghost10";
    place_at_angle(*character, 2);
    meet();
    shoot();
    EXPECT_TRUE(quiz->active_self());
    EXPECT_EQ(taker->beaconNameQuiz, "ghost10");
    EXPECT_TRUE(text_of(question).starts_with("Congratulations."));
    EXPECT_EQ(text_of(labels[0]), "Continue!");
    EXPECT_TRUE(buttons[0]->active_self());
    EXPECT_TRUE(buttons[0]->get_component<Button>()->interactable);
    // This question has a single answer, so the three other buttons are put away.
    for (int i = 1; i < 4; ++i) EXPECT_FALSE(buttons[i]->active_self()) << i;
    EXPECT_EQ(taker->correctAnswer, 1);
    EXPECT_TRUE(taker->showThroughScreen);
    EXPECT_EQ(count("MarkAsVisited"), 0);
    EXPECT_FALSE(f.app_data->exists("/ghost10_best_Image.png"));
    EXPECT_EQ(marker->photoRating, "10") << "the texts are the shot's";
    // One second is four times the display time, so the card would be long gone if the quiz did
    // not hold it.
    f.frames(60);
    EXPECT_TRUE(card->active_self()) << "held while the quiz is open";

    // Called directly, since button 2 is hidden for this question. A wrong answer disables its
    // button and keeps the quiz open.
    taker->AnsweredQuiz(2);
    EXPECT_FALSE(buttons[1]->get_component<Button>()->interactable);
    EXPECT_TRUE(tryAgain->active_self());
    EXPECT_TRUE(f.logged(LogLevel::Info, "TRY AGAIN!"));
    // Answers run from 1 to 4. Any other number, such as this one, is logged and completes
    // nothing.
    taker->AnsweredQuiz(7);
    EXPECT_TRUE(f.logged(LogLevel::Info, "NO ACCEPTABLE ANSWER"));
    EXPECT_EQ(count("MarkAsVisited"), 0);

    taker->AnsweredQuiz(1);
    EXPECT_TRUE(f.logged(LogLevel::Info, "beacon name is ghost10"));
    EXPECT_TRUE(f.logged(LogLevel::Info, "CORRECT!"));
    EXPECT_FALSE(quiz->active_self());
    EXPECT_TRUE(success->active_self());
    EXPECT_FALSE(tryAgain->active_self());
    EXPECT_TRUE(through->active_self());
    EXPECT_FALSE(taker->showThroughScreen);
    EXPECT_TRUE(f.app_data->exists("/ghost10_best_Image.png"));
    EXPECT_EQ(count("MarkAsVisited"), 1);
    // After the right answer the card does not wait out its display time again: one frame is
    // enough to hide it and have the controller check for the end.
    f.frames(1);
    EXPECT_FALSE(card->active_self()) << "hidden in the next frame";
    EXPECT_EQ(calls.back(), "CheckIfFinished");

    // A second answer once the quiz is done would complete whatever marker is met next.
    taker->AnsweredQuiz(1);
    EXPECT_EQ(count("MarkAsVisited"), 1);
    taker->HideThroughScreen();
    EXPECT_FALSE(through->active_self());
}

TEST_F(QuestPhotoTest, AMarkerWithoutAQuestionIsCompletedAtOnce) {
    taker->hasQuiz = true;
    marker->id = "ghost99";
    place_at_angle(*character, 2);
    meet();
    shoot();
    EXPECT_TRUE(f.logged(LogLevel::Info, "No Question for these ones"));
    // With no question to show, the quiz is closed in the same step and the marker is completed as
    // if there were no quiz.
    EXPECT_FALSE(quiz->active_self()) << "opened and closed again";
    EXPECT_FALSE(taker->quiz_open());
    EXPECT_EQ(count("MarkAsVisited"), 1);
    EXPECT_TRUE(f.app_data->exists("/ghost99_best_Image.png"));
    // The card is then shown for the usual time, not hidden at once as after an answered quiz.
    EXPECT_FLOAT_EQ(taker->phototimer, 0.25f);
    f.frames(30);
    EXPECT_FALSE(card->active_self());
    EXPECT_EQ(calls.back(), "CheckIfFinished");
}

TEST_F(QuestPhotoTest, ATryAgainShotDuringTheQuizDoesNotBecomeTheMarkersPhoto) {
    taker->hasQuiz = true;
    marker->id = "ghost03";
    place_at_angle(*character, 2);
    meet();
    shoot();
    // Keeps the passed picture, because the next shot replaces taker->snapshot.
    const auto passed = taker->snapshot;
    ASSERT_TRUE(taker->quiz_open());

    // The red backdrop makes the second shot differ from the first at the pixel compared below.
    backdrop->get_component<Image>()->color = {1, 0, 0, 1};
    place_at_angle(*character, 40);
    shoot();
    EXPECT_TRUE(tryAgain->active_self());
    // Without this difference the comparison with the saved file would hold for either shot and
    // prove nothing.
    ASSERT_NE(taker->snapshot->get_pixel(540, 540), passed->get_pixel(540, 540)) << "the two shots differ";
    EXPECT_EQ(marker->photoRating, "10") << "a failed shot changes no text";

    taker->AnsweredQuiz(1);
    const auto bytes = f.app_data->read_file("/ghost03_best_Image.png");
    ASSERT_TRUE(bytes);
    // The file is written only now, after two shots, and must hold the one that passed rather than
    // the latest.
    EXPECT_EQ(decode_png(*bytes)->get_pixel(540, 540), passed->get_pixel(540, 540));

    // Completing again without a new pass gives the next marker no photo of this one.
    auto next = std::make_shared<quest::GameNavMarker>();
    next->id = "ghost04";
    gm->selectedInRangeMarker = next;
    // Sends the completion by name a second time, with another marker selected. The passed picture
    // was used up by the first completion, so ghost04 gets no file.
    f.engine->send_message(taker->game_object(), "CompleteGame", Value());
    EXPECT_FALSE(f.app_data->exists("/ghost04_best_Image.png"));
}

TEST_F(QuestPhotoTest, AMarkerIdThatWouldLeaveTheDataFolderGetsNoFile) {
    // Put into the file name, this id would lead to the folder above the data folder.
    marker->id = "../ghost01";
    place_at_angle(*character, 2);
    meet();
    shoot();
    EXPECT_EQ(count("MarkAsVisited"), 1) << "the visit still counts";
    EXPECT_TRUE(f.logged(LogLevel::Error, "cannot name a photo file"));
    // Looks in the parent folder through the file system itself, where the file would have landed
    // had the id been used as a path.
    EXPECT_FALSE(std::filesystem::exists(f.app_data->root().parent_path() / "ghost01_best_Image.png"));
}

TEST_F(QuestPhotoTest, WithoutACameraTheShotIsNotScored) {
    taker->playerCam = ObjectRef();
    meet();
    // The message takes the same route as a call by name from the scene, and so also checks that
    // TakeSnap is registered under that name.
    f.engine->send_message(taker->game_object(), "TakeSnap", Value());
    EXPECT_TRUE(f.logged(LogLevel::Error, "TakePhoto: playerCam is not set"));
    f.frames(1);
    // The missing camera does not stop the rest of the shot: the card still appears, as a try
    // again, and the marker keeps its state.
    EXPECT_TRUE(tryAgain->active_self());
    EXPECT_TRUE(markerUntouched());
}

}  // namespace
}  // namespace lbar::photo

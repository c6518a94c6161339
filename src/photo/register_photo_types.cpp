/*
 * Publishes the photo components to the type registry under text names, so that their fields can
 * be read and their operations run without knowing the C++ classes. Each add call returns a
 * builder, and the chained calls attach members to it. Members that several classes share are
 * attached by function templates, which need equal member names in those classes. Pictures and
 * camera devices are turned into plain values on the way out.
 */
#include "photo/register_photo_types.h"

#include "photo/camera_feed.h"
#include "photo/polaroid_script.h"
#include "photo/quest_photo.h"
#include "photo/take_photo.h"
#include "platform/ui/ui_codecs.h"

namespace lbar::photo {

namespace {

// Textures show in probes as their size.
Value texture_size(const std::shared_ptr<const Texture>& t) {
    // An empty value tells a picture that is absent from one that has a size.
    if (!t) return Value();
    // Width comes first: a capture started on a screen 1080 pixels wide is made square and shows
    // as [1080, 1080].
    return Value(Value::Array{Value(t->width()), Value(t->height())});
}

// Works for a class that has all these member names, so a feed class that lacks or renames one
// fails to compile instead of losing a field at run time.
template <class T>
void feed_fields(TypeBuilder<T>& b) {
    // Turns a pointer to a member into a getter, so one lambda serves the front, back and active
    // device. The pointer is captured by value because the getter is used after this call has
    // returned.
    auto device = [](CameraDeviceRecord T::*m) {
        return [m](const T& c) {
            Value v = Value::object();
            v.set("name", (c.*m).name);
            return v;
        };
    };
    // Same scheme for the three textures. The requested size and rate stand beside the actual
    // width and height, since a camera may deliver another size than it was asked for.
    auto texture = [](std::shared_ptr<CameraTexture> T::*m) {
        return [m](const T& c) {
            const auto& t = c.*m;
            // A camera without a texture gives an empty value, not an object full of zeros.
            if (!t) return Value();
            Value v = Value::object();
            v.set("deviceName", t->device_name());
            v.set("requestedWidth", t->requested_width());
            v.set("requestedHeight", t->requested_height());
            v.set("requestedFPS", t->requested_fps());
            v.set("width", t->width());
            v.set("height", t->height());
            v.set("isPlaying", t->is_playing());
            return v;
        };
    };
    // Devices and textures are computed values with a getter and no setter, so they can be looked
    // at by name but not assigned; the image and the rectangles are ordinary fields.
    b.field("image", &T::image)
        .computed("frontCameraDevice", device(&T::frontCameraDevice))
        .computed("backCameraDevice", device(&T::backCameraDevice))
        .computed("activeCameraDevice", device(&T::activeCameraDevice))
        .computed("frontCameraTexture", texture(&T::frontCameraTexture))
        .computed("backCameraTexture", texture(&T::backCameraTexture))
        .computed("activeCameraTexture", texture(&T::activeCameraTexture))
        .field("rotationVector", &T::rotationVector)
        .field("defaultRect", &T::defaultRect)
        .field("fixedRect", &T::fixedRect)
        .field("scaledToScreen", &T::scaledToScreen)
        .op("SwitchCamera", &T::SwitchCamera);
}

}  // namespace

// For classes that derive from SavedPhotoOwner, whose saved member holds the file state read here.
template <class T>
void saved_photo_fields(TypeBuilder<T>& b) {
    // The file name goes through its setter because that also drops the cached path. Bound as a
    // plain field, a new name would leave SavedFilePath returning the path of the old file.
    // Reading the two computed values builds and loads nothing: they stay empty until the path or
    // the picture has been asked for.
    b.property("imageFileName", &T::image_file_name, &T::set_image_file_name)
        .computed("_savedFilePath",
                  [](const T& c) { return c.saved._savedFilePath ? Value(*c.saved._savedFilePath) : Value(); })
        .computed("_savedImage", [](const T& c) { return texture_size(c.saved._savedImage); });
}

template <class T>
void card_fields(TypeBuilder<T>& b) {
    // ShareImage is virtual, so the operation bound through a member pointer still runs the
    // override of TakePhotoExtinction. TakeSnap and ShowPhoto are not virtual, but they call the
    // virtual hooks that hide and show the buttons, so they too act by the real class.
    b.field("photo", &T::photo)
        .field("photoTexture", &T::photoTexture)
        .computed("snapshot", [](const T& c) { return texture_size(c.snapshot); })
        .field("buttonShare", &T::buttonShare)
        .field("takephoto", &T::takephoto)
        .field("GOName", &T::GOName)
        .field("GODetails", &T::GODetails)
        .field("GORating", &T::GORating)
        .field("hiddenPhoto", &T::hiddenPhoto)
        .field("timeToHidePhoto", &T::timeToHidePhoto)
        .field("phototimer", &T::phototimer)
        .field("appName", &T::appName)
        .field("photoSubject", &T::photoSubject)
        .field("photoName", &T::photoName)
        .op("TakeSnap", &T::TakeSnap)
        .op("ShowPhoto", &T::ShowPhoto)
        .op("HidePhoto", &T::HidePhoto)
        .op("ShareImage", &T::ShareImage);
    saved_photo_fields(b);
}

// The quoted names are a contract: fields are found by these strings, as
// CaptureSaveTexture::ShowPhoto does with find_field for the profile name. A C++ member can be
// renamed freely, while changing its string breaks whoever uses the old one.
void register_photo_types(TypeRegistry& types) {
    auto feed = types.add<ARVideoFeedController>("ARVideoFeedController");
    feed_fields(feed);
    // This type and the next add an image fitter to the shared feed members.
    auto af = types.add<ARVideoFeedControllerAF>("ARVideoFeedControllerAF");
    feed_fields(af);
    af.field("imageFitter", &ARVideoFeedControllerAF::imageFitter);
    auto grab = types.add<GrabCameraTexture>("GrabCameraTexture");
    feed_fields(grab);
    grab.field("imageFitter", &GrabCameraTexture::imageFitter);

    // The texture is shown by its device name alone, or as an empty value while there is none.
    types.add<Cam>("Cam").computed("webcamTexture", [](const Cam& c) {
        return c.webcamTexture ? Value(c.webcamTexture->device_name()) : Value();
    });
    // Known by name, with no members to read or set.
    types.add<FlipTexture>("FlipTexture");

    using P = PolaroidScript;
    // The transforms, timers and flags are bound directly to the members, so setting one by name
    // runs no code of the class.
    types.add<P>("PolaroidScript")
        .field("title", &P::title)
        .field("details", &P::details)
        .field("rating", &P::rating)
        .field("picture", &P::picture)
        .field("photoEnlargedTransform", &P::photoEnlargedTransform)
        .field("blackFadeOverlay", &P::blackFadeOverlay)
        .field("transformSpeed", &P::transformSpeed)
        .field("LerpTimeout", &P::LerpTimeout)
        .field("fadeImage", &P::fadeImage)
        .field("fadeDelay", &P::fadeDelay)
        .field("fadeSpeed", &P::fadeSpeed)
        .field("timeoutCounter", &P::timeoutCounter)
        .field("transformToPosition", &P::transformToPosition)
        .field("transformToRotation", &P::transformToRotation)
        .field("transformToScale", &P::transformToScale)
        .field("startPosition", &P::startPosition)
        .field("startRotation", &P::startRotation)
        .field("startScale", &P::startScale)
        .field("zoomed", &P::zoomed)
        .field("initSet", &P::initSet)
        .field("photoIndex", &P::photoIndex)
        .field("timer", &P::timer)
        .field("completedScreen", &P::completedScreen)
        .field("isCompletedScreen", &P::isCompletedScreen)
        .field("photoID", &P::photoID)
        .op("InitTransforms", &P::InitTransforms)
        .op("ResetFade", &P::ResetFade)
        .op("ToggleZoom", &P::ToggleZoom)
        .op("ResetPhoto", &P::ResetPhoto)
        .op("CheckAndSetShareDetails", &P::CheckAndSetShareDetails);

    auto no_game = types.add<TakePhotoNoGame>("TakePhotoNoGame");
    card_fields(no_game);
    auto extinction = types.add<TakePhotoExtinction>("TakePhotoExtinction");
    card_fields(extinction);
    // Added on top of the card members. The two operations let the share and fun-fact buttons be
    // shown apart from the take-photo button.
    extinction.field("buttonFunFact", &TakePhotoExtinction::buttonFunFact)
        .field("buttonTakePhoto", &TakePhotoExtinction::buttonTakePhoto)
        .field("hideShowCanvas", &TakePhotoExtinction::hideShowCanvas)
        .op("showButtons", &TakePhotoExtinction::showButtons)
        .op("showPhotoButton", &TakePhotoExtinction::showPhotoButton);
    // Does not go through card_fields, since this class has no card, timer or share button and a
    // template naming them would not compile.
    auto capture = types.add<CaptureSaveTexture>("CaptureSaveTexture");
    capture.computed("snapshot", [](const CaptureSaveTexture& c) { return texture_size(c.snapshot); })
        .field("photoTexture", &CaptureSaveTexture::photoTexture)
        .field("ShowGOOnCapture", &CaptureSaveTexture::ShowGOOnCapture)
        .field("UserName", &CaptureSaveTexture::UserName)
        .field("takephoto", &CaptureSaveTexture::takephoto)
        .op("TakeSnap", &CaptureSaveTexture::TakeSnap)
        .op("ShowPhoto", &CaptureSaveTexture::ShowPhoto);
    saved_photo_fields(capture);
    using Q = TakePhoto;
    // quizOpen is computed from its accessor because the flag is private: it can be watched but
    // not set by name. GetTargetDirection gets no operation, but the same angle is readable as
    // angleDifference.
    types.add<Q>("TakePhoto")
        .field("MapManager", &Q::MapManager)
        .field("hasQuiz", &Q::hasQuiz)
        .field("gameMapManager", &Q::gameMapManager)
        .field("interactionPanel", &Q::interactionPanel)
        .field("targetGameObject", &Q::targetGameObject)
        .field("targetName", &Q::targetName)
        .field("playerCam", &Q::playerCam)
        .field("photo", &Q::photo)
        .field("photoTexture", &Q::photoTexture)
        .computed("snapshot", [](const Q& c) { return texture_size(c.snapshot); })
        .field("successTitle", &Q::successTitle)
        .field("tryAgainTitle", &Q::tryAgainTitle)
        .field("QuizScreen", &Q::QuizScreen)
        .field("QuestionText", &Q::QuestionText)
        .field("buttonAnswer1", &Q::buttonAnswer1)
        .field("buttonAnswer2", &Q::buttonAnswer2)
        .field("buttonAnswer3", &Q::buttonAnswer3)
        .field("buttonAnswer4", &Q::buttonAnswer4)
        .field("buttonAnswerText1", &Q::buttonAnswerText1)
        .field("buttonAnswerText2", &Q::buttonAnswerText2)
        .field("buttonAnswerText3", &Q::buttonAnswerText3)
        .field("buttonAnswerText4", &Q::buttonAnswerText4)
        .field("IgnorePhotoTesting", &Q::IgnorePhotoTesting)
        .field("takephoto", &Q::takephoto)
        .field("GOName", &Q::GOName)
        .field("GODetails", &Q::GODetails)
        .field("GORating", &Q::GORating)
        .field("framingRating", &Q::framingRating)
        .field("distanceRating", &Q::distanceRating)
        .field("angleDifference", &Q::angleDifference)
        .field("ghostFraming", &Q::ghostFraming)
        .field("ghostDistance", &Q::ghostDistance)
        .field("showExtraDetails", &Q::showExtraDetails)
        .field("hiddenPhoto", &Q::hiddenPhoto)
        .field("successfulPhoto", &Q::successfulPhoto)
        .field("timeToHidePhoto", &Q::timeToHidePhoto)
        .field("phototimer", &Q::phototimer)
        .field("beaconNameQuiz", &Q::beaconNameQuiz)
        .field("buttonPressed", &Q::buttonPressed)
        .field("correctAnswer", &Q::correctAnswer)
        .field("showThroughScreen", &Q::showThroughScreen)
        .field("ContinueThroughScreen", &Q::ContinueThroughScreen)
        .computed("quizOpen", [](const Q& c) { return Value(c.quiz_open()); })
        .op("TakeSnap", &Q::TakeSnap)
        .op("AnsweredQuiz", &Q::AnsweredQuiz)
        .op("HideThroughScreen", &Q::HideThroughScreen)
        .op("CheckTarget", &Q::CheckTarget)
        .op("CheckPhotoQuality", &Q::CheckPhotoQuality)
        .op("CheckDistances", &Q::CheckDistances)
        .op("ShowPhoto", &Q::ShowPhoto)
        .op("SetupQuiz", &Q::SetupQuiz)
        .op("IncorrectQuizAnswer", &Q::IncorrectQuizAnswer)
        .op("CompleteGame", &Q::CompleteGame)
        .op("HidePhoto", &Q::HidePhoto);

    // Has no snapshot of its own, because its picture comes from the saved file.
    auto loader = types.add<LoadSaveImageAsTexture>("LoadSaveImageAsTexture");
    loader.field("Image", &LoadSaveImageAsTexture::Image).op("SetImageTexture", &LoadSaveImageAsTexture::SetImageTexture);
    saved_photo_fields(loader);
}

}  // namespace lbar::photo

#pragma once
// Screen photos: a capture at the end of the frame, shown on a photo card, saved as
// a PNG in the app data folder and read back.
#include <memory>
#include <string>

#include "photo/saved_photo.h"
#include "platform/component.h"
#include "platform/texture.h"

namespace lbar::photo {

// The saved photo of a component, with its file name settable from the content.
class SavedPhotoOwner {
public:
    SavedPhoto saved;
    std::string image_file_name() const { return saved.imageFileName; }
    void set_image_file_name(std::string name) {
        saved.imageFileName = std::move(name);
        saved._savedFilePath.reset();
    }
};

// The photo card flow shared by the AR photo screens.
class TakePhotoNoGame : public Component, public SavedPhotoOwner {
public:
    ObjectRef photo;         // the card, with AnimateObject and PolaroidScript
    ObjectRef photoTexture;  // carries the RawImage of the card's picture
    std::shared_ptr<const Texture> snapshot;
    ObjectRef buttonShare;
    bool takephoto = false;
    ObjectRef GOName, GODetails, GORating;  // text widgets of the card
    bool hiddenPhoto = true;
    float timeToHidePhoto = 5;
    float phototimer = 0;
    std::string appName = "Taruvale";
    std::string photoSubject = "Photo of released birds";
    std::string photoName = "end game";

    void update() override;
    void late_update() override;

    void TakeSnap();
    void ShowPhoto();
    void HidePhoto();
    virtual void ShareImage();

    std::string SavedFilePath() { return saved.SavedFilePath(engine()); }
    void SaveImage(const Texture& t) { saved.SaveImage(engine(), t); }
    std::shared_ptr<const Texture> LoadImage() { return saved.LoadImage(engine()); }
    std::shared_ptr<const Texture> GetSavedImage() { return saved.GetSavedImage(engine()); }

protected:
    virtual void hide_for_snap();
    virtual void show_after_snap();
    void set_text(const ObjectRef& widget, const std::string& text) const;
};

// The spotter game's photo screen: also a fun-fact and a take-photo button, and the
// photo canvas that the game shows and hides.
class TakePhotoExtinction : public TakePhotoNoGame {
public:
    ObjectRef buttonFunFact;
    ObjectRef buttonTakePhoto;
    ObjectRef hideShowCanvas;

    void ShareImage() override;
    void showButtons(bool show);
    void showPhotoButton(bool show);

protected:
    void hide_for_snap() override;
    void show_after_snap() override;
};

// The profile step of onboarding: the photo beside the profile name; no card timer.
class CaptureSaveTexture : public Component, public SavedPhotoOwner {
public:
    std::shared_ptr<const Texture> snapshot;
    ObjectRef photoTexture;     // carries the RawImage
    ObjectRef ShowGOOnCapture;  // shown once a photo has been taken
    ObjectRef UserName;         // carries the Text for the profile name
    bool takephoto = false;

    void late_update() override;
    void TakeSnap() { takephoto = true; }
    void ShowPhoto();
    std::string SavedFilePath() { return saved.SavedFilePath(engine()); }
    void SaveImage(const Texture& t) { saved.SaveImage(engine(), t); }
    std::shared_ptr<const Texture> LoadImage() { return saved.LoadImage(engine()); }
    std::shared_ptr<const Texture> GetSavedImage() { return saved.GetSavedImage(engine()); }
};

// Shows the saved photo in an image widget when it starts.
class LoadSaveImageAsTexture : public Component, public SavedPhotoOwner {
public:
    ObjectRef Image;  // carries the RawImage

    void start() override { SetImageTexture(); }
    void SetImageTexture();
    std::string SavedFilePath() { return saved.SavedFilePath(engine()); }
    void SaveImage(const Texture& t) { saved.SaveImage(engine(), t); }
    std::shared_ptr<const Texture> LoadImage() { return saved.LoadImage(engine()); }
    std::shared_ptr<const Texture> GetSavedImage() { return saved.GetSavedImage(engine()); }
};

}  // namespace lbar::photo

/*
 * Runs the photo screens from request to saved file. TakeSnap raises a flag, late_update turns it
 * into an end-of-frame capture, and the finished picture is stored in snapshot before ShowPhoto
 * displays and saves it. On the card screens update then counts down and hides the card, while the
 * derived screen changes which buttons are hidden through two virtual hooks.
 */
#include "photo/take_photo.h"

#include "photo/polaroid_script.h"
#include "platform/engine.h"
#include "platform/share.h"
#include "platform/ui/widgets.h"
#include "shell/display_utilities.h"

namespace lbar::photo {

namespace {

// A missing object or RawImage is skipped quietly; a null texture is still assigned and so
// replaces the earlier picture.
void show_texture(const ObjectRef& o, std::shared_ptr<const Texture> t) {
    if (GameObject* g = o.get())
        if (auto* raw = g->get_component<RawImage>()) raw->texture = std::move(t);
}

// Starts the capture once a frame's per-frame work is done, if one was asked for.
template <class C>
void start_capture_if_asked(C& c) {
    start_requested_capture(c, c.takephoto, [&c](Texture t) {
        // Set before ShowPhoto, which shows and saves whatever snapshot holds.
        c.snapshot = std::make_shared<const Texture>(std::move(t));
        c.ShowPhoto();
    });
}

}  // namespace

void TakePhotoNoGame::set_text(const ObjectRef& widget, const std::string& text) const {
    if (GameObject* g = widget.get())
        if (auto* t = g->get_component<Text>()) t->text = text;
}

void TakePhotoNoGame::hide_for_snap() {
    set_active(photo, false);
    set_active(buttonShare, false);
}

void TakePhotoNoGame::show_after_snap() { set_active(buttonShare, true); }

void TakePhotoNoGame::TakeSnap() {
    // Hidden now, ahead of the end-of-frame capture, so that the card and buttons are not in the
    // picture.
    hide_for_snap();
    takephoto = true;
    set_text(GODetails, photoSubject);
    set_text(GOName, photoName);
    set_text(GORating, " ");
}

void TakePhotoNoGame::late_update() { start_capture_if_asked(*this); }

void TakePhotoNoGame::ShowPhoto() {
    show_after_snap();
    hiddenPhoto = false;
    phototimer = timeToHidePhoto;
    if (GameObject* card = photo.get()) {
        card->set_active(true);
        if (auto* anim = card->get_component<shell::AnimateObject>()) anim->Animate("bounce-in");
        if (auto* polaroid = card->get_component<PolaroidScript>()) polaroid->ResetFade();
    }
    show_texture(photoTexture, snapshot);
    // Without a snapshot the card still appears, but the saved file is left alone.
    if (snapshot) SaveImage(*snapshot);
    set_active(photo, true);
}

void TakePhotoNoGame::HidePhoto() { set_active(photo, false); }

void TakePhotoNoGame::update() {
    if (phototimer > 0) {
        // With 5 seconds to show and frames of 0.5 seconds, ten updates bring the timer to 0 and
        // the eleventh hides the card.
        phototimer -= static_cast<float>(engine().time().delta_time);
    } else if (!hiddenPhoto) {
        // The flag makes the timeout hide the card once per showing, not on every later frame.
        hiddenPhoto = true;
        HidePhoto();
    }
}

void TakePhotoNoGame::ShareImage() {
    share_photo(engine(), "AR photo at " + appName, "Captured using the " + appName + " app. ", SavedFilePath());
}

// Repeats the base class's two lines instead of calling it, so an element added to the base hooks
// has to be added here and in show_after_snap as well.
void TakePhotoExtinction::hide_for_snap() {
    set_active(photo, false);
    set_active(buttonShare, false);
    set_active(buttonFunFact, false);
    set_active(buttonTakePhoto, false);
}

void TakePhotoExtinction::show_after_snap() {
    set_active(buttonShare, true);
    set_active(buttonFunFact, true);
    set_active(buttonTakePhoto, true);
}

void TakePhotoExtinction::showButtons(bool show) {
    set_active(buttonShare, show);
    set_active(buttonFunFact, show);
}

void TakePhotoExtinction::showPhotoButton(bool show) { set_active(buttonTakePhoto, show); }

void TakePhotoExtinction::ShareImage() {
    share_photo(engine(), photoName + " at " + appName, photoSubject + ". Captured using the " + appName + " app. ",
                SavedFilePath());
}

void CaptureSaveTexture::late_update() { start_capture_if_asked(*this); }

void CaptureSaveTexture::ShowPhoto() {
    set_active(ShowGOOnCapture, true);
    // The profile is found by type and field name, so this class needs no header of it.
    show_texture(photoTexture, snapshot);
    // The profile component beside this one holds the name; without it the line stays.
    if (Component* profile = game_object().get_component("ProfileOnboarding"))
        if (const FieldInfo* name = profile->type().find_field("profileName"))
            if (GameObject* label = UserName.get())
                if (auto* t = label->get_component<Text>()) {
                    const Value v = name->get(*profile);
                    // A value that is not text leaves the label unchanged.
                    if (v.is_string()) t->text = v.as_string();
                }
    if (snapshot) SaveImage(*snapshot);
}

// With no saved file the widget's texture becomes null; a file that can't be decoded throws from
// LoadImage.
void LoadSaveImageAsTexture::SetImageTexture() { show_texture(Image, LoadImage()); }

}  // namespace lbar::photo

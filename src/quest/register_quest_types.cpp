/*
 * Describes the quest components to the type registry, so that their data and actions can be
 * reached by name. Fields are given as member pointers, a property as a getter and setter pair,
 * computed entries as functions that only read the component, and ops as member functions. Marker
 * pointers are turned into ids or whole records on the way out, so no shared pointer leaves
 * through the registry. The registered strings are separate from the C++ names: renaming a member
 * does not rename its entry, and whatever uses the old string depends on it staying.
 */
#include "quest/register_quest_types.h"

#include "quest/check_for_badge.h"
#include "quest/emf_script.h"
#include "quest/enable_toolbar_button.h"
#include "quest/end_game_on_enter_marker.h"
#include "quest/game_end_manager.h"
#include "quest/game_map_manager.h"
#include "quest/game_nav_marker_manager.h"
#include "quest/interaction_panel.h"
#include "quest/release_animals.h"

namespace lbar::quest {

namespace {

// A marker reference shows as the marker's id, or null.
Value marker_id(const GameMapManager::Marker& m) { return m ? Value(m->id) : Value(); }

}  // namespace

// Makes no components; it only adds descriptions to types. The blocks do not depend on one
// another, and each alias just shortens the member pointers of the block it precedes.
void register_quest_types(TypeRegistry& types) {
    using M = GameMapManager;
    // The marker table shows as id to full record, while the in-range and tapped markers show as
    // an id alone, with null for none. These entries are computed and have no setter, so they can
    // be read by name but not assigned. The functions capture nothing and read the component they
    // are given, so they show its values at the moment of the call. A new marker pointer belongs
    // in a computed entry through marker_id() as well.
    types.add<M>("GameMapManager")
        .field("arCamera", &M::arCamera)
        .field("ARMapMarkers", &M::ARMapMarkers)
        .field("ARGameCharacters", &M::ARGameCharacters)
        .field("ARGameToolbarPanel", &M::ARGameToolbarPanel)
        .field("ARNavigationPath", &M::ARNavigationPath)
        .field("ARMarkerDetailsPanel", &M::ARMarkerDetailsPanel)
        .field("ARGameNavPanel", &M::ARGameNavPanel)
        .field("ARCharacterInteractionPanel", &M::ARCharacterInteractionPanel)
        .field("detailPhoto", &M::detailPhoto)
        .field("progressText", &M::progressText)
        .field("debugText", &M::debugText)
        .field("targetMeter", &M::targetMeter)
        .field("appName", &M::appName)
        .computed("markerData", [](const M& m) { return to_value(m.markerData); })
        .field("journal", &M::journal)
        .field("markersVisibleDistance", &M::markersVisibleDistance)
        .computed("selectedInRangeMarker", [](const M& m) { return marker_id(m.selectedInRangeMarker); })
        .computed("newInRangeMarker", [](const M& m) { return marker_id(m.newInRangeMarker); })
        .field("gameCompleted", &M::gameCompleted)
        .field("hasUnvisitedMarker", &M::hasUnvisitedMarker)
        .field("isInCharacterInteractionMode", &M::isInCharacterInteractionMode)
        .field("activeCharacter", &M::activeCharacter)
        .field("previousPosition", &M::previousPosition)
        .field("minDistanceChange", &M::minDistanceChange)
        .field("minTime", &M::minTime)
        .field("lastCheckMilliseconds", &M::lastCheckMilliseconds)
        .field("currentCheckMilliseconds", &M::currentCheckMilliseconds)
        .computed("tappedNavMarker", [](const M& m) { return marker_id(m.tappedNavMarker); })
        .field("deletePromptPanel", &M::deletePromptPanel)
        .field("markerIDToDelete", &M::markerIDToDelete)
        .field("deletePhoto", &M::deletePhoto)
        .field("mWasPaused", &M::mWasPaused)
        .computed("markersLoaded", [](const M& m) { return Value(m.markersLoaded); })
        .op("updateProgressDisplay", &M::updateProgressDisplay)
        .op("resetGame", &M::resetGame)
        .op("finishGame", &M::finishGame)
        .op("exitGame", &M::exitGame)
        .op("MarkAsVisited", &M::MarkAsVisited)
        .op("MarkAsUnvisited", &M::MarkAsUnvisited)
        .op("resumeGame", &M::resumeGame)
        .op("CheckIfFinished", &M::CheckIfFinished)
        .op("jumpHere", &M::jumpHere)
        .op("ShowJournal", &M::ShowJournal)
        .op("HideJournal", &M::HideJournal)
        .op("SetDetailsPhoto", &M::SetDetailsPhoto)
        .op("HideDetailsPhoto", &M::HideDetailsPhoto)
        .op("closeDetailPanel", &M::closeDetailPanel)
        .op("PromptDelete", &M::PromptDelete)
        .op("SetDeletePhoto", &M::SetDeletePhoto)
        .op("HideDeletePrompt", &M::HideDeletePrompt)
        .op("DeletePhoto", &M::DeletePhoto)
        .op("ShareSelectedMarkerImage", &M::ShareSelectedMarkerImage);

    using V = GameNavMarkerManager;
    // "Distance" goes through accessors because the member behind it is called distanceDisplay;
    // start() replaces a value set earlier if the object has a child of that name. Clearing
    // positionSet makes the next update() place the view again even with a still camera, unless it
    // returns earlier, and setting loadedSpriteState to 0 makes it choose the sprite again.
    // "hidden" is read-only because the flag must change together with the renderers, colliders
    // and children, which setDrawn() does.
    types.add<V>("GameNavMarkerManager")
        .field("positionSet", &V::positionSet)
        .computed("NavMarker", [](const V& v) { return marker_id(v.NavMarker); })
        .field("arCamera", &V::arCamera)
        .field("MapManager", &V::MapManager)
        .property("Distance", &V::Distance, &V::setDistance)
        .field("title", &V::title)
        .field("previousPosition", &V::previousPosition)
        .field("showMarker", &V::showMarker)
        .field("localScale", &V::localScale)
        .field("loadedSpriteState", &V::loadedSpriteState)
        .computed("hidden", [](const V& v) { return Value(v.hidden()); })
        .op("updateDirectDistanceToMarker", &V::updateDirectDistanceToMarker)
        .op("OnMouseDown", &V::OnMouseDown);

    using P = InteractionPanel;
    // timoutTime is the full duration and ghostFoundTimeOut what is left of it. A new duration
    // counts from the next Detected(), while writing 5 to ghostFoundTimeOut shows the banner for
    // about 5 seconds from the next update, without the bounce that Detected() starts.
    types.add<P>("InteractionPanel")
        .field("targetFound", &P::targetFound)
        .field("successTitle", &P::successTitle)
        .field("tryAgainTitle", &P::tryAgainTitle)
        .field("photoButton", &P::photoButton)
        .field("timoutTime", &P::timoutTime)
        .field("ghostFoundTimeOut", &P::ghostFoundTimeOut)
        .op("Detected", &P::Detected)
        .op("HideDetectedFast", &P::HideDetectedFast)
        .op("ShowForGameView", &P::ShowForGameView)
        .op("HideForNormalView", &P::HideForNormalView);

    using D = EMFscript;
    // gameMapManager is written through the codec for object references, so it reads like the
    // reference fields above it but cannot be set by name.
    types.add<D>("EMFscript")
        .field("MapManager", &D::MapManager)
        .field("targetGameObject", &D::targetGameObject)
        .field("playerCam", &D::playerCam)
        .field("pin", &D::pin)
        .field("speed", &D::speed)
        .field("maxRotation", &D::maxRotation)
        .field("rotationOffset", &D::rotationOffset)
        .field("noiseAmount", &D::noiseAmount)
        .field("frequency", &D::frequency)
        .field("currentReading", &D::currentReading)
        .field("newTargetReading", &D::newTargetReading)
        .field("angleDifference", &D::angleDifference)
        .computed("gameMapManager", [](const D& d) { return FieldCodec<ObjectRef>::write(d.gameMapManager); });

    using B = EnableToolbarButton;
    // AddToCounter is the one action here; the limits and the running values are plain fields.
    types.add<B>("EnableToolbarButton")
        .field("elementToHide", &B::elementToHide)
        .field("numberOfTapsToHide", &B::numberOfTapsToHide)
        .field("secondsToTimeout", &B::secondsToTimeout)
        .field("timer", &B::timer)
        .field("counter", &B::counter)
        .op("AddToCounter", &B::AddToCounter);

    // The end scene's review.
    using E = GameEndManager;
    // Several entries have the same names as those of GameMapManager. They are registered under a
    // different type and point to this class's own members, so a change to one list does not carry
    // over to the other. The marker entries take the same form as there, a table of records and a
    // single id, but this type has no ops for deleting a photo.
    types.add<E>("GameEndManager")
        .computed("markerData", [](const E& e) { return to_value(e.markerData); })
        .field("reviewFrame", &E::reviewFrame)
        .field("appName", &E::appName)
        .field("ARMarkerDetailsPanel", &E::ARMarkerDetailsPanel)
        .field("detailPhoto", &E::detailPhoto)
        .field("ScoreText", &E::ScoreText)
        .field("score", &E::score)
        .computed("tappedNavMarker",
                  [](const E& e) { return marker_id(e.tappedNavMarker); })
        .op("ShowJournal", &E::ShowJournal)
        .op("SetDetailsPhoto", &E::SetDetailsPhoto)
        .op("HideDetailsPhoto", &E::HideDetailsPhoto)
        .op("ShareSelectedMarkerImage", &E::ShareSelectedMarkerImage)
        .op("closeDetailPanel", &E::closeDetailPanel)
        .op("resumeGame", &E::resumeGame);

    // The release scene: the characters of the visited markers.
    using R = ReleaseAnimals;
    // The result of add() is kept in a variable here because the remaining fields come from a
    // loop, which a single chain of calls cannot hold.
    auto release = types.add<R>("ReleaseAnimals");
    release.computed("markerData", [](const R& r) { return to_value(r.markerData); });
    // Names and member pointers come from the class's own table, so a character added to
    // kCharacters is registered without a change here.
    for (const auto& [name, member] : R::kCharacters) release.field(name, member);

    // The type has a single reference to configure and no ops, so nothing on it can be called by
    // name.
    types.add<EndGameOnEnterMarker>("EndGameOnEnterMarker").field("GameManager", &EndGameOnEnterMarker::GameManager);

    // The badge of the chosen quest object.
    types.add<CheckForBadge>("CheckForBadge")
        .field("objects", &CheckForBadge::objects)
        .field("canvas", &CheckForBadge::canvas)
        .field("badgeImage", &CheckForBadge::badgeImage)
        .op("hideCanvas", &CheckForBadge::hideCanvas);
}

}  // namespace lbar::quest

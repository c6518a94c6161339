/*
 * Works out how far the player is from a marker, keeps the progress made there and controls the
 * use of its photo file. A proximity pass calls calculateDistanceTo and then checkIsInRange, which
 * reads the distance just stored. Progress leaves and enters the record through
 * GameNavMarkerState, and the schemas at the end give the keys for both types. SavedFilePath,
 * SaveImage and GetSavedImage ask photoFileAllowed before they use the cached photo.
 */
#include "quest/game_nav_marker.h"

#include <cmath>
#include <string>
#include <utility>

#include "geo/lbar_global_settings.h"
#include "platform/content.h"
#include "platform/engine.h"
#include "platform/math.h"

namespace lbar::quest {

using geo::LBARGlobalSettings;

// Copies the same four fields that applyState writes back. A further field that must survive a
// restart has to be added to both and to the state's schema.
GameNavMarkerState::GameNavMarkerState(const GameNavMarker& marker)
    : isVisited(marker.isVisited),
      photoName(marker.photoName),
      photoDescription(marker.photoDescription),
      photoRating(marker.photoRating) {}

// ---- position and distance

double GameNavMarker::lat() const { return lonLat.size() > 1 ? lonLat[1] : 0.0; }

// With a single entry in lonLat the longitude is still read, while lat() gives 0.
double GameNavMarker::lon() const { return lonLat.empty() ? 0.0 : lonLat[0]; }

float GameNavMarker::GetUnityCoordinateX() {
    // Zero means not computed, so a result of exactly 0 is computed again on the next call. A
    // non-zero unityX given in the configuration is used as it is, and later changes to lonLat
    // have no effect once a value is kept.
    if (unityX == 0.0f) unityX = LBARGlobalSettings::GetUnityCoordinateX(lat(), lon());
    return unityX;
}

float GameNavMarker::GetUnityCoordinateZ() {
    if (unityZ == 0.0f) unityZ = LBARGlobalSettings::GetUnityCoordinateZ(lat(), lon());
    return unityZ;
}

glm::vec3 GameNavMarker::getPosition() {
    if (positionSet) return position;
    position = {GetUnityCoordinateX(), 0.0f, GetUnityCoordinateZ()};
    return position;
}

float GameNavMarker::calculateDistanceTo(const glm::vec3& devicePosition) {
    lastKnownDistanceTo = distance(devicePosition, getPosition());
    return lastKnownDistanceTo;
}

// Call calculateDistanceTo first: lastKnownDistanceTo starts at 0, which would read as standing on
// the marker. Between the two limits the flag keeps its value, so small position jumps do not
// toggle the encounter. With limits of 10 and 15, for example, distances of 12, 9, 12 and 16 give
// out, in, in, out.
void GameNavMarker::checkIsInRange() {
    if (!inRange && lastKnownDistanceTo < LBARGlobalSettings::inRangeOn) {
        inRange = true;
        return;
    }
    if (inRange && lastKnownDistanceTo > LBARGlobalSettings::inRangeOff) inRange = false;
}

std::string GameNavMarker::distanceToDisplayString(const glm::vec3& devicePosition,
                                                   const Culture& culture) {
    // Measures afresh and leaves lastKnownDistanceTo alone, so showing a distance cannot affect
    // the range check.
    return displayDistanceFromMetresRounded(distance(devicePosition, getPosition()), culture);
}

std::string GameNavMarker::displayDistanceFromMetresRounded(float distanceMetres,
                                                            const Culture& culture) const {
    // Single precision throughout; nearbyint rounds exact halves to the even neighbour.
    const float km = std::nearbyint(distanceMetres * 10.0f / 1000.0f) / 10.0f;
    // The test uses the rounded value: 1050 m becomes 10.5 tenths, rounds to 10 and is shown as
    // 1050 m, while 1060 m rounds to 11 tenths and is shown as 1.1 km.
    if (km > 1.0f) return culture.format(km) + "km";
    return culture.format(std::nearbyint(distanceMetres)) + "m";
}

// ---- texts

void GameNavMarker::loadSprites(const Engine& engine) {
    // A sprite without a resource file gets an empty path. The id must be set before this runs,
    // since all three paths are built from it.
    auto found = [&engine](ResourcePath path) {
        return engine.content().resource_file(path.path) ? std::move(path) : ResourcePath{};
    };
    markerSpriteNormal = found(unvisited_sprite_path(id));
    markerSpriteVisited = found(visited_sprite_path(id));
    markerSpriteHero = found(hero_sprite_path(id));
}

namespace {

std::string text_for_language(const std::optional<LanguageTexts>& texts) {
    if (!texts) return "";
    auto it = texts->find(LBARGlobalSettings::lang_code);
    // There is no fallback to another language.
    return it == texts->end() ? "" : it->second;
}

}  // namespace

std::string GameNavMarker::popupHeadingString() const { return text_for_language(popupHeading); }

std::string GameNavMarker::popupTextString() const { return text_for_language(popupText); }

std::string GameNavMarker::ToString(const Culture& culture) const {
    return id + "," + marker_type + " lat:" + culture.format(lat()) + " lon:" + culture.format(lon());
}

// ---- state

GameNavMarkerState GameNavMarker::getState() const { return GameNavMarkerState(*this); }

// Overwrites all four fields, so an empty optional in the state also clears the text held in the
// record.
void GameNavMarker::applyState(const GameNavMarkerState& markerState) {
    isVisited = markerState.isVisited;
    photoName = markerState.photoName;
    photoDescription = markerState.photoDescription;
    photoRating = markerState.photoRating;
}

// ---- photo file

bool is_photo_file_id(std::string_view id) {
    if (id.empty()) return false;
    // The length 3 is needed because the set ends in a NUL character, which would otherwise end
    // the literal and drop out of the search.
    if (id.find_first_of(std::string_view("/\\\0", 3)) != std::string_view::npos) return false;
    // Two dots in a row are refused anywhere: "cave.1" passes, "cave..1" does not.
    return id.find("..") == std::string_view::npos;
}

std::string photo_file_name(std::string_view id) { return "/" + std::string(id) + "_best_Image.png"; }

ResourcePath unvisited_sprite_path(std::string_view id) {
    return {"marker_icons_unvisited/" + std::string(id)};
}

ResourcePath visited_sprite_path(std::string_view id) { return {"marker_icons_visited/" + std::string(id)}; }

ResourcePath hero_sprite_path(std::string_view id) { return {"hero_images/" + std::string(id)}; }

bool GameNavMarker::photoFileAllowed(const Engine& engine, bool logAgain) {
    if (is_photo_file_id(id)) {
        // The id may have been set after the record was made; the name follows it
        // until the path is first built.
        if (!savedPhoto_._savedFilePath) savedPhoto_.imageFileName = photo_file_name(id);
        return true;
    }
    // Reads may be repeated often, so they log only the first refusal. Two GetSavedImage calls
    // followed by one SaveImage call give two log lines.
    if (logAgain || !photoRefusalLogged_) {
        engine.log().error("GameNavMarker: marker id \"" + id +
                           "\" cannot name a photo file in the app data folder; its photo is not kept");
        photoRefusalLogged_ = true;
    }
    return false;
}

std::string GameNavMarker::SavedFilePath(const Engine& engine) {
    if (!photoFileAllowed(engine, false)) return "";
    return savedPhoto_.SavedFilePath(engine);
}

void GameNavMarker::SaveImage(Engine& engine, const Texture& snapshot) {
    // A lost photo is worth a line every time, not only the first.
    if (!photoFileAllowed(engine, true)) return;
    savedPhoto_.SaveImage(engine, snapshot);
}

std::shared_ptr<const Texture> GameNavMarker::GetSavedImage(Engine& engine) {
    if (!photoFileAllowed(engine, false)) return nullptr;
    return savedPhoto_.GetSavedImage(engine);
}

// ---- probe

Value GameNavMarker::to_value() const {
    // The schema covers the public fields only, so the private ones are added by hand. The photo
    // cache is read directly, which means that probing a marker neither builds the path nor loads
    // the picture.
    Value v = RecordTraits<GameNavMarker>::schema().write(*this);
    v.set("positionSet", positionSet);
    v.set("position", ValueCodec<glm::vec3>::write(position));
    v.set("_savedFilePath", ValueCodec<std::optional<std::string>>::write(savedPhoto_._savedFilePath));
    // Stays a default Value until a picture is cached, and then holds its size only, not its
    // pixels.
    Value image;
    if (const auto& tex = savedPhoto_._savedImage) {
        image = Value::object();
        image.set("width", tex->width());
        image.set("height", tex->height());
    }
    v.set("_savedImage", std::move(image));
    return v;
}

}  // namespace lbar::quest

namespace lbar {

const RecordSchema<quest::GameNavMarkerState>& RecordTraits<quest::GameNavMarkerState>::schema() {
    using S = quest::GameNavMarkerState;
    // Built once, on the first call, so the returned reference stays valid. The strings are the
    // keys of the stored progress, and renaming one would lose touch with progress already saved.
    static const auto s = RecordSchema<S>()
                              .field("isVisited", &S::isVisited)
                              .field("photoName", &S::photoName)
                              .field("photoDescription", &S::photoDescription)
                              .field("photoRating", &S::photoRating);
    return s;
}

const RecordSchema<quest::GameNavMarker>& RecordTraits<quest::GameNavMarker>::schema() {
    using M = quest::GameNavMarker;
    // These strings must match the keys in the quest configuration. A public field left out here
    // is missing from to_value as well, because that starts from this schema.
    static const auto s = RecordSchema<M>()
                              .field("id", &M::id)
                              .field("marker_type", &M::marker_type)
                              .field("popupHeading", &M::popupHeading)
                              .field("popupText", &M::popupText)
                              .field("lonLat", &M::lonLat)
                              .field("unityX", &M::unityX)
                              .field("unityZ", &M::unityZ)
                              .field("isVisited", &M::isVisited)
                              .field("currentSpriteState", &M::currentSpriteState)
                              .field("photoName", &M::photoName)
                              .field("photoDescription", &M::photoDescription)
                              .field("photoRating", &M::photoRating)
                              .field("inRange", &M::inRange)
                              .field("lastKnownDistanceTo", &M::lastKnownDistanceTo)
                              .field("markerSpriteNormal", &M::markerSpriteNormal)
                              .field("markerSpriteVisited", &M::markerSpriteVisited)
                              .field("markerSpriteHero", &M::markerSpriteHero)
                              .field("isActive", &M::isActive)
                              .field("config", &M::config);
    return s;
}

}  // namespace lbar

#pragma once
// One quest marker: where it stands, its texts by language, the player's progress on
// it and its best photo. Made from the quest configuration; the map, the encounter,
// the photo scoring and the journal all read and write the same record.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec3.hpp>

#include "geo/lbar_object_parameters.h"
#include "photo/saved_photo.h"
#include "platform/culture.h"
#include "platform/json_record.h"
#include "platform/resource_path.h"
#include "platform/texture.h"
#include "platform/value.h"

namespace lbar {
class Engine;
}

namespace lbar::quest {

// Language code ("en", "fr", ...) to text.
using LanguageTexts = std::map<std::string, std::string>;

class GameNavMarker;

// What survives a restart of one marker: the part of the record kept under
// "GameMarkersState".
struct GameNavMarkerState {
    bool isVisited = false;
    std::optional<std::string> photoName;
    std::optional<std::string> photoDescription;
    std::optional<std::string> photoRating;

    GameNavMarkerState() = default;
    explicit GameNavMarkerState(const GameNavMarker& marker);

    friend bool operator==(const GameNavMarkerState&, const GameNavMarkerState&) = default;
};

class GameNavMarker {
public:
    std::string id;
    std::string marker_type;  // "ghost" for quest markers; others only register object parameters
    std::optional<LanguageTexts> popupHeading;
    std::optional<LanguageTexts> popupText;
    std::vector<double> lonLat{0.0, 0.0};  // longitude first
    float unityX = 0.0f;  // 0: not yet computed
    float unityZ = 0.0f;
    bool isVisited = false;
    bool currentSpriteState = false;  // what the map view last drew
    std::optional<std::string> photoName;
    std::optional<std::string> photoDescription;
    std::optional<std::string> photoRating;  // whole number out of 10, as text
    bool inRange = false;
    float lastKnownDistanceTo = 0.0f;
    ResourcePath markerSpriteNormal;
    ResourcePath markerSpriteVisited;
    ResourcePath markerSpriteHero;
    bool isActive = true;
    std::optional<geo::LBARObjectParameters> config;

    double lat() const;
    double lon() const;

    // Local-frame east and north, fixed by the first call that gives a non-zero value.
    float GetUnityCoordinateX();
    float GetUnityCoordinateZ();
    glm::vec3 getPosition();

    // Three-dimensional: the device's height counts, the marker lies at height 0.
    float calculateDistanceTo(const glm::vec3& devicePosition);
    // Hysteresis between LBARGlobalSettings::inRangeOn and inRangeOff.
    void checkIsInRange();
    std::string distanceToDisplayString(const glm::vec3& devicePosition,
                                        const Culture& culture = Culture::invariant());

    void loadSprites(const Engine& engine);

    // The text for LBARGlobalSettings::lang_code; empty when there is none.
    std::string popupHeadingString() const;
    std::string popupTextString() const;

    std::string ToString(const Culture& culture = Culture::invariant()) const;

    GameNavMarkerState getState() const;
    void applyState(const GameNavMarkerState& markerState);

    // The photo file: "/" + id + "_best_Image.png" in the app data folder. An id that
    // could name a file elsewhere gets none: the path is empty, nothing is saved or
    // read, and the refusal goes to the log.
    std::string SavedFilePath(const Engine& engine);
    void SaveImage(Engine& engine, const Texture& snapshot);
    std::shared_ptr<const Texture> GetSavedImage(Engine& engine);

    // The probe's view of the record, private fields included.
    Value to_value() const;

private:
    std::string displayDistanceFromMetresRounded(float distanceMetres, const Culture& culture) const;
    bool photoFileAllowed(const Engine& engine, bool logAgain);

    bool positionSet = false;
    glm::vec3 position{0.0f};
    photo::SavedPhoto savedPhoto_;  // the cached file path and decoded picture
    bool photoRefusalLogged_ = false;
};

// True when id + "_best_Image.png" is a plain file name in the app data folder.
bool is_photo_file_id(std::string_view id);

// "/" + id + "_best_Image.png"
std::string photo_file_name(std::string_view id);

// The three sprites of a marker.
ResourcePath unvisited_sprite_path(std::string_view id);
ResourcePath visited_sprite_path(std::string_view id);
ResourcePath hero_sprite_path(std::string_view id);

}  // namespace lbar::quest

namespace lbar {

template <>
struct RecordTraits<quest::GameNavMarkerState> {
    static const RecordSchema<quest::GameNavMarkerState>& schema();
};

// The keys a quest configuration may give a marker: its public fields.
template <>
struct RecordTraits<quest::GameNavMarker> {
    static const RecordSchema<quest::GameNavMarker>& schema();
};

}  // namespace lbar

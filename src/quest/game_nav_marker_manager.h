#pragma once
// One quest marker on the AR map. The view does not stand at the marker's true
// position: it sits in the marker's direction from the player, pulled in to a short
// distance and raised with the true distance, so near and far markers all stay in
// sight around the player. It faces the way the camera faces, shows the marker's
// heading, distance and visited state, and turns a tap on itself into the
// controller's marker selection.
#include <memory>

#include "platform/component.h"
#include "platform/math.h"
#include "quest/game_nav_marker.h"

namespace lbar::quest {

class GameMapManager;

// Where the view of a marker at horizontal distance d stands: e units from the
// camera towards the marker, at world height `height`.
struct MarkerViewPlacement {
    float e = 0;
    float height = 0;
};
MarkerViewPlacement marker_view_placement(float d);

class GameNavMarkerManager : public Component {
public:
    bool positionSet = false;
    std::shared_ptr<GameNavMarker> NavMarker;
    ObjectRef arCamera;          // "ARCamera", found before the first frame
    ObjectRef MapManager;        // the object of the controller that made the view
    ObjectRef distanceDisplay;   // child "Distance"
    ObjectRef title;             // child "Title"
    Vec3 previousPosition{0, 0, 0};
    bool showMarker = true;      // the controller clears it for markers not in play
    Vec3 localScale{1, 1, 1};    // as authored in the template
    int loadedSpriteState = 0;   // 0 none yet, 1 unvisited, 2 visited

    // Right after the view is made, before its first frame.
    void InitWithData(std::shared_ptr<GameNavMarker> markerData, GameMapManager& manager);

    ObjectRef Distance() const { return distanceDisplay; }
    void setDistance(ObjectRef d) { distanceDisplay = std::move(d); }

    void start() override;
    void update() override;

    void updateDirectDistanceToMarker();
    // The tap notice: the engine sends it to the object under a tap.
    void OnMouseDown();

    // Beyond the controller's visible distance the view is not drawn and takes no taps.
    bool hidden() const { return hidden_; }

private:
    GameMapManager* controller() const;
    void updateSprite();
    void faceCamera(const GameObject& camera);
    void setDrawn(bool drawn);

    bool hidden_ = false;
};

}  // namespace lbar::quest

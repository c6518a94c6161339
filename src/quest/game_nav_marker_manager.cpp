#include "quest/game_nav_marker_manager.h"

#include <cmath>
#include <string>
#include <utility>

#include "platform/engine.h"
#include "platform/physics/colliders.h"
#include "platform/render/render_components.h"
#include "platform/ui/widgets.h"
#include "quest/game_map_manager.h"

namespace lbar::quest {

namespace {

// The text element of a label object: its own, or the first one below it.
Text* label_of(const ObjectRef& ref) {
    GameObject* o = ref.get();
    if (!o) return nullptr;
    if (auto* t = o->get_component<Text>()) return t;
    return o->get_component_in_children<Text>(true);
}

}  // namespace

MarkerViewPlacement marker_view_placement(float d) {
    // Far markers crowd together just beyond 60 units; near ones spread from 20 to 60
    // and rise from below the eye line, so the closest markers sit lowest.
    if (d > 2000.0f) return {d / 20000.0f + 60.0f, 2.0f * (d / 20000.0f + 7.0f)};
    const float q = d > 300.0f ? 200.0f : 100.0f;
    return {d / 50.0f + 20.0f, 2.0f * (d / q - 3.0f)};
}

void GameNavMarkerManager::InitWithData(std::shared_ptr<GameNavMarker> markerData, GameMapManager& manager) {
    NavMarker = std::move(markerData);
    MapManager = manager.game_object().ref();
    if (GameObject* t = game_object().find_child("Title")) title = t->ref();
    if (Text* label = label_of(title); label && NavMarker) label->text = NavMarker->popupHeadingString();
}

void GameNavMarkerManager::start() {
    if (GameObject* cam = engine().find_any("ARCamera")) {
        arCamera = cam->ref();
        previousPosition = cam->position();
    }
    if (GameObject* d = game_object().find_child("Distance")) distanceDisplay = d->ref();
    localScale = game_object().local_scale();
}

GameMapManager* GameNavMarkerManager::controller() const {
    GameObject* o = MapManager.get();
    return o ? o->get_component<GameMapManager>() : nullptr;
}

void GameNavMarkerManager::update() {
    GameObject& self = game_object();
    if (!showMarker) {
        self.set_local_scale(Vec3(0, 0, 0));
        return;
    }
    self.set_local_scale(localScale);
    if (!NavMarker) return;
    if (loadedSpriteState != (NavMarker->isVisited ? 2 : 1)) updateSprite();

    GameObject* cam = arCamera.get();
    if (!cam) return;
    const Vec3 camPos = cam->position();
    if (positionSet && approx_equal(camPos, previousPosition)) {
        faceCamera(*cam);
        return;
    }

    const float dx = NavMarker->GetUnityCoordinateX() - camPos.x;
    const float dz = NavMarker->GetUnityCoordinateZ() - camPos.z;
    const float d = std::sqrt(dx * dx + dz * dz);
    const GameMapManager* manager = controller();
    const float visible = manager ? manager->getMarkersVisibleDistance() : 100000.0f;
    if (d > visible) {
        setDrawn(false);
        return;
    }
    if (hidden_) setDrawn(true);

    // Standing on the marker leaves no direction to it: show it straight ahead.
    Vec3 dir(dx, 0, dz);
    if (d > 0) {
        dir /= d;
    } else {
        const float yaw = glm::radians(cam->euler_angles().y);
        dir = Vec3(std::sin(yaw), 0, std::cos(yaw));
    }
    const MarkerViewPlacement at = marker_view_placement(d);
    self.set_position(Vec3(camPos.x + dir.x * at.e, at.height, camPos.z + dir.z * at.e));

    positionSet = true;
    updateDirectDistanceToMarker();
    previousPosition = camPos;
    faceCamera(*cam);
}

void GameNavMarkerManager::faceCamera(const GameObject& camera) {
    game_object().set_euler_angles(Vec3(0, camera.euler_angles().y, 0));
}

void GameNavMarkerManager::updateDirectDistanceToMarker() {
    GameObject* cam = arCamera.get();
    Text* label = label_of(distanceDisplay);
    if (!cam || !label || !NavMarker) return;
    label->text = NavMarker->distanceToDisplayString(cam->position(), engine().culture());
}

void GameNavMarkerManager::updateSprite() {
    const bool visited = NavMarker->isVisited;
    if (auto* sprite = game_object().get_component<SpriteRenderer>()) {
        sprite->sprite = visited ? NavMarker->markerSpriteVisited : NavMarker->markerSpriteNormal;
        sprite->sortingOrder = 100;  // above the map content
    }
    loadedSpriteState = visited ? 2 : 1;
    NavMarker->currentSpriteState = visited;
}

void GameNavMarkerManager::setDrawn(bool drawn) {
    // Hidden by turning off what draws and what takes taps, not the object itself:
    // the view must keep running to notice when the player comes back in range.
    hidden_ = !drawn;
    GameObject& self = game_object();
    for (const auto& c : self.components()) {
        if (dynamic_cast<SpriteRenderer*>(c.get()) || dynamic_cast<MeshRenderer*>(c.get()) ||
            dynamic_cast<Collider*>(c.get()))
            c->set_enabled(drawn);
    }
    for (const auto& child : self.children()) child->set_active(drawn);
}

void GameNavMarkerManager::OnMouseDown() {
    if (GameMapManager* manager = controller(); manager && NavMarker) manager->handleMarkerSelection(NavMarker);
}

}  // namespace lbar::quest

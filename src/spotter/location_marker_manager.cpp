#include "spotter/location_marker_manager.h"

#include "platform/audio/audio_components.h"
#include "platform/engine.h"
#include "spotter/spotter_game_system.h"

namespace lbar::spotter {

void LocationMarkerManager::Init() {}
void LocationMarkerManager::CheckToActivate() {}
void LocationMarkerManager::MakePop() {}
void LocationMarkerManager::MarkOtherMarkersUnactivated() {}
void LocationMarkerManager::MarkAllMarkersUnactivated(Engine&) {}

}  // namespace lbar::spotter

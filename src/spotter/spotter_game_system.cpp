#include "spotter/spotter_game_system.h"

#include "platform/ar/ar_components.h"
#include "platform/engine.h"
#include "platform/host_messenger.h"
#include "spotter/location_marker_manager.h"

namespace lbar::spotter {

SpotterGameSystem* SpotterGameSystem::Instance(Engine&) { return nullptr; }
HostMessenger* SpotterGameSystem::Manager() const { return game_object().get_component<HostMessenger>(); }
void SpotterGameSystem::start() {}
void SpotterGameSystem::UpdateCurrentMarker(ARTrackedImage&) {}
void SpotterGameSystem::UpdateMarkerVariables() {}
bool SpotterGameSystem::IsMarkerFound() const { return static_cast<bool>(CurrentTrackedMarker); }
void SpotterGameSystem::DestroyPlacedObjects() {}
std::string SpotterGameSystem::GetPlacingText() const { return {}; }
std::string SpotterGameSystem::GetRemoveText() const { return {}; }
std::string SpotterGameSystem::GetCharacterName() const { return {}; }
int SpotterGameSystem::GetMaxSpawnable() const { return 1; }
std::string SpotterGameSystem::GetPlacementInstruction() const { return {}; }
std::string SpotterGameSystem::GetPhotoSubject() const { return {}; }
std::string SpotterGameSystem::GetPhotoTitle() const { return {}; }
std::string SpotterGameSystem::GetPhotoText() const { return {}; }
std::string SpotterGameSystem::GetFunFactTitle() const { return {}; }
std::string SpotterGameSystem::GetFunFact() const { return {}; }
std::string SpotterGameSystem::GetPlaceableObject() const { return {}; }
bool SpotterGameSystem::GetAttachToMarker() const { return false; }
bool SpotterGameSystem::GetClearWhenTrackingLost() const { return false; }
bool SpotterGameSystem::ActivityComplete() const { return false; }
void SpotterGameSystem::ShowFunFact() {}
void SpotterGameSystem::HideFunFact() {}
void SpotterGameSystem::ContinueToNextMarker() {}
LocationMarkerManager* SpotterGameSystem::current_marker() const { return nullptr; }
std::string SpotterGameSystem::current_image_name() const { return {}; }

}  // namespace lbar::spotter

#pragma once
// The quest's end scene: reads the quest and the player's saved progress, shows the
// review journal with every photo, adds up the photo ratings into the total score
// and opens a marker's details with its photo card and share button.
#include <memory>
#include <string>

#include "platform/component.h"
#include "quest/marker_table.h"

namespace lbar::quest {

class GameEndManager : public Component {
public:
    using Marker = std::shared_ptr<GameNavMarker>;  // empty: none

    MarkerTable markerData;
    ObjectRef reviewFrame;  // configured: the review journal panel
    std::string appName = "App Name";
    ObjectRef ARMarkerDetailsPanel;  // configured
    ObjectRef detailPhoto;           // configured: photo card of the details panel
    ObjectRef ScoreText;             // configured: text element
    int score = 0;
    Marker tappedNavMarker;

    void start() override;

    void ShowJournal();
    void handleMarkerSelection(const Marker& marker);
    void SetDetailsPhoto(const std::string& id);
    void HideDetailsPhoto();
    void ShareSelectedMarkerImage() { ShareImage(tappedNavMarker); }
    void ShareImage(const Marker& navMarker);
    void closeDetailPanel(const std::string& /*markerID*/) { resumeGame(); }
    void resumeGame();

private:
    void LoadMarkers();
};

}  // namespace lbar::quest

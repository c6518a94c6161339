#pragma once
// The badge of the chosen quest object: shown over the scene, and the host app is told
// that it was collected.
#include "platform/component.h"

namespace lbar::shell {
struct GOID;
}

namespace lbar::quest {

class CheckForBadge : public Component {
public:
    ObjectRef objects;     // configured: carries the SetARObject whose key and list are used
    ObjectRef canvas;      // configured: the badge overlay
    ObjectRef badgeImage;  // configured: carries the Image that shows the badge

    // Hides the overlay, then shows the badge of the first record named like the
    // stored choice; with none, nothing is shown and nothing sent.
    void start() override;
    // Bound to the overlay's close button.
    void hideCanvas();

private:
    void SetBadge(const shell::GOID& go);
};

}  // namespace lbar::quest

/*
 * Hides the canvas at start, looks the stored id up in the selection component, and on a match
 * shows that record's badge and messages the host.
 */
#include "quest/check_for_badge.h"

#include <stdexcept>

#include "platform/engine.h"
#include "platform/ui/widgets.h"
#include "shell/quest_object_selection.h"

namespace lbar::quest {

void CheckForBadge::start() {
    set_active(canvas, false);
    const GameObject* holder = objects.get();
    const auto* selection = holder ? holder->get_component<shell::SetARObject>() : nullptr;
    // Covers an unresolved holder as well as one without the component; an id that matches no
    // record is not an error.
    if (!selection)
        throw std::runtime_error("CheckForBadge on \"" + game_object().name() +
                                 "\": \"objects\" names no object with a SetARObject");
    if (const shell::GOID* match = selection->find(selection->stored_id())) SetBadge(*match);
}

void CheckForBadge::SetBadge(const shell::GOID& go) {
    set_active(canvas, true);
    if (GameObject* o = badgeImage.get())
        if (auto* image = o->get_component<Image>()) image->sprite = go.badge;
    // Sent even when no Image was found to carry the sprite.
    engine().host().send_to_host("BadgeCollected:" + go.name);
}

void CheckForBadge::hideCanvas() { set_active(canvas, false); }

}  // namespace lbar::quest

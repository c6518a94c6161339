/*
 * Passes an object choice from one scene to the next under a single settings key.
 * SetARSceneAndObject writes the key at start, and SetARObject reads it at its own start and
 * copies the matching record's template name into the tap-to-place component. Both components need
 * the same playerPrefsName, or the lookup reads another entry.
 */
#include "shell/quest_object_selection.h"

#include <stdexcept>

#include "platform/engine.h"
#include "platform/settings_store.h"
#include "spotter/tap_to_place.h"

namespace lbar::shell {

void SetARObject::start() {
    // Has to precede the lookup, which throws on a match while this pointer is null.
    tapToPlace = game_object().get_component<spotter::ARTapToPlaceOG>();
    LookUpAndSet();
}

std::string SetARObject::stored_id() const {
    return engine().settings().get_text(playerPrefsName).value_or(std::string());
}

const GOID* SetARObject::find(const std::string& id) const {
    for (const GOID& g : gameObjects)
        if (g.name == id) return &g;
    return nullptr;
}

void SetARObject::LookUpAndSet() {
    const std::string id = stored_id();
    const GOID* match = find(id);
    if (!match) {
        log().info("did NOT find any matching to player prefs: " + id);
        return;
    }
    // Checked only when there is something to hand over: an unmatched id changes
    // nothing either way.
    if (!tapToPlace)
        throw std::runtime_error("SetARObject on \"" + game_object().name() +
                                 "\": its object has no ARTapToPlaceOG to hand \"" + id + "\" to");
    tapToPlace->objectToPlace = match->gameObject;
    log().info("FOUND match: " + id);
}

void SetARSceneAndObject::start() {
    engine().settings().set_text(playerPrefsName, objectName);
    engine().load_scene(sceneName);
}

}  // namespace lbar::shell

namespace lbar {

const RecordSchema<shell::GOID>& RecordTraits<shell::GOID>::schema() {
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid.
    static const auto s = RecordSchema<shell::GOID>()
                              .field("name", &shell::GOID::name)
                              .field("gameObject", &shell::GOID::gameObject)
                              .field("badge", &shell::GOID::badge);
    return s;
}

}  // namespace lbar

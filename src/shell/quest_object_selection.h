#pragma once
// Quest object selection: one AR scene places whichever quest object the player chose
// before it opened. The choice travels through the settings store: a selection scene
// stores an object id and opens the AR scene, where the id is looked up in a list of
// records and the match becomes the object that tap-to-place puts down.
#include <string>
#include <vector>

#include "platform/component.h"
#include "platform/json_record.h"
#include "platform/resource_path.h"

namespace lbar::spotter {
class ARTapToPlaceOG;
}

namespace lbar::shell {

// One selectable quest object.
struct GOID {
    std::string name;        // the id the stored choice is compared with, exactly
    std::string gameObject;  // the template placed for it
    ResourcePath badge;      // the sprite of its badge
};

// In the AR scene: hands the chosen object to the tap-to-place component of its own
// object.
class SetARObject : public Component {
public:
    spotter::ARTapToPlaceOG* tapToPlace = nullptr;  // on this object; taken at start
    std::string playerPrefsName = "pelvoyid";
    std::vector<GOID> gameObjects;

    void start() override;
    // Looks the stored id up; the first record of that name wins. Without a match the
    // tap-to-place component keeps the object it had.
    void LookUpAndSet();
    // The stored id, or "" when none is stored.
    std::string stored_id() const;
    // The first record named `id`, or null.
    const GOID* find(const std::string& id) const;
};

// In the selection scene: on an object that starts hidden; showing it stores the
// choice and opens the AR scene.
class SetARSceneAndObject : public Component {
public:
    std::string objectName;
    std::string playerPrefsName = "pelvoyid";
    std::string sceneName = "AR-pelmarvoy";

    void start() override;
};

}  // namespace lbar::shell

namespace lbar {

template <>
struct RecordTraits<shell::GOID> {
    static const RecordSchema<shell::GOID>& schema();
};

}  // namespace lbar

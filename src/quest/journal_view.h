#pragma once
// What the quest map's journal and the end scene's review have in common: the grid
// of journal entries, the marker details panel, the photo card of a marker and the
// share caption of its photo. Each controller keeps its own fields and calls these.
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/math.h"
#include "platform/object.h"
#include "quest/marker_table.h"

namespace lbar {
class Engine;
class GameObject;
class Text;
}  // namespace lbar

namespace lbar::quest {

// The grid: `columns` entries a row with `gap` between them, filling the content
// area's width; rows `row_pitch` apart, entries `entry_height` high.
struct JournalLayout {
    int columns;
    float gap;
    float row_pitch;
    float entry_height;
    // An unvisited entry hides its "tick" (the review leaves it as the template has it).
    bool hide_unvisited_tick;
};

inline constexpr JournalLayout kMapJournalLayout{3, 20, 220, 200, true};
inline constexpr JournalLayout kReviewJournalLayout{2, 20, 320, 300, false};

using MarkerRef = std::shared_ptr<GameNavMarker>;
using SelectMarker = std::function<void(const MarkerRef&)>;

// What a journal entry's click calls: `handleMarkerSelection` of the controller on
// `owner`, found again at each click, since an entry holds no pointer to it.
template <class Controller>
SelectMarker select_on(GameObject& owner) {
    return [ref = owner.ref()](const MarkerRef& marker) {
        if (GameObject* o = ref.get())
            if (auto* controller = o->get_component<Controller>()) controller->handleMarkerSelection(marker);
    };
}

// The configured object of a controller (`who`), or an error naming the missing `field`.
GameObject& required(const ObjectRef& ref, std::string_view who, std::string_view field);

// Rebuilds the journal of `panel` ("List/ListScrollContent" below it): shows the
// panel, makes one "JournalEntry" per marker in id order, and sizes the content area
// so that it scrolls over every row. A click on an entry calls `select` with its
// marker. Throws std::runtime_error naming what the scene or template lacks.
void build_journal(Engine& engine, GameObject& panel, const MarkerTable& markers, const JournalLayout& layout,
                   SelectMarker select);

// The children of a details panel, below its "Canvas".
struct DetailsPanel {
    Text* title = nullptr;
    Text* description = nullptr;
    Text* status = nullptr;
    Text* distance = nullptr;
    GameObject* image = nullptr;  // "ImageMask/Image"
    GameObject* share = nullptr;
    GameObject* remove = nullptr;  // "Delete"; null when not asked for
};
// Throws std::runtime_error naming the missing child.
DetailsPanel details_panel(GameObject& panel, bool with_delete);

// Status, hero picture, title and description of the marker; "Share" (and "Delete")
// only for a visited marker. The distance line is the caller's.
void show_marker_details(const DetailsPanel& panel, const GameNavMarker& marker);

// Fills a photo card (its PolaroidScript): back to its resting pose at once, the
// rating, description and name of `rated`, and the saved photo of `pictured` (none:
// an empty picture).
void fill_photo_card(Engine& engine, GameObject& card, const GameNavMarker& rated, const MarkerRef& pictured);

// The caption of a marker's photo.
struct ShareCaption {
    std::string title;  // the subject
    std::string text;
};
ShareCaption share_caption(std::string_view appName, const GameNavMarker& marker);
// Hands the caption and the marker's photo file to the share sheet.
void share_marker_photo(Engine& engine, std::string_view appName, GameNavMarker& marker);

// The marker of that id; throws std::runtime_error naming `who` when there is none.
GameNavMarker& marker_by_id(const MarkerTable& markers, const std::string& id, std::string_view who);

}  // namespace lbar::quest

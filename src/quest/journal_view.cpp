/*
 * Turns marker records into journal screens: a clickable grid of entries, a details panel, a photo
 * card and a share caption. Elements are looked up by child path or object reference at the time
 * of the call, and a missing one throws an error that names it. Nothing is kept here between
 * calls; the results live in the scene objects and in the click listeners. The grid starts from an
 * emptied content area, places its entries row by row and sets the area's height last, once the
 * number of rows is known.
 */
#include "quest/journal_view.h"

#include <stdexcept>

#include "photo/polaroid_script.h"
#include "platform/engine.h"
#include "platform/share.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/widgets.h"

namespace lbar::quest {

namespace {

// Returns a reference so that callers need no null check; a wrong path ends here, with the
// parent's name and the path in the message.
GameObject& child_of(const GameObject& parent, std::string_view path, std::string_view what) {
    GameObject* o = parent.find_child(path);
    if (!o) throw std::runtime_error(std::string(what) + " \"" + parent.name() + "\" has no \"" + std::string(path) + "\"");
    return *o;
}

template <class W>
W& widget_of(GameObject& o, std::string_view kind) {
    auto* w = o.get_component<W>();
    if (!w) throw std::runtime_error("\"" + o.path() + "\" has no " + std::string(kind));
    return *w;
}

Text& text_of(const GameObject& parent, std::string_view path, std::string_view what) {
    return widget_of<Text>(child_of(parent, path, what), "text element");
}

// A picture in an image element: a sprite of the content, or a picture of our own,
// which wins. A raw image takes only the picture.
void show_picture(GameObject& o, const ResourcePath& sprite, std::shared_ptr<const Texture> picture) {
    // An Image gets both fields on each call, so a null picture also clears one left from before
    // and lets the sprite show.
    if (auto* im = o.get_component<Image>()) {
        im->sprite = sprite;
        im->texture = std::move(picture);
    } else if (auto* raw = o.get_component<RawImage>()) {
        raw->texture = std::move(picture);
    } else {
        throw std::runtime_error("\"" + o.path() + "\" has no image element");
    }
}

void set_text_of(const ObjectRef& widget, const std::string& text, std::string_view field) {
    GameObject* o = widget.get();
    if (!o) throw std::runtime_error("the photo card has no " + std::string(field) + " text");
    widget_of<Text>(*o, "text element").text = text;
}

// A new height for the content area, keeping its top edge where it is.
void set_height_from_top(RectTransform& rt, float height) {
    // Only the lower offset moves, by the growth: from 400 to 660 high it drops by 260. A smaller
    // height gives a negative growth and raises it.
    const float now = ui_frame(rt.game_object()).size.y;
    rt.set_offset_min(rt.offset_min() - Vec2(0, height - now));
}

}  // namespace

void build_journal(Engine& engine, GameObject& panel, const MarkerTable& markers, const JournalLayout& layout,
                   SelectMarker select) {
    GameObject& content = child_of(panel, "List/ListScrollContent", "the journal");
    auto& content_rt = widget_of<RectTransform>(content, "RectTransform");
    // Back to front, so the indexes still to be visited stay valid as children are removed.
    for (std::size_t i = content.child_count(); i-- > 0;) engine.destroy_immediate(*content.child(i));
    panel.set_active(true);

    const float width = ui_frame(content).size.x;
    const auto columns = static_cast<float>(layout.columns);
    // The gaps lie between columns only, one fewer than the columns. A content width of 700 with 3
    // columns and a gap of 20 gives (700 - 40) / 3 = 220 for each entry.
    const float w = (width - layout.gap * (columns - 1)) / columns;
    const Culture& culture = engine.culture();
    int c = 0;
    int r = 0;
    for (const auto& [id, marker] : markers) {
        if (!marker) continue;
        GameObject* entry = engine.instantiate("JournalEntry", &content);
        if (!entry) throw std::runtime_error("the journal cannot make its entries without the template \"JournalEntry\"");
        // The row wraps when the next entry needs room, not when a row fills up. Three entries in
        // three columns therefore leave r at 0, and the height computed after the loop gets no
        // empty row.
        if (c == layout.columns) {
            ++r;
            c = 0;
        }
        const float x = (w + layout.gap) * static_cast<float>(c);
        const float y = static_cast<float>(r) * layout.row_pitch;
        engine.log().info("width: " + culture.format(w) + ", x offset: " + culture.format(x) +
                          ", y offset: " + culture.format(y));

        RectTransform* rt = entry->get_component<RectTransform>();
        if (!rt) rt = &entry->add_component<RectTransform>();
        // Anchors and pivot at the top left make the position an offset from the content's top
        // left corner, with y negative going down. With entries 220 wide in the map layout, the
        // fifth has c = 1 and r = 1 and stands at (240, -220).
        rt->anchor_min = rt->anchor_max = rt->pivot = Vec2(0, 1);
        rt->anchored_position = Vec2(x, -y);
        rt->size_delta = Vec2(w, layout.entry_height);

        text_of(*entry, "Text", "the journal entry").text = marker->popupHeadingString();
        GameObject& image = child_of(*entry, "Image", "the journal entry");
        std::shared_ptr<const Texture> photo = marker->isVisited ? marker->GetSavedImage(engine) : nullptr;
        // A visited marker whose photo file is gone shows its hero, as an unvisited one.
        show_picture(image, photo ? ResourcePath{} : marker->markerSpriteHero, photo);
        // The tick is made transparent rather than switched off, so the object stays active in the
        // entry.
        if (!marker->isVisited && layout.hide_unvisited_tick)
            widget_of<Image>(child_of(*entry, "tick", "the journal entry"), "image element").color = Color{1, 1, 1, 0};

        auto& button = widget_of<Button>(*entry, "button");
        // The listener holds the marker weakly: an entry does not keep a marker alive, and a click
        // after the marker is gone does nothing. Each entry has its own copy of select, which must
        // stay callable after build_journal has returned.
        button.click_listeners.push_back([select, weak = std::weak_ptr<GameNavMarker>(marker)] {
            if (auto m = weak.lock()) select(m);
        });
        ++c;
    }
    // r is the index of the last row, so seven markers in three columns give 3 * 220 = 660. An
    // empty table still gets the height of one row.
    set_height_from_top(content_rt, static_cast<float>(r + 1) * layout.row_pitch);
}

// The pointers are borrowed from the scene and hold only while these children exist, so fetch them
// again after the panel is rebuilt. On return each one is set except remove, which stays null
// without with_delete.
DetailsPanel details_panel(GameObject& panel, bool with_delete) {
    GameObject& canvas = child_of(panel, "Canvas", "the details panel");
    DetailsPanel d;
    d.title = &text_of(canvas, "Title", "the details panel");
    d.description = &text_of(canvas, "Description", "the details panel");
    d.status = &text_of(canvas, "Status", "the details panel");
    d.distance = &text_of(canvas, "Distance", "the details panel");
    d.image = &child_of(canvas, "ImageMask/Image", "the details panel");
    d.share = &child_of(canvas, "Share", "the details panel");
    if (with_delete) d.remove = &child_of(canvas, "Delete", "the details panel");
    return d;
}

void show_marker_details(const DetailsPanel& panel, const GameNavMarker& marker) {
    const bool visited = marker.isVisited;
    panel.status->text = visited ? "Visited" : "Not Visited";
    panel.status->color = visited ? Color{1, 1, 1, 1} : Color{1, 1, 1, 0.5f};
    panel.share->set_active(visited);
    if (panel.remove) panel.remove->set_active(visited);
    // Passing no picture drops one the image may still hold from another marker, which would
    // otherwise win over the hero sprite.
    show_picture(*panel.image, marker.markerSpriteHero, nullptr);
    panel.title->text = marker.popupHeadingString();
    panel.description->text = marker.popupTextString();
}

// The texts and the picture come from separate arguments, so a card can show a rating while
// pictured is null. Absent texts are written as empty ones, so nothing of the card's previous
// marker stays.
void fill_photo_card(Engine& engine, GameObject& card, const GameNavMarker& rated, const MarkerRef& pictured) {
    auto& polaroid = widget_of<photo::PolaroidScript>(card, "photo card (PolaroidScript)");
    polaroid.ResetPhoto(true);
    set_text_of(polaroid.rating, rated.photoRating.value_or("") + "/10", "rating");
    set_text_of(polaroid.details, rated.photoDescription.value_or(""), "details");
    set_text_of(polaroid.title, rated.photoName.value_or(""), "title");
    GameObject* picture = polaroid.picture.get();
    if (!picture) throw std::runtime_error("the photo card \"" + card.path() + "\" has no picture");
    show_picture(*picture, ResourcePath{}, pictured ? pictured->GetSavedImage(engine) : nullptr);
}

// For the app name "Quest", the rating "8" and the description "Sharp", the text reads "Captured
// Using the Quest App. Rated: 8/10. Sharp". The rating is a text and is not checked to be a
// number.
ShareCaption share_caption(std::string_view appName, const GameNavMarker& marker) {
    return ShareCaption{
        "Photo of " + marker.photoName.value_or(""),
        "Captured Using the " + std::string(appName) + " App. Rated: " + marker.photoRating.value_or("") + "/10. " +
            marker.photoDescription.value_or(""),
    };
}

// The share sheet gets the path of the saved file, not the loaded picture; whether the file exists
// is not checked here.
void share_marker_photo(Engine& engine, std::string_view appName, GameNavMarker& marker) {
    ShareCaption caption = share_caption(appName, marker);
    share_photo(engine, std::move(caption.title), std::move(caption.text), marker.SavedFilePath(engine));
}

// An id whose entry holds a null pointer counts as missing too. The reference does not own the
// marker, so it must not outlive the shared pointers to it.
GameNavMarker& marker_by_id(const MarkerTable& markers, const std::string& id, std::string_view who) {
    auto it = markers.find(id);
    if (it == markers.end() || !it->second) throw std::runtime_error(std::string(who) + ": no marker \"" + id + "\"");
    return *it->second;
}

GameObject& required(const ObjectRef& ref, std::string_view who, std::string_view field) {
    GameObject* o = ref.get();
    if (!o) throw std::runtime_error(std::string(who) + ": no " + std::string(field));
    return *o;
}

}  // namespace lbar::quest

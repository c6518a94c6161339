#pragma once
// A small content folder for the journal tests: a "JournalEntry" template with the
// children the journal fills, hero pictures, and the scene pieces (journal panel,
// details panel, photo cards) that a test puts together into its own scene.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/png.h"
#include "platform/texture.h"
#include "support/engine_fixture.h"

namespace lbar::quest::journal_testing {

// A RectTransform in content form: anchored at the parent's top-left corner.
inline std::string top_left_rect(float w, float h) {
    return R"({"type": "RectTransform", "fields": {"anchorMin": [0, 1], "anchorMax": [0, 1], "pivot": [0, 1], )"
           R"("anchoredPosition": [0, 0], "sizeDelta": [)" +
           std::to_string(w) + ", " + std::to_string(h) + "]}}";
}

inline std::string text_child(const std::string& name, const std::string& text = "") {
    return R"({"name": ")" + name + R"(", "components": [{"type": "Text", "fields": {"text": ")" + text + R"("}}]})";
}

// A journal panel (hidden) whose content area is `width` wide.
inline std::string journal_panel(const std::string& name, float width) {
    return R"({"name": ")" + name + R"(", "active": false, "children": [{"name": "List", "children": [)"
           R"({"name": "ListScrollContent", "components": [)" +
           top_left_rect(width, 100) + "]}]}]}";
}

// A photo card at `path` (its own name is the last part), with PolaroidScript.
inline std::string photo_card(const std::string& path) {
    const std::string name = path.substr(path.rfind('/') + 1);
    return R"({"name": ")" + name + R"(", "active": false, "components": [)" + top_left_rect(400, 400) +
           R"(, {"type": "PolaroidScript", "fields": {"title": ")" + path + R"(/PhotoTitle", "details": ")" + path +
           R"(/PhotoDetails", "rating": ")" + path + R"(/PhotoRating", "picture": ")" + path +
           R"(/Picture"}}], "children": [{"name": "Picture", "components": [{"type": "RawImage"}]}, )" +
           text_child("PhotoTitle") + ", " + text_child("PhotoDetails") + ", " + text_child("PhotoRating") + "]}";
}

// The details panel: "Canvas" with the texts, the hero image, "Share", maybe
// "Delete", and the photo card "DetailPhoto" (at `path` + "/Canvas/DetailPhoto").
inline std::string details_panel(const std::string& path, bool with_delete) {
    const std::string name = path.substr(path.rfind('/') + 1);
    return R"({"name": ")" + name + R"(", "active": false, "children": [{"name": "Canvas", "children": [)" +
           text_child("Title") + ", " + text_child("Description") + ", " + text_child("Status") + ", " +
           text_child("Distance", "unmeasured") +
           R"(, {"name": "ImageMask", "children": [{"name": "Image", "components": [{"type": "Image"}]}]})"
           R"(, {"name": "Share", "active": false})" +
           (with_delete ? R"(, {"name": "Delete", "active": false})" : "") + ", " +
           photo_card(path + "/Canvas/DetailPhoto") + "]}]}";
}

// A content folder with the entry template, one hero picture per id and the scenes given.
class JournalContent {
public:
    JournalContent(const std::vector<std::string>& hero_ids,
                   const std::vector<std::pair<std::string, std::string>>& scenes) {
        namespace fs = std::filesystem;
        fs::create_directories(dir.path() / "scenes");
        fs::create_directories(dir.path() / "templates");
        fs::create_directories(dir.path() / "resources" / "hero_images");
        std::ofstream(dir.path() / "templates" / "JournalEntry.json") << R"({
          "name": "JournalEntry",
          "components": [{"type": "RectTransform"}, {"type": "Image"}, {"type": "Button"}],
          "children": [
            {"name": "Text", "components": [{"type": "Text"}]},
            {"name": "Image", "components": [{"type": "Image"}]},
            {"name": "tick", "components": [{"type": "Image", "fields": {"color": [0, 1, 0, 1]}}]}
          ]})";
        Texture hero(8, 8, TextureFormat::RGB24);
        hero.fill({200, 180, 20, 255});
        for (const auto& id : hero_ids) {
            const auto png = encode_png(hero);
            std::ofstream out(dir.path() / "resources" / "hero_images" / (id + ".png"), std::ios::binary);
            out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
        }
        for (const auto& [name, json] : scenes) std::ofstream(dir.path() / "scenes" / (name + ".json")) << json;
    }
    testing::TempDir dir;
};

// A quest configuration of "ghost" markers with those ids, headings "Heading <id>"
// and texts "Text <id>", standing on one street.
inline std::string quest_config(const std::vector<std::string>& ids, const std::string& extra_members = "") {
    std::string out = "{";
    double lon = 2.2950;
    for (const auto& id : ids) {
        if (out.size() > 1) out += ",";
        out += "\"" + id + "\": {\"id\": \"" + id + R"(", "marker_type": "ghost", "type": "st-marker", "lonLat": [)" +
               std::to_string(lon) + R"(, 48.8580], "popupHeading": {"en": "Heading )" + id +
               R"("}, "popupText": {"en": "Text )" + id + "\"}}";
        lon += 0.0005;
    }
    if (!extra_members.empty()) out += "," + extra_members;
    return out + "}";
}

inline Texture photo_of(Color32 c, int size = 12) {
    Texture t(size, size, TextureFormat::RGB24);
    t.fill(c);
    return t;
}

}  // namespace lbar::quest::journal_testing

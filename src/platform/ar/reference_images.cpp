/*
 * Loads the reference-image list from the content's JSON resource and checks it strictly before
 * anyone uses it. The resource is located, read and parsed, then each entry is checked and copied
 * in file order. The first problem ends the whole read with an error that starts with the file's
 * path, so a caller never gets a partial list.
 */
#include "platform/ar/reference_images.h"

#include <algorithm>

#include "platform/content.h"
#include "platform/json.h"

namespace lbar {

std::optional<std::vector<ReferenceImage>> read_reference_images(const Content& content) {
    const auto file = content.resource_file(kReferenceImagesResource);
    if (!file) return std::nullopt;
    // Builds the error without throwing it, so that each throw stands where the check fails.
    const auto fail = [&](const std::string& what) -> ContentError { return ContentError(file->string() + ": " + what); };
    const auto text = content.text_resource(kReferenceImagesResource);
    if (!text) throw fail("cannot be read");
    Value v;
    try {
        v = parse_json(*text);
    } catch (const JsonError& e) {
        throw fail("line " + std::to_string(e.line()) + ", column " + std::to_string(e.column()) + ": " + e.what());
    }
    const Value* list = v.is_object() ? v.find("images") : nullptr;
    if (!list || !list->is_array()) throw fail("expected {\"images\": [{\"name\", \"size\"}, ...]}");
    // A library with an empty "images" array gives an empty list, which differs from the none
    // returned when there is no library.
    std::vector<ReferenceImage> out;
    for (std::size_t i = 0; i < list->as_array().size(); ++i) {
        const Value& e = list->as_array()[i];
        const std::string where = "image " + std::to_string(i) + ": ";
        // An entry that is not an object leaves both pointers null and is reported as a missing
        // name; past that check, e is known to be an object.
        const Value* name = e.is_object() ? e.find("name") : nullptr;
        const Value* size = e.is_object() ? e.find("size") : nullptr;
        if (!name || !name->is_string() || name->as_string().empty()) throw fail(where + "\"name\" is missing or empty");
        const std::string& n = name->as_string();
        if (std::any_of(out.begin(), out.end(), [&](const ReferenceImage& r) { return r.name == n; }))
            throw fail(where + "the name \"" + n + "\" is there twice");
        // Written as "not above 0", the test turns away a NaN too.
        if (!size || !size->is_array() || size->as_array().size() != 2 || !size->as_array()[0].is_number() ||
            !size->as_array()[1].is_number() || !(size->as_array()[0].as_double() > 0) ||
            !(size->as_array()[1].as_double() > 0))
            throw fail(where + "\"size\" must be [width, height] in metres, both above 0");
        // A misspelt or extra key, such as "width", is an error and not silently ignored.
        for (const auto& [key, val] : e.as_object())
            if (key != "name" && key != "size") throw fail(where + "unknown field \"" + key + "\" (name, size)");
        out.push_back({n, Vec2(static_cast<float>(size->as_array()[0].as_double()),
                               static_cast<float>(size->as_array()[1].as_double()))});
    }
    return out;
}

}  // namespace lbar

#pragma once
// The reference-image library: the printed pictures the AR session can recognise,
// by name, with their physical size. It lives in the content as the resource
// "ar/reference_images", {"images": [{"name": "kiwi", "size": [0.2, 0.15]}, ...]}.
#include <optional>
#include <string>
#include <vector>

#include "platform/math.h"

namespace lbar {

class Content;

struct ReferenceImage {
    std::string name;
    Vec2 size{0, 0};  // width and height in metres
};

inline constexpr const char* kReferenceImagesResource = "ar/reference_images";

// None when the content has no library. Throws ContentError naming the file and what
// is wrong: not JSON, not the shape above, an empty or repeated name, a size that is
// not two numbers above 0.
std::optional<std::vector<ReferenceImage>> read_reference_images(const Content& content);

}  // namespace lbar

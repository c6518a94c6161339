// The content's reference-image library: read when there is one, and every fault in
// it named with the file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "platform/ar/reference_images.h"
#include "platform/content.h"

namespace lbar {
namespace {

namespace fs = std::filesystem;

// Each instance has its own randomly named folder, removed with all its contents on destruction,
// so cases cannot see each other's files. The library file is not there until library() is called,
// which is what lets a test look at content without one.
struct ContentFolder {
    fs::path root = fs::temp_directory_path() / ("lbar-refimg-" + std::to_string(std::random_device{}()));
    ContentFolder() { fs::create_directories(root / "scenes"); }
    ~ContentFolder() { fs::remove_all(root); }
    void library(const std::string& text) const {
        fs::create_directories(root / "resources" / "ar");
        // The stream is a temporary that closes at the end of this statement, so the text is on
        // disk before the caller reads it.
        std::ofstream(root / "resources" / "ar" / "reference_images.json") << text;
    }
};

TEST(ReferenceImages, TheLibraryIsReadWhenThereIsOne) {
    ContentFolder c;
    // A missing library is an empty optional and not an error.
    EXPECT_FALSE(read_reference_images(Content(c.root)).has_value());
    c.library(R"({"images": [{"name": "kiwi", "size": [0.2, 0.1]}, {"name": "tui", "size": [1, 2]}]})");
    const auto lib = read_reference_images(Content(c.root));
    ASSERT_TRUE(lib.has_value());
    ASSERT_EQ(lib->size(), 2u);
    EXPECT_EQ((*lib)[0].name, "kiwi");
    EXPECT_EQ((*lib)[0].size, Vec2(0.2f, 0.1f));
    EXPECT_EQ((*lib)[1].name, "tui");
}

TEST(ReferenceImages, AFaultyLibraryNamesItsFileAndTheFault) {
    // Each text is paired with a fragment of the message it must give. Images are counted from 0,
    // so the second "a" is reported as image 1, and a size with one zero side is refused.
    const std::pair<const char*, const char*> cases[] = {
        {"{", "line 1"},
        {R"([])", "expected {\"images\""},
        {R"({"images": [{"size": [1, 1]}]})", "image 0: \"name\" is missing"},
        {R"({"images": [{"name": "a", "size": [1, 1]}, {"name": "a", "size": [1, 1]}]})", "image 1: the name \"a\" is there twice"},
        {R"({"images": [{"name": "a", "size": [0, 1]}]})", "\"size\" must be"},
        {R"({"images": [{"name": "a", "size": [1]}]})", "\"size\" must be"},
        {R"({"images": [{"name": "a", "size": [1, 1], "colour": 1}]})", "unknown field \"colour\""},
    };
    for (const auto& [text, fault] : cases) {
        SCOPED_TRACE(text);
        ContentFolder c;
        c.library(text);
        try {
            read_reference_images(Content(c.root));
            // Reached only when nothing was thrown. An exception of another type passes the catch
            // below and fails the test too.
            ADD_FAILURE() << "no error";
        } catch (const ContentError& e) {
            const std::string what = e.what();
            // Searched for rather than compared whole, because the messages may hold more than the
            // two parts checked here.
            EXPECT_NE(what.find("reference_images.json: "), std::string::npos) << what;
            EXPECT_NE(what.find(fault), std::string::npos) << what;
        }
    }
}

}  // namespace
}  // namespace lbar

// The app data folder as a run meets it: photos stay inside it whatever links stand
// in it.
#include <fstream>
#include <functional>
#include <sstream>

#include <gtest/gtest.h>

#include "scenarios/scenario_harness.h"

namespace lbar::scenario_test {
namespace {

namespace fs = std::filesystem;

std::string read_text(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The built-in content, with the visitor centre's photo kept under another name.
fs::path content_saving_photo_as(const Workspace& ws, const std::string& name) {
    const auto content = ws.path() / "content";
    fs::copy(fs::path(LBAR_SCENARIO_DIR).parent_path().parent_path() / "content", content, fs::copy_options::recursive);
    const auto scene = content / "scenes" / "A00VisitorCentreImageOverlay.json";
    std::string text = read_text(scene);
    const std::string old = "\"/release_best_image.png\"";
    const auto at = text.find(old);
    if (at == std::string::npos) throw std::runtime_error("the scene no longer names its photo");
    text.replace(at, old.size(), "\"" + name + "\"");
    std::ofstream(scene, std::ios::binary) << text;
    return content;
}

TEST(AppData, APhotoIsNeverWrittenThroughALinkOutOfTheDataFolder) {
    const struct {
        const char* name;
        std::function<void(const fs::path& data, const fs::path& elsewhere)> links;
        const char* link;  // the link the error names, under the data folder
    } cases[] = {
        {"a linked sub folder", [](const fs::path& data, const fs::path& elsewhere) {
             fs::create_directories(data);
             fs::create_directory_symlink(elsewhere, data / "album");
         }, "album"},
        {"a linked file name", [](const fs::path& data, const fs::path& elsewhere) {
             fs::create_directories(data / "album");
             fs::create_symlink(elsewhere / "best.png", data / "album" / "best.png");
         }, "album/best.png"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Workspace ws;
        const auto content = content_saving_photo_as(ws, "/album/best.png");
        const auto data = ws.path() / "data";
        const auto elsewhere = ws.path() / "elsewhere";
        fs::create_directories(elsewhere);
        std::ofstream(elsewhere / "best.png") << "the user's own file";
        c.links(data, elsewhere);

        const auto r = run_in(ws, scenario("share_photo_point.json"), {"--content", content.string(), "--data", data.string()});
        ASSERT_EQ(r.exit_code, 0) << r.err;
        EXPECT_EQ(read_text(elsewhere / "best.png"), "the user's own file");
        EXPECT_EQ(std::distance(fs::directory_iterator(elsewhere), fs::directory_iterator()), 1) << "nothing added";
        const std::string want = "cannot write " + (data / "album" / "best.png").string() + ": " +
                                 (data / c.link).string() + " is a symbolic link";
        bool named = false;
        for (const auto& e : r.report["errors"]) named = named || e["text"].get<std::string>().find(want) != std::string::npos;
        EXPECT_TRUE(named) << "want \"" << want << "\" in " << r.report["errors"].dump();
    }

    // Without links the photo is where the name says.
    Workspace ws;
    const auto content = content_saving_photo_as(ws, "/album/best.png");
    const auto r = run_in(ws, scenario("share_photo_point.json"), {"--content", content.string(), "--data", (ws.path() / "data").string()});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_TRUE(r.report["errors"].empty()) << r.report["errors"].dump();
    EXPECT_TRUE(fs::is_regular_file(ws.path() / "data" / "album" / "best.png"));
}

}  // namespace
}  // namespace lbar::scenario_test

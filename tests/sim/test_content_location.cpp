#include <gtest/gtest.h>

#include <filesystem>

#include "sim/runner.h"

namespace lbar::sim {
namespace {

namespace fs = std::filesystem;

// Binaries of a build folder lie outside any installed tree: they take the source
// tree's content, found from their own folder, not from the working folder. (The
// installed tree, moved, is checked by scripts/test-install.sh.)
TEST(ContentLocation, ABuildFolderUsesTheSourceTreesContent) {
    const fs::path before = fs::current_path();
    fs::current_path(fs::temp_directory_path());
    const fs::path dir = builtin_content_dir();
    fs::current_path(before);
    EXPECT_TRUE(dir.is_absolute());
    EXPECT_TRUE(fs::equivalent(dir, LBAR_CONTENT_DIR)) << dir;
    EXPECT_TRUE(fs::is_regular_file(builtin_demo_scenario()));
}

}  // namespace
}  // namespace lbar::sim

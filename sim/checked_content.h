#pragma once
// A content folder opened and checked once, for many runs one after another in one
// process (the fuzz targets' short runs): each run given it reads the files as parsed
// and takes the check's findings, instead of reading and checking the folder again.
// The content's own check depends only on its files and the module's types, which no
// run changes; what a run's set-up asks of the content is still checked by each run.
#include <filesystem>
#include <string>
#include <vector>

#include "platform/content.h"

namespace lbar::sim {

class CheckedContent {
public:
    // Throws ScenarioError when the folder cannot be opened, as a run does.
    explicit CheckedContent(const std::filesystem::path& dir);
    CheckedContent(const CheckedContent&) = delete;
    CheckedContent& operator=(const CheckedContent&) = delete;

    // Not for runs on several threads at once: the content keeps what it reads
    // without a lock.
    const Content& content() const { return content_; }
    // Each "<file>: <where>: <what>"; empty when a run can use it.
    const std::vector<std::string>& problems() const { return problems_; }

private:
    Content content_;
    std::vector<std::string> problems_;
};

}  // namespace lbar::sim

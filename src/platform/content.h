#pragma once
// The content folder: scenes (scenes/<Name>.json), templates (templates/<path>.json)
// and resources (resources/<path>, found with or without their file extension).
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/value.h"

namespace lbar {

class TypeRegistry;

class ContentError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Content {
public:
    // Throws ContentError when the folder does not exist or has no scenes folder.
    explicit Content(std::filesystem::path root);
    ~Content();  // waits for a preload still going
    Content(const Content&) = delete;
    Content& operator=(const Content&) = delete;

    const std::filesystem::path& root() const { return root_; }

    // The scene's description, or null when there is no such scene. Throws
    // ContentError (file, line, column, what) when its file does not parse.
    const Value* scene(std::string_view name) const;
    const Value* template_object(std::string_view path) const;
    // A resource found is looked up and read once: several parts read the same ones
    // (the quest's configuration, the reference images).
    std::optional<std::string> text_resource(std::string_view path) const;
    std::optional<std::filesystem::path> resource_file(std::string_view path) const;
    std::vector<std::string> scene_names() const;

    // Reads every scene and template and checks their shape and component types and
    // fields against the registry. Each problem: "<file>: <where>: <what>".
    std::vector<std::string> validate(const TypeRegistry& types) const;

    // Starts reading and parsing every scene and template on other threads, for the
    // check to come, while the caller gets on with other work; whatever reads the
    // content next takes its results, waiting for them if need be.
    void start_preload() const;

private:
    const Value* load_cached(const std::filesystem::path& file) const;
    // What a preload has of a file: its description, or none when it is known to be
    // unreadable; null when it has not read it.
    using Lookup = std::function<const std::optional<Value>*(const std::filesystem::path&)>;
    using Then = std::function<void(std::size_t, const Value&, const Lookup&)>;
    // Reads and parses the files not cached yet, several at once; a file that cannot
    // be read or parsed is left for load_cached to report. Then, on the same threads
    // and before any of them is cached, `then` is given each file's place in `files`
    // and description; there the cache is read only through the Lookup it is given.
    void preload(const std::vector<std::filesystem::path>& files, const Then& then = {}) const;
    struct Preload;
    std::unique_ptr<Preload> begin_preload(std::vector<std::filesystem::path> files) const;
    // Takes part in the work left, waits for the other threads and caches what they
    // parsed; `then` as for preload, if given. The preload is kept until the content
    // goes, or until the next one.
    void finish_preload(std::unique_ptr<Preload> p, const Then* then) const;
    void finish_running_preload() const;
    // The files the check reads: the scenes, then the templates, each in name order.
    std::vector<std::filesystem::path> checked_files(std::size_t& scene_count) const;

    std::filesystem::path root_;
    // By the file's path as text: comparing paths part by part costs more than the
    // lookups they serve.
    mutable std::unordered_map<std::string, std::optional<Value>> cache_;
    mutable std::unordered_map<std::string, std::filesystem::path> resource_files_;
    mutable std::unordered_map<std::string, std::string> resource_texts_;
    mutable std::unique_ptr<Preload> running_;  // one started and not yet taken
    mutable std::unique_ptr<Preload> parked_;   // the last one finished
};

}  // namespace lbar

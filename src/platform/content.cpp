#include "platform/content.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <system_error>
#include <sstream>
#include <thread>
#include <unordered_set>

#include "platform/json.h"
#include "platform/registry.h"

namespace lbar {

namespace fs = std::filesystem;

namespace {

std::optional<std::string> read_text(const fs::path& file) {
    std::ifstream in(file, std::ios::binary | std::ios::ate);
    if (!in) return std::nullopt;
    // In one read when the size is known, not through a growing stream buffer.
    if (const auto size = static_cast<std::streamoff>(in.tellg()); size > 0 && in.seekg(0)) {
        std::string text(static_cast<std::size_t>(size), '\0');
        in.read(text.data(), size);
        text.resize(static_cast<std::size_t>(in.gcount()));
        return text;
    }
    in.clear();
    in.seekg(0);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// A file name ending in ".json" with something before it, as path's extension() finds it.
bool is_json_file(std::string_view file) {
    const std::size_t slash = file.find_last_of('/');
    const std::string_view name = slash == std::string_view::npos ? file : file.substr(slash + 1);
    return name.size() > 5 && name.substr(name.size() - 5) == ".json";
}

// The order of path's own comparison, part by part, for paths in one folder tree as
// directory iteration writes them: that of their text with the separator below every
// other character. Comparing the texts so costs far less than comparing the paths.
bool path_text_less(const std::string& a, const std::string& b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        const auto rank = [](char c) { return c == '/' ? 0 : 1 + static_cast<int>(static_cast<unsigned char>(c)); };
        return rank(x) < rank(y);
    });
}

// Resource and template paths come from content and module code: keep them inside
// their folder.
bool is_safe_relative(std::string_view p) {
    // A leading separator has to be refused because joining such a path with / would discard the
    // folder in front of it.
    if (p.empty() || p.front() == '/' || p.front() == '\\') return false;
    // Whole parts are compared, so "a..b" passes, while "a/../b" is refused even though it would
    // end inside the folder.
    for (const auto& part : fs::path(std::string(p)))
        if (part == "..") return false;
    return true;
}

// Where a problem is: the file and kind of description, then the names of the objects
// down to the one at fault. Made into text only for a problem, since a check of good
// content would otherwise spend most of its time writing places nobody reads.
struct Place {
    const std::string* start = nullptr;  // "<file>: object" or "<file>: template"
    const Place* up = nullptr;
    const std::string* name = nullptr;  // the named object below `up`, if it has a name

    std::string text() const {
        std::string out = up ? up->text() : *start;
        if (name) out += " \"" + *name + "\"";
        return out;
    }
};

void check_vector(const Value& obj, const char* key, const Place& here, std::vector<std::string>& problems) {
    const Value* v = obj.find(key);
    if (!v) return;
    bool ok = v->is_array() && v->as_array().size() == 3;
    if (ok)
        for (const auto& e : v->as_array()) ok = ok && e.is_number();
    if (!ok) problems.push_back(here.text() + ": \"" + key + "\" must be [x, y, z]");
}

// Whether a template is there; none when that cannot be told without reading more.
using TemplateCheck = std::function<std::optional<bool>(std::string_view)>;

// False when a template could not be told about: the object is then to be checked again
// where it can be, and what was found so far is to be dropped.
bool check_object(const Value& obj, const TypeRegistry& types, const TemplateCheck& has_template, const Place& where,
                  std::vector<std::string>& problems) {
    if (!obj.is_object()) {
        problems.push_back(where.text() + ": an object must be a JSON object");
        return true;
    }
    const Value* name = obj.find("name");
    const Value* tmpl = obj.find("template");
    if (!tmpl && (!name || !name->is_string()))
        problems.push_back(where.text() + ": \"name\" (text) is missing");
    if (tmpl) {
        if (!tmpl->is_string())
            problems.push_back(where.text() + ": \"template\" must be a text");
        else if (const auto known = has_template(tmpl->as_string()); !known)
            return false;
        else if (!*known)
            problems.push_back(where.text() + ": no template \"" + tmpl->as_string() + "\"");
    }
    const Place here{nullptr, &where, name && name->is_string() ? &name->as_string() : nullptr};
    if (const Value* a = obj.find("active"); a && !a->is_bool())
        problems.push_back(here.text() + ": \"active\" must be true or false");
    if (const Value* t = obj.find("tag"); t && !t->is_string())
        problems.push_back(here.text() + ": \"tag\" must be a text");
    check_vector(obj, "position", here, problems);
    check_vector(obj, "rotation", here, problems);
    check_vector(obj, "scale", here, problems);
    if (const Value* comps = obj.find("components")) {
        if (!comps->is_array()) {
            problems.push_back(here.text() + ": \"components\" must be a list");
        } else {
            for (std::size_t i = 0; i < comps->as_array().size(); ++i) {
                const Value& c = comps->as_array()[i];
                const auto cw = [&] { return here.text() + " component " + std::to_string(i); };
                const Value* type = c.is_object() ? c.find("type") : nullptr;
                if (!type || !type->is_string()) {
                    problems.push_back(cw() + ": \"type\" (text) is missing");
                    continue;
                }
                const TypeInfo* info = types.find(type->as_string());
                if (!info) {
                    problems.push_back(cw() + ": unknown component type \"" + type->as_string() + "\"");
                    continue;
                }
                if (const Value* fields = c.find("fields")) {
                    if (!fields->is_object()) {
                        problems.push_back(cw() + ": \"fields\" must be an object");
                        continue;
                    }
                    for (const auto& [k, v] : fields->as_object())
                        if (!info->find_field(k))
                            problems.push_back(cw() + " (" + info->name + "): unknown field \"" + k + "\"");
                }
            }
        }
    }
    if (const Value* children = obj.find("children")) {
        if (!children->is_array()) {
            problems.push_back(here.text() + ": \"children\" must be a list");
        } else {
            for (const auto& ch : children->as_array())
                if (!check_object(ch, types, has_template, here, problems)) return false;
        }
    }
    return true;
}

// A scene's or a template's description, false as check_object.
bool check_description(const Value& v, bool is_scene, const std::string& file, const TypeRegistry& types,
                       const TemplateCheck& has_template, std::vector<std::string>& problems) {
    if (!is_scene) {
        const std::string start = file + ": template";
        return check_object(v, types, has_template, Place{&start}, problems);
    }
    const Value* objects = v.is_object() ? v.find("objects") : nullptr;
    if (!objects || !objects->is_array()) {
        problems.push_back(file + ": a scene is a JSON object with an \"objects\" list");
        return true;
    }
    const std::string start = file + ": object";
    for (const auto& o : objects->as_array())
        if (!check_object(o, types, has_template, Place{&start}, problems)) return false;
    return true;
}

// The templates an object's description places: its own and its children's.
void collect_templates(const Value& obj, std::vector<std::string>& out) {
    if (!obj.is_object()) return;
    if (const Value* t = obj.find("template"); t && t->is_string()) out.push_back(t->as_string());
    if (const Value* children = obj.find("children"); children && children->is_array())
        for (const auto& ch : children->as_array()) collect_templates(ch, out);
}

// Every cycle of templates that include each other, once each, starting at its first
// template by name: {"A", "B"} for A -> B -> A. Walked without recursion, since
// chains of templates may be long.
std::vector<std::vector<std::string>> template_cycles(const std::map<std::string, std::vector<std::string>>& includes) {
    // New must stay the first enumerator: mark[...] creates a missing entry with the value zero,
    // and that has to mean not visited.
    enum class Mark { New, OnPath, Done };
    std::map<std::string, Mark> mark;
    std::set<std::vector<std::string>> seen;
    std::vector<std::vector<std::string>> cycles;
    for (const auto& [start, unused] : includes) {
        if (mark[start] != Mark::New) continue;
        // A step holds a template on the current path and the index of its next include, as a
        // recursive call would. The names point at keys of includes, which stay put during the
        // walk.
        struct Step {
            const std::string* name;
            std::size_t next = 0;
        };
        std::vector<Step> path{{&start}};
        mark[start] = Mark::OnPath;
        while (!path.empty()) {
            Step& top = path.back();
            const auto& edges = includes.at(*top.name);
            if (top.next == edges.size()) {
                mark[*top.name] = Mark::Done;
                path.pop_back();
                continue;
            }
            // The index moves on before the push_back below, which may reallocate path and leave
            // top dangling.
            const std::string& to = edges[top.next++];
            const auto it = includes.find(to);
            if (it == includes.end()) continue;  // a missing template is reported on its own
            if (mark[to] == Mark::New) {
                mark[to] = Mark::OnPath;
                path.push_back({&it->first});
            } else if (mark[to] == Mark::OnPath) {
                // Reaching a template still on the path closes a cycle, made of the path from that
                // template to the end. With path D, C, A and A including C, the cycle is C, A. It
                // is rotated to A, C, so that a loop has one spelling wherever the walk entered
                // it.
                std::vector<std::string> cycle;
                auto from = std::find_if(path.begin(), path.end(), [&](const Step& st) { return *st.name == to; });
                for (; from != path.end(); ++from) cycle.push_back(*from->name);
                std::rotate(cycle.begin(), std::min_element(cycle.begin(), cycle.end()), cycle.end());
                // A template that places the same one twice can close the same cycle twice; seen
                // keeps the first.
                if (seen.insert(cycle).second) cycles.push_back(std::move(cycle));
            }
        }
    }
    std::sort(cycles.begin(), cycles.end());
    return cycles;
}

}  // namespace

Content::Content(fs::path root) : root_(std::move(root)) {
    // The error_code overloads give false for a path that cannot be examined, so the caller gets a
    // ContentError and not a filesystem_error.
    std::error_code ec;
    if (!fs::is_directory(root_, ec))
        throw ContentError("content folder " + root_.string() + " does not exist");
    if (!fs::is_directory(root_ / "scenes", ec))
        throw ContentError("content folder " + root_.string() + " has no scenes folder");
}

const Value* Content::load_cached(const fs::path& file) const {
    finish_running_preload();
    auto it = cache_.find(file.native());
    if (it != cache_.end()) return it->second ? &*it->second : nullptr;
    auto text = read_text(file);
    if (!text) {
        cache_[file.native()] = std::nullopt;
        return nullptr;
    }
    try {
        auto& slot = cache_[file.native()];
        slot = parse_json(*text);
        return &*slot;
    } catch (const JsonError& e) {
        cache_.erase(file.native());
        throw ContentError(file.string() + ":" + std::to_string(e.line()) + ":" +
                           std::to_string(e.column()) + ": " + e.what());
    }
}

// Files parsed side by side. Each thread takes the next file left, so that one large
// file does not hold up those dealt to the same thread; once every file is parsed and
// the thread that finishes the preload has come, each takes the next file to hand to
// `then`. The caller starts one helper, which starts the others: starting a thread
// costs its starter time it would rather spend on its own work. The helpers then wait
// to free what they parsed when the content goes: memory is freed fastest by the
// thread that took it.
struct Content::Preload {
    enum class Drop { Wait, Free, Leave };

    std::vector<fs::path> files;
    std::size_t scene_count = 0;  // the scenes, first among the files
    std::vector<std::size_t> todo;  // the files not cached when it began, by their place in files
    std::unordered_map<std::string, std::size_t> slot_of;  // their place in parsed
    std::vector<std::optional<Value>> parsed;
    std::vector<std::size_t> parser;  // who parsed each: 0 the finishing thread, then the helpers
    std::vector<std::optional<Value>*> cached;  // where each went in the cache
    Lookup lookup;
    std::atomic<std::size_t> next_helper{1};
    std::atomic<std::size_t> next_parse{0};
    std::atomic<std::size_t> next_look{0};

    // What the threads wait for, under the mutex.
    std::mutex mutex;
    std::condition_variable changed;
    std::size_t parse_done = 0;  // files parsed or given up
    std::size_t look_done = 0;
    const Then* then = nullptr;  // set with `come`
    bool come = false;  // the finishing thread is here, or the preload is dropped
    Drop drop = Drop::Wait;

    std::optional<std::jthread> helpers;

    ~Preload() {
        // Dropped unfinished, or the helpers go without freeing anything.
        {
            std::lock_guard lock(mutex);
            if (!come) then = nullptr;
            come = true;
            if (drop == Drop::Wait) drop = Drop::Leave;
        }
        changed.notify_all();
    }

    template <class Change>
    void tell(Change change) {
        bool wake;
        {
            std::lock_guard lock(mutex);
            wake = change();
        }
        if (wake) changed.notify_all();
    }
    template <class Ready>
    void wait_until(Ready ready) {
        std::unique_lock lock(mutex);
        changed.wait(lock, ready);
    }
    void arrive(const Then* t) {
        tell([&] {
            then = t;
            come = true;
            return true;
        });
    }
    void release(Drop how) {
        tell([&] {
            drop = how;
            return true;
        });
    }
    void parse_some(std::size_t who) {
        for (std::size_t k; (k = next_parse++) < todo.size();) {
            struct Counted {
                Preload& p;
                ~Counted() {
                    p.tell([this] { return ++p.parse_done == p.todo.size(); });
                }
            } counted{*this};
            parser[k] = who;
            try {
                if (auto text = read_text(files[todo[k]])) parsed[k] = parse_json(*text);
            } catch (const JsonError&) {
                // load_cached reports it with its place.
            }
        }
    }
    void look_some(const Then* t) {
        for (std::size_t i; (i = next_look++) < files.size();) {
            struct Counted {
                Preload& p;
                ~Counted() {
                    p.tell([this] { return ++p.look_done == p.files.size(); });
                }
            } counted{*this};
            if (!t) continue;
            if (const auto* slot = lookup(files[i]); slot && *slot) (*t)(i, **slot, lookup);
        }
    }
    void free_parsed_by(std::size_t who) {
        for (std::size_t k = 0; k < todo.size(); ++k)
            if (parser[k] == who && cached[k]) cached[k]->reset();
    }
    void help() {
        const std::size_t who = next_helper++;
        parse_some(who);
        const Then* t = nullptr;
        wait_until([&] {
            t = then;
            return come && parse_done == todo.size();
        });
        look_some(t);
        Drop how = Drop::Wait;
        wait_until([&] {
            how = drop;
            return drop != Drop::Wait;
        });
        if (how == Drop::Free) free_parsed_by(who);
    }
};

std::unique_ptr<Content::Preload> Content::begin_preload(std::vector<fs::path> files) const {
    auto p = std::make_unique<Preload>();
    Preload& pre = *p;
    pre.files = std::move(files);
    std::unordered_set<std::string_view> seen;  // a file listed twice is parsed once
    for (std::size_t i = 0; i < pre.files.size(); ++i) {
        const std::string& key = pre.files[i].native();
        if (cache_.count(key) || !seen.insert(key).second) continue;
        pre.todo.push_back(i);
    }
    // The largest files first: the time to parse them all is at least that of the
    // largest, and no more when it does not start last.
    std::vector<std::uintmax_t> sizes(pre.files.size(), 0);
    for (const std::size_t i : pre.todo) {
        std::error_code ec;
        const auto size = fs::file_size(pre.files[i], ec);
        if (!ec) sizes[i] = size;
    }
    std::stable_sort(pre.todo.begin(), pre.todo.end(), [&](std::size_t a, std::size_t b) { return sizes[a] > sizes[b]; });
    for (std::size_t k = 0; k < pre.todo.size(); ++k) pre.slot_of.emplace(pre.files[pre.todo[k]].native(), k);
    pre.parsed.resize(pre.todo.size());
    pre.parser.resize(pre.todo.size());
    pre.cached.resize(pre.todo.size());
    pre.lookup = [this, &pre](const fs::path& file) -> const std::optional<Value>* {
        if (const auto it = pre.slot_of.find(file.native()); it != pre.slot_of.end())
            return pre.parsed[it->second] ? &pre.parsed[it->second] : nullptr;
        const auto it = cache_.find(file.native());
        return it == cache_.end() ? nullptr : &it->second;
    };
    // Threads in all, counting the one that finishes the preload.
    const std::size_t threads = std::min<std::size_t>({pre.files.size(), 8, std::thread::hardware_concurrency()});
    try {
        if (threads > 1)
            pre.helpers.emplace([&pre, threads] {
                std::vector<std::jthread> others;  // joined before this one ends
                try {
                    for (std::size_t t = 2; t < threads; ++t) others.emplace_back([&pre] { pre.help(); });
                } catch (const std::system_error&) {
                    // Fewer threads share the files.
                }
                pre.help();
            });
    } catch (const std::system_error&) {
        // The thread that finishes the preload parses them all.
    }
    return p;
}

void Content::finish_preload(std::unique_ptr<Preload> p, const Then* then) const {
    std::exception_ptr failure;  // kept until every thread is done with p
    try {
        p->parse_some(0);
    } catch (...) {
        failure = std::current_exception();
    }
    const Then* look = failure ? nullptr : then;
    p->arrive(look);
    p->wait_until([&] { return p->parse_done == p->todo.size(); });
    try {
        p->look_some(look);
    } catch (...) {
        if (!failure) failure = std::current_exception();
    }
    p->wait_until([&] { return p->look_done == p->files.size(); });
    for (std::size_t k = 0; k < p->todo.size(); ++k) {
        if (!p->parsed[k]) continue;
        auto& slot = cache_[p->files[p->todo[k]].native()];
        slot = std::move(p->parsed[k]);
        p->cached[k] = &slot;
    }
    // The helpers of an earlier preload go, leaving what they parsed to the content.
    parked_.reset();
    parked_ = std::move(p);
    if (failure) std::rethrow_exception(failure);
}

void Content::finish_running_preload() const {
    if (running_) finish_preload(std::move(running_), nullptr);
}

void Content::preload(const std::vector<fs::path>& files, const Then& then) const {
    finish_running_preload();
    finish_preload(begin_preload(files), then ? &then : nullptr);
}

void Content::start_preload() const {
    finish_running_preload();
    std::size_t scene_count = 0;
    running_ = begin_preload(checked_files(scene_count));
    running_->scene_count = scene_count;
}

Content::~Content() {
    try {
        finish_running_preload();
    } catch (...) {
        // Only running out of memory gets here; what was parsed is let go.
    }
    if (parked_) {
        // Every thread frees what it parsed, at once.
        parked_->release(Preload::Drop::Free);
        parked_->free_parsed_by(0);
        parked_.reset();
    }
}

std::vector<fs::path> Content::checked_files(std::size_t& scene_count) const {
    std::vector<fs::path> files;
    const fs::path sdir = root_ / "scenes";
    for (const auto& name : scene_names()) files.push_back(sdir / (name + ".json"));
    scene_count = files.size();
    const fs::path tdir = root_ / "templates";
    std::error_code ec;
    if (fs::is_directory(tdir, ec)) {
        std::vector<std::string> templates;
        for (const auto& e : fs::recursive_directory_iterator(tdir, ec))
            if (e.is_regular_file() && is_json_file(e.path().native())) templates.push_back(e.path().native());
        std::sort(templates.begin(), templates.end(), path_text_less);
        for (auto& t : templates) files.emplace_back(std::move(t));
    }
    return files;
}

const Value* Content::scene(std::string_view name) const {
    // Scenes lie directly in their folder, where scene_names lists them, so a name with a slash is
    // refused; template paths may have subfolders.
    if (!is_safe_relative(name) || name.find('/') != std::string_view::npos) return nullptr;
    return load_cached(root_ / "scenes" / (std::string(name) + ".json"));
}

const Value* Content::template_object(std::string_view path) const {
    if (!is_safe_relative(path)) return nullptr;
    return load_cached(root_ / "templates" / (std::string(path) + ".json"));
}

namespace {

std::optional<fs::path> find_resource(const fs::path& root, std::string_view path) {
    if (!is_safe_relative(path)) return std::nullopt;
    const fs::path base = root / "resources" / std::string(path);
    std::error_code ec;
    if (fs::is_regular_file(base, ec)) return base;
    const fs::path dir = base.parent_path();
    if (!fs::is_directory(dir, ec)) return std::nullopt;
    // Resources are addressed without their extension; the first match by name wins.
    std::vector<fs::path> matches;
    for (const auto& e : fs::directory_iterator(dir, ec))
        if (e.is_regular_file() && e.path().stem() == base.filename()) matches.push_back(e.path());
    if (matches.empty()) return std::nullopt;
    std::sort(matches.begin(), matches.end());
    return matches.front();
}

}  // namespace

// A resource found is kept; one missing is looked for again, since it may be put there.
std::optional<fs::path> Content::resource_file(std::string_view path) const {
    const std::string key(path);
    if (const auto it = resource_files_.find(key); it != resource_files_.end()) return it->second;
    auto file = find_resource(root_, path);
    if (file) resource_files_.emplace(key, *file);
    return file;
}

std::optional<std::string> Content::text_resource(std::string_view path) const {
    const std::string key(path);
    if (const auto it = resource_texts_.find(key); it != resource_texts_.end()) return it->second;
    const auto file = resource_file(path);
    auto text = file ? read_text(*file) : std::nullopt;
    if (text) resource_texts_.emplace(key, *text);
    return text;
}

std::vector<std::string> Content::scene_names() const {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(root_ / "scenes", ec)) {
        const std::string& file = e.path().native();
        if (!e.is_regular_file() || !is_json_file(file)) continue;
        const std::size_t from = file.find_last_of('/') + 1;  // npos + 1 is 0
        names.push_back(file.substr(from, file.size() - from - 5));
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> Content::validate(const TypeRegistry& types) const {
    std::vector<std::string> problems;
    const TemplateCheck read_template = [&](std::string_view path) -> std::optional<bool> {
        return template_object(path) != nullptr;
    };
    auto check_file = [&](const fs::path& file, bool is_scene) {
        const Value* v = nullptr;
        try {
            v = load_cached(file);
        } catch (const ContentError& e) {
            problems.push_back(e.what());
            return;
        }
        if (v) check_description(*v, is_scene, file.string(), types, read_template, problems);
    };
    // A check after start_preload reads the files found when the preload began.
    std::unique_ptr<Preload> started = std::move(running_);
    std::size_t scene_count = started ? started->scene_count : 0;
    const std::vector<fs::path> all = started ? started->files : checked_files(scene_count);
    const std::vector<fs::path> files(all.begin() + static_cast<std::ptrdiff_t>(scene_count), all.end());
    const fs::path tdir = root_ / "templates";
    std::error_code ec;
    // Parsing and checking are most of the time: the files are parsed and then checked
    // side by side, with the templates as parsed, and their problems told in order. A
    // file whose check needs a template that was not among them is checked here again,
    // as it would be alone.
    std::vector<std::optional<std::vector<std::string>>> found(all.size());
    // The templates each template includes, gathered where it is checked.
    std::vector<std::optional<std::vector<std::string>>> included(all.size());
    const Then then = [&](std::size_t i, const Value& v, const Lookup& parsed) {
        if (i >= scene_count) collect_templates(v, included[i].emplace());
        const TemplateCheck has_template = [&](std::string_view path) -> std::optional<bool> {
            if (!is_safe_relative(path)) return false;
            const auto* slot = parsed(root_ / "templates" / (std::string(path) + ".json"));
            if (!slot) return std::nullopt;
            return slot->has_value();
        };
        std::vector<std::string> own;
        if (check_description(v, i < scene_count, all[i].string(), types, has_template, own)) found[i] = std::move(own);
    };
    if (started)
        finish_preload(std::move(started), &then);
    else
        preload(all, then);
    for (std::size_t i = 0; i < all.size(); ++i) {
        if (!found[i]) {
            check_file(all[i], i < scene_count);
            continue;
        }
        for (auto& p : *found[i]) problems.push_back(std::move(p));
    }
    if (fs::is_directory(tdir, ec)) {
        // A template that includes itself, directly or through others, cannot be built.
        std::map<std::string, std::vector<std::string>> includes;
        std::map<std::string, fs::path> file_of;
        for (std::size_t k = 0; k < files.size(); ++k) {
            const fs::path& f = files[k];
            auto& gathered = included[scene_count + k];
            if (!gathered) {
                const Value* v = nullptr;
                try {
                    v = load_cached(f);
                } catch (const ContentError&) {
                    continue;  // reported above
                }
                if (!v) continue;
                collect_templates(*v, gathered.emplace());
            }
            const std::string name = f.lexically_relative(tdir).replace_extension().generic_string();
            auto& into = includes[name];
            into.insert(into.end(), std::make_move_iterator(gathered->begin()), std::make_move_iterator(gathered->end()));
            file_of[name] = f;
        }
        for (const auto& cycle : template_cycles(includes)) {
            std::string msg = file_of[cycle.front()].string() + ": template \"" + cycle.front() + "\" includes itself";
            if (cycle.size() > 1) {
                msg += " through";
                for (std::size_t i = 1; i < cycle.size(); ++i) msg += " \"" + cycle[i] + "\" ->";
                msg += " \"" + cycle.front() + "\"";
            }
            problems.push_back(std::move(msg));
        }
    }
    return problems;
}

}  // namespace lbar

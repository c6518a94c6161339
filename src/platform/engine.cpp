/*
 * Holds the object tree, runs component hooks, routines, delayed calls and scene changes, and
 * drives them all from step, one frame at a time. New objects come through create_object,
 * instantiate or replace_scene; once they are in the tree, awaken registers each component in the
 * live, pending-start and per-frame lists. Those lists, the routines and the delayed calls hold
 * plain component pointers, so destruction has two stages. An object is first ended and moved to
 * the graveyard, and finish_frame_structure frees it at the end of the frame, after the lists have
 * dropped it. Work that is asked for while hooks run (destroys, scene loads, new routines) is
 * mostly queued, because the containers being walked must not lose entries.
 */
#include "platform/engine.h"

#include <algorithm>

#include "platform/json.h"
#include "platform/render/frame_renderer.h"
#include "platform/settings_store.h"
#include "platform/value_codec.h"

namespace lbar {

// The frame lists are looked up through frame_hook_index, so their order here has to agree with
// what it returns for each hook.
Engine::Engine(EngineServices services, EngineOptions options)
    : services_(services),
      random_(options.seed),
      frame_lists_{FrameList(*this, kUpdateHook, "update"), FrameList(*this, kLateUpdateHook, "late_update"),
                   FrameList(*this, kFixedUpdateHook, "fixed_update")} {
    set_target_frame_rate(options.target_frame_rate);
    // The sink keeps a reference to the log service; the destructor puts an empty sink in its
    // place so that the settings store does not hold on to it after the engine is gone.
    services_.settings.set_warning_sink([&log = services_.log](std::string_view w) { log.warning(w); });
}

Engine::~Engine() {
    services_.settings.set_warning_sink({});
    // Raised before any object ends: destroy_component_state then leaves out the on_destroy hooks,
    // which the bulk clearing below relies on.
    in_teardown_ = true;
    routines_.clear();
    invokes_.clear();
    // No hook runs now, so nothing adds or removes objects: every top-level object is
    // ended where it stands and all go at once (taking each out of the list in turn
    // would move the rest of it every time).
    for (auto& r : roots_)
        if (!r->destroyed()) end_object(*r);
    roots_.clear();
    graveyard_.clear();
}

void Engine::report_exception(std::string_view what, std::string_view message) {
    log().error(std::string(what) + ": " + std::string(message));
}

// ---- objects ---------------------------------------------------------------

namespace {

// Empty segments are dropped, so "/a//b/" gives "a" and "b", and "" or "/" gives no parts. The
// parts are views into the argument and must not outlive its text.
std::vector<std::string_view> split_path(std::string_view path) {
    std::vector<std::string_view> parts;
    while (!path.empty()) {
        const auto slash = path.find('/');
        if (slash != 0) parts.push_back(path.substr(0, slash));
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
    return parts;
}

// The caller has already matched parts[0] to `from`, so the walk begins at index 1, and a single
// part returns `from` itself. Each level follows the first child that matches and does not go back
// to try a later sibling of the same name.
GameObject* descend(GameObject* from, const std::vector<std::string_view>& parts, bool include_inactive) {
    GameObject* at = from;
    for (std::size_t i = 1; at && i < parts.size(); ++i) {
        GameObject* next = nullptr;
        for (const auto& c : at->children())
            if (!c->destroyed() && c->name() == parts[i] && (include_inactive || c->active_in_hierarchy())) {
                next = c.get();
                break;
            }
        at = next;
    }
    return at;
}

}  // namespace

// The inner callback returns false, which tells the search to go on, so the walk is not cut short;
// inactive objects are included.
void Engine::visit_objects(const std::function<void(GameObject&)>& fn) const {
    search_objects(true, [&](GameObject& o) {
        fn(o);
        return false;
    });
}

namespace {
// The sibling index of each object from the top down to `o`.
std::vector<int> scene_place(const GameObject& o) {
    // Indices are gathered from the object upwards and then reversed, since scene order is decided
    // from the top level down.
    std::vector<int> place;
    for (const GameObject* at = &o; at; at = at->parent()) place.push_back(at->sibling_index());
    std::reverse(place.begin(), place.end());
    return place;
}
}  // namespace

// Compares the index lists like words: {0, 2} comes before {0, 2, 1}, which comes before {0, 3}. A
// parent's list is a prefix of its child's, so a parent precedes everything below it.
bool Engine::before_in_scene(const GameObject& a, const GameObject& b) {
    const auto pa = scene_place(a);
    const auto pb = scene_place(b);
    return std::lexicographical_compare(pa.begin(), pa.end(), pb.begin(), pb.end());
}

// Finds active objects only. An empty path, or one made of slashes alone, finds nothing.
GameObject* Engine::find(std::string_view name_or_path) const {
    const auto parts = split_path(name_or_path);
    if (parts.empty()) return nullptr;
    // A path is tried from the top objects first, then from any object of the first name.
    if (parts.size() > 1)
        for (const auto& r : roots_)
            if (!r->destroyed() && r->active_in_hierarchy() && r->name() == parts[0])
                if (auto* o = descend(r.get(), parts, false)) return o;
    // An object that has the first name but not the rest of the path leaves `found` null, and the
    // search moves on to the next object of that name.
    GameObject* found = nullptr;
    search_objects(false, [&](GameObject& o) {
        return o.name() == parts[0] && (found = descend(&o, parts, false)) != nullptr;
    });
    return found;
}

// Like find, but inactive objects count at every level, and the top objects are tried first for a
// single name too, so a top object wins over a nested one of the same name.
GameObject* Engine::find_any(std::string_view name_or_path) const {
    const auto parts = split_path(name_or_path);
    if (parts.empty()) return nullptr;
    for (const auto& r : roots_)
        if (!r->destroyed() && r->name() == parts[0])
            if (auto* o = descend(r.get(), parts, true)) return o;
    GameObject* found = nullptr;
    search_objects(true, [&](GameObject& o) {
        return o.name() == parts[0] && (found = descend(&o, parts, true)) != nullptr;
    });
    return found;
}

// Takes a plain path or "#Type/child", where the first part names a component type and the rest
// leads down from the object carrying it. The result holds either the object or a message saying
// which part of the lookup failed.
Engine::PathLookup Engine::find_by_path(std::string_view path, bool include_inactive) const {
    const auto quoted = [](std::string_view s) { return "\"" + std::string(s) + "\""; };
    if (path.empty() || path[0] != '#') {
        GameObject* o = include_inactive ? find_any(path) : find(path);
        if (o) return {o, {}};
        return {nullptr, std::string(include_inactive ? "no object " : "no active object ") + quoted(path)};
    }
    const auto parts = split_path(path.substr(1));
    // A lone "#" gives no parts, so path[1] is not read. "#/x" has to be refused here because
    // split_path drops the empty first part and would leave "x" as the type.
    if (parts.empty() || path[1] == '/') return {nullptr, "no component type named after \"#\" in " + quoted(path)};
    const std::string_view type = parts[0];
    if (!types_.find(type)) return {nullptr, "no component type " + quoted(type)};
    GameObject* first = nullptr;
    // Visits every active object and keeps the carrier with the lowest id, not the first in tree
    // order: of carriers with ids 12 and 7, 7 is chosen. The carrier must be active even when
    // include_inactive is set; that flag applies to the steps below it.
    search_objects(false, [&](GameObject& o) {
        if ((!first || o.id() < first->id()) && o.get_component(type)) first = &o;
        return false;
    });
    if (!first) return {nullptr, "no active object carries " + std::string(type)};
    // parts[0] is the type here, not an object name, which works because descend does not look at
    // it.
    GameObject* o = descend(first, parts, include_inactive);
    if (!o)
        return {nullptr, std::string(include_inactive ? "no object " : "no active object ") + quoted(path) +
                             " (the first object carrying " + std::string(type) + " is " + quoted(first->path()) + ")"};
    return {o, {}};
}

GameObject* Engine::find_with_tag(std::string_view tag) const {
    GameObject* found = nullptr;
    search_objects(false, [&](GameObject& o) {
        if (o.tag() == tag) found = &o;
        return found != nullptr;
    });
    return found;
}

std::vector<GameObject*> Engine::find_all_with_tag(std::string_view tag) const {
    std::vector<GameObject*> out;
    search_objects(false, [&](GameObject& o) {
        if (o.tag() == tag) out.push_back(&o);
        return false;
    });
    return out;
}

Component* Engine::find_component(std::string_view type_name, bool include_inactive) const {
    Component* found = nullptr;
    search_objects(include_inactive, [&](GameObject& o) { return (found = o.get_component(type_name)) != nullptr; });
    return found;
}

// Joins a finished tree to the scene. The whole subtree is marked live and its activity worked out
// before the first awake hook runs, so hooks see a complete tree. An object without a parent is
// treated as if it stood under an active one. Under an inactive parent no hook runs and the
// components stay unawoken.
void Engine::place(const std::shared_ptr<GameObject>& object, GameObject* parent) {
    object->parent_ = parent;
    (parent ? parent->children_ : roots_).push_back(object);
    std::function<void(GameObject&)> make_live = [&](GameObject& o) {
        o.live_ = true;
        for (auto& c : o.children_) make_live(*c);
    };
    make_live(*object);
    object->update_active_in_hierarchy(parent ? parent->active_in_hierarchy() : true);
    if (object->active_in_hierarchy()) awaken(*object);
}

// The list that place adds it to owns the object, so the returned reference stays valid after the
// local pointer goes.
GameObject& Engine::create_object(std::string name, GameObject* parent) {
    auto o = std::make_shared<GameObject>(*this, std::move(name), next_id());
    place(o, parent);
    return *o;
}

// Runs awake for the object's components, then goes down into its active children. Both loops go
// by index and read the size again each time, because a hook may add components or children and so
// move the vectors.
void Engine::awaken(GameObject& object) {
    if (!object.active_in_hierarchy()) return;
    for (std::size_t i = 0; i < object.components_.size(); ++i) {
        Component& c = *object.components_[i];
        if (c.awoken_ || c.destroyed_) continue;
        // Set before the hook, so a hook that leads back into awaken for the same object cannot
        // register or awaken this component twice.
        c.awoken_ = true;
        register_component(c);
        guarded_hook(c, "awake", [&] { c.awake(); });
        if (!object.active_in_hierarchy()) return;  // the hook deactivated its object
    }
    for (std::size_t i = 0; i < object.children_.size(); ++i) {
        // A copy of the shared pointer keeps the child alive and reachable even if a hook changes
        // the list it came from.
        auto child = object.children_[i];
        if (child->active_in_hierarchy()) awaken(*child);
    }
}

void Engine::register_component(Component& c) {
    // These are plain pointers. finish_frame_structure removes the destroyed ones before it frees
    // the objects that own them.
    live_.push_back(&c);
    pending_start_.push_back(&c);
    // The hooks are a bit mask: a component with both update and late update goes into two lists,
    // one with neither goes into none.
    const unsigned hooks = c.type().frame_hooks;
    for (const FrameHook hook : {kUpdateHook, kLateUpdateHook, kFixedUpdateHook})
        if (hooks & hook) frame_lists_[frame_hook_index(hook)].add(c);
}

void Engine::refresh_frame_state(const Component& c) {
    for (auto& list : frame_lists_) list.refresh(c);
}

// Builds a detached tree from its description; no hook runs and no field is set. Field values are
// only collected, as pointers into the description, so that must stay unchanged until apply_fields
// has run. The parent is noted in the object, but adding it to the parent's list is left to the
// caller.
std::shared_ptr<GameObject> Engine::build_object(const Value& desc, GameObject* parent,
                                                 std::vector<std::pair<Component*, const Value*>>& fields,
                                                 const std::string& where, BuildTrail& trail) {
    // Far deeper than any screen or site needs, and well inside the stack.
    constexpr int kMaxObjectDepth = 256;
    // Children and nested templates both count as levels: depths 0 to 255 are built, and the next
    // nested call throws. This also bounds the recursion.
    if (trail.depth >= kMaxObjectDepth)
        throw ContentError(where + ": objects nest deeper than " + std::to_string(kMaxObjectDepth) + " levels");
    ++trail.depth;
    // Lowers the depth on every way out, including the exceptions thrown below.
    struct Leave {
        BuildTrail& trail;
        ~Leave() { --trail.depth; }
    } leave{trail};
    std::shared_ptr<GameObject> o;
    if (const Value* t = desc.find("template"); t && t->is_string()) {
        const std::string& name = t->as_string();
        // The trail lists the templates being expanded at this moment, so using one twice side by
        // side is allowed, while A including B including A is not. That case reports: template "A"
        // includes itself through "B" -> "A".
        const auto inside = std::find(trail.templates.begin(), trail.templates.end(), name);
        if (inside != trail.templates.end()) {
            std::string msg = where + ": template \"" + name + "\" includes itself";
            if (inside + 1 != trail.templates.end()) {
                msg += " through";
                for (auto i = inside + 1; i != trail.templates.end(); ++i) msg += " \"" + *i + "\" ->";
                msg += " \"" + name + "\"";
            }
            throw ContentError(msg);
        }
        const Value* base = content().template_object(name);
        if (!base) throw ContentError(where + ": no template \"" + name + "\"");
        // An exception skips the matching pop, which does no harm because each top-level build has
        // its own trail and ends with the exception.
        trail.templates.push_back(name);
        o = build_object(*base, parent, fields, "template " + name, trail);
        trail.templates.pop_back();
    } else {
        const Value* name = desc.find("name");
        o = std::make_shared<GameObject>(*this, name && name->is_string() ? name->as_string() : "GameObject",
                                         next_id());
        o->parent_ = parent;
    }
    // From here on the description is laid over what the template gave. A missing key keeps the
    // template's value, as does a name, tag or active of the wrong type; components and children
    // are added to the template's own.
    if (const Value* n = desc.find("name"); n && n->is_string()) o->name_ = n->as_string();
    if (const Value* t = desc.find("tag"); t && t->is_string()) o->tag_ = t->as_string();
    if (const Value* a = desc.find("active"); a && a->is_bool()) o->active_self_ = a->as_bool();
    if (const Value* p = desc.find("position")) ValueCodec<glm::vec3>::read(*p, o->local_position_);
    if (const Value* r = desc.find("rotation")) {
        Vec3 e{0, 0, 0};
        ValueCodec<glm::vec3>::read(*r, e);
        o->local_rotation_ = euler_to_quat(e);
    }
    if (const Value* s = desc.find("scale")) ValueCodec<glm::vec3>::read(*s, o->local_scale_);
    if (const Value* comps = desc.find("components"); comps && comps->is_array()) {
        for (const auto& c : comps->as_array()) {
            const Value* type = c.find("type");
            const TypeInfo* info = type && type->is_string() ? types_.find(type->as_string()) : nullptr;
            // An unknown component type costs only that component; the object and its other
            // components are still built. A missing template, by contrast, throws and ends the
            // build.
            if (!info) {
                log().error(where + ": object \"" + o->name_ + "\": unknown component type");
                continue;
            }
            auto comp = info->create();
            comp->bind_type(*info);
            comp->owner_ = o.get();
            if (const Value* en = c.find("enabled"); en && en->is_bool()) comp->enabled_ = en->as_bool();
            // The plain pointer stays good when the component is moved into the list below, since
            // the move passes on ownership and leaves the component where it is.
            if (const Value* f = c.find("fields"); f && f->is_object()) fields.emplace_back(comp.get(), f);
            o->components_.push_back(std::move(comp));
        }
    }
    if (const Value* children = desc.find("children"); children && children->is_array()) {
        for (const auto& ch : children->as_array()) {
            // The same trail goes down, so a template that includes itself through one of its
            // children is caught as well.
            auto child = build_object(ch, o.get(), fields, where, trail);
            child->parent_ = o.get();
            o->children_.push_back(std::move(child));
        }
    }
    return o;
}

// Runs only after whole trees are built, so that a field can refer to an object described later
// than its own. A key without a field, or a value whose setter throws, is logged and the remaining
// fields are still set.
void Engine::apply_fields(const std::vector<std::pair<Component*, const Value*>>& fields,
                          GameObject* scope_root) {
    FieldContext ctx;
    // Inside a template, references look at the new tree first, as it may not be in the scene yet.
    // With root "Panel", the path "Panel/Title" is walked from the root, a path like "Title" is
    // handed to find_child, and only then is the whole scene searched. Scenes pass no root and go
    // straight to the last step.
    ctx.find_object = [this, scope_root](std::string_view path) -> GameObject* {
        if (scope_root) {
            const auto parts = split_path(path);
            if (!parts.empty() && parts[0] == scope_root->name())
                if (auto* o = descend(scope_root, parts, true)) return o;
            if (auto* o = scope_root->find_child(path)) return o;
        }
        return find_any(path);
    };
    for (const auto& [comp, obj] : fields) {
        for (const auto& [key, value] : obj->as_object()) {
            const FieldInfo* f = comp->type().find_field(key);
            const std::string where = "object \"" + comp->game_object().path() + "\", " + comp->type_name() +
                                      "." + key;
            if (!f) {
                log().error(where + ": no such field");
                continue;
            }
            try {
                f->set(*comp, value, ctx);
            } catch (const std::exception& e) {
                log().error(where + ": " + e.what());
            }
        }
    }
}

// Returns null, after logging why, when the template is missing or cannot be built; nothing has
// joined the scene in that case.
GameObject* Engine::instantiate(std::string_view template_path, GameObject* parent) {
    const Value* desc = nullptr;
    try {
        desc = content().template_object(template_path);
    } catch (const ContentError& e) {
        log().error(e.what());
        return nullptr;
    }
    if (!desc) {
        log().error("no template \"" + std::string(template_path) + "\" in the content");
        return nullptr;
    }
    std::vector<std::pair<Component*, const Value*>> fields;
    std::shared_ptr<GameObject> o;
    try {
        // The trail starts with this template's own name, so a template that includes itself
        // directly is caught at the first step.
        BuildTrail trail{{std::string(template_path)}, 0};
        o = build_object(*desc, parent, fields, "template " + std::string(template_path), trail);
    } catch (const std::exception& e) {
        log().error(e.what());
        return nullptr;
    }
    // Fields are set before the object joins the scene, because place runs the awake hooks and
    // these should find their fields filled in.
    apply_fields(fields, o.get());
    place(o, parent);
    return o.get();
}

// Copies the tree by way of each type's listed fields; any other state starts as create leaves it,
// and awake and start run anew for the copy. The copy is complete before it is placed, so an
// object can be copied under itself without the copy being copied again.
GameObject& Engine::instantiate(const GameObject& original, GameObject* parent) {
    FieldContext ctx;
    ctx.find_object = [this](std::string_view path) { return find_any(path); };
    std::function<std::shared_ptr<GameObject>(const GameObject&, GameObject*)> copy =
        [&](const GameObject& src, GameObject* new_parent) {
            auto o = std::make_shared<GameObject>(*this, src.name(), next_id());
            o->parent_ = new_parent;
            o->tag_ = src.tag_;
            o->active_self_ = src.active_self_;
            o->local_position_ = src.local_position_;
            o->local_rotation_ = src.local_rotation_;
            o->local_scale_ = src.local_scale_;
            for (const auto& c : src.components_) {
                // Destroyed components, and destroyed children further down, stay in their lists
                // until they are freed, so both are left out here.
                if (c->destroyed()) continue;
                auto comp = c->type().create();
                comp->bind_type(c->type());
                comp->owner_ = o.get();
                comp->enabled_ = c->enabled_;
                for (const auto& f : c->type().fields) {
                    try {
                        f.set(*comp, f.get(*c), ctx);
                    } catch (const std::exception&) {
                        // A reference that no longer resolves stays empty in the copy.
                    }
                }
                o->components_.push_back(std::move(comp));
            }
            for (const auto& ch : src.children_)
                if (!ch->destroyed()) o->children_.push_back(copy(*ch, o.get()));
            return o;
        };
    auto o = copy(original, parent);
    place(o, parent);
    return *o;
}

// Only queues a handle; the object lives on through the rest of the frame, and
// finish_frame_structure skips handles that no longer lead to an object.
void Engine::destroy(GameObject& object) { pending_destroy_.push_back(object.ref()); }

// The hooks run during this call and the object leaves the tree, but its memory stays until the
// end of the frame. A second call does nothing.
void Engine::destroy_immediate(GameObject& object) {
    if (!object.destroyed()) destroy_now(object);
}

// Ends one component, once. Its routines and delayed calls are cancelled before the hook, and
// destroyed_ is set after it, so on_destroy still runs on a component that counts as alive. One
// that never awoke gets no on_destroy.
void Engine::destroy_component_state(Component& c) {
    if (c.destroyed_) return;
    stop_routines(c);
    cancel_invokes(c);
    if (c.awoken_ && !in_teardown_) guarded_hook(c, "on_destroy", [&] { c.on_destroy(); });
    c.destroyed_ = true;
    c.frame_state_changed();
    // The frame's lists skip destroyed components and drop them at the end of the
    // frame, before the graveyard frees them.
    if (c.awoken_) lists_hold_destroyed_ = true;
}

// The object is marked before any component ends, so on_destroy hooks already see it as destroyed.
// Components end from the top down, an object's own before its children's.
void Engine::end_object(GameObject& object) {
    object.mark_destroyed();
    std::function<void(GameObject&)> end_components = [&](GameObject& o) {
        for (auto& c : o.components_) destroy_component_state(*c);
        for (auto& ch : o.children_) end_components(*ch);
    };
    end_components(object);
}

void Engine::destroy_now(GameObject& object) {
    end_object(object);
    // Detach; the object itself is freed at the end of the frame, so code running on
    // it (a component destroying its own object) never runs on freed memory.
    auto& list = object.parent_ ? object.parent_->children_ : roots_;
    auto it = std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == &object; });
    if (it != list.end()) {
        // The graveyard must take its pointer before the erase, which could otherwise drop the
        // last owner and free the object at once.
        graveyard_.push_back(*it);
        list.erase(it);
    }
}

// Calls the operation on every component of the object that has it. A receiver is counted before
// its call, so one that refuses the argument still counts in the result. The loop goes by index
// because an operation may add components.
int Engine::send_message(GameObject& object, std::string_view operation, const Value& arg) {
    int received = 0;
    for (std::size_t i = 0; i < object.components_.size(); ++i) {
        Component& c = *object.components_[i];
        if (c.destroyed()) continue;
        const OperationInfo* op = c.type().find_operation(operation);
        if (!op) continue;
        ++received;
        const std::string what = c.type_name() + "." + std::string(operation);
        guarded(what, [&] {
            if (call_operation(c, *op, arg, culture()) == CallResult::BadArgument)
                log().error(what + ": cannot take the argument " + to_json(arg));
        });
    }
    if (received == 0)
        log().error("SendMessage " + std::string(operation) + " has no receiver on object \"" + object.name() +
                    "\"");
    return received;
}

// ---- routines and delayed calls -----------------------------------------------

void Engine::arm_wait(RoutineWait& w) const {
    // Between frames (scene set-up, tests) the coming frame counts as the next one.
    w.since_frame = in_frame_ ? time_.frame_count : time_.frame_count - 1;
    // The due time is in scaled game time, so a wait in seconds stands still while the time scale
    // is 0.
    if (w.kind == RoutineWait::Kind::Seconds) w.due = time_.time + w.seconds;
    // A wait for the end of the frame armed earlier in frame 10 is met in frame 10; one armed
    // during that frame's end pass is met in frame 11.
    if (w.kind == RoutineWait::Kind::EndOfFrame && in_end_of_frame_) w.since_frame = time_.frame_count + 1;
}

// Each frame has two passes: the end-of-frame pass takes only EndOfFrame waits, and the ordinary
// pass takes all the other kinds.
bool Engine::wait_satisfied(RoutineWait& w, bool end_of_frame) const {
    using K = RoutineWait::Kind;
    if (end_of_frame) return w.kind == K::EndOfFrame && time_.frame_count >= w.since_frame;
    const bool later_frame = time_.frame_count > w.since_frame;
    switch (w.kind) {
        case K::None: return later_frame;
        case K::NextFrame: return later_frame;
        // The small allowance absorbs rounding: a wait of 0.2 s armed at 0.1 s may be due at
        // 0.30000000000000004, and a clock at 0.3 must still meet it.
        case K::Seconds: return later_frame && time_.time + 1e-9 >= w.due;
        case K::EndOfFrame: return false;
        // Needs no later frame, unlike its neighbours. A failed or absent load counts as met too,
        // so the routine goes on instead of waiting forever.
        case K::Load: return !w.load || w.load->is_done() || w.load->failed();
        case K::Until: return later_frame && (!w.until || w.until());
    }
    return false;
}

// The routine runs at once, inside this call, up to its first wait. One that finishes there is not
// stored.
void Engine::start_routine(Component& owner, Routine r) {
    if (!r.valid() || owner.destroyed()) return;
    guarded_hook(owner, "routine", [&] { r.resume(); });
    if (r.done()) return;
    arm_wait(r.wait());
    routines_.push_back(RoutineEntry{&owner, std::move(r)});
}

void Engine::stop_routines(const Component& owner) {
    // Entries are cleared now and removed after the resume loop, so a routine that
    // stops its own component is never destroyed while it runs.
    for (auto& e : routines_)
        if (e.owner == &owner) e.owner = nullptr;
}

void Engine::resume_routines(bool end_of_frame) {
    in_end_of_frame_ = end_of_frame;
    // The count is fixed before the loop: routines started by the ones resumed here are added past
    // it and wait for a later pass.
    const std::size_t n = routines_.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (!routines_[i].owner) continue;
        if (!wait_satisfied(routines_[i].routine.wait(), end_of_frame)) continue;
        Component* owner = routines_[i].owner;
        guarded_hook(*owner, "routine", [&] { routines_[i].routine.resume(); });
        // Looked up again by index, because the routine may have started others and moved the
        // vector. An empty owner means it was stopped while it ran, so its wait must not be armed.
        if (!routines_[i].owner) continue;
        if (routines_[i].routine.done())
            routines_[i].owner = nullptr;
        else
            arm_wait(routines_[i].routine.wait());
    }
    in_end_of_frame_ = false;
    std::erase_if(routines_, [](const RoutineEntry& e) { return e.owner == nullptr; });
}

// A negative delay counts as zero, and even a zero delay does not run in the frame that asked for
// it: asked for during frame 10, it runs in frame 11 at the earliest.
void Engine::add_invoke(Component& owner, std::string op, double delay) {
    invokes_.push_back(InvokeEntry{&owner, std::move(op), time_.time + std::max(0.0, delay),
                                   in_frame_ ? time_.frame_count : time_.frame_count - 1});
}

// Only clears the owners, since run_invokes may be in its loop; the entries are erased there
// afterwards.
void Engine::cancel_invokes(const Component& owner) {
    for (auto& e : invokes_)
        if (e.owner == &owner) e.owner = nullptr;
}

void Engine::run_invokes() {
    const std::size_t n = invokes_.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (!invokes_[i].owner) continue;
        if (time_.frame_count <= invokes_[i].since_frame || time_.time + 1e-9 < invokes_[i].due) continue;
        // The owner is cleared before the call, so each entry runs at most once, and the clean-up
        // after the loop removes it even when the operation is not found.
        Component* owner = std::exchange(invokes_[i].owner, nullptr);
        // A copy, because the operation may add delayed calls and move the entries while the name
        // is still needed.
        const std::string op = invokes_[i].operation;
        const OperationInfo* info = owner->type().find_operation(op);
        if (!info) {
            log().error(owner->type_name() + ": a delayed call of " + op + " found no such operation");
            continue;
        }
        guarded(owner->type_name() + "." + op, [&] { call_operation(*owner, *info, Value(), culture()); });
    }
    std::erase_if(invokes_, [](const InvokeEntry& e) { return e.owner == nullptr; });
}

// ---- scenes ---------------------------------------------------------------

void Engine::load_scene(std::string_view name) {
    // Only notes the name; the change itself happens at the end of the frame. The last valid
    // request in a frame wins, and an unknown name leaves an earlier request in place.
    if (!content_has_scene(name)) {
        log().error("Scene \"" + std::string(name) + "\" cannot be loaded: the content has no such scene");
        return;
    }
    pending_scene_ = std::string(name);
}

bool Engine::content_has_scene(std::string_view name) const {
    try {
        return content().scene(name) != nullptr;
    } catch (const ContentError&) {
        return true;  // exists but is broken: the load reports it
    }
}

std::shared_ptr<SceneLoad> Engine::load_scene_async(std::string_view name) {
    const bool found = content_has_scene(name);
    auto load = std::make_shared<SceneLoad>(std::string(name), found);
    // The caller still gets a load object to look at, but it is not queued, so it is never
    // advanced or activated.
    if (!found) {
        log().error("Scene \"" + std::string(name) + "\" cannot be loaded: the content has no such scene");
        return load;
    }
    async_loads_.push_back(load);
    return load;
}

// Replaces the scene within this call instead of at the end of the frame; the old objects' memory
// still waits in the graveyard.
void Engine::activate_scene_now(std::string_view name) { replace_scene(std::string(name)); }

// The new description is looked up first, so a missing or broken scene leaves the present one
// running. The old top objects are walked through a copy of the list, because destroy_now takes
// each out of the real one.
void Engine::replace_scene(const std::string& name) {
    const Value* desc = nullptr;
    try {
        desc = content().scene(name);
    } catch (const ContentError& e) {
        log().error(e.what());
        return;
    }
    if (!desc) {
        log().error("Scene \"" + name + "\" cannot be loaded: the content has no such scene");
        return;
    }
    // Objects end with their scene.
    for (auto& r : std::vector<std::shared_ptr<GameObject>>(roots_))
        if (!r->destroyed()) destroy_now(*r);
    roots_.clear();

    std::vector<std::pair<Component*, const Value*>> fields;
    std::vector<std::shared_ptr<GameObject>> built;
    if (const Value* objects = desc->find("objects"); objects && objects->is_array()) {
        for (const auto& o : objects->as_array()) {
            // An object that cannot be built leaves no fields behind to be set.
            const std::size_t fields_before = fields.size();
            try {
                BuildTrail trail;
                built.push_back(build_object(o, nullptr, fields, "scene " + name, trail));
            } catch (const std::exception& e) {
                // The failed object's components were freed as the exception passed, so their
                // entries would be dangling pointers in apply_fields.
                fields.resize(fields_before);
                log().error(e.what());
            }
        }
    }
    // The listener hears the new name while the scene holds none of the new objects; they join
    // just below.
    active_scene_ = name;
    if (scene_listener_) scene_listener_(name);
    // Top objects join the scene first so that references between them resolve; then
    // fields are set, then creation hooks run in scene order.
    for (auto& o : built) {
        o->parent_ = nullptr;
        roots_.push_back(o);
    }
    apply_fields(fields, nullptr);
    // Every object gets its activity before the first awake hook runs, so a hook in the first
    // object can already find the last one.
    for (auto& o : built) {
        std::function<void(GameObject&)> make_live = [&](GameObject& g) {
            g.live_ = true;
            for (auto& c : g.children_) make_live(*c);
        };
        make_live(*o);
        o->update_active_in_hierarchy(true);
    }
    // Checked again for each object, since an earlier object's awake hook may have destroyed or
    // deactivated it.
    for (auto& o : built)
        if (!o->destroyed() && o->active_in_hierarchy()) awaken(*o);
}

void Engine::finish_frame_structure() {
    // Deferred destroys first, so that objects destroyed this frame are gone before
    // a new scene is built and before the next frame's hooks.
    auto doomed = std::move(pending_destroy_);
    // The queue was moved out first, so a destroy asked for by an on_destroy hook in the loop
    // below waits for the end of the next frame.
    pending_destroy_.clear();
    for (auto& ref : doomed)
        if (GameObject* o = ref.get()) destroy_now(*o);

    if (pending_scene_) {
        const std::string name = std::move(*pending_scene_);
        // Cleared before the replacement runs, so a load_scene call from one of the new scene's
        // awake hooks is kept for the next frame.
        pending_scene_.reset();
        replace_scene(name);
    }
    // Each pass counts one frame for every load. A loaded scene whose activation is not allowed
    // stays queued and is checked again each frame. The index loop allows for hooks in
    // replace_scene queuing more loads.
    for (std::size_t i = 0; i < async_loads_.size(); ++i) {
        auto load = async_loads_[i];
        if (!load->loaded_ && ++load->frames_ >= SceneLoad::kFrames) load->loaded_ = true;
        if (load->loaded_ && load->allow_scene_activation && !load->done_) {
            load->done_ = true;
            replace_scene(load->scene_);
        }
    }
    std::erase_if(async_loads_, [](const auto& l) { return l->done_; });
    if (lists_hold_destroyed_) {
        const auto gone = [](const Component* c) { return c->destroyed_; };
        std::erase_if(live_, gone);
        std::erase_if(pending_start_, gone);
        for (auto& list : frame_lists_) list.drop_destroyed();
        lists_hold_destroyed_ = false;
    }
    // Comes last: here the objects' memory can really go, once no list holds their components any
    // more.
    graveyard_.clear();
}

// ---- the frame ------------------------------------------------------------

void Engine::step() {
    // While this is set, arm_wait and add_invoke take the current frame as already begun, so waits
    // armed by hooks reach into the next one. It is cleared only after frame_count has moved on.
    in_frame_ = true;
    // 1. Inputs due this frame: host messages, control words, device inputs.
    if (input_hook_) guarded("input", input_hook_);
    // This frame's time step, after the inputs (a "pause" now stops this frame).
    time_.unscaled_delta_time = time_.frame_time();
    time_.delta_time = time_.unscaled_delta_time * time_.time_scale;

    // 2. Fixed steps on the scaled-time accumulator.
    while (fixed_accumulator_ + 1e-9 >= time_.fixed_delta_time) {
        // The accumulator was filled at the end of earlier frames. With a fixed step of 0.02 s at
        // 60 fps, six frames add 0.1 s and pay for five steps, so some frames run none. The 1e-9
        // lets a sum that rounding left just under a full step still count.
        fixed_accumulator_ -= time_.fixed_delta_time;
        time_.fixed_time += time_.fixed_delta_time;
        frame_lists_[frame_hook_index(kFixedUpdateHook)].run();
        for (auto& system : fixed_systems_) guarded("physics", [&] { system(time_.fixed_delta_time); });
    }

    // 3. Start hooks before a component's first per-frame call. Components created
    // by these hooks wait for the next frame.
    auto starting = std::move(pending_start_);
    pending_start_.clear();
    for (Component* c : starting) {
        if (c->destroyed_) continue;
        if (!c->is_active_and_enabled()) {
            // A component that is not active yet goes back in the queue and is checked every frame
            // until it can start.
            pending_start_.push_back(c);
            continue;
        }
        // Set, and passed on to the frame lists, before the start hook, so the component's state
        // is up to date when the update hooks run in this same frame.
        c->started_ = true;
        c->frame_state_changed();
        guarded_hook(*c, "start", [&] { c->start(); });
    }

    // 4. Per-frame hooks in creation order.
    frame_lists_[frame_hook_index(kUpdateHook)].run();

    // 5. Routines waiting for a frame or for seconds; delayed calls.
    resume_routines(false);
    run_invokes();
    // Frame systems get the scaled step, which is 0 while the time scale is 0, and run after the
    // update hooks but before the late ones.
    for (auto& system : frame_systems_) guarded("frame system", [&] { system(time_.delta_time); });

    // 6. After-frame hooks.
    frame_lists_[frame_hook_index(kLateUpdateHook)].run();

    // 7. Render only when something reads the screen this frame.
    if (render_requested_) guarded("render", [&] { renderer().render(); });
    // Requests made up to the late hooks are served in this frame; one made by an end-of-frame
    // routine comes after this reset and holds for the next frame.
    render_requested_ = false;

    // 8. End-of-frame routines (captures read the rendered screen here).
    resume_routines(true);

    // 9. Destroys, then scene replacement, then background loads that are ready.
    finish_frame_structure();

    // 10. Clocks. Times are counted in frames since the rate or the scale last
    // changed, so that frame 30 at 60 fps starts at 0.5 s exactly, not at a sum of
    // thirty rounded sixtieths.
    const double ft = time_.frame_time();
    const double fps = time_.target_frame_rate > 0 ? time_.target_frame_rate : 60;
    // A new segment starts from the times reached so far, so the clocks do not jump. After 30
    // frames at 60 fps, both show 0.5 s; with the scale then set to 0.5, another 30 frames bring
    // unscaled time to 1.0 s and game time to 0.75 s.
    if (ft != clock_.frame_time || time_.time_scale != clock_.scale) {
        clock_ = ClockSegment{ft, time_.time_scale, time_.unscaled_time, time_.time, 0};
    }
    ++clock_.frames;
    // One division, correctly rounded: 222 frames at 60 fps are 3.7 s, not 3.6999...
    const double elapsed = static_cast<double>(clock_.frames) / fps;
    // These steps are what the next frame's input hook sees; step works them out again after the
    // inputs.
    time_.unscaled_delta_time = ft;
    time_.delta_time = ft * time_.time_scale;
    time_.unscaled_time = clock_.unscaled_start + elapsed;
    time_.time = clock_.game_start + elapsed * clock_.scale;
    // Scaled time is added here for the next frame's fixed steps, so at a time scale of 0 the
    // accumulator does not grow.
    fixed_accumulator_ += time_.delta_time;
    ++time_.frame_count;
    in_frame_ = false;
}

// Created on first use, so a run in which nothing reads the screen never builds a renderer.
FrameRenderer& Engine::renderer() {
    if (!renderer_) renderer_ = std::make_unique<FrameRenderer>(*this);
    return *renderer_;
}

const Texture& Engine::screen_buffer() { return renderer().screen(); }

// Asking does not create the renderer; -1 is the answer as long as there is none.
long long Engine::rendered_frame() const { return renderer_ ? renderer_->rendered_frame() : -1; }

// Inactive and disabled components are told as well; only destroyed ones are left out. The count
// is fixed first, so components awoken by these hooks do not get this call.
void Engine::set_app_paused(bool paused) {
    const std::size_t n = live_.size();
    for (std::size_t i = 0; i < n; ++i) {
        Component* c = live_[i];
        if (!c->destroyed_) guarded_hook(*c, "on_app_pause", [&] { c->on_app_pause(paused); });
    }
}

void Engine::unload_player() {
    if (app_event_) app_event_("unload");
}

// Does not break off the current frame: it raises the flag first and then tells the host, which
// can already see the flag when it is called.
void Engine::quit() {
    quit_requested_ = true;
    if (app_event_) app_event_("quit");
}

}  // namespace lbar

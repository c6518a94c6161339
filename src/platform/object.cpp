/*
 * Keeps the tree of game objects: names, parent and child links, local transforms and attached
 * components. World position, rotation and scale are not stored but worked out through the parents
 * on each call, so moving a parent moves everything below it. Active state goes the other way,
 * pushed down the tree to objects and their components. Changes that can make an object active
 * finish updating that state first and then let the engine awaken it.
 */
#include "platform/object.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "platform/component.h"
#include "platform/engine.h"

namespace lbar {

// The expiry test comes first: object_ may be read only while the object still exists.
GameObject* ObjectRef::get() const {
    return !ref_.expired() && !object_->destroyed() ? object_ : nullptr;
}

GameObject::GameObject(Engine& engine, std::string name, std::uint64_t id)
    : engine_(&engine), id_(id), name_(std::move(name)) {}

GameObject::~GameObject() = default;

// Compares the rotation's bytes, not its values, so 0 and -0 count as different and a NaN still
// matches itself. A hit returns exactly the degrees computed before.
Vec3 GameObject::euler_memo(const Quat& q, EulerMemo& memo) {
    if (!memo.valid || std::memcmp(&memo.rotation, &q, sizeof(Quat)) != 0) {
        memo.degrees = quat_to_euler(q);
        memo.rotation = q;
        memo.valid = true;
    }
    return memo.degrees;
}

void GameObject::set_active(bool active) {
    if (active_self_ == active) return;
    active_self_ = active;
    // Taken before the update, so that only a change from inactive to active awakens. Under an
    // inactive parent just active_self_ changes.
    const bool was = active_in_hierarchy_;
    update_active_in_hierarchy(parent_ ? parent_->active_in_hierarchy_ : true);
    if (!was && active_in_hierarchy_) engine_->awaken(*this);
}

void GameObject::update_active_in_hierarchy(bool parent_active) {
    // One false term switches off the whole subtree, while each child keeps its own active_self_
    // for when the parent returns.
    active_in_hierarchy_ = live_ && !destroyed_ && parent_active && active_self_;
    for (auto& c : components_) c->set_owner_active(active_in_hierarchy_);
    for (auto& c : children_) c->update_active_in_hierarchy(active_in_hierarchy_);
}

// Flags the whole subtree but unlinks nothing, so the objects stay in their parents' lists and
// lookups have to test the flag.
void GameObject::mark_destroyed() {
    destroyed_ = true;
    active_in_hierarchy_ = false;
    for (auto& c : components_) c->set_owner_active(false);
    for (auto& c : children_) c->mark_destroyed();
}

GameObject* GameObject::child(std::size_t index) const {
    return index < children_.size() ? children_[index].get() : nullptr;
}

// Takes one path part per level and does not backtrack: for "a/b" only the first live child named
// "a" is searched. An empty path gives null, and "a/" gives the same as "a".
GameObject* GameObject::find_child(std::string_view path) const {
    const GameObject* at = this;
    while (!path.empty()) {
        const auto slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        const GameObject* next = nullptr;
        for (const auto& c : at->children_)
            if (!c->destroyed_ && c->name_ == part) {
                next = c.get();
                break;
            }
        if (!next) return nullptr;
        at = next;
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
    return at == this ? nullptr : const_cast<GameObject*>(at);
}

// Destroyed siblings still in the list count towards the index; -1 means the object is not in the
// list.
int GameObject::sibling_index() const {
    const auto& list = parent_ ? parent_->children_ : engine_->roots();
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == this) return static_cast<int>(i);
    return -1;
}

void GameObject::set_sibling_index(int index) {
    auto& list = parent_ ? parent_->children_ : engine_->roots_;
    auto it = std::find_if(list.begin(), list.end(), [this](const auto& p) { return p.get() == this; });
    if (it == list.end()) return;
    // A copy of the owning pointer keeps the object alive while it is out of the list.
    auto self = *it;
    list.erase(it);
    // Clamped after the removal, so the index is the final place: moving A in [A, B, C] to 1 gives
    // [B, A, C], and a large index puts it last.
    const auto pos = static_cast<std::size_t>(std::clamp(index, 0, static_cast<int>(list.size())));
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(pos), std::move(self));
}

void GameObject::set_parent(GameObject* new_parent, bool keep_world) {
    if (new_parent == parent_) return;
    // Starts at new_parent itself, so an object cannot be its own parent either.
    for (auto* p = new_parent; p; p = p->parent_)
        if (p == this) throw std::invalid_argument("an object cannot become its own descendant");
    // These go through parent_, so they must be read before it changes.
    const Vec3 wp = position();
    const Quat wr = rotation();
    const Vec3 ws = lossy_scale();
    auto& from = parent_ ? parent_->children_ : engine_->roots_;
    auto it = std::find_if(from.begin(), from.end(), [this](const auto& p) { return p.get() == this; });
    if (it == from.end()) return;
    auto self = *it;
    from.erase(it);
    parent_ = new_parent;
    (new_parent ? new_parent->children_ : engine_->roots_).push_back(std::move(self));
    // Otherwise the local values stay and the object moves with its new parent. The setters
    // convert through parent_, which by now is the new one.
    if (keep_world) {
        set_position(wp);
        set_rotation(wr);
        const Vec3 ps = new_parent ? new_parent->lossy_scale() : Vec3(1);
        // World scale 6 under a parent scale of 2 gives local 3. An axis where the parent's scale
        // is 0 cannot be divided and takes the world scale as it is.
        local_scale_ = Vec3(ps.x != 0 ? ws.x / ps.x : ws.x, ps.y != 0 ? ws.y / ps.y : ws.y,
                            ps.z != 0 ? ws.z / ps.z : ws.z);
    }
    const bool was = active_in_hierarchy_;
    update_active_in_hierarchy(parent_ ? parent_->active_in_hierarchy_ : true);
    if (!was && active_in_hierarchy_) engine_->awaken(*this);
}

std::string GameObject::path() const {
    return parent_ ? parent_->path() + "/" + name_ : name_;
}

Vec3 GameObject::position() const {
    return parent_ ? parent_->transform_point(local_position_) : local_position_;
}

Quat GameObject::rotation() const {
    return parent_ ? parent_->rotation() * local_rotation_ : local_rotation_;
}

// Multiplied axis by axis, without regard to rotations between the levels.
Vec3 GameObject::lossy_scale() const {
    return parent_ ? parent_->lossy_scale() * local_scale_ : local_scale_;
}

void GameObject::set_position(const Vec3& world) {
    local_position_ = parent_ ? parent_->inverse_transform_point(world) : world;
}

void GameObject::set_rotation(const Quat& world) {
    local_rotation_ = parent_ ? glm::inverse(parent_->rotation()) * world : world;
}

void GameObject::look_along(const Vec3& direction, const Vec3& up) {
    // Keeps the present rotation; look_rotation would give identity for a zero direction.
    if (is_zero(direction)) return;
    set_rotation(look_rotation(direction, up));
}

// Scale, then rotation, then position: with scale 2, no rotation and position (1,0,0), local
// (1,0,0) becomes (3,0,0).
Vec3 GameObject::transform_point(const Vec3& local) const {
    return position() + rotation() * (lossy_scale() * local);
}

// Undoes transform_point in reverse order. An axis with scale 0 has no inverse and gives 0.
Vec3 GameObject::inverse_transform_point(const Vec3& world) const {
    const Vec3 s = lossy_scale();
    const Vec3 p = glm::inverse(rotation()) * (world - position());
    return {s.x != 0 ? p.x / s.x : 0, s.y != 0 ? p.y / s.y : 0, s.z != 0 ? p.z / s.z : 0};
}

Component* GameObject::get_component(std::string_view type_name) const {
    for (const auto& c : components_)
        if (!c->destroyed() && c->type_name() == type_name) return c.get();
    return nullptr;
}

Component& GameObject::add_component(std::string_view type_name) {
    const TypeInfo* info = engine_->types().find(type_name);
    if (!info) throw std::invalid_argument("unknown component type \"" + std::string(type_name) + "\"");
    auto c = info->create();
    // Bound before attaching, since attach_component may awaken the object at once.
    c->bind_type(*info);
    // Taken before the move; the component keeps its address when its unique_ptr changes hands.
    Component& ref = *c;
    attach_component(std::move(c));
    return ref;
}

Component& GameObject::add_component(std::type_index type) {
    const TypeInfo* info = engine_->types().find(type);
    if (!info) throw std::invalid_argument("component type is not registered");
    return add_component(info->name);
}

// Owner, active flag and list entry are all set before awaken runs. On an inactive object
// awakening waits until it becomes active.
void GameObject::attach_component(std::unique_ptr<Component> c) {
    c->owner_ = this;
    c->set_owner_active(active_in_hierarchy_);
    components_.push_back(std::move(c));
    if (active_in_hierarchy_) engine_->awaken(*this);
}

int GameObject::send_message(std::string_view operation, const Value& argument) {
    return engine_->send_message(*this, operation, argument);
}

}  // namespace lbar

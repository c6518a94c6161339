#pragma once
// Scene objects: name, tag, active flags, parent and children with sibling order,
// transform, and the components attached to them. An object is owned by its parent
// (or by its scene, at the top); everything else refers to it through ObjectRef, a
// weak handle that turns empty when the object is destroyed.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "platform/math.h"
#include "platform/value.h"

namespace lbar {

class Component;
class Engine;
class GameObject;

class ObjectRef {
public:
    ObjectRef() = default;
    ObjectRef(std::nullptr_t) {}
    explicit ObjectRef(const std::shared_ptr<GameObject>& o) : ref_(o), object_(o.get()) {}

    // The object, or null once it is destroyed (or for an empty handle). The pointer
    // is valid until the next destroy.
    GameObject* get() const;
    GameObject* operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }
    friend bool operator==(const ObjectRef& a, const ObjectRef& b) { return a.get() == b.get(); }

private:
    std::weak_ptr<GameObject> ref_;
    // What ref_ points at, read only while ref_ has not expired: a look that does not
    // have to lock the handle.
    GameObject* object_ = nullptr;
};

class GameObject : public std::enable_shared_from_this<GameObject> {
public:
    GameObject(Engine& engine, std::string name, std::uint64_t id);
    ~GameObject();
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;

    Engine& engine() const { return *engine_; }
    std::uint64_t id() const { return id_; }
    ObjectRef ref() { return ObjectRef(shared_from_this()); }

    const std::string& name() const { return name_; }
    void set_name(std::string n) { name_ = std::move(n); }
    const std::string& tag() const { return tag_; }
    void set_tag(std::string t) { tag_ = std::move(t); }
    bool compare_tag(std::string_view t) const { return tag_ == t; }

    bool active_self() const { return active_self_; }
    bool active_in_hierarchy() const { return active_in_hierarchy_; }
    // Activating an object for the first time runs its components' creation hooks.
    void set_active(bool active);
    bool destroyed() const { return destroyed_; }

    // Hierarchy.
    GameObject* parent() const { return parent_; }
    const std::vector<std::shared_ptr<GameObject>>& children() const { return children_; }
    std::size_t child_count() const { return children_.size(); }
    GameObject* child(std::size_t index) const;
    // A direct child by name, inactive ones included; "A/B" descends.
    GameObject* find_child(std::string_view path) const;
    int sibling_index() const;
    void set_sibling_index(int index);
    // Moves this object under new_parent (null: to the top of the active scene). With
    // keep_world the world pose stays as it was.
    void set_parent(GameObject* new_parent, bool keep_world = true);
    // "Root/Child/Name".
    std::string path() const;

    // Transform: local values are stored; world values are derived from the parents.
    const Vec3& local_position() const { return local_position_; }
    const Quat& local_rotation() const { return local_rotation_; }
    const Vec3& local_scale() const { return local_scale_; }
    void set_local_position(const Vec3& p) { local_position_ = p; }
    void set_local_rotation(const Quat& q) { local_rotation_ = q; }
    void set_local_scale(const Vec3& s) { local_scale_ = s; }
    Vec3 local_euler_angles() const { return euler_memo(local_rotation_, local_euler_); }
    void set_local_euler_angles(const Vec3& deg) { local_rotation_ = euler_to_quat(deg); }

    Vec3 position() const;
    Quat rotation() const;
    Vec3 lossy_scale() const;
    Vec3 euler_angles() const { return euler_memo(rotation(), world_euler_); }
    void set_position(const Vec3& world);
    void set_rotation(const Quat& world);
    void set_euler_angles(const Vec3& deg) { set_rotation(euler_to_quat(deg)); }
    Vec3 forward() const { return rotation() * Vec3(0, 0, 1); }
    Vec3 right() const { return rotation() * Vec3(1, 0, 0); }
    Vec3 up() const { return rotation() * Vec3(0, 1, 0); }
    // Turns the object to face along `direction`, keeping `up` up.
    void look_along(const Vec3& direction, const Vec3& up = Vec3(0, 1, 0));
    void look_at(const Vec3& world_point, const Vec3& up = Vec3(0, 1, 0)) {
        look_along(world_point - position(), up);
    }
    Vec3 transform_point(const Vec3& local) const;
    Vec3 inverse_transform_point(const Vec3& world) const;

    // Components.
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    Component* get_component(std::string_view type_name) const;
    // The first component that is a T (defined with Component).
    template <class T>
    T* get_component() const;
    template <class T>
    T* get_component_in_children(bool include_inactive = false) const;
    // Adds a component of a registered type; its creation hook runs now when the
    // object is active in the hierarchy.
    Component& add_component(std::string_view type_name);
    Component& add_component(std::type_index type);
    template <class T>
    T& add_component();

    // Calls `operation` on every component of this object that has it. Returns how
    // many components received it; none is logged as an error, never a crash.
    int send_message(std::string_view operation, const Value& argument = Value());

private:
    friend class Engine;
    // The last rotation read as Euler angles, with its angles: a rotation read again
    // unchanged (a camera's heading, read by everything that faces it) is not
    // converted again. Compared bit for bit, so the angles are the conversion's own.
    struct EulerMemo {
        Quat rotation{1, 0, 0, 0};
        Vec3 degrees{0, 0, 0};
        bool valid = false;
    };
    static Vec3 euler_memo(const Quat& q, EulerMemo& memo);
    void attach_component(std::unique_ptr<Component> c);
    void update_active_in_hierarchy(bool parent_active);
    void mark_destroyed();

    Engine* engine_;
    std::uint64_t id_;
    std::string name_;
    std::string tag_ = "Untagged";
    bool active_self_ = true;
    bool active_in_hierarchy_ = false;
    bool destroyed_ = false;
    bool live_ = false;  // placed in a scene (creation hooks may run)
    GameObject* parent_ = nullptr;
    std::vector<std::shared_ptr<GameObject>> children_;
    Vec3 local_position_{0, 0, 0};
    Quat local_rotation_{1, 0, 0, 0};
    Vec3 local_scale_{1, 1, 1};
    std::vector<std::unique_ptr<Component>> components_;
    mutable EulerMemo local_euler_;
    mutable EulerMemo world_euler_;
};

template <class T>
T* GameObject::get_component_in_children(bool include_inactive) const {
    if (!include_inactive && !active_in_hierarchy_) return nullptr;
    if (auto* t = get_component<T>()) return t;
    for (const auto& ch : children_)
        if (auto* t = ch->get_component_in_children<T>(include_inactive)) return t;
    return nullptr;
}

// Shows or hides the referenced object. An empty reference (an optional object not
// configured, or one already destroyed) does nothing.
inline void set_active(const ObjectRef& ref, bool active) {
    if (GameObject* o = ref.get()) o->set_active(active);
}

}  // namespace lbar

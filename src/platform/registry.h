#pragma once
// The registry of component types: how content creates components by type name,
// sets their fields, and how messages, buttons and probes reach their operations and
// fields by name. Each subsystem registers its types in one explicit list:
//
//   types.add<LBARObjectNew>("LBARObjectNew")
//       .field("uid", &LBARObjectNew::uid)
//       .op("ResetValues", &LBARObjectNew::ResetValues);
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/component.h"
#include "platform/culture.h"
#include "platform/frame_list.h"
#include "platform/value.h"
#include "platform/value_codec.h"

namespace lbar {

// What a field setter may need from the place the value comes from: the content
// being loaded resolves object paths through it.
struct FieldContext {
    std::function<GameObject*(std::string_view path)> find_object;
};

// Field conversion with context; object references are written as paths in content
// and read back as the object's name (or null).
template <class M>
struct FieldCodec {
    static Value write(const M& m) { return ValueCodec<M>::write(m); }
    static void read(const Value& v, M& m, const FieldContext&) { ValueCodec<M>::read(v, m); }
};

template <>
struct FieldCodec<ObjectRef> {
    static Value write(const ObjectRef& r);
    static void read(const Value& v, ObjectRef& r, const FieldContext& ctx);
};

template <>
struct FieldCodec<std::vector<ObjectRef>> {
    static Value write(const std::vector<ObjectRef>& rs);
    static void read(const Value& v, std::vector<ObjectRef>& rs, const FieldContext& ctx);
};

struct FieldInfo {
    std::string name;
    std::function<Value(const Component&)> get;
    std::function<void(Component&, const Value&, const FieldContext&)> set;
};

// How a host's or a script's argument is converted for an operation. Number is a
// float's: numbers beyond a float's range become infinities, as a float parse gives
// them. Integer is an int's: a fraction is cut off, and a number an int cannot hold
// (NaN and infinities too) is refused.
enum class ArgKind { None, Text, Number, Integer, Flag };

struct OperationInfo {
    std::string name;
    ArgKind arg = ArgKind::None;
    std::function<void(Component&, const Value&)> call;
};

struct TypeInfo {
    std::string name;
    std::type_index type = typeid(void);
    std::function<std::unique_ptr<Component>()> create;
    // The per-frame hooks (FrameHook bits) the type overrides.
    unsigned frame_hooks = kAllFrameHooks;
    // The type's own loops over a stretch of its components, by frame_hook_index;
    // none: the frame calls the hook through the virtual call.
    std::array<FrameStretchRun, kFrameHookCount> frame_runs{};
    // &component_type_key<T>.
    const void* key = nullptr;
    std::vector<FieldInfo> fields;
    std::vector<OperationInfo> operations;

    const FieldInfo* find_field(std::string_view n) const;
    const OperationInfo* find_operation(std::string_view n) const;
};

enum class CallResult { Done, NoSuchOperation, BadArgument };

// An argument read as a flag: true or false, a number (true unless 0), or the texts
// "true", "True", "1", "false", "False", "0"; none for anything else.
std::optional<bool> flag_argument(const Value& arg);

// Converts the argument to what the operation takes (a text to a number by the
// culture, a text "true"/"false"/"1"/"0" to a flag) and calls it. Exceptions thrown
// by the operation propagate to the caller.
CallResult call_operation(Component& c, const OperationInfo& op, const Value& arg,
                          const Culture& culture);

template <class T>
class TypeBuilder {
public:
    explicit TypeBuilder(TypeInfo& info) : info_(&info) {}

    // Members of a base class of T are taken too.
    template <class M, class C>
    TypeBuilder& field(std::string name, M C::*member) {
        static_assert(std::is_base_of_v<C, T>);
        info_->fields.push_back(FieldInfo{
            std::move(name),
            [member](const Component& c) {
                return FieldCodec<M>::write(static_cast<const T&>(c).*member);
            },
            [member](Component& c, const Value& v, const FieldContext& ctx) {
                FieldCodec<M>::read(v, static_cast<T&>(c).*member, ctx);
            }});
        return *this;
    }

    // A read-only computed field, shown to probes.
    template <class F>
    TypeBuilder& computed(std::string name, F getter) {
        info_->fields.push_back(FieldInfo{
            std::move(name), [getter](const Component& c) { return getter(static_cast<const T&>(c)); },
            [](Component&, const Value&, const FieldContext&) {}});
        return *this;
    }

    // A field read and written through member functions (a write has effects).
    template <class M, class C>
    TypeBuilder& property(std::string name, M (C::*getter)() const, void (C::*setter)(M)) {
        info_->fields.push_back(FieldInfo{
            std::move(name),
            [getter](const Component& c) { return FieldCodec<M>::write((static_cast<const T&>(c).*getter)()); },
            [setter](Component& c, const Value& v, const FieldContext& ctx) {
                M m{};
                FieldCodec<M>::read(v, m, ctx);
                (static_cast<T&>(c).*setter)(m);
            }});
        return *this;
    }

    template <class C>
    TypeBuilder& op(std::string name, void (C::*fn)()) {
        return add_op(std::move(name), ArgKind::None,
                      [fn](Component& c, const Value&) { (static_cast<T&>(c).*fn)(); });
    }
    template <class C>
    TypeBuilder& op(std::string name, void (C::*fn)(const std::string&)) {
        return add_op(std::move(name), ArgKind::Text, [fn](Component& c, const Value& v) {
            (static_cast<T&>(c).*fn)(v.is_string() ? v.as_string() : std::string());
        });
    }
    template <class C>
    TypeBuilder& op(std::string name, void (C::*fn)(std::string)) {
        return add_op(std::move(name), ArgKind::Text, [fn](Component& c, const Value& v) {
            (static_cast<T&>(c).*fn)(v.is_string() ? v.as_string() : std::string());
        });
    }
    template <class C>
    TypeBuilder& op(std::string name, void (C::*fn)(float)) {
        return add_op(std::move(name), ArgKind::Number, [fn](Component& c, const Value& v) {
            (static_cast<T&>(c).*fn)(static_cast<float>(v.as_double()));
        });
    }
    template <class C>
    TypeBuilder& op(std::string name, void (C::*fn)(int)) {
        return add_op(std::move(name), ArgKind::Integer, [fn](Component& c, const Value& v) {
            (static_cast<T&>(c).*fn)(static_cast<int>(v.as_double()));
        });
    }
    template <class C>
    TypeBuilder& op(std::string name, void (C::*fn)(bool)) {
        return add_op(std::move(name), ArgKind::Flag, [fn](Component& c, const Value& v) {
            (static_cast<T&>(c).*fn)(v.as_bool());
        });
    }
    // An operation that starts a routine on the component.
    template <class C>
    TypeBuilder& routine(std::string name, Routine (C::*fn)()) {
        return add_op(std::move(name), ArgKind::None, [fn](Component& c, const Value&) {
            c.start_routine((static_cast<T&>(c).*fn)());
        });
    }

private:
    TypeBuilder& add_op(std::string name, ArgKind kind,
                        std::function<void(Component&, const Value&)> call) {
        info_->operations.push_back(OperationInfo{std::move(name), kind, std::move(call)});
        return *this;
    }
    TypeInfo* info_;
};

class TypeRegistry {
public:
    template <class T>
    TypeBuilder<T> add(std::string name) {
        static_assert(std::is_base_of_v<Component, T>);
        auto info = std::make_unique<TypeInfo>();
        info->name = std::move(name);
        info->type = typeid(T);
        info->create = [] { return std::unique_ptr<Component>(std::make_unique<T>()); };
        info->frame_hooks = frame_hooks_of<T>();
        if constexpr ((frame_hooks_of<T>() & kUpdateHook) != 0)
            info->frame_runs[frame_hook_index(kUpdateHook)] = &run_frame_stretch<T, kUpdateHook>;
        if constexpr ((frame_hooks_of<T>() & kLateUpdateHook) != 0)
            info->frame_runs[frame_hook_index(kLateUpdateHook)] = &run_frame_stretch<T, kLateUpdateHook>;
        if constexpr ((frame_hooks_of<T>() & kFixedUpdateHook) != 0)
            info->frame_runs[frame_hook_index(kFixedUpdateHook)] = &run_frame_stretch<T, kFixedUpdateHook>;
        info->key = &component_type_key<T>;
        TypeInfo& ref = *info;
        insert(std::move(info));
        return TypeBuilder<T>(ref);
    }

    const TypeInfo* find(std::string_view name) const;
    const TypeInfo* find(std::type_index type) const;
    std::vector<std::string> names() const;

private:
    void insert(std::unique_ptr<TypeInfo> info);
    std::vector<std::unique_ptr<TypeInfo>> types_;
    struct NameHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view n) const { return std::hash<std::string_view>{}(n); }
    };
    std::unordered_map<std::string, const TypeInfo*, NameHash, std::equal_to<>> by_name_;
    std::unordered_map<std::type_index, const TypeInfo*> by_type_;
};

}  // namespace lbar

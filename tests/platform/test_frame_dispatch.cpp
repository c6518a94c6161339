// The frame calls a component's per-frame hooks only when its type overrides them,
// in creation order across types, with the skip rules of every hook; look-ups by
// type find exact types and derived ones alike.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>

#include "platform/engine.h"
#include "platform/registry.h"
#include "support/engine_fixture.h"

namespace lbar {
namespace {

std::vector<std::string>* g_trace = nullptr;

void note(const std::string& s) {
    if (g_trace) g_trace->push_back(s);
}

class Labelled : public Component {
public:
    std::string label;
};

class UpdateOnly : public Labelled {
public:
    void update() override { note(label + ".update"); }
};

class LateOnly : public Labelled {
public:
    void late_update() override { note(label + ".late"); }
};

// Inherits its base's override: still called.
class UpdateHeir : public UpdateOnly {};

class AllHooks : public Labelled {
public:
    void update() override { note(label + ".update"); }
    void late_update() override { note(label + ".late"); }
    void fixed_update() override { note(label + ".fixed"); }
};

class Quiet : public Labelled {};

// An overload hides the hook's name; it is called to be safe.
class Overloaded : public Labelled {
public:
    void update() override { note(label + ".update"); }
    void update(int) {}
};

class Privately : public Labelled {
private:
    void update() override { note(label + ".update"); }
};

// What its update does to other components, as a test sets it.
class Actor : public Labelled {
public:
    std::function<void(Actor&)> act;
    void update() override {
        note(label + ".update");
        if (act) act(*this);
    }
};

class Sealed final : public Labelled {};

static_assert(frame_hooks_of<Quiet>() == 0);
static_assert(frame_hooks_of<UpdateOnly>() == kUpdateHook);
static_assert(frame_hooks_of<LateOnly>() == kLateUpdateHook);
static_assert(frame_hooks_of<UpdateHeir>() == kUpdateHook);
static_assert(frame_hooks_of<AllHooks>() == kAllFrameHooks);
static_assert((frame_hooks_of<Overloaded>() & kUpdateHook) != 0);
static_assert((frame_hooks_of<Privately>() & kUpdateHook) != 0);

class FrameDispatch : public ::testing::Test {
protected:
    void SetUp() override {
        g_trace = &trace;
        auto& t = f.engine->types();
        t.add<UpdateOnly>("UpdateOnly");
        t.add<LateOnly>("LateOnly");
        t.add<UpdateHeir>("UpdateHeir");
        t.add<AllHooks>("AllHooks");
        t.add<Quiet>("Quiet");
        t.add<Overloaded>("Overloaded");
        t.add<Privately>("Privately");
        t.add<Actor>("Actor");
        t.add<Sealed>("Sealed");
    }
    void TearDown() override { g_trace = nullptr; }

    template <class T>
    T& make(const std::string& label, GameObject* parent = nullptr) {
        auto& c = f.engine->create_object(label, parent).add_component<T>();
        c.label = label;
        return c;
    }

    testing::EngineFixture f;
    std::vector<std::string> trace;
};

TEST_F(FrameDispatch, EachHookReachesTheTypesThatOverrideItInCreationOrder) {
    make<LateOnly>("l1");
    make<UpdateOnly>("u1");
    make<Quiet>("q");
    make<AllHooks>("a");
    make<UpdateHeir>("h");
    make<Overloaded>("o");
    make<Privately>("p");
    make<LateOnly>("l2");
    f.frames(1);
    EXPECT_EQ(trace, (std::vector<std::string>{"u1.update", "a.update", "h.update", "o.update", "p.update",
                                                "l1.late", "a.late", "l2.late"}));
    trace.clear();
    f.frames(2);  // the second frame brings a fixed step
    EXPECT_EQ(std::count(trace.begin(), trace.end(), "a.fixed"), 1);
}

TEST_F(FrameDispatch, DisabledInactiveAndUnstartedComponentsAreSkipped) {
    auto& off = make<AllHooks>("off");
    auto& hidden = make<UpdateOnly>("hidden");
    auto& child = make<LateOnly>("child", &hidden.game_object());
    make<UpdateOnly>("on");
    off.set_enabled(false);
    hidden.game_object().set_active(false);
    f.frames(1);
    EXPECT_EQ(trace, (std::vector<std::string>{"on.update"}));
    trace.clear();
    // Enabled and shown again, they start and then take their hooks, still in
    // creation order.
    off.set_enabled(true);
    hidden.game_object().set_active(true);
    f.frames(1);
    EXPECT_EQ(trace, (std::vector<std::string>{"off.update", "hidden.update", "on.update", "off.late",
                                                "child.late"}));
    EXPECT_TRUE(child.started());
}

TEST_F(FrameDispatch, ComponentsMadeOrDestroyedDuringAHookKeepTheFrameRules) {
    auto& maker = make<Actor>("maker");
    auto& victim = make<UpdateOnly>("victim");
    make<LateOnly>("late");
    bool made = false;
    maker.act = [&](Actor&) {
        if (made) return;
        made = true;
        make<UpdateOnly>("new");                            // starts next frame
        f.engine->destroy_immediate(victim.game_object());  // no hook after this
    };
    f.frames(1);
    EXPECT_EQ(trace, (std::vector<std::string>{"maker.update", "late.late"}));
    trace.clear();
    f.frames(1);
    EXPECT_EQ(trace, (std::vector<std::string>{"maker.update", "new.update", "late.late"}));
    // Destroyed at the end of the frame: its object is gone before the next one.
    trace.clear();
    ObjectRef made_ref = f.engine->find("new")->ref();
    maker.act = [&](Actor&) {
        if (GameObject* o = made_ref.get()) f.engine->destroy(*o);
    };
    f.frames(1);
    EXPECT_EQ(trace, (std::vector<std::string>{"maker.update", "new.update", "late.late"}));
    trace.clear();
    f.frames(1);
    EXPECT_EQ(trace, (std::vector<std::string>{"maker.update", "late.late"}));
    EXPECT_FALSE(made_ref);
}

TEST_F(FrameDispatch, LookUpByTypeFindsExactAndDerivedTypesInComponentOrder) {
    GameObject& o = f.engine->create_object("o");
    auto& heir = o.add_component<UpdateHeir>();
    auto& base = o.add_component<UpdateOnly>();
    auto& sealed = o.add_component<Sealed>();
    // The first component that is one, whether made as it or as a derived type.
    EXPECT_EQ(o.get_component<UpdateOnly>(), &heir);
    EXPECT_EQ(o.get_component<UpdateHeir>(), &heir);
    EXPECT_EQ(o.get_component<Labelled>(), &heir);
    EXPECT_EQ(o.get_component<Component>(), &heir);
    EXPECT_EQ(o.get_component<Sealed>(), &sealed);
    EXPECT_EQ(o.get_component<LateOnly>(), nullptr);
    GameObject& p = f.engine->create_object("p");
    p.add_component<Sealed>();
    auto& second = p.add_component<UpdateOnly>();
    EXPECT_EQ(p.get_component<UpdateOnly>(), &second);
    EXPECT_EQ(p.get_component<UpdateHeir>(), nullptr);
    (void)base;
}

TEST_F(FrameDispatch, SearchesSkipInactiveBranchesAndTakeTheFirstInSceneOrder) {
    GameObject& a = f.engine->create_object("A");
    GameObject& b = f.engine->create_object("B", &a);
    GameObject& hidden = f.engine->create_object("C", &b);  // active itself, under an inactive parent
    GameObject& shown = f.engine->create_object("C");
    for (GameObject* o : {&hidden, &shown}) {
        o->set_tag("T");
        o->add_component<UpdateOnly>();
    }
    b.set_active(false);
    EXPECT_EQ(f.engine->find("C"), &shown);
    EXPECT_EQ(f.engine->find_any("C"), &shown);  // a top object of the name comes first
    EXPECT_EQ(f.engine->find("A/B/C"), nullptr);
    EXPECT_EQ(f.engine->find_any("A/B/C"), &hidden);
    EXPECT_EQ(f.engine->find_with_tag("T"), &shown);
    EXPECT_EQ(f.engine->find_all_with_tag("T"), (std::vector<GameObject*>{&shown}));
    EXPECT_EQ(f.engine->find_object_of_type<UpdateOnly>(), shown.get_component<UpdateOnly>());
    EXPECT_EQ(f.engine->find_object_of_type<UpdateOnly>(true), hidden.get_component<UpdateOnly>());
    EXPECT_EQ(f.engine->find_component("UpdateOnly"), shown.get_component<UpdateOnly>());
    EXPECT_EQ(f.engine->find_component("UpdateOnly", true), hidden.get_component<UpdateOnly>());
    EXPECT_EQ(f.engine->find_by_path("#UpdateOnly", false).object, &shown);
    std::vector<std::string> seen;
    f.engine->visit_objects([&](GameObject& o) { seen.push_back(o.name()); });
    EXPECT_EQ(seen, (std::vector<std::string>{"A", "B", "C", "C"}));
    b.set_active(true);
    EXPECT_EQ(f.engine->find("C"), &hidden);
    EXPECT_EQ(f.engine->find_all_with_tag("T"), (std::vector<GameObject*>{&hidden, &shown}));
}

// Euler angles read again from an unchanged rotation come from a memo; every change of
// the rotation, the object's own or a parent's, is seen.
TEST_F(FrameDispatch, EulerAnglesFollowEveryChangeOfTheRotation) {
    GameObject& parent = f.engine->create_object("P");
    GameObject& child = f.engine->create_object("C", &parent);
    const auto expect_angles = [](const Vec3& got, const Vec3& want) {
        EXPECT_NEAR(got.x, want.x, 1e-3f);
        EXPECT_NEAR(got.y, want.y, 1e-3f);
        EXPECT_NEAR(got.z, want.z, 1e-3f);
    };
    child.set_local_euler_angles({0, 30, 0});
    expect_angles(child.local_euler_angles(), {0, 30, 0});
    expect_angles(child.euler_angles(), {0, 30, 0});
    parent.set_local_euler_angles({0, 40, 0});
    expect_angles(child.local_euler_angles(), {0, 30, 0});
    expect_angles(child.euler_angles(), {0, 70, 0});
    child.set_local_rotation(euler_to_quat({10, 0, 0}));
    expect_angles(child.local_euler_angles(), {10, 0, 0});
    child.set_euler_angles({0, 0, 20});
    expect_angles(child.euler_angles(), {0, 0, 20});
    child.set_parent(nullptr);
    expect_angles(child.euler_angles(), {0, 0, 20});
    expect_angles(child.local_euler_angles(), {0, 0, 20});
    // A copy reads its own rotation.
    GameObject& copy = f.engine->instantiate(child);
    copy.set_local_euler_angles({0, 5, 0});
    expect_angles(copy.euler_angles(), {0, 5, 0});
    expect_angles(child.euler_angles(), {0, 0, 20});
    // The same bits as a fresh conversion.
    const Vec3 fresh = quat_to_euler(child.rotation());
    const Vec3 memo = child.euler_angles();
    EXPECT_EQ(std::memcmp(&fresh, &memo, sizeof(Vec3)), 0);
}

// A component answers whether it is active from a copy of its object's state, kept as
// the object, its parents, its place and its life change.
TEST_F(FrameDispatch, ActiveAndEnabledFollowsTheObjectAndItsParents) {
    GameObject& top = f.engine->create_object("Top");
    GameObject& mid = f.engine->create_object("Mid", &top);
    auto& c = make<UpdateOnly>("c", &mid);
    EXPECT_TRUE(c.is_active_and_enabled());
    top.set_active(false);
    EXPECT_FALSE(c.is_active_and_enabled());
    auto& added = c.game_object().add_component<LateOnly>();  // added while hidden
    EXPECT_FALSE(added.is_active_and_enabled());
    GameObject& elsewhere = f.engine->create_object("Elsewhere");
    mid.set_parent(&elsewhere);
    EXPECT_TRUE(c.is_active_and_enabled());
    EXPECT_TRUE(added.is_active_and_enabled());
    mid.set_parent(&top);
    EXPECT_FALSE(c.is_active_and_enabled());
    top.set_active(true);
    EXPECT_TRUE(c.is_active_and_enabled());
    GameObject& copy = f.engine->instantiate(top);
    auto* copied = copy.find_child("Mid/c")->get_component<UpdateOnly>();
    ASSERT_NE(copied, nullptr);
    EXPECT_TRUE(copied->is_active_and_enabled());
    c.set_enabled(false);
    EXPECT_FALSE(c.is_active_and_enabled());
    c.set_enabled(true);
    f.engine->destroy_immediate(top);
    EXPECT_FALSE(c.is_active_and_enabled());
    EXPECT_TRUE(copied->is_active_and_enabled());
}

}  // namespace
}  // namespace lbar

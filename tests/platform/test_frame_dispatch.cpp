// The frame calls a component's per-frame hooks only when its type overrides them,
// in creation order across types, with the skip rules of every hook; look-ups by
// type find exact types and derived ones alike.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <stdexcept>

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

// Fails in the hook named by `fails` (none: ""), after noting the call.
class Faulty : public Labelled {
public:
    std::string fails;
    void update() override { hook("update"); }
    void late_update() override { hook("late_update"); }
    void fixed_update() override { hook("fixed_update"); }

private:
    void hook(const std::string& name) {
        note(label + "." + name);
        if (fails == name) throw std::runtime_error(label + " broke");
    }
};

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
        t.add<Faulty>("Faulty");
    }
    void TearDown() override { g_trace = nullptr; }

    template <class T>
    T& make(const std::string& label, GameObject* parent = nullptr) {
        auto& c = f.engine->create_object(label, parent).add_component<T>();
        c.label = label;
        return c;
    }

    // A component of the type a layout letter names, labelled with its letter and its
    // place: u, a, h, o, p, x, f as UpdateOnly, AllHooks, UpdateHeir, Overloaded,
    // Privately, Actor, Faulty.
    Labelled& make_letter(char letter, std::size_t place) {
        const std::string label = std::string(1, letter) + std::to_string(place);
        switch (letter) {
            case 'u': return make<UpdateOnly>(label);
            case 'a': return make<AllHooks>(label);
            case 'h': return make<UpdateHeir>(label);
            case 'o': return make<Overloaded>(label);
            case 'p': return make<Privately>(label);
            case 'x': return make<Actor>(label);
            case 'f': return make<Faulty>(label);
        }
        throw std::invalid_argument("no type for the letter " + std::string(1, letter));
    }
    std::vector<Labelled*> make_layout(const std::string& layout) {
        std::vector<Labelled*> made;
        for (std::size_t i = 0; i < layout.size(); ++i) made.push_back(&make_letter(layout[i], i));
        return made;
    }
    // Destroys every object and steps a frame, so that the lists drop them: a new case
    // of a table starts from an empty list.
    void clear() {
        for (const auto& root : std::vector<std::shared_ptr<GameObject>>(f.engine->roots()))
            f.engine->destroy_immediate(*root);
        f.frames(1);
        trace.clear();
    }
    // The trace less fixed updates, which come by the fixed step, not by the frame.
    std::vector<std::string> frame_calls() const {
        std::vector<std::string> calls;
        for (const auto& t : trace)
            if (!t.ends_with(".fixed")) calls.push_back(t);
        return calls;
    }
    // What one frame calls, given the components alive in creation order: each one's
    // update, then the late_update of the AllHooks ones.
    static std::vector<std::string> frame_of(const std::vector<Labelled*>& alive) {
        std::vector<std::string> calls;
        for (const Labelled* c : alive) calls.push_back(c->label + ".update");
        for (const Labelled* c : alive)
            if (c->label[0] == 'a') calls.push_back(c->label + ".late");
        return calls;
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

// Runs of one type and lone components between them, as components come and go:
// creation order holds through every change of the list.
TEST_F(FrameDispatch, RunsOfOneTypeAndLoneOnesKeepCreationOrderAsComponentsComeAndGo) {
    const struct {
        std::string layout;
        std::vector<std::size_t> destroyed;
        std::string added;  // made after the destroys, in this order
    } cases[] = {
        {"uuu", {1}, "u"},
        {"uau", {1}, "uu"},      // the two lone ones become a run
        {"uuauu", {2}, "a"},     // two runs become one
        {"uaohp", {0, 4}, "o"},  // all lone, then a run at the end
        {"aauaa", {0, 1}, "au"},
        {"puuup", {2}, "pp"},
        {"u", {0}, "uaa"},
        {"hhuhh", {}, "h"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.layout);
        clear();
        trace.clear();
        std::vector<Labelled*> alive = make_layout(c.layout);
        f.frames(1);
        EXPECT_EQ(frame_calls(), frame_of(alive));

        std::vector<Labelled*> doomed;
        for (std::size_t i : c.destroyed) doomed.push_back(alive[i]);
        for (Labelled* d : doomed) {
            f.engine->destroy_immediate(d->game_object());
            std::erase(alive, d);
        }
        for (std::size_t i = 0; i < c.added.size(); ++i)
            alive.push_back(&make_letter(c.added[i], c.layout.size() + i));
        // The frame after the destroys, and the one after the list has dropped them.
        for (int frame = 0; frame < 2; ++frame) {
            trace.clear();
            f.frames(1);
            EXPECT_EQ(frame_calls(), frame_of(alive)) << "frame " << frame;
        }
    }
}

// A component made by a hook waits for the next frame, whichever type it shares with
// the newest ones, and every other component is called once.
TEST_F(FrameDispatch, AComponentMadeByAHookWaitsForTheNextFrameWhateverItsType) {
    const struct {
        std::string layout;
        std::size_t maker;  // an Actor ('x') in the layout
        char made;
    } cases[] = {
        {"xu", 0, 'u'},    // the newest is a lone one of the type
        {"uxu", 1, 'u'},
        {"xuu", 0, 'u'},   // the newest are a run of the type
        {"xx", 1, 'x'},    // made by the newest itself
        {"uxuu", 1, 'a'},  // a type the list lacks
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.layout);
        clear();
        std::vector<Labelled*> alive = make_layout(c.layout);
        Labelled* made = nullptr;
        static_cast<Actor&>(*alive[c.maker]).act = [&](Actor&) {
            if (!made) made = &make_letter(c.made, c.layout.size());
        };
        trace.clear();
        f.frames(1);
        EXPECT_EQ(frame_calls(), frame_of(alive));
        ASSERT_NE(made, nullptr);
        alive.push_back(made);
        trace.clear();
        f.frames(1);
        EXPECT_EQ(frame_calls(), frame_of(alive));
    }
}

// A hook that disables, hides, destroys or brings back components later in its own
// run of one type changes whether they are called in this very frame.
TEST_F(FrameDispatch, AHookChangesWhoIsCalledLaterInTheSameFrame) {
    std::vector<Labelled*> xs = make_layout("xxxxx");
    auto& first = static_cast<Actor&>(*xs[0]);
    first.act = [&](Actor&) {
        xs[1]->set_enabled(false);
        xs[2]->game_object().set_active(false);
        f.engine->destroy_immediate(xs[3]->game_object());
    };
    f.frames(1);
    EXPECT_EQ(trace, (std::vector<std::string>{"x0.update", "x4.update"}));
    first.act = [&](Actor&) {
        xs[1]->set_enabled(true);
        xs[2]->game_object().set_active(true);
    };
    trace.clear();
    f.frames(1);
    EXPECT_EQ(trace, (std::vector<std::string>{"x0.update", "x1.update", "x2.update", "x4.update"}));
}

// A hook that throws, in a run of its type or alone, is logged once as Type.hook while
// it fails the same way; every other component still takes its calls, in order.
TEST_F(FrameDispatch, AFailingHookIsLoggedOnceAndTheOthersStillRun) {
    const struct {
        std::string layout;
        std::size_t faulty;
        std::string hook;
    } cases[] = {
        {"fff", 1, "update"},      // inside a run
        {"fff", 0, "update"},      // first of a run
        {"fff", 2, "update"},      // last of a run
        {"ufu", 1, "update"},      // alone between others
        {"ffuff", 3, "late_update"},
        {"fuf", 0, "fixed_update"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.layout + " " + std::to_string(c.faulty) + " " + c.hook);
        clear();
        f.lines.clear();
        trace.clear();
        std::vector<Labelled*> made = make_layout(c.layout);
        auto& faulty = static_cast<Faulty&>(*made[c.faulty]);
        faulty.fails = c.hook;
        f.frames(4);
        // Every frame's updates and late updates, and every fixed step's fixed updates.
        const auto calls = [&](const Labelled& m, const std::string& hook) {
            return std::count(trace.begin(), trace.end(), m.label + "." + hook);
        };
        const auto fixed_steps = calls(faulty, "fixed_update");
        EXPECT_GE(fixed_steps, 2);
        for (const Labelled* m : made) {
            const bool faulty_type = m->label[0] == 'f';
            EXPECT_EQ(calls(*m, "update"), 4) << m->label;
            EXPECT_EQ(calls(*m, "late_update"), faulty_type ? 4 : 0) << m->label;
            EXPECT_EQ(calls(*m, "fixed_update"), faulty_type ? fixed_steps : 0) << m->label;
        }
        const std::string line = "Faulty." + c.hook + ": " + faulty.label + " broke";
        EXPECT_EQ(f.errors(), (std::vector<std::string>{line}));
        // Through once, then failing again: news again.
        faulty.fails.clear();
        f.frames(2);
        faulty.fails = c.hook;
        f.frames(2);
        EXPECT_EQ(f.errors(), (std::vector<std::string>{line, line}));
    }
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

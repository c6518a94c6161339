// The physics components as content sets them and probes read them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/physics/colliders.h"
#include "platform/physics/physics_types.h"
#include "platform/physics/rigidbody.h"
#include "support/engine_fixture.h"

namespace lbar {
namespace {

// Every field under "Set" differs from its default, so a field that loading passed over would show
// as a wrong value. "Defaults" names the same three types with no fields at all.
const char* kScene = R"({"objects": [
  {"name": "Defaults", "components": [{"type": "BoxCollider"}, {"type": "SphereCollider"}, {"type": "Rigidbody"}]},
  {"name": "Set", "components": [
    {"type": "BoxCollider", "fields": {"center": [1, 2, 3], "size": [4, 5, 6], "isTrigger": true}},
    {"type": "SphereCollider", "fields": {"center": [0, 1, 0], "radius": 2.5, "isTrigger": true}},
    {"type": "Rigidbody", "fields": {"mass": 3, "drag": 0.5, "useGravity": false, "isKinematic": true,
                                     "velocity": [1, 0, 0], "angularVelocity": [0, 2, 0]}}]}
]})";

// The order of set-up matters: the scene file is written first, then the engine is made on that
// folder, then the types are registered, and last the scene that uses them is activated. The
// folder is declared before the engine fixture, so it is destroyed after it.
class PhysicsTypesTest : public ::testing::Test {
protected:
    PhysicsTypesTest() {
        std::filesystem::create_directories(content.path() / "scenes");
        std::ofstream(content.path() / "scenes" / "Physics.json") << kScene;
        // Held by pointer because it can be built only once the scene file is in place, in the
        // constructor's body.
        fixture = std::make_unique<testing::EngineFixture>(content.path());
        // Must come before the scene is activated, since the scene names these types. They are
        // added only if the registry lacks them.
        if (!types().find("Rigidbody")) register_physics_types(types());
        fixture->engine->activate_scene_now("Physics");
    }
    TypeRegistry& types() { return fixture->engine->types(); }
    // Reads by field name through the type's registered fields and not through the C++ member. An
    // unknown name fails the expectation and gives an empty Value, so the test goes on to the
    // other fields without dereferencing null.
    Value read(const Component& c, const char* field) {
        const FieldInfo* f = c.type().find_field(field);
        EXPECT_NE(f, nullptr) << field;
        return f ? f->get(c) : Value();
    }

    testing::TempDir content;
    std::unique_ptr<testing::EngineFixture> fixture;
};

TEST_F(PhysicsTypesTest, DefaultsReadBackThroughTheRegistry) {
    // Looked at first, so that a fault in loading is reported as such and not only as odd values
    // further down.
    EXPECT_TRUE(fixture->errors().empty());
    const GameObject* o = fixture->engine->find("Defaults");
    ASSERT_NE(o, nullptr);
    const auto* box_ptr = o->get_component<BoxCollider>();
    // Asserted before the reference is made, as a missing component would otherwise be
    // dereferenced.
    ASSERT_NE(box_ptr, nullptr);
    const auto& box = *box_ptr;
    const auto* sphere_ptr = o->get_component<SphereCollider>();
    ASSERT_NE(sphere_ptr, nullptr);
    const auto& sphere = *sphere_ptr;
    const auto* body_ptr = o->get_component<Rigidbody>();
    ASSERT_NE(body_ptr, nullptr);
    const auto& body = *body_ptr;
    // A vector reads back as an array of its three floats, x first.
    const Value zero(Value::Array{0.0f, 0.0f, 0.0f});
    EXPECT_EQ(read(box, "center"), zero);
    EXPECT_EQ(read(box, "size"), Value(Value::Array{1.0f, 1.0f, 1.0f}));
    EXPECT_EQ(read(box, "isTrigger"), Value(false));
    EXPECT_EQ(read(sphere, "center"), zero);
    EXPECT_EQ(read(sphere, "radius"), Value(0.5f));
    EXPECT_EQ(read(sphere, "isTrigger"), Value(false));
    EXPECT_EQ(read(body, "mass"), Value(1.0f));
    EXPECT_EQ(read(body, "drag"), Value(0.0f));
    EXPECT_EQ(read(body, "useGravity"), Value(true));
    EXPECT_EQ(read(body, "isKinematic"), Value(false));
    EXPECT_EQ(read(body, "velocity"), zero);
    EXPECT_EQ(read(body, "angularVelocity"), zero);
}

TEST_F(PhysicsTypesTest, ContentSetsEveryField) {
    EXPECT_TRUE(fixture->errors().empty());
    const GameObject* o = fixture->engine->find("Set");
    ASSERT_NE(o, nullptr);
    const auto* box_ptr = o->get_component<BoxCollider>();
    ASSERT_NE(box_ptr, nullptr);
    const auto& box = *box_ptr;
    // The members are read directly here, so this test covers the way from content to component,
    // while the one above covers the way back out through the registry.
    EXPECT_EQ(box.center, Vec3(1, 2, 3));
    EXPECT_EQ(box.size, Vec3(4, 5, 6));
    EXPECT_TRUE(box.isTrigger);
    const auto* sphere_ptr = o->get_component<SphereCollider>();
    ASSERT_NE(sphere_ptr, nullptr);
    const auto& sphere = *sphere_ptr;
    EXPECT_EQ(sphere.center, Vec3(0, 1, 0));
    EXPECT_FLOAT_EQ(sphere.radius, 2.5f);
    EXPECT_TRUE(sphere.isTrigger);
    const auto* body_ptr = o->get_component<Rigidbody>();
    ASSERT_NE(body_ptr, nullptr);
    const auto& body = *body_ptr;
    EXPECT_FLOAT_EQ(body.mass, 3);
    EXPECT_FLOAT_EQ(body.drag, 0.5f);
    EXPECT_FALSE(body.useGravity);
    EXPECT_TRUE(body.isKinematic);
    EXPECT_EQ(body.velocity, Vec3(1, 0, 0));
    EXPECT_EQ(body.angularVelocity, Vec3(0, 2, 0));
}

}  // namespace
}  // namespace lbar

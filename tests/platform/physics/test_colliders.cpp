// Ray casts against boxes and spheres placed by their objects' transforms, and which
// colliders the scene queries see.
#include <gtest/gtest.h>

#include <optional>

#include "platform/physics/colliders.h"
#include "platform/physics/physics_types.h"
#include "support/engine_fixture.h"

namespace lbar {
namespace {

// Compares each component within 1e-4, as rotations and square roots leave small rounding errors.
// A miss does not end the test, so all three components are reported.
void expect_near(const Vec3& got, const Vec3& want, const char* what) {
    EXPECT_NEAR(got.x, want.x, 1e-4f) << what;
    EXPECT_NEAR(got.y, want.y, 1e-4f) << what;
    EXPECT_NEAR(got.z, want.z, 1e-4f) << what;
}

class CollidersTest : public ::testing::Test {
protected:
    CollidersTest() {
        // Registers the types only when the engine does not know them yet, so the fixture works
        // whether or not they came with the engine.
        if (!engine().types().find("BoxCollider")) register_physics_types(engine().types());
    }
    Engine& engine() { return *fixture.engine; }

    // The object is made without a parent, so the local position, angles and scale given here are
    // also its place in the world.
    GameObject& placed(const char* name, const Vec3& position, const Vec3& euler = Vec3(0),
                       const Vec3& scale = Vec3(1)) {
        GameObject& o = engine().create_object(name);
        o.set_local_position(position);
        o.set_local_euler_angles(euler);
        o.set_local_scale(scale);
        return o;
    }
    BoxCollider& box(const char* name, const Vec3& position, const Vec3& euler = Vec3(0),
                     const Vec3& scale = Vec3(1)) {
        return placed(name, position, euler, scale).add_component<BoxCollider>();
    }
    SphereCollider& sphere(const char* name, const Vec3& position, const Vec3& scale = Vec3(1)) {
        return placed(name, position, Vec3(0), scale).add_component<SphereCollider>();
    }

    testing::EngineFixture fixture;
};

// One shape, one ray and the expected answer. The fields of the other kind of shape are filled
// with 0 or {} and not read, and neither is the normal when a miss is expected.
struct ShapeCase {
    const char* name;
    bool is_box;
    Vec3 position;
    Vec3 euler;
    Vec3 scale;
    Vec3 center;
    Vec3 size;  // box only
    float radius;  // sphere only
    Ray ray;
    std::optional<float> distance;  // none: a miss
    Vec3 normal;
};

// For the sphere off axis, the ray passes 0.3 from the centre of a sphere of radius 0.5, so it
// enters 0.4 before the centre, at 9.6, with normal (0.3, 0, -0.4) / 0.5 = (0.6, 0, -0.8). With
// scale (1, 3, 2) the radius is 0.5 times 3 = 1.5 and the centre moves up to y = 3, giving 10 -
// 1.5 = 8.5. A mirrored scale of -2 counts as 2, so the hit is at 9. The yawed box seen from the
// side shows its unscaled depth, with a face at x = -0.5 and so a distance of 4.5.
const ShapeCase kShapeCases[] = {
    {"unit box head on", true, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, {0, 0, 0}, {1, 1, 1}, 0,
     {{0, 0, -5}, {0, 0, 1}}, 4.5f, {0, 0, -1}},
    {"direction need not be unit length", true, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, {0, 0, 0}, {1, 1, 1}, 0,
     {{0, 0, -5}, {0, 0, 10}}, 4.5f, {0, 0, -1}},
    // Yaw 90 turns local +x to world -z: the scaled, offset box spans z in [-2, 0].
    {"yawed scaled box with offset center", true, {0, 0, 0}, {0, 90, 0}, {2, 1, 1}, {0.5f, 0, 0}, {1, 1, 1}, 0,
     {{0, 0, -5}, {0, 0, 1}}, 3.0f, {0, 0, -1}},
    {"yawed box from the side", true, {0, 0, 0}, {0, 90, 0}, {2, 1, 1}, {0.5f, 0, 0}, {1, 1, 1}, 0,
     {{-5, 0, -1}, {1, 0, 0}}, 4.5f, {-1, 0, 0}},
    {"flat box (zero scale) from above", true, {0, 0, 0}, {0, 0, 0}, {1, 0, 1}, {0, 0, 0}, {10, 1, 10}, 0,
     {{1, 5, 1}, {0, -1, 0}}, 5.0f, {0, 1, 0}},
    {"beside the box", true, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, {0, 0, 0}, {1, 1, 1}, 0,
     {{0.6f, 0, -5}, {0, 0, 1}}, std::nullopt, {}},
    {"box behind the origin", true, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, {0, 0, 0}, {1, 1, 1}, 0,
     {{0, 0, -5}, {0, 0, -1}}, std::nullopt, {}},
    {"from inside a box", true, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, {0, 0, 0}, {1, 1, 1}, 0,
     {{0.1f, 0, 0}, {0, 0, 1}}, std::nullopt, {}},
    {"zero direction", true, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, {0, 0, 0}, {1, 1, 1}, 0,
     {{0, 0, -5}, {0, 0, 0}}, std::nullopt, {}},
    {"sphere off axis", false, {0, 0, 10}, {0, 0, 0}, {1, 1, 1}, {0, 0, 0}, {}, 0.5f,
     {{0.3f, 0, 0}, {0, 0, 1}}, 9.6f, {0.6f, 0, -0.8f}},
    {"sphere radius takes the largest scale", false, {0, 0, 10}, {0, 0, 0}, {1, 3, 2}, {0, 1, 0}, {}, 0.5f,
     {{0, 3, 0}, {0, 0, 1}}, 8.5f, {0, 0, -1}},
    {"sphere with a mirrored scale", false, {0, 0, 10}, {0, 0, 0}, {-2, 1, 1}, {0, 0, 0}, {}, 0.5f,
     {{0, 0, 0}, {0, 0, 1}}, 9.0f, {0, 0, -1}},
    {"grazing past a sphere", false, {0, 0, 10}, {0, 0, 0}, {1, 1, 1}, {0, 0, 0}, {}, 0.5f,
     {{0.51f, 0, 0}, {0, 0, 1}}, std::nullopt, {}},
    {"sphere behind the origin", false, {0, 0, 10}, {0, 0, 0}, {1, 1, 1}, {0, 0, 0}, {}, 0.5f,
     {{0, 0, 0}, {0, 0, -1}}, std::nullopt, {}},
    {"from inside a sphere", false, {0, 0, 10}, {0, 0, 0}, {1, 1, 1}, {0, 0, 0}, {}, 0.5f,
     {{0, 0, 10.2f}, {0, 0, 1}}, std::nullopt, {}},
};

TEST_F(CollidersTest, RayAgainstOneShape) {
    for (const ShapeCase& c : kShapeCases) {
        SCOPED_TRACE(c.name);
        GameObject& o = placed(c.name, c.position, c.euler, c.scale);
        if (c.is_box) {
            auto& b = o.add_component<BoxCollider>();
            b.center = c.center;
            b.size = c.size;
        } else {
            auto& s = o.add_component<SphereCollider>();
            s.center = c.center;
            s.radius = c.radius;
        }
        const auto hit = raycast(engine(), c.ray);
        // Asserted, since the lines below dereference both optionals on the strength of one test.
        ASSERT_EQ(hit.has_value(), c.distance.has_value());
        if (hit) {
            EXPECT_EQ(hit->object, &o);
            EXPECT_EQ(hit->collider, o.components().front().get());
            EXPECT_NEAR(hit->distance, *c.distance, 1e-4f);
            // The direction is normalised because distances are in world units, not multiples of
            // the direction: a direction of length 10 still gives 4.5.
            expect_near(hit->point, c.ray.origin + normalized(c.ray.direction) * *c.distance, "point");
            expect_near(hit->normal, c.normal, "normal");
        }
        // Removed at once, as the next case casts into the same scene and could otherwise hit this
        // shape.
        engine().destroy_immediate(o);
    }
}

// Rays along each of a fully rotated, non-uniformly scaled box's own axes hit the
// face across the axis 5 units from where they start.
TEST_F(CollidersTest, RayAlongEachAxisOfARotatedScaledBox) {
    BoxCollider& b = box("Box", {2, 0, 1}, {10, 45, 30}, {1, 2, 3});
    b.center = {0, 0.25f, 0};
    const GameObject& o = b.game_object();
    // The offset is scaled and turned with the object: 0.25 in local y becomes 0.5 along the box's
    // own up axis.
    const Vec3 center = o.transform_point(b.center);
    const Vec3 axes[] = {o.right(), o.up(), o.forward()};
    // Half of the default size of 1 times the scale (1, 2, 3), in the same order as the axes.
    const float half[] = {0.5f, 1.0f, 1.5f};
    for (int a = 0; a < 3; ++a) {
        for (float sign : {1.0f, -1.0f}) {
            SCOPED_TRACE(::testing::Message() << "axis " << a << " sign " << sign);
            const Vec3 n = axes[a] * sign;
            // The next axis in the cycle always lies in the face, and 0.2 is less than the
            // smallest half extent of 0.5.
            const Vec3 across = axes[(a + 1) % 3] * 0.2f;  // off the face's centre, still on it
            const Vec3 face_point = center + n * half[a] + across;
            // The ray starts 5 outside the face and runs straight back along its normal.
            const auto hit = raycast(engine(), Ray{face_point + n * 5.0f, -n});
            ASSERT_TRUE(hit);
            EXPECT_NEAR(hit->distance, 5.0f, 1e-4f);
            expect_near(hit->point, face_point, "point");
            expect_near(hit->normal, n, "normal");
        }
    }
}

TEST_F(CollidersTest, NearestOfSeveralAndAllSortedByDistance) {
    // Mid is created before Near on purpose, so the expected order cannot come from the order of
    // creation.
    BoxCollider& mid = box("Mid", {0, 0, 10});
    SphereCollider& near_one = sphere("Near", {0, 0, 5});
    near_one.isTrigger = true;  // triggers are hit like any collider
    BoxCollider& far_one = box("Far", {0, 0, 20});
    // Spans x from 2.5 to 3.5, so it is nearer than Mid but the ray along x = 0 passes it.
    box("Aside", {3, 0, 7});

    const Ray ray{{0, 0, 0}, {0, 0, 1}};
    const auto hit = raycast(engine(), ray);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider, &near_one);
    EXPECT_EQ(hit->object->name(), "Near");
    EXPECT_NEAR(hit->distance, 4.5f, 1e-4f);

    const auto all = raycast_all(engine(), ray);
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].collider, &near_one);
    EXPECT_EQ(all[1].collider, &mid);
    EXPECT_EQ(all[2].collider, &far_one);
    // The distance is to the front face, half a unit before the centre: 20 - 0.5 = 19.5.
    EXPECT_NEAR(all[2].distance, 19.5f, 1e-4f);
}

TEST_F(CollidersTest, RayFromInsideOneShapeHitsWhatLiesBeyond) {
    // Scale 4 makes the radius 2, so the ray starts inside. Leaving the sphere at z = 2 is not a
    // hit, and only the wall is found.
    sphere("Around", {0, 0, 0}, Vec3(4));
    BoxCollider& wall = box("Wall", {0, 0, 6});
    const auto hit = raycast(engine(), Ray{{0, 0, 0}, {0, 0, 1}});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider, &wall);
    EXPECT_EQ(raycast_all(engine(), Ray{{0, 0, 0}, {0, 0, 1}}).size(), 1u);
}

TEST_F(CollidersTest, InactiveObjectsAndDisabledCollidersAreIgnored) {
    // Every object that must be skipped lies nearer than Back, so a filter that let one through
    // would change the nearest hit.
    BoxCollider& hidden = box("Hidden", {0, 0, 2});
    hidden.game_object().set_active(false);
    GameObject& parent = placed("Parent", {0, 0, 0});
    GameObject& child = engine().create_object("Child", &parent);
    child.set_local_position({0, 0, 3});
    child.add_component<BoxCollider>();
    // The child stays active itself; it is out of the query because its parent is not.
    parent.set_active(false);
    BoxCollider& disabled = box("Disabled", {0, 0, 4});
    disabled.set_enabled(false);
    GameObject& gone = box("Gone", {0, 0, 5}).game_object();
    engine().destroy_immediate(gone);
    BoxCollider& back = box("Back", {0, 0, 10});

    const Ray ray{{0, 0, 0}, {0, 0, 1}};
    auto hit = raycast(engine(), ray);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider, &back);
    EXPECT_EQ(raycast_all(engine(), ray).size(), 1u);

    disabled.set_enabled(true);
    parent.set_active(true);
    hit = raycast(engine(), ray);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->object, &child);
    // Child, Disabled and Back are found again. Hidden is still inactive and Gone was destroyed.
    EXPECT_EQ(raycast_all(engine(), ray).size(), 3u);
}

TEST_F(CollidersTest, MaxDistanceLimitsHits) {
    box("Near", {0, 0, 5});   // face at 4.5
    box("Far", {0, 0, 10});   // face at 9.5
    const Ray ray{{0, 0, 0}, {0, 0, 1}};
    struct Limit {
        float max_distance;
        std::size_t hits;
    };
    // The limit is inclusive: 9.5 and 4.5 still reach the faces at just those distances, while 9.4
    // and 4.4 each lose one. Zero and negative limits find nothing here.
    for (const Limit& l : {Limit{100, 2}, Limit{9.5f, 2}, Limit{9.4f, 1}, Limit{4.5f, 1}, Limit{4.4f, 0},
                           Limit{0, 0}, Limit{-1, 0}}) {
        SCOPED_TRACE(l.max_distance);
        EXPECT_EQ(raycast_all(engine(), ray, l.max_distance).size(), l.hits);
        EXPECT_EQ(raycast(engine(), ray, l.max_distance).has_value(), l.hits > 0);
    }
}

// Colliders are kept in the order they woke; equally near hits still come in scene
// order, whatever moved in the tree since.
TEST_F(CollidersTest, EquallyNearHitsComeInSceneOrderAfterTheTreeChanges) {
    BoxCollider& first = box("First", {0, 0, 5});
    BoxCollider& second = box("Second", {0, 0, 5});
    GameObject& holder = placed("Holder", {0, 0, 0});
    const Ray ray{{0, 0, 0}, {0, 0, 1}};
    // Casts anew on every call, so each comparison sees the tree as it stands at that moment.
    const auto order = [&] {
        std::vector<Component*> out;
        for (const auto& h : raycast_all(engine(), ray)) out.push_back(h.collider);
        return out;
    };
    EXPECT_EQ(raycast(engine(), ray)->collider, &first);
    EXPECT_EQ(order(), (std::vector<Component*>{&first, &second}));

    first.game_object().set_sibling_index(2);  // after Second and Holder
    // The roots are now Second, Holder, First. Both boxes are still 4.5 away, so the place in the
    // tree alone decides, for the single ray as for the full list.
    EXPECT_EQ(raycast(engine(), ray)->collider, &second);
    EXPECT_EQ(order(), (std::vector<Component*>{&second, &first}));

    // Under Holder, Second comes after Holder's own colliders and before First.
    second.game_object().set_parent(&holder);
    BoxCollider& own = holder.add_component<BoxCollider>();
    // Holder stands at the origin, so the offset puts this box exactly where First and Second are
    // and keeps the tie.
    own.center = {0, 0, 5};
    auto& extra = holder.add_component<BoxCollider>();
    extra.center = {0, 0, 5};
    EXPECT_EQ(raycast(engine(), ray)->collider, &own);
    EXPECT_EQ(order(), (std::vector<Component*>{&own, &extra, &second, &first}));
    // Holder goes behind First and takes its subtree along, so Second moves too without being
    // touched itself.
    holder.set_sibling_index(2);
    EXPECT_EQ(raycast(engine(), ray)->collider, &first);
    EXPECT_EQ(order(), (std::vector<Component*>{&first, &own, &extra, &second}));

    // A nearer one wins whatever its place; destroyed ones are gone.
    BoxCollider& nearer = box("Nearer", {0, 0, 4});
    // Its face is at 3.5 against 4.5 for the others, and distance is compared before scene order.
    EXPECT_EQ(raycast(engine(), ray)->collider, &nearer);
    engine().destroy_immediate(nearer.game_object());
    engine().destroy_immediate(first.game_object());
    EXPECT_EQ(order(), (std::vector<Component*>{&own, &extra, &second}));
}

}  // namespace
}  // namespace lbar

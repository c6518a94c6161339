#include "platform/render/mesh.h"

#include <algorithm>
#include <cmath>

namespace lbar {

namespace {

constexpr float kTwoPi = 6.28318530717958647692f;
constexpr float kPi = 3.14159265358979323846f;

int add_vertex(Mesh& m, Vec3 p, Vec2 uv) {
    m.vertices.push_back(p);
    m.uvs.push_back(uv);
    return static_cast<int>(m.vertices.size()) - 1;
}

void add_triangle(Mesh& m, int a, int b, int c) {
    m.triangles.push_back(a);
    m.triangles.push_back(b);
    m.triangles.push_back(c);
}

// A parallelogram face from `origin` spanning `right` and `up` as seen from its front
// (right to the viewer's right, up to the viewer's up): clockwise from the front.
void add_face(Mesh& m, Vec3 origin, Vec3 right, Vec3 up) {
    const int bl = add_vertex(m, origin, {0, 0});
    const int br = add_vertex(m, origin + right, {1, 0});
    const int tl = add_vertex(m, origin + up, {0, 1});
    const int tr = add_vertex(m, origin + right + up, {1, 1});
    add_triangle(m, bl, tl, tr);
    add_triangle(m, bl, tr, br);
}

}  // namespace

Mesh make_cube() {
    Mesh m;
    const float h = 0.5f;
    // Each face as seen from outside: origin at its lower left.
    add_face(m, {-h, -h, -h}, {1, 0, 0}, {0, 1, 0});  // front (-Z)
    add_face(m, {h, -h, h}, {-1, 0, 0}, {0, 1, 0});   // back (+Z)
    add_face(m, {h, -h, -h}, {0, 0, 1}, {0, 1, 0});   // right (+X)
    add_face(m, {-h, -h, h}, {0, 0, -1}, {0, 1, 0});  // left (-X)
    add_face(m, {-h, h, -h}, {1, 0, 0}, {0, 0, 1});   // top (+Y)
    add_face(m, {-h, -h, h}, {1, 0, 0}, {0, 0, -1});  // bottom (-Y)
    return m;
}

Mesh make_sphere(int longitude_segments, int latitude_segments) {
    const int lon = std::max(longitude_segments, 3);
    const int lat = std::max(latitude_segments, 2);
    Mesh m;
    // Rings from the south pole up; the seam column is duplicated so u reaches 1.
    for (int j = 0; j <= lat; ++j) {
        const float v = static_cast<float>(j) / static_cast<float>(lat);
        const float polar = kPi * v;  // 0 at the south pole
        const float y = -0.5f * std::cos(polar);
        const float r = 0.5f * std::sin(polar);
        for (int i = 0; i <= lon; ++i) {
            const float u = static_cast<float>(i) / static_cast<float>(lon);
            const float az = kTwoPi * u;
            // Starts at -Z and turns towards +X (eastwards seen from above).
            add_vertex(m, {r * std::sin(az), y, -r * std::cos(az)}, {u, v});
        }
    }
    const int row = lon + 1;
    for (int j = 0; j < lat; ++j) {
        for (int i = 0; i < lon; ++i) {
            const int bl = j * row + i;
            const int br = bl + 1;
            const int tl = bl + row;
            const int tr = tl + 1;
            // Seen from outside, u grows to the right and v upwards.
            if (j != lat - 1) add_triangle(m, bl, tl, tr);
            if (j != 0) add_triangle(m, bl, tr, br);
        }
    }
    return m;
}

Mesh make_quad() {
    Mesh m;
    add_face(m, {-0.5f, -0.5f, 0}, {1, 0, 0}, {0, 1, 0});
    return m;
}

Mesh make_plane() {
    constexpr int kCells = 10;
    constexpr float kSize = 10;
    Mesh m;
    for (int j = 0; j <= kCells; ++j) {
        for (int i = 0; i <= kCells; ++i) {
            const float u = static_cast<float>(i) / kCells;
            const float v = static_cast<float>(j) / kCells;
            add_vertex(m, {(u - 0.5f) * kSize, 0, (v - 0.5f) * kSize}, {u, v});
        }
    }
    const int row = kCells + 1;
    for (int j = 0; j < kCells; ++j) {
        for (int i = 0; i < kCells; ++i) {
            const int bl = j * row + i;
            const int br = bl + 1;
            const int tl = bl + row;
            const int tr = tl + 1;
            // Seen from above with +Z up the view, +X is to the right.
            add_triangle(m, bl, tl, tr);
            add_triangle(m, bl, tr, br);
        }
    }
    return m;
}

Mesh make_cylinder(int segments) {
    const int n = std::max(segments, 3);
    Mesh m;
    // Side: the seam column is duplicated so u reaches 1.
    for (int i = 0; i <= n; ++i) {
        const float u = static_cast<float>(i) / static_cast<float>(n);
        const float az = kTwoPi * u;
        const float x = 0.5f * std::sin(az);
        const float z = -0.5f * std::cos(az);
        add_vertex(m, {x, -1, z}, {u, 0});
        add_vertex(m, {x, 1, z}, {u, 1});
    }
    for (int i = 0; i < n; ++i) {
        const int bl = 2 * i;
        const int tl = bl + 1;
        const int br = bl + 2;
        const int tr = bl + 3;
        add_triangle(m, bl, tl, tr);
        add_triangle(m, bl, tr, br);
    }
    // Caps: a fan round a centre vertex each.
    for (const float y : {-1.0f, 1.0f}) {
        const int centre = add_vertex(m, {0, y, 0}, {0.5f, 0.5f});
        const int first = static_cast<int>(m.vertices.size());
        for (int i = 0; i < n; ++i) {
            const float az = kTwoPi * static_cast<float>(i) / static_cast<float>(n);
            const float s = std::sin(az);
            const float c = std::cos(az);
            add_vertex(m, {0.5f * s, y, -0.5f * c}, {0.5f + 0.5f * s, 0.5f - 0.5f * c});
        }
        for (int i = 0; i < n; ++i) {
            const int a = first + i;
            const int b = first + (i + 1) % n;
            // The ring turns counter-clockwise seen from above (from -Z towards +X),
            // so the top reverses it and the bottom keeps it.
            if (y > 0)
                add_triangle(m, centre, b, a);
            else
                add_triangle(m, centre, a, b);
        }
    }
    return m;
}

}  // namespace lbar

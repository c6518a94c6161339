#pragma once
// Triangle meshes for the software renderer and the built-in primitive shapes.
// Triangles are index triples wound clockwise when seen from the front, so in our
// left-handed frame cross(b - a, c - a) points out of the front face.
#include <vector>

#include "platform/math.h"

namespace lbar {

struct Mesh {
    std::vector<Vec3> vertices;
    std::vector<Vec2> uvs;       // one per vertex, or empty
    std::vector<int> triangles;  // index triples
};

// 1 x 1 x 1, centred on the origin; each face carries the whole texture.
Mesh make_cube();
// Radius 0.5; u runs once round the equator eastwards from -Z, v from the south pole
// (0) to the north pole (1).
Mesh make_sphere(int longitude_segments = 24, int latitude_segments = 16);
// 1 x 1 in the XY plane facing -Z: seen from a camera looking along +Z, with u to the
// right (+X) and v up (+Y).
Mesh make_quad();
// 10 x 10 in the XZ plane facing +Y, 10 x 10 cells; u along +X, v along +Z.
Mesh make_plane();
// Radius 0.5, height 2 (y from -1 to 1), with caps.
Mesh make_cylinder(int segments = 24);

}  // namespace lbar

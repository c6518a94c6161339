#pragma once
// The flock's cohesion pass: each member's velocity is pulled toward the centre of the
// members nearer than the cohesion radius. Two forms with the same result bit for bit:
// the plain pass tests every ordered pair; the grid pass sorts members into cells of
// the radius and tests only the members of the cells around each one, then sums the
// neighbours in list order, as the plain pass does, so that float rounding is the same.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/math.h"

namespace lbar::creatures {

struct CohesionSettings {
    float radius = 10;  // neighbours are strictly nearer than this
    float force = 1;
};

// Flocks of at least this many members take the grid pass; below it the plain pass is
// as fast or faster for a flock spread out, and far faster for one packed tight (see
// bench/flock_cohesion_bench.cpp).
inline constexpr std::size_t kCohesionGridMinMembers = 96;

// velocities[i] += the pull on member i; positions and velocities have one entry per
// member, in list order.
void add_cohesion_plain(std::span<const Vec3> positions, std::span<Vec3> velocities, CohesionSettings s);

// The grid form. Members are sorted by their cell (and by list order within one), so
// that the three cells of a column lie side by side; the cells are then taken in that
// order, each with the nine columns around it, whose starts only move forward. Keeps
// its buffers between passes, so a flock that runs a pass every frame allocates nothing
// once it has settled.
class CohesionGrid {
public:
    void add_cohesion(std::span<const Vec3> positions, std::span<Vec3> velocities, CohesionSettings s);

private:
    struct Entry {
        std::uint64_t cell;  // the cell's place in sort order
        std::uint32_t member;
    };
    struct Cell {
        std::uint64_t key;
        std::int64_t x, y, z;
        std::size_t begin;  // its first entry; it ends where the next cell begins
    };
    std::vector<Entry> entries_;         // sorted by cell, then by member
    std::vector<Vec3> sorted_;           // the members' positions in that order
    std::vector<Cell> cells_;            // the cells with members, in order, and an end mark
    std::vector<std::uint32_t> near_;    // entries that pass the quick test, for one member
    std::vector<std::uint32_t> found_;   // one member's neighbours
};

// The plain pass for small flocks, the grid for large ones.
void add_cohesion(std::span<const Vec3> positions, std::span<Vec3> velocities, CohesionSettings s,
                  CohesionGrid& grid);

}  // namespace lbar::creatures

#include "creatures/flock_cohesion.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <limits>

namespace lbar::creatures {

namespace {

// Both passes decide and sum through these two, so that the same pairs give the same
// bits whichever pass found them.
inline bool is_neighbour(const Vec3& offset, float radius) { return glm::length(offset) < radius; }

inline void add_pull(const Vec3& sum, std::size_t count, Vec3& velocity, const CohesionSettings& s) {
    const Vec3 centre_offset = sum / static_cast<float>(count);
    const float t = std::clamp(glm::length(centre_offset) * s.force / s.radius, 0.0f, 1.0f);
    velocity += centre_offset * t;
}

// Member numbers are kept in 32 bits in the grid.
constexpr std::size_t kMaxGridMembers = std::numeric_limits<std::uint32_t>::max();

// Beyond this many radii from the origin a cell index in double no longer has the
// precision the search margin below relies on; such flocks take the plain pass.
constexpr double kMaxCellIndex = 1e9;
// How far past the radius a neighbour's exact offset may lie, as a share of the radius,
// given the float rounding of the offset and of its length (a few units in the last
// place, about 3e-7): far more than enough, and far less than a cell.
constexpr double kSearchMargin = 1e-5;
// Radii below this make the float lengths of tiny offsets run into subnormals, where the
// margin above does not hold.
constexpr float kMinGridRadius = 1e-10f;

bool cell_before(const auto& a, const auto& b) {
    if (a.x != b.x) return a.x < b.x;
    if (a.y != b.y) return a.y < b.y;
    if (a.z != b.z) return a.z < b.z;
    return a.member < b.member;
}

}  // namespace

void add_cohesion_plain(std::span<const Vec3> positions, std::span<Vec3> velocities, CohesionSettings s) {
    assert(positions.size() == velocities.size());
    const std::size_t n = positions.size();
    for (std::size_t i = 0; i < n; ++i) {
        const Vec3 here = positions[i];
        Vec3 sum(0, 0, 0);
        std::size_t count = 0;
        for (std::size_t j = 0; j < n; ++j) {
            if (j == i) continue;
            const Vec3 offset = positions[j] - here;
            if (is_neighbour(offset, s.radius)) {
                sum += offset;
                ++count;
            }
        }
        if (count > 0) add_pull(sum, count, velocities[i], s);
    }
}

void CohesionGrid::add_cohesion(std::span<const Vec3> positions, std::span<Vec3> velocities, CohesionSettings s) {
    assert(positions.size() == velocities.size());
    // No length is below a radius of zero or less (or NaN): nobody pulls.
    if (!(s.radius > 0)) return;
    if (!std::isfinite(s.radius) || s.radius < kMinGridRadius) {
        add_cohesion_plain(positions, velocities, s);
        return;
    }
    const std::size_t n = positions.size();
    if (n >= kMaxGridMembers) {
        add_cohesion_plain(positions, velocities, s);
        return;
    }
    const double radius = s.radius;
    const auto cell_of = [radius](double x) { return static_cast<std::int64_t>(std::floor(x / radius)); };

    // A member off the finite range has no neighbours and is nobody's: its offsets are
    // infinite or NaN. It gets no cell.
    entries_.clear();
    has_cell_.assign(n, 0);
    for (std::size_t i = 0; i < n; ++i) {
        const Vec3& p = positions[i];
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) continue;
        const double limit = kMaxCellIndex * radius;
        if (std::abs(p.x) > limit || std::abs(p.y) > limit || std::abs(p.z) > limit) {
            add_cohesion_plain(positions, velocities, s);
            return;
        }
        const Entry e{cell_of(p.x), cell_of(p.y), cell_of(p.z), static_cast<std::uint32_t>(i)};
        entries_.push_back(e);
        has_cell_[i] = 1;
    }
    std::sort(entries_.begin(), entries_.end(), [](const Entry& a, const Entry& b) { return cell_before(a, b); });

    // Every member whose float offset passes the test lies, exactly, within the radius
    // plus the margin on each axis; cells are monotone in the coordinate, so it is in one
    // of the cells from (p - reach) to (p + reach) on each axis: usually three, at times
    // four.
    const double reach = radius * (1.0 + kSearchMargin);
    for (std::size_t i = 0; i < n; ++i) {
        if (!has_cell_[i]) continue;
        const Vec3 here = positions[i];
        const std::int64_t x0 = cell_of(static_cast<double>(here.x) - reach), x1 = cell_of(static_cast<double>(here.x) + reach);
        const std::int64_t y0 = cell_of(static_cast<double>(here.y) - reach), y1 = cell_of(static_cast<double>(here.y) + reach);
        const std::int64_t z0 = cell_of(static_cast<double>(here.z) - reach), z1 = cell_of(static_cast<double>(here.z) + reach);
        found_.clear();
        for (std::int64_t x = x0; x <= x1; ++x) {
            for (std::int64_t y = y0; y <= y1; ++y) {
                // The cells (x, y, z0 .. z1) are one run of the sorted entries.
                const Entry first{x, y, z0, 0};
                auto it = std::lower_bound(entries_.begin(), entries_.end(), first,
                                           [](const Entry& a, const Entry& b) { return cell_before(a, b); });
                for (; it != entries_.end() && it->x == x && it->y == y && it->z <= z1; ++it) {
                    if (it->member == i) continue;
                    if (is_neighbour(positions[it->member] - here, s.radius)) found_.push_back(it->member);
                }
            }
        }
        if (found_.empty()) continue;
        // Summed in list order, as the plain pass sums them.
        std::sort(found_.begin(), found_.end());
        Vec3 sum(0, 0, 0);
        for (const std::uint32_t j : found_) sum += positions[j] - here;
        add_pull(sum, found_.size(), velocities[i], s);
    }
}

void add_cohesion(std::span<const Vec3> positions, std::span<Vec3> velocities, CohesionSettings s,
                  CohesionGrid& grid) {
    if (positions.size() >= kCohesionGridMinMembers)
        grid.add_cohesion(positions, velocities, s);
    else
        add_cohesion_plain(positions, velocities, s);
}

}  // namespace lbar::creatures

#include "creatures/flock_cohesion.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <limits>

namespace lbar::creatures {

namespace {

// The neighbour test: the length of the offset strictly below the radius. The squared
// length is tried first against a bound a little above the squared radius, which no
// neighbour exceeds (a float square root below the radius means a square below its
// square), so that most members far off cost no square root.
struct NeighbourTest {
    float radius;
    float squared_bound;
    explicit NeighbourTest(float r) : radius(r), squared_bound(bound_for(r)) {}
    static float bound_for(float r) {
        const double bound = static_cast<double>(r) * r * (1 + 1e-6);
        return bound < std::numeric_limits<float>::max() ? static_cast<float>(bound)
                                                          : std::numeric_limits<float>::infinity();
    }
    bool operator()(const Vec3& offset) const {
        return glm::dot(offset, offset) < squared_bound && glm::length(offset) < radius;
    }
};

// Both passes decide through the test above and sum through this, so that the same
// pairs give the same bits whichever pass found them.
inline void add_pull(const Vec3& sum, std::size_t count, Vec3& velocity, const CohesionSettings& s) {
    const Vec3 centre_offset = sum / static_cast<float>(count);
    const float t = std::clamp(glm::length(centre_offset) * s.force / s.radius, 0.0f, 1.0f);
    velocity += centre_offset * t;
}

// Member numbers are kept in 32 bits in the grid.
constexpr std::size_t kMaxGridMembers = std::numeric_limits<std::uint32_t>::max();

// Cell coordinates are packed into one sort key, 21 bits an axis: a flock that spans
// more cells than that (two million radii) takes the plain pass.
constexpr int kCellBits = 21;
constexpr std::int64_t kMaxCellSpan = (std::int64_t{1} << kCellBits) - 8;

// Beyond this many radii from the origin a cell index in double no longer has the
// precision the search margin below relies on; such flocks take the plain pass.
constexpr double kMaxCellIndex = 1e9;
// How far past the radius a neighbour's exact offset may lie, as a share of the radius,
// given the float rounding of the offset and of its length (a few units in the last
// place, about 3e-7): far more than enough, and far less than a cell.
constexpr double kSearchMargin = 1e-5;
// Up to this many neighbours are sorted by insertion.
constexpr std::size_t kFewNeighbours = 24;
// Radii below this make the float lengths of tiny offsets run into subnormals, where the
// margin above does not hold.
constexpr float kMinGridRadius = 1e-10f;

}  // namespace

void add_cohesion_plain(std::span<const Vec3> positions, std::span<Vec3> velocities, CohesionSettings s) {
    assert(positions.size() == velocities.size());
    const std::size_t n = positions.size();
    const NeighbourTest is_neighbour(s.radius);
    for (std::size_t i = 0; i < n; ++i) {
        const Vec3 here = positions[i];
        Vec3 sum(0, 0, 0);
        std::size_t count = 0;
        for (std::size_t j = 0; j < n; ++j) {
            if (j == i) continue;
            const Vec3 offset = positions[j] - here;
            if (is_neighbour(offset)) {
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
    const std::size_t n = positions.size();
    if (!std::isfinite(s.radius) || s.radius < kMinGridRadius || n >= kMaxGridMembers) {
        add_cohesion_plain(positions, velocities, s);
        return;
    }
    const double radius = s.radius;
    const double limit = kMaxCellIndex * radius;
    const auto cell_of = [radius](double x) { return static_cast<std::int64_t>(std::floor(x / radius)); };

    // The cells' bounds. A member off the finite range has no neighbours and is nobody's:
    // its offsets are infinite or NaN. It gets no cell.
    std::int64_t lo[3] = {std::numeric_limits<std::int64_t>::max(), std::numeric_limits<std::int64_t>::max(),
                          std::numeric_limits<std::int64_t>::max()};
    std::int64_t hi[3] = {std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::min(),
                          std::numeric_limits<std::int64_t>::min()};
    const auto finite = [](const Vec3& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); };
    for (const Vec3& p : positions) {
        if (!finite(p)) continue;
        if (std::abs(p.x) > limit || std::abs(p.y) > limit || std::abs(p.z) > limit) {
            add_cohesion_plain(positions, velocities, s);
            return;
        }
        for (int a = 0; a < 3; ++a) {
            const std::int64_t c = cell_of(p[a]);
            lo[a] = std::min(lo[a], c);
            hi[a] = std::max(hi[a], c);
        }
    }
    for (int a = 0; a < 3; ++a)
        if (lo[a] <= hi[a] && hi[a] - lo[a] > kMaxCellSpan) {
            add_cohesion_plain(positions, velocities, s);
            return;
        }
    // Keys leave room for two cells below the lowest and above the highest, which the
    // searches below may ask for.
    const auto key = [&lo](std::int64_t x, std::int64_t y, std::int64_t z) {
        return (static_cast<std::uint64_t>(x - lo[0] + 2) << (2 * kCellBits)) |
               (static_cast<std::uint64_t>(y - lo[1] + 2) << kCellBits) | static_cast<std::uint64_t>(z - lo[2] + 2);
    };

    entries_.clear();
    for (std::size_t i = 0; i < n; ++i) {
        const Vec3& p = positions[i];
        if (finite(p)) entries_.push_back(Entry{key(cell_of(p.x), cell_of(p.y), cell_of(p.z)), static_cast<std::uint32_t>(i)});
    }
    std::sort(entries_.begin(), entries_.end(), [](const Entry& a, const Entry& b) {
        return a.cell != b.cell ? a.cell < b.cell : a.member < b.member;
    });
    const std::size_t count = entries_.size();
    sorted_.resize(count);
    cells_.clear();
    for (std::size_t k = 0; k < count; ++k) {
        const Vec3& p = positions[entries_[k].member];
        sorted_[k] = p;
        if (k == 0 || entries_[k].cell != entries_[k - 1].cell)
            cells_.push_back(Cell{entries_[k].cell, cell_of(p.x), cell_of(p.y), cell_of(p.z), k});
    }
    cells_.push_back(Cell{std::numeric_limits<std::uint64_t>::max(), 0, 0, 0, count});
    near_.resize(count);

    const NeighbourTest is_neighbour(s.radius);
    // The first cell at or after `key`, from a cell at or before it.
    const auto cell_from = [&](std::size_t c, std::uint64_t k) {
        while (cells_[c].key < k) ++c;
        return c;
    };

    // Every member whose float offset passes the test lies, exactly, within the radius
    // plus the margin on each axis; cells are monotone in the coordinate, so it is in one
    // of the cells from (p - reach) to (p + reach) on each axis. That is the member's
    // cell and the one either side, unless the member sits within the margin of a cell
    // border: such a member searches its own wider block (at most four cells an axis).
    const double reach = radius * (1.0 + kSearchMargin);
    struct Run {
        std::size_t begin, end;
    };
    std::size_t column_start[9] = {};
    Run columns[9];
    Run own[16];
    for (std::size_t ci = 0; ci + 1 < cells_.size(); ++ci) {
        const Cell& c = cells_[ci];
        // The nine columns of three cells around this one; cells come in key order, so
        // each column's start only moves forward.
        for (int col = 0; col < 9; ++col) {
            const std::int64_t x = c.x + col / 3 - 1, y = c.y + col % 3 - 1;
            const std::size_t first = cell_from(column_start[col], key(x, y, c.z - 1));
            const std::size_t last = cell_from(first, key(x, y, c.z + 1) + 1);
            column_start[col] = first;
            columns[col] = Run{cells_[first].begin, cells_[last].begin};
        }
        for (std::size_t m = c.begin; m < cells_[ci + 1].begin; ++m) {
            const std::uint32_t self = entries_[m].member;
            const Vec3 here = sorted_[m];
            const std::int64_t x0 = cell_of(static_cast<double>(here.x) - reach), x1 = cell_of(static_cast<double>(here.x) + reach);
            const std::int64_t y0 = cell_of(static_cast<double>(here.y) - reach), y1 = cell_of(static_cast<double>(here.y) + reach);
            const std::int64_t z0 = cell_of(static_cast<double>(here.z) - reach), z1 = cell_of(static_cast<double>(here.z) + reach);
            const Run* runs = columns;
            std::size_t run_count = 9;
            if (x0 < c.x - 1 || x1 > c.x + 1 || y0 < c.y - 1 || y1 > c.y + 1 || z0 < c.z - 1 || z1 > c.z + 1) {
                run_count = 0;
                for (std::int64_t x = x0; x <= x1; ++x)
                    for (std::int64_t y = y0; y <= y1; ++y) {
                        const std::uint64_t k0 = key(x, y, z0), k1 = key(x, y, z1);
                        const auto first = static_cast<std::size_t>(
                            std::lower_bound(cells_.begin(), cells_.end(), k0,
                                             [](const Cell& a, std::uint64_t k) { return a.key < k; }) -
                            cells_.begin());
                        own[run_count++] = Run{cells_[first].begin, cells_[cell_from(first, k1 + 1)].begin};
                    }
                runs = own;
            }
            // The quick test first, without a branch; then the exact one for those that
            // pass it.
            std::size_t passed = 0;
            for (std::size_t r = 0; r < run_count; ++r)
                for (std::size_t k = runs[r].begin; k < runs[r].end; ++k) {
                    const Vec3 d = sorted_[k] - here;
                    near_[passed] = static_cast<std::uint32_t>(k);
                    passed += glm::dot(d, d) < is_neighbour.squared_bound ? 1 : 0;
                }
            found_.clear();
            for (std::size_t q = 0; q < passed; ++q) {
                const std::uint32_t k = near_[q];
                if (entries_[k].member == self || !is_neighbour(sorted_[k] - here)) continue;
                found_.push_back(entries_[k].member);
            }
            if (found_.empty()) continue;
            // Summed in list order, as the plain pass sums them. A few neighbours are put
            // in order by hand: the library's sort costs more than the rest of the member's
            // search for those.
            if (found_.size() > kFewNeighbours) {
                std::sort(found_.begin(), found_.end());
            } else {
                for (std::size_t a = 1; a < found_.size(); ++a) {
                    const std::uint32_t j = found_[a];
                    std::size_t at = a;
                    for (; at > 0 && found_[at - 1] > j; --at) found_[at] = found_[at - 1];
                    found_[at] = j;
                }
            }
            Vec3 sum(0, 0, 0);
            for (const std::uint32_t j : found_) sum += positions[j] - here;
            add_pull(sum, found_.size(), velocities[self], s);
        }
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

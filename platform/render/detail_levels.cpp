#include "platform/render/detail_levels.h"

#include <meshoptimizer.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace veltrisa::render {

namespace {

// Each level aims at a quarter of the triangles of the one before it, within a bound on the
// deviation relative to the mesh's extent; the last one, at a quarter of the extent, serves
// parts that are small on screen.
struct LevelAim {
  double ratio;
  float relativeError;
};
constexpr LevelAim kAims[] = {{0.25, 0.01f}, {0.07, 0.04f}, {0.02, 0.12f}, {0.007, 0.25f}};

// A uniform grid over a set of triangles, for the distance from a point to the nearest of
// them. Each cell lists the triangles whose bounds overlap it; a search visits the cells in
// shells around the point's cell and stops once no triangle further out can be nearer.
class TriangleGrid {
 public:
  TriangleGrid(const float* positions, std::size_t stride, const std::vector<quint32>& indices)
      : positions_(positions), stride_(stride), indices_(indices) {
    const std::size_t n = indices.size() / 3;
    if (n == 0) return;
    lo_ = hi_ = at(indices[0]);
    double edges = 0;
    for (std::size_t t = 0; t < n; ++t)
      for (int k = 0; k < 3; ++k) {
        const Vec3 a = at(indices[t * 3 + std::size_t(k)]), b = at(indices[t * 3 + std::size_t((k + 1) % 3)]);
        lo_ = {std::min(lo_.x, a.x), std::min(lo_.y, a.y), std::min(lo_.z, a.z)};
        hi_ = {std::max(hi_.x, a.x), std::max(hi_.y, a.y), std::max(hi_.z, a.z)};
        edges += (b - a).length();
      }
    // Cells about a triangle's edge, at most 64 along a side.
    const Vec3 size = hi_ - lo_;
    const double largest = std::max({size.x, size.y, size.z});
    cell_ = std::max({edges / double(3 * n), largest / 64, 1e-9});
    seen_.assign(n, 0);
    dims_ = {cellsAlong(size.x), cellsAlong(size.y), cellsAlong(size.z)};
    // The cells' lists, one after the other: counted first, then filled.
    start_.assign(std::size_t(dims_[0] * dims_[1] * dims_[2]) + 1, 0);
    forEachCell(n, [&](std::size_t c, std::size_t) { ++start_[c + 1]; });
    for (std::size_t c = 1; c < start_.size(); ++c) start_[c] += start_[c - 1];
    std::vector<std::size_t> fill(start_.begin(), start_.end() - 1);
    members_.resize(start_.back());
    forEachCell(n, [&](std::size_t c, std::size_t t) { members_[fill[c]++] = quint32(t); });
  }

  // The distance from p to the nearest triangle (infinite with no triangles), or some
  // distance no larger than `enough` once a triangle that near is found.
  double distance(const Vec3& p, double enough = 0) {
    double best = std::numeric_limits<double>::infinity();
    if (start_.empty()) return best;
    // A triangle over several cells is measured once.
    if (++query_ == 0) {
      std::fill(seen_.begin(), seen_.end(), 0);
      query_ = 1;
    }
    const std::array<int, 3> c = cellOf(p);
    const int most = std::max({dims_[0], dims_[1], dims_[2]});
    for (int r = 0; r <= most; ++r) {
      auto visit = [&](int x, int y, int z) {
        if (z < 0 || z >= dims_[2]) return;
        const std::size_t cell = std::size_t((x * dims_[1] + y) * dims_[2] + z);
        for (std::size_t k = start_[cell]; k < start_[cell + 1]; ++k) {
          const std::size_t t = members_[k];
          if (seen_[t] == query_) continue;
          seen_[t] = query_;
          best = std::min(best, triangleDistance(p, at(indices_[t * 3]), at(indices_[t * 3 + 1]), at(indices_[t * 3 + 2])));
          if (best <= enough) return;
        }
      };
      // The cells r away from p's cell (along the axis furthest off), the shell's faces only.
      for (int x = std::max(0, c[0] - r); x <= std::min(dims_[0] - 1, c[0] + r); ++x)
        for (int y = std::max(0, c[1] - r); y <= std::min(dims_[1] - 1, c[1] + r); ++y) {
          if (std::abs(x - c[0]) == r || std::abs(y - c[1]) == r) {
            for (int z = std::max(0, c[2] - r); z <= std::min(dims_[2] - 1, c[2] + r); ++z) visit(x, y, z);
          } else {
            visit(x, y, c[2] - r);
            if (r > 0) visit(x, y, c[2] + r);
          }
        }
      // Whatever lies in the shells further out is at least this far from p.
      if (best <= enough || best <= double(r) * cell_) break;
    }
    return best;
  }

  Vec3 at(quint32 v) const {
    const float* x = positions_ + std::size_t(v) * stride_;
    return {x[0], x[1], x[2]};
  }

 private:
  int cellsAlong(double extent) const { return std::clamp(int(std::ceil(extent / cell_)), 1, 64); }
  int axisCell(double v, double lo, int dim) const { return std::clamp(int(std::floor((v - lo) / cell_)), 0, dim - 1); }
  std::array<int, 3> cellOf(const Vec3& p) const {
    return {axisCell(p.x, lo_.x, dims_[0]), axisCell(p.y, lo_.y, dims_[1]), axisCell(p.z, lo_.z, dims_[2])};
  }
  template <typename F>
  void forEachCell(std::size_t n, F&& f) const {
    for (std::size_t t = 0; t < n; ++t) {
      const Vec3 a = at(indices_[t * 3]), b = at(indices_[t * 3 + 1]), c = at(indices_[t * 3 + 2]);
      const std::array<int, 3> from = cellOf({std::min({a.x, b.x, c.x}), std::min({a.y, b.y, c.y}), std::min({a.z, b.z, c.z})});
      const std::array<int, 3> to = cellOf({std::max({a.x, b.x, c.x}), std::max({a.y, b.y, c.y}), std::max({a.z, b.z, c.z})});
      for (int x = from[0]; x <= to[0]; ++x)
        for (int y = from[1]; y <= to[1]; ++y)
          for (int z = from[2]; z <= to[2]; ++z) f(std::size_t((x * dims_[1] + y) * dims_[2] + z), t);
    }
  }
  // The distance from p to the triangle abc (its nearest point found by the region p lies in).
  static double triangleDistance(const Vec3& p, const Vec3& a, const Vec3& b, const Vec3& c) {
    const Vec3 ab = b - a, ac = c - a, ap = p - a;
    const double d1 = ab.dot(ap), d2 = ac.dot(ap);
    if (d1 <= 0 && d2 <= 0) return ap.length();
    const Vec3 bp = p - b;
    const double d3 = ab.dot(bp), d4 = ac.dot(bp);
    if (d3 >= 0 && d4 <= d3) return bp.length();
    const double vc = d1 * d4 - d3 * d2;
    if (vc <= 0 && d1 >= 0 && d3 <= 0) return (p - (a + ab * (d1 / (d1 - d3)))).length();
    const Vec3 cp = p - c;
    const double d5 = ab.dot(cp), d6 = ac.dot(cp);
    if (d6 >= 0 && d5 <= d6) return cp.length();
    const double vb = d5 * d2 - d1 * d6;
    if (vb <= 0 && d2 >= 0 && d6 <= 0) return (p - (a + ac * (d2 / (d2 - d6)))).length();
    const double va = d3 * d6 - d5 * d4;
    if (va <= 0 && d4 - d3 >= 0 && d5 - d6 >= 0) return (p - (b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6))))).length();
    const double sum = va + vb + vc;
    if (!(std::abs(sum) > 0)) return std::min({ap.length(), bp.length(), cp.length()});  // a degenerate triangle
    return (p - (a + ab * (vb / sum) + ac * (vc / sum))).length();
  }

  const float* positions_;
  std::size_t stride_;
  const std::vector<quint32>& indices_;
  Vec3 lo_, hi_;
  double cell_ = 1;
  std::array<int, 3> dims_{1, 1, 1};
  std::vector<std::size_t> start_;
  std::vector<quint32> members_;
  std::vector<quint32> seen_;  // the query that last measured each triangle
  quint32 query_ = 0;
};

DetailLevel compact(const MeshPrimitive& full, std::vector<quint32> indices, double worldError) {
  const int fpv = full.floatsPerVertex();
  const std::size_t n = std::size_t(full.vertexCount());
  meshopt_optimizeVertexCache(indices.data(), indices.data(), indices.size(), n);
  std::vector<unsigned int> remap(n);
  const std::size_t unique = meshopt_optimizeVertexFetchRemap(remap.data(), indices.data(), indices.size(), n);
  DetailLevel level;
  level.worldError = worldError;
  MeshPrimitive& m = level.mesh;
  m.hasColor = full.hasColor;
  m.boundsMin = full.boundsMin;
  m.boundsMax = full.boundsMax;
  m.material = full.material;
  m.vertices.resize(unique * std::size_t(fpv));
  meshopt_remapVertexBuffer(m.vertices.data(), full.vertices.data(), n, sizeof(float) * std::size_t(fpv), remap.data());
  m.indices.resize(indices.size());
  meshopt_remapIndexBuffer(m.indices.data(), indices.data(), indices.size(), remap.data());
  return level;
}

}  // namespace

double surfaceDeviation(const MeshPrimitive& full, const std::vector<quint32>& level) {
  const std::size_t n = std::size_t(full.vertexCount());
  const std::size_t stride = std::size_t(full.floatsPerVertex());
  for (quint32 i : full.indices)
    if (i >= n) return std::numeric_limits<double>::infinity();
  for (quint32 i : level)
    if (i >= n) return std::numeric_limits<double>::infinity();
  if (full.indices.size() < 3) return 0;
  if (level.size() < 3) return std::numeric_limits<double>::infinity();
  TriangleGrid levelGrid(full.vertices.data(), stride, level), fullGrid(full.vertices.data(), stride, full.indices);
  // Only the largest distance counts: a point with a triangle no further than the largest so
  // far is left as soon as that triangle is found.
  double worst = 0;
  // The full surface from the level: every vertex the full triangles use (the full surface
  // is flat between them), but those the level keeps, which lie on it.
  std::vector<char> used(n, 0);
  for (quint32 i : full.indices) used[i] = 1;
  for (quint32 i : level) used[i] = 0;
  for (std::size_t v = 0; v < n; ++v)
    if (used[v]) worst = std::max(worst, levelGrid.distance(levelGrid.at(quint32(v)), worst));
  // The level's surface from the full one, where a level's triangle may bridge what the full
  // mesh leaves open: its centre and the middles of its edges.
  for (std::size_t t = 0; t + 2 < level.size(); t += 3) {
    const Vec3 a = fullGrid.at(level[t]), b = fullGrid.at(level[t + 1]), c = fullGrid.at(level[t + 2]);
    for (const Vec3& p : {(a + b + c) * (1.0 / 3), (a + b) * 0.5, (b + c) * 0.5, (c + a) * 0.5})
      worst = std::max(worst, fullGrid.distance(p, worst));
  }
  return worst;
}

quint32 detailLevelsRecipe() {
  // Bumped by hand when the way of simplifying changes; the numbers below change it by themselves.
  quint32 h = 4;
  auto mix = [&h](double v) { h = h * 31u + quint32(std::lround(v * 10000)); };
  for (const LevelAim& aim : kAims) {
    mix(aim.ratio);
    mix(aim.relativeError);
  }
  mix(kMinTrianglesForLevels);
  return h;
}

std::vector<DetailLevel> makeDetailLevels(const MeshPrimitive& full) {
  std::vector<DetailLevel> levels;
  const std::size_t indexCount = full.indices.size();
  if (indexCount / 3 < std::size_t(kMinTrianglesForLevels) || full.vertexCount() == 0) return levels;
  const std::size_t stride = sizeof(float) * std::size_t(full.floatsPerVertex());
  const std::size_t n = std::size_t(full.vertexCount());
  for (quint32 i : full.indices)
    if (i >= n) return levels;  // a broken index list is drawn as it is
  const double scale = meshopt_simplifyScale(full.vertices.data(), n, stride);
  // Each level is simplified from the one before it (a fraction of the work of starting from
  // the full mesh each time).
  std::vector<quint32> previous = full.indices;
  double error = 0;
  for (const LevelAim& aim : kAims) {
    const std::size_t target = std::max<std::size_t>(std::size_t(kMinTrianglesForLevels / 4) * 3,
                                                     std::size_t(double(indexCount) * aim.ratio) / 3 * 3);
    if (target >= previous.size()) break;
    std::vector<quint32> out(previous.size());
    float stepError = 0;
    bool onGrid = false;
    std::size_t count = meshopt_simplify(out.data(), previous.data(), previous.size(), full.vertices.data(), n, stride,
                                         target, aim.relativeError, 0, &stepError);
    // A level that keeps more than two thirds of the one before it is not worth a switch.
    // Thin sheets and strips in many pieces (most of their vertices on an open edge) barely
    // thin out by collapsing edges: for them the vertices are merged on a grid instead,
    // within the same bound on the deviation.
    if (count * 3 > previous.size() * 2) {
      float gridError = 0;
      const std::size_t merged = meshopt_simplifySloppy(out.data(), previous.data(), previous.size(), full.vertices.data(),
                                                        n, stride, target, aim.relativeError, &gridError);
      if (merged > 0 && merged < count) {
        count = merged;
        stepError = gridError;
        onGrid = true;
      }
    }
    if (count == 0) break;
    // Not worth a switch yet: the next aim allows a larger deviation.
    if (count * 3 > previous.size() * 2) continue;
    out.resize(count);
    // Collapsing edges keeps to the surface, and its error adds up over the steps. Merging on
    // a grid is measured: its own figure can fall several times short of how far off the
    // level is. Never less than the level before it: the levels are chosen finest first.
    error += double(stepError) * scale;
    if (onGrid) error = std::max(error, surfaceDeviation(full, out));
    levels.push_back(compact(full, out, error));
    previous = std::move(out);
  }
  return levels;
}

FileDetailLevels makeDetailLevels(const MeshFile& file) {
  FileDetailLevels all(file.nodes.size());
  for (std::size_t i = 0; i < file.nodes.size(); ++i) {
    const auto& prims = file.nodes[i].primitives;
    all[i].reserve(prims.size());
    for (const MeshPrimitive& p : prims) all[i].push_back(makeDetailLevels(p));
  }
  return all;
}

int chooseDetailLevel(const std::vector<double>& levelErrors, double errorScale, double distance,
                      double viewportHeight, double fovY, double maxPixels) {
  if (levelErrors.empty() || !(distance > 0) || !std::isfinite(distance) || !(viewportHeight > 0)) return 0;
  const double halfTan = std::tan(fovY / 2);
  if (!(halfTan > 0)) return 0;
  const double pixelsPerUnit = viewportHeight / (2 * distance * halfTan);
  int chosen = 0;
  for (std::size_t k = 0; k < levelErrors.size(); ++k) {
    const double pixels = levelErrors[k] * std::abs(errorScale) * pixelsPerUnit;
    if (!std::isfinite(pixels) || pixels > maxPixels) break;
    chosen = int(k) + 1;
  }
  return chosen;
}

}  // namespace veltrisa::render

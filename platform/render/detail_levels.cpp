#include "platform/render/detail_levels.h"

#include <meshoptimizer.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>

namespace veltrisa::render {

namespace {

// Each level aims at about half the triangles of the one before it, within a bound on the
// deviation relative to the mesh's extent; the last one, at a quarter of the extent, serves
// parts that are small on screen. The bounds lie about a factor of two apart: a part is drawn
// with the coarsest level within the bound on screen, and the further apart the bounds, the
// finer (and larger) the level that has to be drawn in place of one just beyond it.
struct LevelAim {
  double ratio;
  float relativeError;
};
constexpr LevelAim kAims[] = {{0.25, 0.01f},  {0.13, 0.02f}, {0.07, 0.04f}, {0.037, 0.07f},
                             {0.02, 0.12f}, {0.012, 0.18f}, {0.007, 0.25f}};
static_assert(std::size(kAims) == std::size_t(kDetailLevelAims) && kDetailLevelAims <= kMaxDetailLevels);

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

// A vertex's position (offset 0) or normal (offset 3).
Vec3 vertexAt(const MeshPrimitive& m, quint32 v, int offset) {
  const float* x = m.vertices.data() + std::size_t(v) * std::size_t(m.floatsPerVertex()) + std::size_t(offset);
  return {x[0], x[1], x[2]};
}

// Sets of items joined pair by pair.
class Joins {
 public:
  explicit Joins(std::size_t n) : parent_(n) {
    for (std::size_t i = 0; i < n; ++i) parent_[i] = quint32(i);
  }
  quint32 root(quint32 i) {
    while (parent_[i] != i) i = parent_[i] = parent_[parent_[i]];
    return i;
  }
  void join(quint32 a, quint32 b) { parent_[root(a)] = root(b); }

 private:
  std::vector<quint32> parent_;
};

// The mesh as the collapsing simplifier is given it. Some meshes (sheets modelled in strips)
// flip their winding from one triangle to the next, or join more than two triangles along
// an edge; the simplifier reads every such edge as open and locks the vertices around it,
// and those meshes barely thin out. Here the triangles of each piece are wound one way
// across the edges that two of them share, and each vertex is split into the fans of
// triangles that such edges join, so that the simplifier sees open edges only where the
// surface has them. Copies of one vertex lie a few units in the last place apart: the
// simplifier takes vertices at one position for one vertex.
struct CollapseMesh {
  std::vector<quint32> indices;  // over `owner`
  std::vector<quint32> owner;    // the full mesh's vertex each vertex stands for
  std::vector<float> positions;  // x, y, z a vertex
  bool repaired = false;         // some triangle turned or some vertex split
};

// The sides of the triangles (corner k to corner k + 1), sorted by edge, so that the
// triangles along one edge lie together; degenerate sides are left out.
struct Side {
  quint64 edge;
  quint32 triangle;
  quint8 corner;
  bool ascending;  // from the lower vertex index to the higher
};

std::vector<Side> sortedSides(const std::vector<quint32>& indices) {
  std::vector<Side> sides;
  sides.reserve(indices.size());
  for (std::size_t t = 0; t * 3 + 2 < indices.size(); ++t)
    for (quint8 k = 0; k < 3; ++k) {
      const quint32 a = indices[t * 3 + k], b = indices[t * 3 + (k + 1) % 3];
      if (a == b) continue;
      sides.push_back({(quint64(std::min(a, b)) << 32) | std::max(a, b), quint32(t), k, a < b});
    }
  std::sort(sides.begin(), sides.end(), [](const Side& x, const Side& y) {
    return x.edge != y.edge ? x.edge < y.edge : x.triangle != y.triangle ? x.triangle < y.triangle : x.corner < y.corner;
  });
  return sides;
}

// Calls f(first, second) for each edge that exactly two triangles share.
template <typename F>
void forEachSharedEdge(const std::vector<Side>& sides, F&& f) {
  for (std::size_t i = 0; i < sides.size();) {
    std::size_t j = i + 1;
    while (j < sides.size() && sides[j].edge == sides[i].edge) ++j;
    if (j - i == 2 && sides[i].triangle != sides[i + 1].triangle) f(sides[i], sides[i + 1]);
    i = j;
  }
}

CollapseMesh collapseMesh(const MeshPrimitive& full) {
  CollapseMesh m;
  m.indices = full.indices;
  const std::size_t triangles = m.indices.size() / 3;
  constexpr quint32 kNone = std::numeric_limits<quint32>::max();
  // Neighbours across the edges two triangles share, and whether the two run that edge the
  // same way (so that one of them is wound against the other).
  std::vector<std::array<quint32, 3>> across(triangles, {kNone, kNone, kNone});
  std::vector<std::array<bool, 3>> sameWay(triangles, {false, false, false});
  forEachSharedEdge(sortedSides(m.indices), [&](const Side& x, const Side& y) {
    across[x.triangle][x.corner] = y.triangle;
    across[y.triangle][y.corner] = x.triangle;
    sameWay[x.triangle][x.corner] = sameWay[y.triangle][y.corner] = x.ascending == y.ascending;
  });
  // Each piece wound after its first triangle; a piece that had to turn some of its
  // triangles then takes the way that agrees with its normals (the side its faces show).
  std::vector<qint8> turn(triangles, -1);
  std::vector<quint32> piece, stack;
  auto at = [&full](quint32 v, int offset) { return vertexAt(full, v, offset); };
  for (std::size_t seed = 0; seed < triangles; ++seed) {
    if (turn[seed] >= 0) continue;
    turn[seed] = 0;
    piece.clear();
    stack.assign(1, quint32(seed));
    bool turned = false;
    while (!stack.empty()) {
      const quint32 t = stack.back();
      stack.pop_back();
      piece.push_back(t);
      for (int k = 0; k < 3; ++k) {
        const quint32 o = across[t][std::size_t(k)];
        if (o == kNone || turn[o] >= 0) continue;
        turn[o] = qint8(turn[t] ^ (sameWay[t][std::size_t(k)] ? 1 : 0));
        turned = turned || turn[o] == 1;
        stack.push_back(o);
      }
    }
    if (!turned) continue;
    double agreement = 0;
    for (quint32 t : piece) {
      const quint32 a = m.indices[t * 3], b = m.indices[t * 3 + 1], c = m.indices[t * 3 + 2];
      const Vec3 face = (at(b, 0) - at(a, 0)).cross(at(c, 0) - at(a, 0));
      const double d = face.dot(at(a, 3) + at(b, 3) + at(c, 3));
      agreement += turn[t] ? -d : d;
    }
    if (agreement < 0)
      for (quint32 t : piece) turn[t] = qint8(1 - turn[t]);
  }
  for (std::size_t t = 0; t < triangles; ++t)
    if (turn[t] == 1) {
      std::swap(m.indices[t * 3 + 1], m.indices[t * 3 + 2]);
      m.repaired = true;
    }
  // The corners around a vertex that edges run the opposite ways join into fans.
  Joins fans(m.indices.size());
  forEachSharedEdge(sortedSides(m.indices), [&](const Side& x, const Side& y) {
    if (x.ascending == y.ascending) return;
    // x runs a to b from its corner, y runs b to a.
    const quint32 xa = x.triangle * 3 + x.corner, xb = x.triangle * 3 + (x.corner + 1u) % 3u;
    const quint32 yb = y.triangle * 3 + y.corner, ya = y.triangle * 3 + (y.corner + 1u) % 3u;
    fans.join(xa, ya);
    fans.join(xb, yb);
  });
  std::vector<quint32> vertexOf(m.indices.size(), kNone), copies(std::size_t(full.vertexCount()), 0);
  std::size_t used = 0;
  for (std::size_t c = 0; c < m.indices.size(); ++c) {
    const quint32 r = fans.root(quint32(c));
    if (vertexOf[r] == kNone) {
      vertexOf[r] = quint32(m.owner.size());
      const quint32 v = m.indices[c];
      m.owner.push_back(v);
      Vec3 p = at(v, 0);
      float x = float(p.x);
      if (const quint32 copy = copies[v]++; copy > 0) {
        quint32 bits;
        std::memcpy(&bits, &x, sizeof bits);
        bits += copy;
        std::memcpy(&x, &bits, sizeof bits);
      } else {
        ++used;
      }
      m.positions.insert(m.positions.end(), {x, float(p.y), float(p.z)});
    }
    m.indices[c] = vertexOf[r];
  }
  if (m.owner.size() > used) m.repaired = true;
  return m;
}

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

namespace {

// The full mesh, prepared once for measuring how far each of its levels lies from it: the
// grid over its triangles, and its pieces (joined by its triangles) with their sizes.
class FullSurface {
 public:
  explicit FullSurface(const MeshPrimitive& full) : full_(full), n_(std::size_t(full.vertexCount())) {
    for (quint32 i : full.indices)
      if (i >= n_) return;
    valid_ = true;
    grid_.emplace(full.vertices.data(), std::size_t(full.floatsPerVertex()), full.indices);
    // A piece that a level leaves out altogether changes the picture over no more than its
    // own size, however far it lies from the rest.
    Joins pieces(n_);
    for (std::size_t t = 0; t + 2 < full.indices.size(); t += 3) {
      pieces.join(full.indices[t + 1], full.indices[t]);
      pieces.join(full.indices[t + 2], full.indices[t]);
    }
    piece_.resize(n_);
    for (std::size_t v = 0; v < n_; ++v) piece_[v] = pieces.root(quint32(v));
    std::vector<Vec3> lo(n_), hi(n_);
    std::vector<char> bounded(n_, 0);
    used_.assign(n_, 0);
    for (quint32 i : full.indices) {
      used_[i] = 1;
      const quint32 r = piece_[i];
      const Vec3 p = grid_->at(i);
      if (!bounded[r]) lo[r] = hi[r] = p;
      bounded[r] = 1;
      lo[r] = {std::min(lo[r].x, p.x), std::min(lo[r].y, p.y), std::min(lo[r].z, p.z)};
      hi[r] = {std::max(hi[r].x, p.x), std::max(hi[r].y, p.y), std::max(hi[r].z, p.z)};
    }
    size_.resize(n_);
    for (std::size_t r = 0; r < n_; ++r) size_[r] = (hi[r] - lo[r]).length();
  }

  double deviation(const std::vector<quint32>& level) {
    if (!valid_) return std::numeric_limits<double>::infinity();
    for (quint32 i : level)
      if (i >= n_) return std::numeric_limits<double>::infinity();
    if (full_.indices.size() < 3) return 0;
    if (level.size() < 3) return std::numeric_limits<double>::infinity();
    TriangleGrid levelGrid(full_.vertices.data(), std::size_t(full_.floatsPerVertex()), level);
    // Only the largest distance counts: a point with a triangle no further than the largest
    // so far is left as soon as that triangle is found.
    double worst = 0;
    std::vector<char> inLevel(n_, 0), kept(n_, 0);
    for (quint32 i : level) {
      inLevel[piece_[i]] = 1;
      kept[i] = 1;
    }
    // The full surface from the level: every vertex the full triangles use (the full surface
    // is flat between them), but those the level keeps, which lie on it.
    for (std::size_t v = 0; v < n_; ++v) {
      if (!used_[v] || kept[v]) continue;
      const quint32 r = piece_[v];
      const double size = inLevel[r] ? std::numeric_limits<double>::infinity() : size_[r];
      if (size <= worst) continue;
      worst = std::max(worst, std::min(size, levelGrid.distance(levelGrid.at(quint32(v)), worst)));
    }
    // The level's surface from the full one, where a level's triangle may bridge what the
    // full mesh leaves open: its centre and the middles of its edges.
    for (std::size_t t = 0; t + 2 < level.size(); t += 3) {
      const Vec3 a = grid_->at(level[t]), b = grid_->at(level[t + 1]), c = grid_->at(level[t + 2]);
      for (const Vec3& p : {(a + b + c) * (1.0 / 3), (a + b) * 0.5, (b + c) * 0.5, (c + a) * 0.5})
        worst = std::max(worst, grid_->distance(p, worst));
    }
    return worst;
  }

 private:
  const MeshPrimitive& full_;
  std::size_t n_;
  bool valid_ = false;
  std::optional<TriangleGrid> grid_;
  std::vector<quint32> piece_;  // each vertex's piece
  std::vector<double> size_;    // each piece's size: the diagonal of its bounds
  std::vector<char> used_;      // by a triangle of the full mesh
};

}  // namespace

double surfaceDeviation(const MeshPrimitive& full, const std::vector<quint32>& level) {
  return FullSurface(full).deviation(level);
}

quint32 detailLevelsRecipe() {
  // Bumped by hand when the way of simplifying changes; the numbers below change it by themselves.
  quint32 h = 5;
  auto mix = [&h](double v) { h = h * 31u + quint32(std::lround(v * 10000)); };
  for (const LevelAim& aim : kAims) {
    mix(aim.ratio);
    mix(aim.relativeError);
  }
  mix(kMinTrianglesForLevels);
  return h;
}

namespace {

// A level simplified from the mended form, over the full mesh's vertices. The winding that
// made the mesh whole for the simplifier need not be the one the part is lit and culled by:
// each triangle is wound again to face where its normals point, as the full mesh's do.
void toFullMesh(const MeshPrimitive& full, const CollapseMesh& mended, std::vector<quint32>& level) {
  auto at = [&full](quint32 v, int offset) { return vertexAt(full, v, offset); };
  for (quint32& v : level) v = mended.owner[v];
  for (std::size_t t = 0; t + 2 < level.size(); t += 3) {
    const quint32 a = level[t], b = level[t + 1], c = level[t + 2];
    const Vec3 face = (at(b, 0) - at(a, 0)).cross(at(c, 0) - at(a, 0));
    if (face.dot(at(a, 3) + at(b, 3) + at(c, 3)) < 0) std::swap(level[t + 1], level[t + 2]);
  }
}

// The levels simplified one from the other, from the full mesh or from its mended form.
std::vector<DetailLevel> levelChain(const MeshPrimitive& full, FullSurface& surface, const CollapseMesh* mended) {
  std::vector<DetailLevel> levels;
  const std::size_t indexCount = full.indices.size();
  const std::size_t stride = sizeof(float) * std::size_t(full.floatsPerVertex());
  const std::size_t n = std::size_t(full.vertexCount());
  const double scale = meshopt_simplifyScale(full.vertices.data(), n, stride);
  const float* positions = mended ? mended->positions.data() : full.vertices.data();
  const std::size_t vertices = mended ? mended->owner.size() : n;
  const std::size_t positionStride = mended ? sizeof(float) * 3 : stride;
  // Each level is simplified from the one before it (a fraction of the work of starting from
  // the full mesh each time).
  std::vector<quint32> previous = mended ? mended->indices : full.indices;
  double error = 0;  // the simplifier's figures, summed over the steps
  for (const LevelAim& aim : kAims) {
    // Every level is measured against the full surface. The simplifier's own figure can fall
    // far short: it does not see a tube grow shorter as its end collapses, nor what merging
    // on a grid does. A level that lies further off than the aim allows is made again
    // keeping more of the triangles.
    const double bound = double(aim.relativeError) * scale;
    std::size_t target = std::max<std::size_t>(std::size_t(kMinTrianglesForLevels / 4) * 3,
                                               std::size_t(double(indexCount) * aim.ratio) / 3 * 3);
    std::vector<quint32> kept, keptLevel;
    double keptError = 0, keptStep = 0;
    for (int attempt = 0; attempt < 4 && target < previous.size(); ++attempt, target *= 2) {
      // Collapsing edges first; merging vertices on a grid where that does not thin the mesh
      // out enough, or lies further off than the aim allows. A try that keeps more triangles
      // is kept only if it lies nearer.
      for (const bool onGrid : {false, true}) {
        std::vector<quint32> out(previous.size());
        float stepError = 0;
        const std::size_t count =
            onGrid ? meshopt_simplifySloppy(out.data(), previous.data(), previous.size(), positions, vertices,
                                            positionStride, target, aim.relativeError, &stepError)
                   : meshopt_simplify(out.data(), previous.data(), previous.size(), positions, vertices,
                                      positionStride, target, aim.relativeError, 0, &stepError);
        // A level that keeps more than two thirds of the one before it is not worth a switch.
        if (count == 0 || count * 3 > previous.size() * 2) continue;
        out.resize(count);
        std::vector<quint32> level = out;
        if (mended) toFullMesh(full, *mended, level);
        const double measured = surface.deviation(level);
        if (!kept.empty() && measured >= keptError) continue;
        kept = std::move(out);
        keptLevel = std::move(level);
        keptStep = double(stepError) * scale;
        keptError = measured;
        if (measured <= bound) break;
      }
      if (!kept.empty() && keptError <= bound) break;
    }
    // Not worth a switch yet: the next aim allows a larger deviation.
    if (kept.empty()) continue;
    error += keptStep;
    // Never less than the level before it: the levels are chosen finest first.
    const double worldError = std::max({error, keptError, levels.empty() ? 0.0 : levels.back().worldError});
    levels.push_back(compact(full, std::move(keptLevel), worldError));
    previous = std::move(kept);
  }
  return levels;
}

// The levels of both chains that no other level beats with as few triangles or fewer (a
// finer level has to lie clearly nearer), finer first, each with at most two thirds of the
// triangles of the one before it.
std::vector<DetailLevel> nearestForTheirSize(std::vector<DetailLevel> a, std::vector<DetailLevel> b) {
  for (DetailLevel& l : b) a.push_back(std::move(l));
  auto triangles = [](const DetailLevel& l) { return l.mesh.indices.size() / 3; };
  std::sort(a.begin(), a.end(), [&](const DetailLevel& x, const DetailLevel& y) {
    return triangles(x) != triangles(y) ? triangles(x) < triangles(y) : x.worldError < y.worldError;
  });
  std::vector<DetailLevel> front;  // coarsest first
  for (DetailLevel& l : a)
    if (front.empty() || l.worldError < front.back().worldError * 0.9) front.push_back(std::move(l));
  std::vector<DetailLevel> levels;
  for (auto it = front.rbegin(); it != front.rend(); ++it)
    if (levels.empty() || triangles(*it) * 3 <= triangles(levels.back()) * 2) levels.push_back(std::move(*it));
  // Too many: the level that lies nearest to the finer one before it goes, until they fit
  // (the finest and the coarsest stay).
  while (levels.size() > std::size_t(kMaxDetailLevels)) {
    std::size_t drop = 1;
    for (std::size_t k = 2; k + 1 < levels.size(); ++k)
      if (levels[k].worldError / levels[k - 1].worldError < levels[drop].worldError / levels[drop - 1].worldError)
        drop = k;
    levels.erase(levels.begin() + std::ptrdiff_t(drop));
  }
  return levels;
}

}  // namespace

std::vector<DetailLevel> makeDetailLevels(const MeshPrimitive& full) {
  const std::size_t n = std::size_t(full.vertexCount());
  if (full.indices.size() / 3 < std::size_t(kMinTrianglesForLevels) || n == 0) return {};
  for (quint32 i : full.indices)
    if (i >= n) return {};  // a broken index list is drawn as it is
  FullSurface surface(full);
  std::vector<DetailLevel> levels = levelChain(full, surface, nullptr);
  // A mesh whose windings or edges had to be mended is simplified in its mended form too:
  // that thins out sheets the plain form cannot, but may cost other meshes their shape.
  const CollapseMesh mended = collapseMesh(full);
  if (!mended.repaired) return levels;
  return nearestForTheirSize(std::move(levels), levelChain(full, surface, &mended));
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

/*
 * Gathers the opaque leaf parts of a mesh file into groups of one look, their vertices already
 * placed, so that a group draws from shared buffers. planMergedDraws works out the placements,
 * picks the mergeable nodes, copies full meshes and lays out the coarser levels last, once the
 * groups' member lists are complete. A member's base holds the first vertex of each level, which
 * appendIndices adds to the mesh's own indices.
 */
#include "platform/render/merged_draws.h"

#include <algorithm>
#include <cmath>

namespace veltrisa::render {

bool sameLook(const MaterialDesc& a, const MaterialDesc& b) {
  return a.baseColor == b.baseColor && a.metallic == b.metallic && a.roughness == b.roughness &&
         a.emissive == b.emissive && a.blend == b.blend && a.doubleSided == b.doubleSided;
}

namespace {

// The level list holds the coarser meshes only, so level 1 is its entry 0. The level is not
// clamped at the top: callers do that first.
const MeshPrimitive* levelMesh(const MergePlan& plan, const MergePlan::Member& m, int level) {
  if (level <= 0 || !plan.levels) return &plan.file->nodes[size_t(m.node)].primitives[size_t(m.prim)];
  return &(*plan.levels)[size_t(m.node)][size_t(m.prim)][size_t(level - 1)].mesh;
}

bool isIdentity(const Mat4& t) { return t.m == Mat4{}.m; }

// The normal matrix: the inverse transpose of the placement's upper 3 x 3.
std::array<double, 9> normalMatrix(const Mat4& t) {
  const Mat4 inv = t.inverted().value_or(Mat4{});
  std::array<double, 9> n{};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) n[size_t(r * 3 + c)] = inv.at(c, r);
  return n;
}

void appendPlaced(std::vector<float>& out, const MeshPrimitive& p, const Mat4& t) {
  const int fpv = p.floatsPerVertex();
  const std::size_t start = out.size();
  out.insert(out.end(), p.vertices.begin(), p.vertices.end());
  if (isIdentity(t)) return;
  const auto n = normalMatrix(t);
  // Works in place on the copy. Floats 0 to 2 are the position and 3 to 5 the normal; whatever
  // follows them in a vertex stays as copied.
  for (std::size_t v = start; v + std::size_t(fpv) <= out.size(); v += std::size_t(fpv)) {
    float* f = &out[v];
    const Vec3 pos = t.transformPoint({f[0], f[1], f[2]});
    const Vec3 nor = Vec3{n[0] * f[3] + n[1] * f[4] + n[2] * f[5], n[3] * f[3] + n[4] * f[4] + n[5] * f[5],
                          n[6] * f[3] + n[7] * f[4] + n[8] * f[5]}
                         .normalized();
    f[0] = float(pos.x), f[1] = float(pos.y), f[2] = float(pos.z);
    f[3] = float(nor.x), f[4] = float(nor.y), f[5] = float(nor.z);
  }
}

}  // namespace

int MergePlan::levelOf(const Member& m, int level) const { return std::clamp(level, 0, std::max(0, int(m.base.size()) - 1)); }

bool MergePlan::inBuffer(const Member& m, int level) const {
  // levelOf gives 0 for an empty base, so the empty test has to come before the lookup.
  return !m.base.empty() && m.base[size_t(levelOf(m, level))] != kNotInBuffer;
}

void MergePlan::appendIndices(std::vector<quint32>& out, const Member& m, int level) const {
  if (!inBuffer(m, level)) return;
  // A member with only its full mesh falls back to level 0 whatever is asked, so its indices are
  // for the full buffer: the list to append to follows from levelOf, not from the level asked for.
  level = levelOf(m, level);
  const MeshPrimitive* p = levelMesh(*this, m, level);
  const quint32 base = m.base[size_t(level)];
  const std::size_t at = out.size();
  out.resize(at + p->indices.size());
  quint32* o = out.data() + at;
  for (quint32 i : p->indices) *o++ = base + i;
}

qint64 MergePlan::triangles(const Member& m, int level) const {
  if (m.base.empty()) return 0;
  return qint64(levelMesh(*this, m, std::clamp(level, 0, int(m.base.size()) - 1))->indices.size() / 3);
}

std::shared_ptr<const MergePlan> planMergedDraws(std::shared_ptr<const MeshFile> file,
                                                 std::shared_ptr<const FileDetailLevels> levels) {
  auto plan = std::make_shared<MergePlan>();
  if (!file) return plan;
  const auto& nodes = file->nodes;
  plan->file = file;
  // Levels are looked up by node index, so a list of another length is dropped and the full meshes
  // serve alone.
  if (levels && levels->size() != nodes.size()) levels = nullptr;
  plan->levels = levels;
  plan->mergeable.assign(nodes.size(), false);
  plan->placement.resize(nodes.size());
  plan->memberOf.resize(nodes.size());
  std::vector<bool> parent(nodes.size(), false);
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    const int p = nodes[i].parent;
    // Reads the parent's finished placement, so the parent has to be listed earlier; with a parent
    // index not below its own, a node gets its local transform alone.
    plan->placement[i] = p >= 0 && std::size_t(p) < i ? plan->placement[size_t(p)] * nodes[i].local : nodes[i].local;
    if (p >= 0 && std::size_t(p) < nodes.size()) parent[size_t(p)] = true;
  }
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    const MeshNode& n = nodes[i];
    const double det = plan->placement[i].determinant();
    // Indices are later copied in their order, so a mirroring placement would reverse the
    // triangles' winding; one with determinant 0 has no inverse for the normals.
    bool ok = !parent[i] && !n.primitives.empty() && std::isfinite(det) && det > 0;
    for (const MeshPrimitive& p : n.primitives) ok = ok && !p.material.blend && !p.indices.empty();
    plan->mergeable[i] = ok;
  }
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    if (!plan->mergeable[i]) continue;
    const MeshNode& n = nodes[i];
    for (std::size_t k = 0; k < n.primitives.size(); ++k) {
      const MeshPrimitive& p = n.primitives[k];
      auto g = std::find_if(plan->groups.begin(), plan->groups.end(), [&](const MergePlan::Group& x) {
        return x.hasColor == p.hasColor && sameLook(x.material, p.material);
      });
      if (g == plan->groups.end()) {
        MergePlan::Group made;
        made.material = p.material;
        made.hasColor = p.hasColor;
        made.boundsMin = {INFINITY, INFINITY, INFINITY};
        made.boundsMax = {-INFINITY, -INFINITY, -INFINITY};
        plan->groups.push_back(std::move(made));
        g = plan->groups.end() - 1;
      }
      MergePlan::Member m;
      m.node = int(i);
      m.prim = int(k);
      // A part with coarser levels is drawn on its own while in full: its full mesh is not
      // copied. Its coarser levels are placed below, level by level.
      const std::size_t levelCount = levels && k < (*levels)[i].size() ? (*levels)[i][k].size() : 0;
      if (levelCount == 0) {
        std::vector<float>& full = g->vertices[MergePlan::kFullBuffer];
        // Taken before the append: with 600 floats in the buffer at 6 a vertex, the new mesh
        // starts at vertex 100.
        m.base.push_back(quint32(full.size() / std::size_t(p.floatsPerVertex())));
        appendPlaced(full, p, plan->placement[i]);
      } else {
        m.base.assign(levelCount + 1, MergePlan::kNotInBuffer);
      }
      // The bounds of the placed full mesh's corners.
      for (int c = 0; c < 8; ++c) {
        // The bits of c choose the side on each axis: 5 is max x, min y, max z. Once the box is
        // turned, any corner may be the outermost.
        const Vec3 corner{c & 1 ? p.boundsMax.x : p.boundsMin.x, c & 2 ? p.boundsMax.y : p.boundsMin.y,
                          c & 4 ? p.boundsMax.z : p.boundsMin.z};
        const Vec3 w = plan->placement[i].transformPoint(corner);
        g->boundsMin = {std::min(g->boundsMin.x, w.x), std::min(g->boundsMin.y, w.y), std::min(g->boundsMin.z, w.z)};
        g->boundsMax = {std::max(g->boundsMax.x, w.x), std::max(g->boundsMax.y, w.y), std::max(g->boundsMax.z, w.z)};
      }
      // Has to come before the push_back: members.size() is still the index that m is about to
      // get.
      plan->memberOf[i].emplace_back(int(g - plan->groups.begin()), int(g->members.size()));
      g->members.push_back(std::move(m));
    }
  }
  // The coarser levels of a group side by side a level at a time, all the members' first
  // coarser levels first: the vertices a draw reads for the parts at one level lie together.
  for (MergePlan::Group& g : plan->groups) {
    std::vector<float>& coarse = g.vertices[MergePlan::kCoarseBuffer];
    // If A has two coarser levels and B one, the order is A1, B1, A2; the round for level 3 adds
    // nothing and ends the loop.
    for (std::size_t l = 1;; ++l) {
      bool any = false;
      for (MergePlan::Member& m : g.members) {
        // Also passes over members without coarser levels, whose base has one entry, so a null
        // levels is not read below.
        if (l >= m.base.size()) continue;
        const MeshPrimitive& mesh = (*levels)[size_t(m.node)][size_t(m.prim)][l - 1].mesh;
        m.base[l] = quint32(coarse.size() / std::size_t(mesh.floatsPerVertex()));
        appendPlaced(coarse, mesh, plan->placement[size_t(m.node)]);
        any = true;
      }
      if (!any) break;
    }
  }
  return plan;
}

}  // namespace veltrisa::render

// Attachment patches: where a muscle touches a bone, the patch of bone surface it covers,
// split between the muscle's two ends.
#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "models.h"

namespace veltrisa::models {

std::string patchNodeName(const Patch& p) {
  return "att|" + p.muscleId + "|" + (p.end == AttachEnd::origin ? "o" : "i") + "|" + p.boneId;
}

namespace {

class PointGrid {
 public:
  PointGrid(const Mesh& m, double cell) : cell_(cell) {
    for (std::size_t i = 0; i < m.vertexCount(); ++i) cells_[key(m.vertex(i))].push_back(m.vertex(i));
    // Triangle centres too: a coarse muscle surface is then still sampled densely enough.
    for (std::size_t t = 0; t < m.triangleCount(); ++t) {
      Vec3 c = (m.vertex(m.indices[3 * t]) + m.vertex(m.indices[3 * t + 1]) + m.vertex(m.indices[3 * t + 2])) *
               (1.0 / 3.0);
      cells_[key(c)].push_back(c);
    }
  }
  bool within(Vec3 p, double reach) const {
    long cx = long(std::floor(p.x / cell_)), cy = long(std::floor(p.y / cell_)), cz = long(std::floor(p.z / cell_));
    int r = int(std::ceil(reach / cell_));
    for (long x = cx - r; x <= cx + r; ++x)
      for (long y = cy - r; y <= cy + r; ++y)
        for (long z = cz - r; z <= cz + r; ++z) {
          auto it = cells_.find(pack(x, y, z));
          if (it == cells_.end()) continue;
          for (auto& q : it->second)
            if (length(q - p) <= reach) return true;
        }
    return false;
  }

 private:
  static std::int64_t pack(long x, long y, long z) {
    return (std::int64_t(x & 0x1FFFFF) << 42) | (std::int64_t(y & 0x1FFFFF) << 21) | std::int64_t(z & 0x1FFFFF);
  }
  std::int64_t key(Vec3 p) const {
    return pack(long(std::floor(p.x / cell_)), long(std::floor(p.y / cell_)), long(std::floor(p.z / cell_)));
  }
  double cell_;
  std::unordered_map<std::int64_t, std::vector<Vec3>> cells_;
};

// The main axis of a point cloud (power iteration on its covariance).
Vec3 principalAxis(const Mesh& m, Vec3 mean) {
  double c[3][3] = {};
  for (std::size_t i = 0; i < m.vertexCount(); ++i) {
    Vec3 d = m.vertex(i) - mean;
    double v[3] = {d.x, d.y, d.z};
    for (int a = 0; a < 3; ++a)
      for (int b = 0; b < 3; ++b) c[a][b] += v[a] * v[b];
  }
  Vec3 axis{0.3, 1.0, 0.2};
  for (int it = 0; it < 64; ++it) {
    Vec3 n{c[0][0] * axis.x + c[0][1] * axis.y + c[0][2] * axis.z, c[1][0] * axis.x + c[1][1] * axis.y + c[1][2] * axis.z,
           c[2][0] * axis.x + c[2][1] * axis.y + c[2][2] * axis.z};
    double l = length(n);
    if (l <= 0) break;
    axis = n * (1.0 / l);
  }
  return axis;
}

// Which end of a muscle is its origin. In the limbs the origin is the proximal end: the one
// nearer the midline when the ends lie clearly apart sideways (pectoral muscles arise from
// the chest, the biceps from the scapula, the gluteals and adductors from the pelvis), else
// the higher one (the forearm and leg muscles). Head muscles arise from the skull above
// their insertion; trunk and neck muscles from their lower end (erector spinae from the
// sacrum, the sternocleidomastoid from the sternum).
bool firstEndIsOrigin(Vec3 a, Vec3 b, Region region, double headLevel) {
  if (region == Region::upper || region == Region::lower) {
    if (std::abs(std::abs(a.x) - std::abs(b.x)) > 0.05) return std::abs(a.x) < std::abs(b.x);
    return a.y >= b.y;
  }
  if (std::min(a.y, b.y) > headLevel) return a.y >= b.y;
  return a.y <= b.y;
}

}  // namespace

std::vector<Patch> musclePatches(const std::string& muscleId, const Mesh& muscle, Region region,
                                 const std::vector<std::pair<std::string, const Mesh*>>& bones,
                                 const AttachParams& params) {
  std::vector<Patch> out;
  if (muscle.vertexCount() == 0) return out;
  Box mb = muscle.bounds();
  Vec3 mean;
  for (std::size_t i = 0; i < muscle.vertexCount(); ++i) mean = mean + muscle.vertex(i);
  mean = mean * (1.0 / double(muscle.vertexCount()));
  Vec3 axis = principalAxis(muscle, mean);
  double tmin = 1e30, tmax = -1e30;
  for (std::size_t i = 0; i < muscle.vertexCount(); ++i) {
    double t = dot(muscle.vertex(i) - mean, axis);
    tmin = std::min(tmin, t), tmax = std::max(tmax, t);
  }
  if (tmax - tmin <= 0) return out;
  // The two ends: mean of the muscle's points in the outer tenth at each end of the axis.
  Vec3 endA, endB;
  std::size_t na = 0, nb = 0;
  for (std::size_t i = 0; i < muscle.vertexCount(); ++i) {
    double u = (dot(muscle.vertex(i) - mean, axis) - tmin) / (tmax - tmin);
    if (u < 0.1) endA = endA + muscle.vertex(i), ++na;
    if (u > 0.9) endB = endB + muscle.vertex(i), ++nb;
  }
  endA = endA * (1.0 / double(std::max<std::size_t>(na, 1)));
  endB = endB * (1.0 / double(std::max<std::size_t>(nb, 1)));
  bool aIsOrigin = firstEndIsOrigin(endA, endB, region, params.headLevel);

  PointGrid grid(muscle, std::max(params.reach, 1e-4));
  for (auto& [boneId, bone] : bones) {
    if (!bone || !mb.overlaps(bone->bounds(), params.reach)) continue;
    std::vector<std::uint32_t> tris[2];  // by end: 0 = end A, 1 = end B
    for (std::size_t t = 0; t < bone->triangleCount(); ++t) {
      Vec3 c = (bone->vertex(bone->indices[3 * t]) + bone->vertex(bone->indices[3 * t + 1]) +
                bone->vertex(bone->indices[3 * t + 2])) *
               (1.0 / 3.0);
      if (c.x < mb.min.x - params.reach || c.x > mb.max.x + params.reach || c.y < mb.min.y - params.reach ||
          c.y > mb.max.y + params.reach || c.z < mb.min.z - params.reach || c.z > mb.max.z + params.reach)
        continue;
      if (!grid.within(c, params.reach)) continue;
      // Only the muscle's end regions attach: where a belly merely lies on a shaft, or a
      // tendon slides over a bone on its way, nothing is fixed.
      double u = (dot(c - mean, axis) - tmin) / (tmax - tmin);
      if (u < params.endShare) tris[0].push_back(std::uint32_t(t));
      else if (u > 1.0 - params.endShare) tris[1].push_back(std::uint32_t(t));
    }
    for (int e = 0; e < 2; ++e) {
      if (tris[e].size() < params.minTriangles) continue;
      Patch p;
      p.muscleId = muscleId;
      p.boneId = boneId;
      p.end = ((e == 0) == aIsOrigin) ? AttachEnd::origin : AttachEnd::insertion;
      std::unordered_map<std::uint32_t, std::uint32_t> local;
      for (auto t : tris[e])
        for (int k = 0; k < 3; ++k) {
          std::uint32_t v = bone->indices[3 * t + k];
          auto [it, added] = local.emplace(v, std::uint32_t(local.size()));
          if (added) {
            Vec3 n{0, 0, 0};
            if (bone->normals.size() == bone->positions.size())
              n = {bone->normals[3 * v], bone->normals[3 * v + 1], bone->normals[3 * v + 2]};
            Vec3 q = bone->vertex(v) + n * params.lift;
            p.mesh.positions.insert(p.mesh.positions.end(), {float(q.x), float(q.y), float(q.z)});
            p.mesh.normals.insert(p.mesh.normals.end(), {float(n.x), float(n.y), float(n.z)});
          }
          p.mesh.indices.push_back(it->second);
        }
      out.push_back(std::move(p));
    }
  }
  return out;
}

}  // namespace veltrisa::models

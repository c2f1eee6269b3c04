// Welding, orientation, smooth normals and simplification of one part's mesh.
#include <meshoptimizer.h>

#include <algorithm>
#include <cmath>

#include "models.h"

namespace veltrisa::models {

namespace {

Vec3 faceNormal(const Mesh& m, std::size_t t) {
  Vec3 a = m.vertex(m.indices[3 * t]), b = m.vertex(m.indices[3 * t + 1]), c = m.vertex(m.indices[3 * t + 2]);
  return cross(b - a, c - a);
}

// Merges vertices with equal positions; the normals of merged vertices are summed.
void weld(Mesh& m) {
  std::size_t n = m.vertexCount();
  std::vector<unsigned> remap(n);
  std::size_t unique =
      meshopt_generateVertexRemap(remap.data(), nullptr, n, m.positions.data(), n, sizeof(float) * 3);
  if (unique == n) return;
  std::vector<float> pos(unique * 3), nrm(unique * 3, 0.f);
  for (std::size_t i = 0; i < n; ++i) {
    for (int k = 0; k < 3; ++k) pos[3 * remap[i] + k] = m.positions[3 * i + k];
    if (m.normals.size() == m.positions.size())
      for (int k = 0; k < 3; ++k) nrm[3 * remap[i] + k] += m.normals[3 * i + k];
  }
  for (auto& i : m.indices) i = remap[i];
  m.positions = std::move(pos);
  m.normals = std::move(nrm);
}

}  // namespace

void computeNormals(Mesh& m) {
  std::vector<double> acc(m.positions.size(), 0.0);
  for (std::size_t t = 0; t < m.triangleCount(); ++t) {
    Vec3 n = faceNormal(m, t);  // length is twice the area: area weighting
    for (int k = 0; k < 3; ++k) {
      std::size_t v = m.indices[3 * t + k];
      acc[3 * v] += n.x;
      acc[3 * v + 1] += n.y;
      acc[3 * v + 2] += n.z;
    }
  }
  m.normals.assign(m.positions.size(), 0.f);
  for (std::size_t v = 0; v < m.vertexCount(); ++v) {
    double l = std::sqrt(acc[3 * v] * acc[3 * v] + acc[3 * v + 1] * acc[3 * v + 1] + acc[3 * v + 2] * acc[3 * v + 2]);
    if (l > 0)
      for (int k = 0; k < 3; ++k) m.normals[3 * v + k] = float(acc[3 * v + k] / l);
    else m.normals[3 * v + 1] = 1.f;
  }
}

void orientAndSmooth(Mesh& m) {
  weld(m);
  bool hints = m.normals.size() == m.positions.size();
  std::vector<std::uint32_t> kept;
  kept.reserve(m.indices.size());
  for (std::size_t t = 0; t < m.triangleCount(); ++t) {
    std::uint32_t a = m.indices[3 * t], b = m.indices[3 * t + 1], c = m.indices[3 * t + 2];
    if (a == b || b == c || a == c) continue;
    Vec3 n = faceNormal(m, t);
    if (length(n) <= 0) continue;
    if (hints) {
      Vec3 h;
      for (auto v : {a, b, c}) h = h + Vec3{m.normals[3 * v], m.normals[3 * v + 1], m.normals[3 * v + 2]};
      if (dot(n, h) < 0) std::swap(b, c);
    }
    kept.insert(kept.end(), {a, b, c});
  }
  m.indices = std::move(kept);
  computeNormals(m);
}

Mesh simplify(const Mesh& in, double ratio, double maxError, std::size_t minTriangles) {
  Mesh out;
  std::size_t target = std::max<std::size_t>(minTriangles * 3, std::size_t(double(in.indices.size()) * ratio) / 3 * 3);
  std::vector<unsigned> idx(in.indices.size());
  std::size_t count = in.indices.size();
  if (target < in.indices.size()) {
    float err = 0;
    count = meshopt_simplify(idx.data(), in.indices.data(), in.indices.size(), in.positions.data(), in.vertexCount(),
                             sizeof(float) * 3, target, float(maxError), 0, &err);
    idx.resize(count);
  } else {
    idx.assign(in.indices.begin(), in.indices.end());
  }
  meshopt_optimizeVertexCache(idx.data(), idx.data(), idx.size(), in.vertexCount());
  std::vector<unsigned> remap(in.vertexCount());
  std::size_t unique = meshopt_optimizeVertexFetchRemap(remap.data(), idx.data(), idx.size(), in.vertexCount());
  out.positions.resize(unique * 3);
  meshopt_remapVertexBuffer(out.positions.data(), in.positions.data(), in.vertexCount(), sizeof(float) * 3,
                            remap.data());
  if (in.normals.size() == in.positions.size()) {
    out.normals.resize(unique * 3);
    meshopt_remapVertexBuffer(out.normals.data(), in.normals.data(), in.vertexCount(), sizeof(float) * 3,
                              remap.data());
  }
  out.indices.resize(idx.size());
  meshopt_remapIndexBuffer(out.indices.data(), idx.data(), idx.size(), remap.data());
  // The kept vertices keep the normals of the full mesh: smoother shading than normals of
  // the coarser surface would give.
  if (out.normals.empty()) computeNormals(out);
  return out;
}

}  // namespace veltrisa::models

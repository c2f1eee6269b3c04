#include "glb_meshes.h"

#define TINYGLTF_NO_STB_IMAGE
#define TINYGLTF_NO_STB_IMAGE_WRITE
#define TINYGLTF_NO_EXTERNAL_IMAGE
#define TINYGLTF_IMPLEMENTATION
#include <tiny_gltf.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace veltrisa::testing {
namespace {

Point3 sub(const Point3& a, const Point3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
double dot(const Point3& a, const Point3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
Point3 along(const Point3& a, const Point3& d, double t) { return {a[0] + t * d[0], a[1] + t * d[1], a[2] + t * d[2]}; }

// The closest point of triangle abc to p (by the regions of the triangle's Voronoi diagram).
Point3 closestOnTriangle(const Point3& p, const Point3& a, const Point3& b, const Point3& c) {
  const Point3 ab = sub(b, a), ac = sub(c, a), ap = sub(p, a);
  const double d1 = dot(ab, ap), d2 = dot(ac, ap);
  if (d1 <= 0 && d2 <= 0) return a;
  const Point3 bp = sub(p, b);
  const double d3 = dot(ab, bp), d4 = dot(ac, bp);
  if (d3 >= 0 && d4 <= d3) return b;
  const double vc = d1 * d4 - d3 * d2;
  if (vc <= 0 && d1 >= 0 && d3 <= 0) return along(a, ab, d1 / (d1 - d3));
  const Point3 cp = sub(p, c);
  const double d5 = dot(ab, cp), d6 = dot(ac, cp);
  if (d6 >= 0 && d5 <= d6) return c;
  const double vb = d5 * d2 - d1 * d6;
  if (vb <= 0 && d2 >= 0 && d6 <= 0) return along(a, ac, d2 / (d2 - d6));
  const double va = d3 * d6 - d5 * d4;
  if (va <= 0 && (d4 - d3) >= 0 && (d5 - d6) >= 0) return along(b, sub(c, b), (d4 - d3) / ((d4 - d3) + (d5 - d6)));
  const double denom = 1.0 / (va + vb + vc);
  const double v = vb * denom, w = vc * denom;
  return along(along(a, ab, v), ac, w);
}

}  // namespace

std::map<std::string, GlbMesh> readGlbMeshes(const QString& path, QString* error) {
  tinygltf::Model model;
  tinygltf::TinyGLTF loader;
  std::string err, warn;
  std::map<std::string, GlbMesh> out;
  if (!loader.LoadBinaryFromFile(&model, &err, &warn, path.toStdString())) {
    if (error) *error = QString::fromStdString(err);
    return out;
  }
  for (const auto& node : model.nodes) {
    if (node.mesh < 0) continue;
    if (!node.matrix.empty() || !node.translation.empty() || !node.rotation.empty() || !node.scale.empty()) {
      if (error) *error = QStringLiteral("node ") + QString::fromStdString(node.name) + QStringLiteral(" has a transform");
      return {};
    }
    GlbMesh& mesh = out[node.name];
    for (const auto& prim : model.meshes[std::size_t(node.mesh)].primitives) {
      const std::size_t base = mesh.positions.size();
      const auto& pa = model.accessors[std::size_t(prim.attributes.at("POSITION"))];
      const auto& pv = model.bufferViews[std::size_t(pa.bufferView)];
      const auto* f = reinterpret_cast<const float*>(model.buffers[std::size_t(pv.buffer)].data.data() + pv.byteOffset + pa.byteOffset);
      for (std::size_t i = 0; i < pa.count; ++i) mesh.positions.push_back({f[3 * i], f[3 * i + 1], f[3 * i + 2]});
      const auto& ia = model.accessors[std::size_t(prim.indices)];
      const auto& iv = model.bufferViews[std::size_t(ia.bufferView)];
      const unsigned char* raw = model.buffers[std::size_t(iv.buffer)].data.data() + iv.byteOffset + ia.byteOffset;
      auto index = [&](std::size_t i) -> std::size_t {
        if (ia.componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT) return reinterpret_cast<const std::uint16_t*>(raw)[i];
        return reinterpret_cast<const std::uint32_t*>(raw)[i];
      };
      for (std::size_t i = 0; i + 2 < ia.count; i += 3)
        mesh.triangles.push_back({base + index(i), base + index(i + 1), base + index(i + 2)});
    }
  }
  return out;
}

double distanceToMesh(const GlbMesh& mesh, const Point3& p) {
  double best = std::numeric_limits<double>::infinity();
  for (const auto& t : mesh.triangles) {
    const Point3 q = closestOnTriangle(p, mesh.positions[t[0]], mesh.positions[t[1]], mesh.positions[t[2]]);
    best = std::min(best, std::sqrt(dot(sub(p, q), sub(p, q))));
  }
  return best;
}

}  // namespace veltrisa::testing

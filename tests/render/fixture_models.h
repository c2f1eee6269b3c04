/*
 * Turns a list of boxes into a mesh file with one node per box, in list order. A BoxPart goes
 * through boxPrimitive and, if asked, bakeVertexColours on its way into boxFile; writeBoxes
 * encodes the result and hands the bytes to writeFile. Baking comes last because it widens the
 * vertex layout that boxPrimitive fills.
 */
#pragma once
// Small model files for the scene tests: boxes named by part ids, written as glTF binaries.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <vector>

#include "platform/render/gltf_io.h"

namespace veltrisa::fixtures {

struct BoxPart {
  QString name;
  render::Vec3 centre;
  // Half the size along each axis: centre x -0.3 with half 0.2 spans -0.5 to -0.1.
  render::Vec3 half;
  std::array<double, 4> color{0.8, 0.8, 0.8, 1};
  // The colour per vertex under a white material, instead of in the material.
  bool vertexColoured = false;
};

// A box of 24 vertices (flat normals) and 12 triangles, wound counter-clockwise outside.
inline render::MeshPrimitive boxPrimitive(const render::Vec3& c, const render::Vec3& h, const std::array<double, 4>& color) {
  render::MeshPrimitive p;
  struct Face {
    render::Vec3 n, u, v;
  };
  // In each row u cross v equals n; swapping u and v would turn that face's winding inward.
  const Face faces[6] = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},  {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
                         {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}},  {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
                         {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}}};
  for (const Face& f : faces) {
    // Six floats make a vertex, so the second face starts at 24 / 6 = 4.
    const quint32 base = quint32(p.vertices.size() / 6);
    const double su[4] = {-1, 1, 1, -1}, sv[4] = {-1, -1, 1, 1};
    for (int k = 0; k < 4; ++k) {
      const render::Vec3 q{c.x + h.x * (f.n.x + f.u.x * su[k] + f.v.x * sv[k]), c.y + h.y * (f.n.y + f.u.y * su[k] + f.v.y * sv[k]),
                           c.z + h.z * (f.n.z + f.u.z * su[k] + f.v.z * sv[k])};
      p.vertices.insert(p.vertices.end(), {float(q.x), float(q.y), float(q.z), float(f.n.x), float(f.n.y), float(f.n.z)});
    }
    p.indices.insert(p.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
  }
  p.boundsMin = c - h;
  p.boundsMax = c + h;
  p.material.baseColor = color;
  p.material.metallic = 0;
  p.material.roughness = 0.6;
  return p;
}

// Rewrites six floats per vertex as ten, with RGBA last. It reads the six-float layout, so call it
// once per primitive.
inline void bakeVertexColours(render::MeshPrimitive& p) {
  const std::array<double, 4> c = p.material.baseColor;
  std::vector<float> out;
  for (size_t i = 0; i + 5 < p.vertices.size(); i += 6) {
    out.insert(out.end(), p.vertices.begin() + long(i), p.vertices.begin() + long(i) + 6);
    out.insert(out.end(), {float(c[0]), float(c[1]), float(c[2]), float(c[3])});
  }
  p.vertices = std::move(out);
  p.hasColor = true;
  // glTF multiplies vertex colour by base colour; leaving the old one here would apply it twice.
  p.material.baseColor = {1, 1, 1, 1};
}

inline render::MeshFile boxFile(const std::vector<BoxPart>& parts) {
  render::MeshFile f;
  for (const BoxPart& b : parts) {
    render::MeshNode n;
    n.name = b.name;
    n.primitives.push_back(boxPrimitive(b.centre, b.half, b.color));
    if (b.vertexColoured) bakeVertexColours(n.primitives.back());
    f.nodes.push_back(std::move(n));
  }
  return f;
}

inline bool writeFile(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile f(path);
  // False if the file can't be opened, as when its folder couldn't be made, or if fewer bytes are
  // accepted.
  return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

inline bool writeBoxes(const QString& path, const std::vector<BoxPart>& parts) {
  return writeFile(path, render::writeGlb(boxFile(parts)));
}

}  // namespace veltrisa::fixtures

#pragma once
// glTF binaries read once into our own mesh records (and written back, for the tools and
// test fixtures). Parsing runs off the UI thread; the records are immutable afterwards.
#include <QByteArray>
#include <QString>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

#include "platform/render/math3d.h"

namespace veltrisa::render {

// The glTF metallic-roughness material of one primitive (linear colour).
struct MaterialDesc {
  std::array<double, 4> baseColor{1, 1, 1, 1};
  double metallic = 1;
  double roughness = 1;
  std::array<double, 3> emissive{0, 0, 0};
  bool blend = false;
  bool doubleSided = false;
};

// One drawable primitive: interleaved float vertices (position 3, normal 3, and colour 4
// when `hasColor`) and 32-bit triangle indices.
struct MeshPrimitive {
  std::vector<float> vertices;
  std::vector<quint32> indices;
  bool hasColor = false;
  Vec3 boundsMin, boundsMax;
  MaterialDesc material;
  int floatsPerVertex() const { return hasColor ? 10 : 6; }
  int vertexCount() const { return int(vertices.size()) / floatsPerVertex(); }
};

struct MeshNode {
  QString name;
  int parent = -1;  // index into MeshFile::nodes, -1 for a root of the scene
  Mat4 local;
  std::vector<MeshPrimitive> primitives;  // empty for a node without a mesh
};

// Nodes in file order (the glTF node order), each after its parent is known.
struct MeshFile {
  std::vector<MeshNode> nodes;
};

struct GltfError {
  QString message;
};

using GltfResult = std::variant<std::shared_ptr<const MeshFile>, GltfError>;

// Reads a glTF binary (.glb). A file that is not one, is cut short or holds broken
// accessors gives an error, never a crash.
GltfResult parseGlb(const QByteArray& bytes);
GltfResult readGlbFile(const QString& path);

// Writes the records as a glTF binary (positions, normals, colours, indices, materials).
QByteArray writeGlb(const MeshFile& file);

}  // namespace veltrisa::render

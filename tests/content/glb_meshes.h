#pragma once
// Reads the triangle meshes of a committed .glb by node name, in the file's frame, so that
// tests can check points and node lists against the real models.
#include <QString>
#include <array>
#include <map>
#include <string>
#include <vector>

namespace veltrisa::testing {

using Point3 = std::array<double, 3>;

struct GlbMesh {
  std::vector<Point3> positions;
  std::vector<std::array<std::size_t, 3>> triangles;
};

// The meshes of every named node (node transforms applied are not expected and fail the read);
// an empty map when the file cannot be read.
std::map<std::string, GlbMesh> readGlbMeshes(const QString& path, QString* error = nullptr);

// The distance from p to the nearest triangle of the mesh.
double distanceToMesh(const GlbMesh& mesh, const Point3& p);

}  // namespace veltrisa::testing

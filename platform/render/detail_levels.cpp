#include "platform/render/detail_levels.h"

#include <meshoptimizer.h>

#include <algorithm>
#include <cmath>

namespace veltrisa::render {

namespace {

// Each level aims at a quarter of the triangles of the one before it, within a bound on the
// deviation relative to the mesh's extent.
struct LevelAim {
  double ratio;
  float relativeError;
};
constexpr LevelAim kAims[] = {{0.25, 0.01f}, {0.07, 0.04f}, {0.02, 0.12f}};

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

quint32 detailLevelsRecipe() {
  // Bumped by hand when the way of simplifying changes; the numbers below change it by themselves.
  quint32 h = 3;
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
  // the full mesh each time); its error is bounded by the sum of the steps' errors.
  std::vector<quint32> previous = full.indices;
  double error = 0;
  for (const LevelAim& aim : kAims) {
    const std::size_t target = std::max<std::size_t>(std::size_t(kMinTrianglesForLevels / 4) * 3,
                                                     std::size_t(double(indexCount) * aim.ratio) / 3 * 3);
    if (target >= previous.size()) break;
    std::vector<quint32> out(previous.size());
    float stepError = 0;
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
      }
    }
    if (count == 0) break;
    // Not worth a switch yet: the next aim allows a larger deviation.
    if (count * 3 > previous.size() * 2) continue;
    out.resize(count);
    error += double(stepError) * scale;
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

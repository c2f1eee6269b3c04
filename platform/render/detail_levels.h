#pragma once
// Coarser levels of a part's mesh, made on a worker thread once its file is read, and the
// rule that picks the level a part is drawn with. A level only ever replaces what the
// renderer draws: picking and hit points keep using the full mesh.
#include <vector>

#include "platform/render/gltf_io.h"

namespace veltrisa::render {

struct DetailLevel {
  MeshPrimitive mesh;        // compact: only the vertices its triangles use
  // The largest deviation from the full surface, in mesh units, as measured (see
  // surfaceDeviation); never less than the simplifier's own figure.
  double worldError = 0;
};

// Meshes under this many triangles are drawn as they are.
inline constexpr int kMinTrianglesForLevels = 60;
// A primitive has at most this many coarser levels (a levels file holding more is broken).
inline constexpr int kMaxDetailLevels = 8;
// The levels are made for this many bounds on their error: a smooth mesh gets one for each.
inline constexpr int kDetailLevelAims = 7;

// Names the way levels are made (the aims, the smallest mesh given levels): levels kept on
// disk by an earlier version that made them otherwise are not used.
quint32 detailLevelsRecipe();

// The coarser levels of one primitive, finer first, at most kMaxDetailLevels (none for a
// small mesh, or when the simplifier cannot reduce it by a useful amount). Bounds and material are the full mesh's.
std::vector<DetailLevel> makeDetailLevels(const MeshPrimitive& full);

// The levels of every primitive of every node of a file: [node][primitive][level].
using FileDetailLevels = std::vector<std::vector<std::vector<DetailLevel>>>;
FileDetailLevels makeDetailLevels(const MeshFile& file);

// How far a level's surface (`level`, triangles over the full mesh's vertices) lies from
// the full mesh's at the most, in mesh units: the distance of every vertex of the full mesh
// to the level's triangles, and of the centre and the middles of the edges of every level
// triangle to the full mesh's. A piece of the full mesh that the level leaves out counts no
// more than its own size. Infinite for an index out of range or an empty level.
double surfaceDeviation(const MeshPrimitive& full, const std::vector<quint32>& level);

// The level to draw: 0 is the full mesh, k the k-th coarser level. A level is good enough
// when its error seen from `distance` (world units from the eye to the nearest point of the
// part's bounds; zero or less when the eye is inside them) spans at most `maxPixels` on a
// viewport `viewportHeight` pixels tall under the vertical field of view `fovY` (radians).
// `errorScale` turns mesh units into world units (the part's world scale).
int chooseDetailLevel(const std::vector<double>& levelErrors, double errorScale, double distance,
                      double viewportHeight, double fovY, double maxPixels);

}  // namespace veltrisa::render

#pragma once
// Parts of one file that share a look drawn together: their meshes copied into one vertex
// buffer per look and level of detail, placed as the file places them, and drawn with one
// index list per look and level made of the parts drawn at that level now (a part that
// changes level moves between the small lists of the coarser levels; the full meshes'
// buffer is sent again only when a part comes to or leaves full detail). A part whose look,
// place or visibility differs is simply left out of the list and drawn on its own.
// The plan is made on a worker thread; the index lists on the UI thread.
#include <memory>
#include <vector>

#include "platform/render/detail_levels.h"
#include "platform/render/gltf_io.h"

namespace veltrisa::render {

bool sameLook(const MaterialDesc& a, const MaterialDesc& b);

struct MergePlan {
  struct Member {
    int node = 0, prim = 0;
    std::vector<quint32> base;  // first vertex of each level in the group's buffer of that level (0: full)
  };
  struct Group {
    MaterialDesc material;
    bool hasColor = false;
    std::vector<std::vector<float>> vertices;  // per level: interleaved as the file's, in the file's frame
    Vec3 boundsMin, boundsMax;
    std::vector<Member> members;
  };
  std::vector<Group> groups;
  // Per node: whether it can be drawn with its group (a leaf whose primitives are all
  // opaque, placed without mirroring), and where the file puts it.
  std::vector<bool> mergeable;
  std::vector<Mat4> placement;
  std::shared_ptr<const MeshFile> file;
  std::shared_ptr<const FileDetailLevels> levels;  // may be null: the full meshes only

  int levelCount(const Member& m) const { return int(m.base.size()); }
  // The level the member is drawn at when `level` is asked for (its coarsest at the most).
  int levelOf(const Member& m, int level) const;
  // Appends the member's triangles at levelOf(level), as indices of the group's buffer of
  // that level.
  void appendIndices(std::vector<quint32>& out, const Member& m, int level) const;
  qint64 triangles(const Member& m, int level) const;
};

std::shared_ptr<const MergePlan> planMergedDraws(std::shared_ptr<const MeshFile> file,
                                                 std::shared_ptr<const FileDetailLevels> levels);

}  // namespace veltrisa::render

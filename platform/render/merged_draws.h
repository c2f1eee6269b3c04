#pragma once
// Parts of one file that share a look drawn together: their meshes copied into two vertex
// buffers per look, placed as the file places them: the full meshes of the parts without
// coarser levels, and every coarser level of the others. Each buffer is drawn with one index
// list, made of the parts drawn from it now, each at its level (a part that changes between
// coarser levels changes the list of the coarser buffer only). A part with coarser levels
// drawn in full, and a part whose look, place or visibility differs, is left out of the lists
// and drawn on its own. The plan is made on a worker thread; the index lists on the UI thread.
#include <memory>
#include <vector>

#include "platform/render/detail_levels.h"
#include "platform/render/gltf_io.h"

namespace veltrisa::render {

bool sameLook(const MaterialDesc& a, const MaterialDesc& b);

struct MergePlan {
  // The buffers of a group: the full meshes, and the coarser levels.
  static constexpr int kFullBuffer = 0, kCoarseBuffer = 1;
  static int bufferOf(int level) { return level <= 0 ? kFullBuffer : kCoarseBuffer; }
  static constexpr quint32 kNotInBuffer = ~quint32(0);
  struct Member {
    int node = 0, prim = 0;
    // The first vertex of each level (0: full) in its buffer; kNotInBuffer for the full mesh
    // of a part with coarser levels (drawn on its own while in full).
    std::vector<quint32> base;
  };
  struct Group {
    MaterialDesc material;
    bool hasColor = false;
    std::vector<float> vertices[2];  // per buffer: interleaved as the file's, in the file's frame
    Vec3 boundsMin, boundsMax;
    std::vector<Member> members;
  };
  std::vector<Group> groups;
  // Per node: whether it can be drawn with its group (a leaf whose primitives are all
  // opaque, placed without mirroring), and where the file puts it.
  std::vector<bool> mergeable;
  std::vector<Mat4> placement;
  // Per node, per primitive: the primitive's member in groups[first].members[second].
  std::vector<std::vector<std::pair<int, int>>> memberOf;
  std::shared_ptr<const MeshFile> file;
  std::shared_ptr<const FileDetailLevels> levels;  // may be null: the full meshes only

  int levelCount(const Member& m) const { return int(m.base.size()); }
  // The level the member is drawn at when `level` is asked for (its coarsest at the most).
  int levelOf(const Member& m, int level) const;
  // Whether the member can be drawn with its group at levelOf(level).
  bool inBuffer(const Member& m, int level) const;
  // Appends the member's triangles at levelOf(level), as indices of the group's buffer of
  // that level (nothing when it is not in it).
  void appendIndices(std::vector<quint32>& out, const Member& m, int level) const;
  qint64 triangles(const Member& m, int level) const;
};

std::shared_ptr<const MergePlan> planMergedDraws(std::shared_ptr<const MeshFile> file,
                                                 std::shared_ptr<const FileDetailLevels> levels);

}  // namespace veltrisa::render

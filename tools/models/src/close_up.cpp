// Close-up models: a chosen handful of parts (the heart, the teeth) at a finer resolution than
// the region models, in a frame of their own centred on their bounds, one node per part named
// by its part id.
#include <algorithm>

#include "models.h"

namespace veltrisa::models {

CloseUpResult buildCloseUp(const CloseUpOptions& opt) {
  CloseUpResult res;
  if (opt.partIds.empty()) {
    res.error = "no parts named for the close-up";
    return res;
  }
  IsaTables isa;
  Rules rules;
  if (!readIsaTables(opt.elementParts, opt.partsList, &isa, &res.error)) return res;
  if (!readRules(opt.dataDir, &rules, &res.error)) return res;

  std::vector<SourceMesh> meshes;
  for (const std::string& id : opt.partIds) {
    std::string err;
    auto m = readObj(opt.objDir / (id + ".obj"), &err);
    if (!m) {
      res.error = id + ": " + err;
      return res;
    }
    meshes.push_back(std::move(*m));
  }
  const std::vector<PartInfo> parts = classifyParts(meshes, isa, rules);

  Box all;
  for (const auto& m : meshes) {
    const Box b = m.mesh.bounds();
    all.add(toAppFrame(b.min));
    all.add(toAppFrame(b.max));
  }
  const Vec3 centre = all.centre();

  std::vector<Mesh> kept(meshes.size());
  for (std::size_t i = 0; i < meshes.size(); ++i) {
    Mesh m = std::move(meshes[i].mesh);
    orientAndSmooth(m);
    meshToAppFrame(m, centre);
    kept[i] = simplify(m, opt.ratio, opt.maxError, 60);
    res.bounds.add(kept[i].bounds());
    res.triangles += kept[i].triangleCount();
  }
  std::vector<NodeOut> nodes;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    NodeOut n;
    n.name = parts[i].id;
    n.mesh = &kept[i];
    if (parts[i].colour) n.colour = *parts[i].colour;
    nodes.push_back(n);
  }
  if (!writeGlb(opt.outFile, nodes, &res.error)) return res;
  res.ok = true;
  return res;
}

}  // namespace veltrisa::models

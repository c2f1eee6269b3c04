// build-models: turns the open anatomy meshes into the app's human model files.
//   build-models --obj DIR --tables DIR [--out DIR] [--data DIR] [--ratio R] [--max-error E]
//                [--threads N] [--no-attach] [--extra-obj DIR]
//     --extra-obj: the extra trunk muscles (their tables, bp3d-extra-isa_*.txt, in --tables)
//   build-models --obj DIR --tables DIR --close-up FILE.glb --parts ID,ID,... [--data DIR]
//                [--ratio R] [--max-error E]
//     writes one close-up model of the listed parts, nodes named by part id
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <sstream>

#include "src/models.h"

namespace {

const char* kAttribution =
    "BodyParts3D, \u00a9 The Database Center for Life Science licensed under CC Attribution-Share Alike 2.1 Japan";
// The note that goes with the extra trunk muscles, next to the credit above.
const char* kExtraNote =
    "Modification (optimisation) on origin data, CC Attribution-Share Alike 2.1 Japan \u00a9 Nikola Lukic "
    "maximumroulette.com";

int usage() {
  std::cerr << "usage: build-models --obj DIR --tables DIR [--out DIR] [--data DIR] [--ratio R]\n"
               "                    [--max-error E] [--threads N] [--no-attach] [--extra-obj DIR]\n"
               "       build-models --obj DIR --tables DIR --close-up FILE.glb --parts ID,ID,...\n"
               "                    [--data DIR] [--ratio R] [--max-error E]\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace veltrisa::models;
  BuildOptions o;
  std::filesystem::path tables;
  std::string closeUp, partList;
  std::filesystem::path extraObj;
  bool ratioGiven = false, errorGiven = false;
  o.outDir = "assets/model";
  o.dataDir = std::filesystem::path(VELTRISA_MODELS_DATA);
  o.attribution = kAttribution;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
    const char* v = nullptr;
    if (a == "--no-attach") o.attachments = false;
    else if (a == "--obj" && (v = value())) o.objDir = v;
    else if (a == "--tables" && (v = value())) tables = v;
    else if (a == "--out" && (v = value())) o.outDir = v;
    else if (a == "--data" && (v = value())) o.dataDir = v;
    else if (a == "--ratio" && (v = value())) o.ratio = std::atof(v), ratioGiven = true;
    else if (a == "--max-error" && (v = value())) o.maxError = std::atof(v), errorGiven = true;
    else if (a == "--close-up" && (v = value())) closeUp = v;
    else if (a == "--parts" && (v = value())) partList = v;
    else if (a == "--threads" && (v = value())) o.threads = unsigned(std::atoi(v));
    else if (a == "--extra-obj" && (v = value())) extraObj = v;
    else return usage();
  }
  if (o.objDir.empty() || tables.empty() || !(o.ratio > 0 && o.ratio <= 1)) return usage();
  o.elementParts = tables / "isa_element_parts.txt";
  o.partsList = tables / "isa_parts_list_e.txt";
  if (!extraObj.empty())
    o.extras.push_back({extraObj, tables / "bp3d-extra-isa_element_parts.txt", tables / "bp3d-extra-isa_parts_list_e.txt",
                        kExtraNote});
  if (!closeUp.empty()) {
    CloseUpOptions c;
    c.objDir = o.objDir;
    c.elementParts = o.elementParts;
    c.partsList = o.partsList;
    c.dataDir = o.dataDir;
    c.outFile = closeUp;
    if (ratioGiven) c.ratio = o.ratio;
    if (errorGiven) c.maxError = o.maxError;
    std::istringstream ids(partList);
    for (std::string id; std::getline(ids, id, ',');)
      if (!id.empty()) c.partIds.push_back(id);
    CloseUpResult r = buildCloseUp(c);
    if (!r.ok) {
      std::cerr << "build-models: " << r.error << "\n";
      return 1;
    }
    std::cout << closeUp << ": " << c.partIds.size() << " parts, " << r.triangles << " triangles, bounds ["
              << r.bounds.min.x << ", " << r.bounds.min.y << ", " << r.bounds.min.z << "] to [" << r.bounds.max.x << ", "
              << r.bounds.max.y << ", " << r.bounds.max.z << "]\n";
    return 0;
  }
  BuildResult r = buildModels(o);
  if (!r.ok) {
    std::cerr << "build-models: " << r.error << "\n";
    return 1;
  }
  std::cout << r.report;
  return 0;
}

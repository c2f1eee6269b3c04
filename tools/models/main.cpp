// build-models: turns the open anatomy meshes into the app's human model files.
//   build-models --obj DIR --tables DIR [--out DIR] [--data DIR] [--ratio R] [--max-error E]
//                [--threads N] [--no-attach]
#include <cstdlib>
#include <cstring>
#include <iostream>

#include "src/models.h"

namespace {

const char* kAttribution =
    "BodyParts3D, \u00a9 The Database Center for Life Science licensed under CC Attribution-Share Alike 2.1 Japan";

int usage() {
  std::cerr << "usage: build-models --obj DIR --tables DIR [--out DIR] [--data DIR] [--ratio R]\n"
               "                    [--max-error E] [--threads N] [--no-attach]\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace veltrisa::models;
  BuildOptions o;
  std::filesystem::path tables;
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
    else if (a == "--ratio" && (v = value())) o.ratio = std::atof(v);
    else if (a == "--max-error" && (v = value())) o.maxError = std::atof(v);
    else if (a == "--threads" && (v = value())) o.threads = unsigned(std::atoi(v));
    else return usage();
  }
  if (o.objDir.empty() || tables.empty() || !(o.ratio > 0 && o.ratio <= 1)) return usage();
  o.elementParts = tables / "isa_element_parts.txt";
  o.partsList = tables / "isa_parts_list_e.txt";
  BuildResult r = buildModels(o);
  if (!r.ok) {
    std::cerr << "build-models: " << r.error << "\n";
    return 1;
  }
  std::cout << r.report;
  return 0;
}

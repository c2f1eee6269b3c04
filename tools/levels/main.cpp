// build-levels: makes the coarser levels of a model file ahead, so that the app reads them
// instead of making them at its first start.
//   build-levels MODEL.glb OUT.levels
#include <QCoreApplication>
#include <cstdio>

#include "platform/render/detail_cache.h"
#include "platform/render/detail_levels.h"
#include "platform/render/gltf_io.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = QCoreApplication::arguments();
  if (args.size() != 3) {
    std::fprintf(stderr, "usage: build-levels MODEL.glb OUT.levels\n");
    return 2;
  }
  using namespace veltrisa::render;
  const GltfResult read = readGlbFile(args[1]);
  if (const auto* e = std::get_if<GltfError>(&read)) {
    std::fprintf(stderr, "build-levels: %s: %s\n", qPrintable(args[1]), qPrintable(e->message));
    return 1;
  }
  const auto& file = std::get<std::shared_ptr<const MeshFile>>(read);
  if (!writeLevelsFile(args[2], args[1], makeDetailLevels(*file))) {
    std::fprintf(stderr, "build-levels: cannot write %s\n", qPrintable(args[2]));
    return 1;
  }
  return 0;
}

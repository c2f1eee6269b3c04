#include "app/content/catalog_builds.h"

#include <QDateTime>
#include <QFileInfo>

#include "app/content/condition_catalog.h"
#include "app/content/course_catalog.h"
#include "app/content/detail_catalog.h"
#include "app/content/parallel.h"
#include "app/content/structure_catalog.h"
#include "platform/files/paths.h"

namespace veltrisa::content {
namespace {

// Each catalog's name, which is also its file's: content/<name>.json.
template <typename T>
constexpr const char* kName = nullptr;
template <>
constexpr const char* kName<StructureCatalog> = "structures";
template <>
constexpr const char* kName<ConditionCatalog> = "conditions";
template <>
constexpr const char* kName<DetailCatalog> = "details";
template <>
constexpr const char* kName<CourseCatalog> = "courses";

template <typename T>
QString fileOf() {
  return QStringLiteral("content/") + QLatin1String(kName<T>) + QStringLiteral(".json");
}

// The readers give the catalog itself or own it already.
template <typename T>
std::unique_ptr<T> owned(T&& catalog) {
  return std::make_unique<T>(std::move(catalog));
}
template <typename T>
std::unique_ptr<T> owned(std::unique_ptr<T> catalog) {
  return catalog;
}

template <typename T>
std::unique_ptr<T> readCatalog() {
  const QString file = fileOf<T>();
  return owned(T::read(assetObject(file), file));
}

// What a file looked like: a build ahead is used only when its file is the same at the take,
// so a loader still reads the file as it is when the loader runs.
struct FileState {
  bool exists = false;
  qint64 size = -1;
  QDateTime modified;
  explicit FileState(const QString& relativePath) {
    const QFileInfo info(paths::assetPath(relativePath));
    exists = info.exists();
    if (exists) size = info.size(), modified = info.lastModified();
  }
  bool operator==(const FileState& o) const { return exists == o.exists && size == o.size && modified == o.modified; }
};

template <typename T>
void startUnlessPublished() {
  if (T::instance()) return;
  const QString file = fileOf<T>();
  const bool cachedBefore = isAssetTextCached(file);
  startAhead(kName<T>, &readCatalog<T>, [file, cachedBefore, before = FileState(file)] {
    if (cachedBefore || FileState(file) == before) return true;
    forgetAssetText(file);  // read ahead of its loader: read again now
    return false;
  });
}

}  // namespace

void startCatalogBuilds() {
  startUnlessPublished<StructureCatalog>();
  startUnlessPublished<ConditionCatalog>();
  startUnlessPublished<DetailCatalog>();
  startUnlessPublished<CourseCatalog>();
}

template <typename T>
std::unique_ptr<T> builtCatalog() {
  startCatalogBuilds();
  return takeAheadOr(kName<T>, &readCatalog<T>);
}

template std::unique_ptr<StructureCatalog> builtCatalog<StructureCatalog>();
template std::unique_ptr<ConditionCatalog> builtCatalog<ConditionCatalog>();
template std::unique_ptr<DetailCatalog> builtCatalog<DetailCatalog>();
template std::unique_ptr<CourseCatalog> builtCatalog<CourseCatalog>();

}  // namespace veltrisa::content

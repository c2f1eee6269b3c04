#include "platform/render/detail_cache.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSaveFile>
#include <cmath>
#include <cstring>

#include "platform/files/paths.h"

namespace veltrisa::render {

namespace {

constexpr char kMagic[4] = {'V', 'L', 'V', 'L'};
constexpr quint32 kVersion = 2;

QMutex& dirLock() {
  static QMutex m;
  return m;
}
QString& dirSetting() {
  static QString d;
  return d;
}

// One cache file a model file (named by its path); inside, the size and time of change of
// the model file it was made from.
struct Stamp {
  QByteArray key;
  qint64 size = 0, modified = 0;
};
Stamp stampOf(const QString& modelPath) {
  const QFileInfo info(modelPath);
  if (!info.exists()) return {};
  return {QCryptographicHash::hash(info.absoluteFilePath().toUtf8(), QCryptographicHash::Sha1).toHex(), info.size(),
          info.lastModified().toMSecsSinceEpoch()};
}

QString cachePath(const QByteArray& key) { return detailCacheDir() + QLatin1Char('/') + QString::fromLatin1(key) + QStringLiteral(".levels"); }

class Reader {
 public:
  explicit Reader(const QByteArray& b) : b_(b) {}
  template <typename T>
  bool get(T& v) {
    if (at_ + sizeof(T) > std::size_t(b_.size())) return false;
    std::memcpy(&v, b_.constData() + at_, sizeof(T));
    at_ += sizeof(T);
    return true;
  }
  template <typename T>
  bool getArray(std::vector<T>& v, std::size_t n) {
    if (n > (std::size_t(b_.size()) - at_) / sizeof(T)) return false;
    v.resize(n);
    std::memcpy(v.data(), b_.constData() + at_, n * sizeof(T));
    at_ += n * sizeof(T);
    return true;
  }
  bool atEnd() const { return at_ == std::size_t(b_.size()); }

 private:
  const QByteArray& b_;
  std::size_t at_ = 0;
};

template <typename T>
void put(QByteArray& out, const T& v) {
  out.append(reinterpret_cast<const char*>(&v), sizeof(T));
}

}  // namespace

void setDetailCacheDir(const QString& dir) {
  QMutexLocker l(&dirLock());
  dirSetting() = dir;
}

QString detailCacheDir() {
  QMutexLocker l(&dirLock());
  if (dirSetting().isEmpty()) dirSetting() = paths::appDataDir() + QStringLiteral("/cache/levels");
  return dirSetting();
}

std::shared_ptr<const FileDetailLevels> readCachedLevels(const QString& modelPath, const MeshFile& file) {
  const Stamp stamp = stampOf(modelPath);
  const QByteArray& key = stamp.key;
  if (key.isEmpty()) return nullptr;
  QFile f(cachePath(key));
  if (!f.open(QIODevice::ReadOnly)) return nullptr;
  const QByteArray bytes = f.readAll();
  f.close();
  auto levels = std::make_shared<FileDetailLevels>();
  auto bad = [&] {
    QFile::remove(cachePath(key));
    return nullptr;
  };
  Reader r(bytes);
  char magic[4];
  quint32 version = 0, nodes = 0;
  qint64 size = 0, modified = 0;
  for (char& c : magic)
    if (!r.get(c)) return bad();
  quint32 recipe = 0;
  if (std::memcmp(magic, kMagic, 4) != 0 || !r.get(version) || version != kVersion || !r.get(recipe) || !r.get(size) ||
      !r.get(modified))
    return bad();
  if (recipe != detailLevelsRecipe()) return nullptr;  // made otherwise by an earlier version
  if (size != stamp.size || modified != stamp.modified) return nullptr;  // made from an older model file
  if (!r.get(nodes) || nodes != file.nodes.size()) return bad();
  levels->resize(nodes);
  for (quint32 n = 0; n < nodes; ++n) {
    const auto& prims = file.nodes[n].primitives;
    quint32 primCount = 0;
    if (!r.get(primCount) || primCount != prims.size()) return bad();
    (*levels)[n].resize(primCount);
    for (quint32 p = 0; p < primCount; ++p) {
      const MeshPrimitive& full = prims[p];
      quint32 count = 0;
      if (!r.get(count) || count > 8) return bad();
      for (quint32 k = 0; k < count; ++k) {
        DetailLevel level;
        quint32 floats = 0, indices = 0;
        if (!r.get(level.worldError) || !std::isfinite(level.worldError) || !r.get(floats) || !r.get(indices))
          return bad();
        MeshPrimitive& m = level.mesh;
        m.hasColor = full.hasColor;
        m.boundsMin = full.boundsMin;
        m.boundsMax = full.boundsMax;
        m.material = full.material;
        if (floats % quint32(m.floatsPerVertex()) != 0 || indices % 3 != 0) return bad();
        if (!r.getArray(m.vertices, floats) || !r.getArray(m.indices, indices)) return bad();
        const quint32 vertexCount = quint32(m.vertexCount());
        for (quint32 i : m.indices)
          if (i >= vertexCount) return bad();
        (*levels)[n][p].push_back(std::move(level));
      }
    }
  }
  if (!r.atEnd()) return bad();
  return levels;
}

void writeCachedLevels(const QString& modelPath, const FileDetailLevels& levels) {
  const Stamp stamp = stampOf(modelPath);
  if (stamp.key.isEmpty()) return;
  QByteArray out;
  out.append(kMagic, 4);
  put(out, kVersion);
  put(out, detailLevelsRecipe());
  put(out, stamp.size);
  put(out, stamp.modified);
  put(out, quint32(levels.size()));
  for (const auto& node : levels) {
    put(out, quint32(node.size()));
    for (const auto& prim : node) {
      put(out, quint32(prim.size()));
      for (const DetailLevel& l : prim) {
        put(out, l.worldError);
        put(out, quint32(l.mesh.vertices.size()));
        put(out, quint32(l.mesh.indices.size()));
        out.append(reinterpret_cast<const char*>(l.mesh.vertices.data()), qsizetype(l.mesh.vertices.size() * sizeof(float)));
        out.append(reinterpret_cast<const char*>(l.mesh.indices.data()), qsizetype(l.mesh.indices.size() * sizeof(quint32)));
      }
    }
  }
  QDir().mkpath(detailCacheDir());
  QSaveFile f(cachePath(stamp.key));
  if (!f.open(QIODevice::WriteOnly)) return;
  f.write(out);
  f.commit();
}

}  // namespace veltrisa::render

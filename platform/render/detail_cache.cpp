/*
 * Keeps the detail levels made for a model file on disk and finds them again on a later start.
 * Reading and writing both begin with a stamp of the model file; reading tries the kept file, then
 * the bundled one, and takes levels only when the header fits the stamp and the body fits the
 * loaded mesh. serialise() and parseLevels() are two halves of one binary layout and have to
 * change together. The folder settings are shared state behind one mutex.
 */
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
#include <zlib.h>

#include "platform/files/paths.h"

namespace veltrisa::render {

namespace {

constexpr char kMagic[4] = {'V', 'L', 'V', 'L'};
// Has to change with the layout: parseLevels() passes over a file with another number without
// calling it damaged, so it stays until it is overwritten.
constexpr quint32 kVersion = 3;

// Guards both folder settings below. The mutex is not recursive, so code that holds it must not
// call the functions that get or set the folders.
QMutex& dirLock() {
  static QMutex m;
  return m;
}
QString& dirSetting() {
  static QString d;
  return d;
}

QString& bundledSetting() {
  static QString d;
  return d;
}

// One cache file a model file (named by its path); inside, the size, time of change and
// checksum of the model file it was made from. A kept file must match the model file's size
// and time of change; a bundled one, whose times change with every copy, its size and
// checksum.
struct Stamp {
  // Hex SHA-1 of the absolute path, which names the kept file; empty when the model file does not
  // exist.
  QByteArray key;
  qint64 size = 0, modified = 0;
  quint32 checksum = 0;
};

// CRC-32 taken in pieces of 1 MiB, so that a large model is not held whole in memory. A file that
// cannot be opened gives 0.
quint32 checksumOf(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return 0;
  uLong crc = crc32(0L, Z_NULL, 0);
  for (;;) {
    const QByteArray chunk = f.read(1 << 20);
    if (chunk.isEmpty()) break;
    crc = crc32(crc, reinterpret_cast<const Bytef*>(chunk.constData()), uInt(chunk.size()));
  }
  return quint32(crc);
}

Stamp stampOf(const QString& modelPath, bool withChecksum) {
  const QFileInfo info(modelPath);
  if (!info.exists()) return {};
  return {QCryptographicHash::hash(info.absoluteFilePath().toUtf8(), QCryptographicHash::Sha1).toHex(), info.size(),
          info.lastModified().toMSecsSinceEpoch(), withChecksum ? checksumOf(modelPath) : 0};
}

QString cachePath(const QByteArray& key) { return detailCacheDir() + QLatin1Char('/') + QString::fromLatin1(key) + QStringLiteral(".levels"); }

// Reads values in the machine's own byte order, as put() wrote them. The position moves only after
// a successful read; the byte array is held by reference and has to outlive the reader.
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
    // Dividing what is left avoids an overflow in n * sizeof(T), and refusing before resize()
    // keeps a broken count from asking for a huge allocation. With 10 bytes left and 4-byte items,
    // 10 / 4 gives 2, so n = 3 fails.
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

namespace {

enum class Kind { kept, bundled };

// The levels in a levels file made from the model file `stamp` describes; nothing when
// they were made from another model file or otherwise. `damaged` is set when the file is
// not whole.
std::shared_ptr<const FileDetailLevels> parseLevels(const QByteArray& bytes, const MeshFile& file, const Stamp& stamp,
                                                    Kind kind, bool& damaged) {
  damaged = false;
  auto levels = std::make_shared<FileDetailLevels>();
  auto bad = [&] {
    damaged = true;
    return nullptr;
  };
  Reader r(bytes);
  char magic[4];
  quint32 version = 0, nodes = 0, recipe = 0, checksum = 0;
  qint64 size = 0, modified = 0;
  for (char& c : magic)
    if (!r.get(c)) return bad();
  if (std::memcmp(magic, kMagic, 4) != 0 || !r.get(version)) return bad();
  if (version != kVersion) return nullptr;  // written by another version
  if (!r.get(recipe) || !r.get(size) || !r.get(modified) || !r.get(checksum)) return bad();
  if (recipe != detailLevelsRecipe()) return nullptr;  // made otherwise by an earlier version
  if (size != stamp.size) return nullptr;               // made from another model file
  // A kept file is compared without its checksum, which readCachedLevels() has not worked out at
  // that point.
  if (kind == Kind::kept ? modified != stamp.modified : checksum != stamp.checksum) return nullptr;
  // The stamp has matched by now, so a count that differs from the mesh means a damaged file, not
  // an outdated one.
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
      if (!r.get(count) || count > quint32(kMaxDetailLevels)) return bad();
      for (quint32 k = 0; k < count; ++k) {
        DetailLevel level;
        quint32 floats = 0, indices = 0;
        if (!r.get(level.worldError) || !std::isfinite(level.worldError) || !r.get(floats) || !r.get(indices))
          return bad();
        MeshPrimitive& m = level.mesh;
        // The file holds only the error, vertices and indices; these fields come from the full
        // primitive, as in compact().
        m.hasColor = full.hasColor;
        m.boundsMin = full.boundsMin;
        m.boundsMax = full.boundsMax;
        m.material = full.material;
        // Whole vertices and whole triangles only: 10 indices would leave 1 over after three
        // triangles.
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

QByteArray readAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The fields up to the checksum take 4 + 4 + 4 + 8 + 8 + 4 = 32 bytes; after them each count
// stands before the items it counts.
QByteArray serialise(const Stamp& stamp, const FileDetailLevels& levels) {
  QByteArray out;
  out.append(kMagic, 4);
  put(out, kVersion);
  put(out, detailLevelsRecipe());
  put(out, stamp.size);
  put(out, stamp.modified);
  put(out, stamp.checksum);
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
  return out;
}

// QSaveFile puts the new file in place only at commit(); an earlier return leaves an older file as
// it was.
bool writeWhole(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QSaveFile f(path);
  if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) return false;
  return f.commit();
}

}  // namespace

std::shared_ptr<const FileDetailLevels> readCachedLevels(const QString& modelPath, const MeshFile& file) {
  Stamp stamp = stampOf(modelPath, false);
  if (stamp.key.isEmpty()) return nullptr;
  bool damaged = false;
  const QString kept = cachePath(stamp.key);
  if (const QByteArray bytes = readAll(kept); !bytes.isEmpty()) {
    if (auto levels = parseLevels(bytes, file, stamp, Kind::kept, damaged)) return levels;
    // An outdated file stays, since writeCachedLevels() replaces it under the same name. Either
    // way the bundled levels are tried next.
    if (damaged) QFile::remove(kept);
  }
  // Made ahead for the bundled models (never removed: it is not ours to remove).
  const QString bundled = bundledLevelsPath(modelPath);
  if (bundled.isEmpty()) return nullptr;
  const QByteArray bytes = readAll(bundled);
  if (bytes.isEmpty()) return nullptr;
  // Reads the whole model file, so it waits until there is a bundled file to compare.
  stamp.checksum = checksumOf(modelPath);
  return parseLevels(bytes, file, stamp, Kind::bundled, damaged);
}

void writeCachedLevels(const QString& modelPath, const FileDetailLevels& levels) {
  // A kept file is matched by time of change: no need to read the model file again for its
  // checksum.
  const Stamp stamp = stampOf(modelPath, false);
  if (!stamp.key.isEmpty()) writeWhole(cachePath(stamp.key), serialise(stamp, levels));
}

// Takes the checksum because a bundled file is matched by it. False when the model file does not
// exist or the write fails.
bool writeLevelsFile(const QString& outPath, const QString& modelPath, const FileDetailLevels& levels) {
  const Stamp stamp = stampOf(modelPath, true);
  return !stamp.key.isEmpty() && writeWhole(outPath, serialise(stamp, levels));
}

void setBundledLevelsDir(const QString& dir) {
  QMutexLocker l(&dirLock());
  bundledSetting() = dir;
}

QString bundledLevelsDir() {
  QMutexLocker l(&dirLock());
  // The folder found is remembered; setting an empty one makes the next call look at the
  // environment again.
  if (bundledSetting().isEmpty()) {
    const QString env = qEnvironmentVariable("VELTRISA_LEVELS_DIR");
    bundledSetting() = env.isEmpty() ? QStringLiteral(VELTRISA_BUILT_LEVELS) : env;
  }
  return bundledSetting();
}

QString bundledLevelsPath(const QString& modelPath) {
  const QString dir = bundledLevelsDir();
  if (dir.isEmpty()) return {};
  // Models of one name in different folders share a levels file (a/body.glb and b/body.glb both
  // give body.glb.levels); its size and checksum tell which it fits.
  return dir + QLatin1Char('/') + QFileInfo(modelPath).fileName() + QStringLiteral(".levels");
}

}  // namespace veltrisa::render

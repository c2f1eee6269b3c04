/*
 * Checks the manifest text field by field and builds a fixed list of packs from it, then answers
 * lookups by pack id and asset path. One bad field rejects the whole manifest with a ManifestError
 * that names the place. A file's names on disk and on the server are derived from its hash and
 * base name, which is why readFile() checks both before a file gets into the list.
 */
#include "app/packs/pack_manifest.h"

#include <QRegularExpression>
#include <cmath>
#include <nlohmann/json.hpp>

namespace veltrisa {

QString PackFile::baseName() const {
  const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
  return slash < 0 ? path : path.mid(slash + 1);
}

// The suffix starts at the first dot: "trunk.v2.glb" becomes the hash plus ".v2.glb", and a name
// without a dot leaves the bare hash. Files with equal content and suffix therefore share one
// local name.
QString PackFile::localName() const {
  const QString name = baseName();
  const qsizetype dot = name.indexOf(QLatin1Char('.'));
  return dot < 0 ? sha256 : sha256 + name.mid(dot);
}

// Nothing is put between base and hash, so base has to end in "/", also when it comes from
// baseOverride.
QString PackFile::downloadUrl() const { return base + sha256 + QLatin1Char('/') + baseName() + QStringLiteral(".gz"); }

QString PackEntry::subject() const {
  const qsizetype dot = id.indexOf(QLatin1Char('.'));
  return dot < 0 ? id : id.mid(dot + 1);
}

qint64 PackEntry::unpackedBytes() const {
  qint64 n = 0;
  for (const auto& f : files) n += f.size;
  return n;
}

qint64 PackEntry::compressedBytes() const {
  qint64 n = 0;
  for (const auto& f : files) n += f.gz;
  return n;
}

void PackManifest::buildMaps() const {
  // The lookups are const but fill the maps on first use; call_once lets several threads ask at
  // the same time. The maps hold positions in packs_, so that list must not change afterwards.
  std::call_once(mapsBuilt_, [this] {
    for (int i = 0; i < int(packs_.size()); ++i) {
      byId_.insert(packs_[i].id, i);
      for (int j = 0; j < int(packs_[i].files.size()); ++j) byPath_.insert(packs_[i].files[j].path, {i, j});
    }
  });
}

const PackEntry* PackManifest::byId(const QString& id) const {
  buildMaps();
  auto it = byId_.constFind(id);
  return it == byId_.constEnd() ? nullptr : &packs_[*it];
}

const PackEntry* PackManifest::packOfAsset(const QString& path) const {
  buildMaps();
  auto it = byPath_.constFind(path);
  return it == byPath_.constEnd() ? nullptr : &packs_[it->first];
}

const PackFile* PackManifest::fileForAsset(const QString& path) const {
  buildMaps();
  auto it = byPath_.constFind(path);
  return it == byPath_.constEnd() ? nullptr : &packs_[it->first].files[it->second];
}

namespace {

using nlohmann::json;

[[noreturn]] void fail(const std::string& why) { throw ManifestError("manifest: " + why); }

const json& member(const json& object, const char* key, const std::string& where) {
  auto it = object.find(key);
  if (it == object.end()) fail(where + " has no \"" + key + "\"");
  return *it;
}

QString text(const json& object, const char* key, const std::string& where) {
  const json& v = member(object, key, where);
  if (!v.is_string()) fail(where + " \"" + key + "\" is not a string");
  return QString::fromStdString(v.get<std::string>());
}

qint64 count(const json& v, const std::string& where) {
  if (!v.is_number()) fail(where + " is not a number");
  const double d = v.get<double>();
  // The limit lies just below 2^53, up to which a double holds every whole number exactly, so no
  // accepted integer was rounded for this test.
  if (!std::isfinite(d) || d < 0 || d > 9.0e15) fail(where + " is out of range");
  if (v.is_number_integer()) return v.get<qint64>();
  // A fraction is cut off: 12.9 counts as 12.
  return qint64(std::trunc(d));
}

// A kind that is not in this list is refused, and the manifest with it, so a new PackKind must be
// added here too.
std::optional<PackKind> kindNamed(const QString& name) {
  for (PackKind k : {PackKind::female, PackKind::ar, PackKind::attach, PackKind::detail, PackKind::animal,
                     PackKind::animaltext})
    if (name == nameOf(k)) return k;
  return std::nullopt;
}

const QRegularExpression& hashShape() {
  static const QRegularExpression re(QStringLiteral("^[0-9a-f]{64}$"));
  return re;
}
const QRegularExpression& fileNameShape() {
  // The first character may not be a dot and at least one is required, so "..", ".glb" and the
  // empty name of a path ending in "/" fail.
  static const QRegularExpression re(QStringLiteral("^[A-Za-z0-9_-][A-Za-z0-9._-]*$"));
  return re;
}

PackFile readFile(const json& f, const QString& base, const std::string& where) {
  if (!f.is_object()) fail(where + " is not an object");
  PackFile file;
  file.path = text(f, "path", where);
  file.size = count(member(f, "size", where), where + " size");
  file.sha256 = text(f, "sha256", where);
  auto gz = f.find("gz");
  // Without a compressed size the unpacked one stands in, so that sums still have a number to add.
  file.gz = (gz == f.end() || gz->is_null()) ? file.size : count(*gz, where + " gz");
  file.base = base;
  if (!hashShape().match(file.sha256).hasMatch()) fail(where + " sha256 is not 64 lower-case hex digits");
  if (!fileNameShape().match(file.baseName()).hasMatch())
    fail(where + " file name \"" + file.baseName().toStdString() + "\" holds unsafe characters");
  return file;
}

}  // namespace

std::shared_ptr<const PackManifest> readPackManifest(const QByteArray& text_, const QString& baseOverride) {
  json doc;
  try {
    doc = json::parse(text_.constData(), text_.constData() + text_.size());
  } catch (const json::exception& e) {
    fail(std::string("not JSON (") + e.what() + ")");
  }
  if (!doc.is_object()) fail("the top level is not an object");
  // Required even when baseOverride replaces it below.
  QString base = text(doc, "base", "the manifest");
  const QString version = text(doc, "version", "the manifest");
  if (!baseOverride.isEmpty()) base = baseOverride;
  const json& packs = member(doc, "packs", "the manifest");
  if (!packs.is_array()) fail("\"packs\" is not an array");
  std::vector<PackEntry> entries;
  entries.reserve(packs.size());
  for (size_t i = 0; i < packs.size(); ++i) {
    const json& p = packs[i];
    // Positions count from 0, as in "pack 2 file 0 size is out of range".
    const std::string where = "pack " + std::to_string(i);
    if (!p.is_object()) fail(where + " is not an object");
    PackEntry e;
    e.id = text(p, "id", where);
    const QString kind = text(p, "kind", where);
    auto k = kindNamed(kind);
    if (!k) fail(where + " has the unknown kind \"" + kind.toStdString() + "\"");
    e.kind = *k;
    const json& files = member(p, "files", where);
    if (!files.is_array()) fail(where + " \"files\" is not an array");
    for (size_t j = 0; j < files.size(); ++j)
      e.files.push_back(readFile(files[j], base, where + " file " + std::to_string(j)));
    entries.push_back(std::move(e));
  }
  // Built in place, because its once_flag makes a PackManifest impossible to copy or move.
  return std::make_shared<const PackManifest>(version, std::move(entries));
}

}  // namespace veltrisa

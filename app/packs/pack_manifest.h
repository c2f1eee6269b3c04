#pragma once
// The manifest of downloadable model packs (assets/packs/manifest.json) and the names a pack
// file has on disk and on the download server. Files are stored under their content hash.
#include <QHash>
#include <QString>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <vector>

#include "app/shell/enums.h"

namespace veltrisa {

struct PackFile {
  QString path;    // the asset path the app asks for ("assets/model/trunk_attach.glb")
  qint64 size = 0; // unpacked bytes
  QString sha256;  // of the unpacked bytes, 64 lower-case hex digits
  qint64 gz = 0;   // compressed bytes on the server
  QString base;    // the download base address, with its trailing "/"

  // The text after the path's last "/".
  QString baseName() const;
  // The hash followed by the base name's suffix from its first "." ("<hash>.glb").
  QString localName() const;
  // base + hash + "/" + base name + ".gz".
  QString downloadUrl() const;
};

struct PackEntry {
  QString id;
  PackKind kind = PackKind::detail;
  std::vector<PackFile> files;  // in download order

  // The id after its first "." (the whole id without one).
  QString subject() const;
  qint64 unpackedBytes() const;    // the sum of the files' sizes
  qint64 compressedBytes() const;  // the sum of the files' compressed sizes
};

class PackManifest {
 public:
  PackManifest() = default;  // the empty manifest: version "none", no packs
  PackManifest(QString version, std::vector<PackEntry> packs) : version_(std::move(version)), packs_(std::move(packs)) {}

  const QString& version() const { return version_; }
  const std::vector<PackEntry>& packs() const { return packs_; }

  // Lookups; a later pack or file of the same key wins.
  const PackEntry* byId(const QString& id) const;
  const PackEntry* packOfAsset(const QString& path) const;
  const PackFile* fileForAsset(const QString& path) const;

 private:
  void buildMaps() const;
  QString version_ = QStringLiteral("none");
  std::vector<PackEntry> packs_;
  mutable std::once_flag mapsBuilt_;
  mutable QHash<QString, int> byId_;
  mutable QHash<QString, std::pair<int, int>> byPath_;
};

class ManifestError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Reads the manifest text. Throws ManifestError on any format error, and also when a hash is
// not 64 lower-case hex digits or a file name holds other than letters, digits, ".", "_"
// and "-": those values become file names and download addresses.
// A non-empty `baseOverride` replaces the manifest's download base (the deployment's host).
std::shared_ptr<const PackManifest> readPackManifest(const QByteArray& text, const QString& baseOverride = {});

}  // namespace veltrisa

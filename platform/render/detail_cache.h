#pragma once
// Coarser levels made once are kept on disk and read back on later starts, so that a body
// seen before comes up with its levels at once instead of waiting for them to be made. One
// cache file a model file, made from it as it was (its size and time of change): one made
// from an older model file, or by a version that made its levels otherwise, is ignored (and
// replaced); one that is cut short or holds a broken index is ignored and removed.
//
// The bundled models come with their levels made ahead by build-levels, in one folder (a
// file a model, named after it and stamped with the model file's size and checksum), so that
// even the first start has them.
#include <QString>
#include <memory>
#include <optional>

#include "platform/render/detail_levels.h"

namespace veltrisa::render {

// Where the cache files go: <application data>/cache/levels unless set (tests, tools).
void setDetailCacheDir(const QString& dir);
QString detailCacheDir();

// Kept levels first, then those made ahead; nothing when neither fits the model file.
std::shared_ptr<const FileDetailLevels> readCachedLevels(const QString& modelPath, const MeshFile& file);
// Written whole or not at all; a failure only means the next start makes the levels again.
void writeCachedLevels(const QString& modelPath, const FileDetailLevels& levels);

// The folder of levels made ahead: VELTRISA_LEVELS_DIR, else the build's, unless set.
void setBundledLevelsDir(const QString& dir);
QString bundledLevelsDir();
QString bundledLevelsPath(const QString& modelPath);
// A levels file made ahead for the model file at `modelPath` (build-levels).
bool writeLevelsFile(const QString& outPath, const QString& modelPath, const FileDetailLevels& levels);

}  // namespace veltrisa::render

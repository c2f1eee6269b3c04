#pragma once
// Coarser levels made once are kept on disk and read back on later starts, so that a body
// seen before comes up with its levels at once instead of waiting for them to be made. One
// cache file a model file, made from it as it was (its size and time of change): one made
// from an older model file, or by a version that made its levels otherwise, is ignored (and
// replaced); one that is cut short or holds a broken index is ignored and removed.
#include <QString>
#include <memory>
#include <optional>

#include "platform/render/detail_levels.h"

namespace veltrisa::render {

// Where the cache files go: <application data>/cache/levels unless set (tests, tools).
void setDetailCacheDir(const QString& dir);
QString detailCacheDir();

std::shared_ptr<const FileDetailLevels> readCachedLevels(const QString& modelPath, const MeshFile& file);
// Written whole or not at all; a failure only means the next start makes the levels again.
void writeCachedLevels(const QString& modelPath, const FileDetailLevels& levels);

}  // namespace veltrisa::render

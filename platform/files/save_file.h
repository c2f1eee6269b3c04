#pragma once
// Replacing a file whole, so that a reader sees either the old file or the new one and a
// failed write (a full disk, a folder that is not writable) never empties the old one.
#include <QByteArray>
#include <QString>
#include <optional>

namespace veltrisa::files {

// Writes `data` to a temporary file beside `path`, checks every write and the flush, then
// renames it over `path` and syncs the folder so that the new name survives a power cut.
// On failure the temporary file is discarded, `path` keeps what it held, and the answer
// says why. Nothing on success.
std::optional<QString> replaceFile(const QString& path, const QByteArray& data);

// Makes the rename of a file in `dir` durable (fsync of the folder). False when the folder
// cannot be opened or synced.
bool syncFolder(const QString& dir);

}  // namespace veltrisa::files

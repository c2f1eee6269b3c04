#include "platform/files/save_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <QFileInfo>
#include <QSaveFile>

namespace veltrisa::files {

bool syncFolder(const QString& dir) {
  const int fd = ::open(QFile::encodeName(dir).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = ::fsync(fd) == 0;
  ::close(fd);
  return ok;
}

std::optional<QString> replaceFile(const QString& path, const QByteArray& data) {
  QSaveFile f(path);
  if (!f.open(QIODevice::WriteOnly)) return f.errorString();
  // QSaveFile buffers: a full disk shows only when the buffer is flushed, and commit()
  // would rename a short temporary file over the good one. Check both before committing.
  if (f.write(data) != data.size() || !f.flush()) {
    const QString why = f.errorString();
    f.cancelWriting();
    f.commit();  // discards the temporary file
    return why.isEmpty() ? QStringLiteral("write failed") : why;
  }
  if (!f.commit()) return f.errorString();
  syncFolder(QFileInfo(path).absolutePath());
  return std::nullopt;
}

}  // namespace veltrisa::files

/*
 * Chooses the data folder and the assets folder, taking a non-empty environment override first and
 * then falling back step by step. Nothing is cached: each call reads the environment again.
 */
#include "platform/files/paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace veltrisa::paths {

QString appDataDir() {
  const QByteArray env = qgetenv("VELTRISA_DATA_DIR");
  QString dir = env.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)
                              : QString::fromLocal8Bit(env);
  if (dir.isEmpty()) dir = QDir::homePath() + QStringLiteral("/.local/share/Veltrisa");
  QDir().mkpath(dir);
  return dir;
}

QString assetsDir() {
  const QByteArray env = qgetenv("VELTRISA_ASSETS_DIR");
  if (!env.isEmpty()) return QString::fromLocal8Bit(env);
  if (QCoreApplication::instance()) {
    const QString app = QCoreApplication::applicationDirPath();
    for (const QString& candidate : {app + QStringLiteral("/assets"), app + QStringLiteral("/../Resources/assets"),
                                     app + QStringLiteral("/../share/veltrisa/assets")}) {
      // Resolves links and the ".." of a candidate: /opt/v/bin/../share/veltrisa/assets becomes
      // /opt/v/share/veltrisa/assets.
      if (QFileInfo(candidate).isDir()) return QDir(candidate).canonicalPath();
    }
  }
#ifdef VELTRISA_SOURCE_ASSETS
  return QStringLiteral(VELTRISA_SOURCE_ASSETS);
#else
  return QStringLiteral("assets");
#endif
}

QString assetPath(const QString& relative) {
  QString rel = relative;
  // 7 is the length of "assets/", so "assets/a.png" and "a.png" give the same path.
  if (rel.startsWith(QStringLiteral("assets/"))) rel = rel.mid(7);
  return assetsDir() + QLatin1Char('/') + rel;
}

}  // namespace veltrisa::paths

/*
 * Builds the desktop entry's text, writes it when the file on disk differs, and asks the desktop
 * tools to use it. The program's path is part of the text, so a moved program fails the comparison
 * and causes a rewrite. The tools are given only the entry's name or folder, so the file has to be
 * written before registerSchemeHandler runs.
 */
#include "platform/links/desktop_entry.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include "platform/files/save_file.h"

namespace veltrisa::links {

QString defaultApplicationsDir() {
  QString base = qEnvironmentVariable("XDG_DATA_HOME");
  // A relative value counts as unset, so the folder does not depend on the working directory.
  if (base.isEmpty() || !QDir::isAbsolutePath(base)) base = QDir::homePath() + QStringLiteral("/.local/share");
  return base + QStringLiteral("/applications");
}

namespace {
// The Exec key's quoting: the path in double quotes with ", `, $ and \ escaped, then the
// file format's own escape of the backslash.
QString quotedProgram(const QString& program) {
  QString q;
  for (QChar c : program) {
    if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
      q += QLatin1Char('\\');
    q += c;
  }
  // Runs after the first escape so that its backslashes are doubled too: $ becomes \$ and then
  // \\$, and a single backslash ends up as four.
  q.replace(QLatin1String("\\"), QLatin1String("\\\\"));
  return QLatin1Char('"') + q + QLatin1Char('"');
}
}  // namespace

QString desktopEntryText(const QString& program) {
  QString p = program;
  // A line break in the path would end the Exec line early and turn the rest into a line of its
  // own.
  p.remove(QLatin1Char('\n')).remove(QLatin1Char('\r'));
  return QStringLiteral(
             "[Desktop Entry]\n"
             "Type=Application\n"
             "Name=Veltrisa\n"
             "Comment=Learn anatomy on 3D models\n"
             "Exec=%1 %u\n"
             "Terminal=false\n"
             "Categories=Education;Science;MedicalSoftware;\n"
             "MimeType=x-scheme-handler/veltrisa;\n")
      .arg(quotedProgram(p));
}

bool ensureDesktopEntry(const QString& dir, const QString& program, QString* error) {
  const QString path = dir + QLatin1Char('/') + QLatin1String(kDesktopFileName);
  const QByteArray text = desktopEntryText(program).toUtf8();
  QFile existing(path);
  if (existing.open(QIODevice::ReadOnly) && existing.readAll() == text) return false;
  existing.close();
  if (!QDir().mkpath(dir)) {
    if (error) *error = QStringLiteral("cannot create ") + dir;
    return false;
  }
  if (const auto why = files::replaceFile(path, text)) {
    if (error) *error = *why;
    return false;
  }
  return true;
}

void registerSchemeHandler(const QString& dir) {
  // A tool that is not installed is skipped. Both are started detached, so nothing waits for them
  // or learns how they ended.
  const QString xdgMime = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
  if (!xdgMime.isEmpty())
    QProcess::startDetached(xdgMime, {QStringLiteral("default"), QLatin1String(kDesktopFileName),
                                      QStringLiteral("x-scheme-handler/veltrisa")});
  const QString update = QStandardPaths::findExecutable(QStringLiteral("update-desktop-database"));
  if (!update.isEmpty()) QProcess::startDetached(update, {dir});
}

}  // namespace veltrisa::links

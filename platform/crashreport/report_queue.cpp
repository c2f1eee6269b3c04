/*
 * Keeps reports as single files in one folder, with the file name carrying both the order and the
 * event id. add writes a file and then calls prune, which deletes from the front of the sorted
 * list that pending returns. No index is held in memory, so the folder itself is the queue's state
 * and reports from earlier runs are picked up too.
 */
#include "platform/crashreport/report_queue.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "platform/files/save_file.h"

namespace veltrisa::crashreport {
namespace {
const QString kSuffix = QStringLiteral(".report");
int g_sequence = 0;
}  // namespace

ReportQueue::ReportQueue(QString dir, Limits limits) : dir_(std::move(dir)), limits_(limits) {}

QString ReportQueue::add(const std::string& eventId, const QByteArray& data, QString* why) {
  auto fail = [why](const QString& reason) {
    if (why) *why = reason;
    return QString();
  };
  if (data.size() > limits_.maxBytes) return fail(QStringLiteral("report too large"));
  if (!QDir().mkpath(dir_)) return fail(QStringLiteral("cannot create ") + dir_);
  // Names sort by the time of capture: milliseconds, a sequence number for the same
  // millisecond, then the event id.
  const QString name = QStringLiteral("%1-%2-%3")
                           .arg(QDateTime::currentMSecsSinceEpoch(), 13, 10, QLatin1Char('0'))
                           .arg(g_sequence++ % 10000, 4, 10, QLatin1Char('0'))
                           .arg(QString::fromStdString(eventId)) +
                       kSuffix;
  const QString path = dir_ + QLatin1Char('/') + name;
  // This why is the error from replaceFile and hides the parameter; fail captured the parameter,
  // so the caller still gets the message.
  if (const auto why = files::replaceFile(path, data))
    return fail(QStringLiteral("cannot write ") + path + QStringLiteral(" (") + *why + QLatin1Char(')'));
  prune(path);
  return path;
}

QStringList ReportQueue::pending() const {
  QDir dir(dir_);
  QStringList out;
  // Sorting by name gives capture order because the time and sequence fields are zero-padded to a
  // fixed width.
  for (const QString& name : dir.entryList({QStringLiteral("*") + kSuffix}, QDir::Files, QDir::Name))
    out.append(dir.filePath(name));
  return out;
}

qint64 ReportQueue::totalBytes() const {
  qint64 total = 0;
  for (const QString& p : pending()) total += QFileInfo(p).size();
  return total;
}

// A file that cannot be opened gives the same empty result as an empty file.
QByteArray ReportQueue::read(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void ReportQueue::remove(const QString& path) { QFile::remove(path); }

std::string ReportQueue::eventIdOf(const QString& path) {
  QString name = QFileInfo(path).fileName();
  name.chop(kSuffix.size());
  // "1700000000123-0007-ab12" gives "ab12". The section runs to the end of the name, so an id with
  // hyphens comes back whole.
  return name.section(QLatin1Char('-'), 2).toStdString();
}

void ReportQueue::prune(const QString& keep) {
  QStringList files = pending();
  qint64 total = 0;
  for (const QString& p : files) total += QFileInfo(p).size();
  while (!files.isEmpty() && (files.size() > limits_.maxCount || total > limits_.maxBytes)) {
    const QString oldest = files.takeFirst();
    // The new report can sort first, for example after the clock was set back. It then moves to
    // the end, and the loop stops if it is the only one left.
    if (oldest == keep) {  // never drop the report just stored
      files.append(oldest);
      if (files.size() == 1) break;
      continue;
    }
    // The size must be taken before the removal, as a missing file reports 0.
    total -= QFileInfo(oldest).size();
    QFile::remove(oldest);
  }
}

}  // namespace veltrisa::crashreport

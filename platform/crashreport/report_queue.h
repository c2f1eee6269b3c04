#pragma once
// Reports waiting on disk to be sent: one file per report in a folder of the application
// support directory, bounded in number and in total size (the oldest go first).
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace veltrisa::crashreport {

class ReportQueue {
 public:
  struct Limits {
    int maxCount = 30;
    qint64 maxBytes = 2 * 1024 * 1024;
  };

  ReportQueue(QString dir, Limits limits);

  const QString& dir() const { return dir_; }
  const Limits& limits() const { return limits_; }

  // Stores one report under its event id, then drops the oldest reports until the queue is
  // within its limits again. A report larger than the whole queue's size is refused. Returns
  // the file's path, or an empty text with `why` set.
  QString add(const std::string& eventId, const QByteArray& data, QString* why = nullptr);
  // The waiting reports' paths, oldest first.
  QStringList pending() const;
  qint64 totalBytes() const;
  static QByteArray read(const QString& path);
  static void remove(const QString& path);
  // The event id a report's file is named by.
  static std::string eventIdOf(const QString& path);

 private:
  void prune(const QString& keep);
  QString dir_;
  Limits limits_;
};

}  // namespace veltrisa::crashreport

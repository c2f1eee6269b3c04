/*
 * Passes each log text to the installed sink, or to Qt's info output while none is set.
 */
#include "platform/log/log.h"

#include <QDebug>
#include <QMutex>

namespace veltrisa::log {
namespace {
QMutex& sinkMutex() {
  static QMutex m;
  return m;
}
Sink& sink() {
  static Sink s;
  return s;
}
}  // namespace

void raw(const QString& text) {
  // The sink is copied under the lock and called after its release, so a sink that logs or calls
  // setSink cannot deadlock on the non-recursive mutex.
  Sink s;
  {
    QMutexLocker lock(&sinkMutex());
    s = sink();
  }
  if (s)
    s(text);
  else
    qInfo().noquote() << text;
}

void line(const QString& component, const QString& message) { raw(component + QStringLiteral(": ") + message); }

void setSink(Sink s) {
  QMutexLocker lock(&sinkMutex());
  sink() = std::move(s);
}

}  // namespace veltrisa::log

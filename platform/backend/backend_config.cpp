/*
 * Collects the backend settings and decides whether they may be used: fromBuild gathers them and
 * problem returns the first reason against them.
 */
#include "platform/backend/backend_config.h"

#include <QHostAddress>
#include <QUrl>

namespace veltrisa::backend {
namespace {
bool isLoopbackHost(const QString& host) {
  if (host.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0) return true;
  QHostAddress address;
  return address.setAddress(host) && address.isLoopback();
}
}  // namespace

QString BackendConfig::problem() const {
  if (baseUrl.isEmpty()) return QStringLiteral("no backend address configured");
  if (publishableKey.isEmpty()) return QStringLiteral("no backend publishable key configured");
  // Strict mode makes a malformed address invalid instead of repairing it.
  const QUrl u(baseUrl, QUrl::StrictMode);
  if (!u.isValid() || (u.scheme() != QLatin1String("https") && u.scheme() != QLatin1String("http")) ||
      u.host().isEmpty())
    return QStringLiteral("the backend address is not an http(s) origin");
  // Sign-in codes and session tokens travel to this address: plain http only on this machine.
  if (u.scheme() == QLatin1String("http") && !isLoopbackHost(u.host()))
    return QStringLiteral("plain http is only allowed for a loopback backend address");
  return {};
}

BackendConfig BackendConfig::fromBuild() {
  BackendConfig c;
  c.baseUrl = QStringLiteral(VELTRISA_BACKEND_URL);
  c.publishableKey = QStringLiteral(VELTRISA_BACKEND_KEY);
  // A variable that is set but empty still replaces the built-in value, and problem then reports
  // it as missing.
  if (qEnvironmentVariableIsSet("VELTRISA_BACKEND_URL")) c.baseUrl = qEnvironmentVariable("VELTRISA_BACKEND_URL");
  if (qEnvironmentVariableIsSet("VELTRISA_BACKEND_KEY"))
    c.publishableKey = qEnvironmentVariable("VELTRISA_BACKEND_KEY");
  while (c.baseUrl.endsWith(QLatin1Char('/'))) c.baseUrl.chop(1);
  return c;
}

}  // namespace veltrisa::backend

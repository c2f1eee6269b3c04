/*
 * Turns a configured address into its key, project id and posting URL, or refuses it with a
 * reason. The checks run from the URL as a whole to its scheme, key and path, and the first
 * failure returns through refuse, so a Dsn is filled in only after all of them pass.
 */
#include "platform/crashreport/dsn.h"

#include <QHostAddress>
#include <QRegularExpression>

namespace veltrisa::crashreport {
namespace {
bool isLoopbackHost(const QString& host) {
  if (host.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0) return true;
  QHostAddress address;
  return address.setAddress(host) && address.isLoopback();
}

std::optional<Dsn> refuse(QString* why, const QString& reason) {
  if (why) *why = reason;
  return std::nullopt;
}
}  // namespace

std::optional<Dsn> Dsn::parse(const QString& text, QString* why) {
  const QUrl url(text.trimmed(), QUrl::StrictMode);
  if (!url.isValid() || url.host().isEmpty()) return refuse(why, QStringLiteral("not an address"));
  const QString scheme = url.scheme().toLower();
  if (scheme != QLatin1String("https") && scheme != QLatin1String("http"))
    return refuse(why, QStringLiteral("unsupported scheme"));
  if (scheme == QLatin1String("http") && !isLoopbackHost(url.host()))
    return refuse(why, QStringLiteral("plain http is only allowed for a loopback host"));
  if (url.userName().isEmpty()) return refuse(why, QStringLiteral("no public key"));
  if (url.hasQuery() || url.hasFragment()) return refuse(why, QStringLiteral("unexpected query or fragment"));

  QString path = url.path();
  while (path.endsWith(QLatin1Char('/'))) path.chop(1);
  // For "/a/b/42/" the trimmed path is "/a/b/42", the project "42" and the prefix "/a/b", which
  // gives "/a/b/api/42/envelope/". A bare "/" trims to nothing and leaves slash at -1.
  const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
  const QString project = path.mid(slash + 1);
  static const QRegularExpression projectPattern(QStringLiteral("^[A-Za-z0-9_-]+$"));
  if (slash < 0 || !projectPattern.match(project).hasMatch()) return refuse(why, QStringLiteral("no project id"));
  const QString prefix = path.left(slash);

  Dsn dsn;
  dsn.text = text.trimmed();
  dsn.publicKey = url.userName();
  dsn.projectId = project;
  // Built from parts so that the key in the user name stays out of the URL; a missing port is -1,
  // which setPort takes as unset.
  QUrl envelope;
  envelope.setScheme(scheme);
  envelope.setHost(url.host());
  envelope.setPort(url.port());
  envelope.setPath(prefix + QStringLiteral("/api/") + project + QStringLiteral("/envelope/"));
  dsn.envelopeUrl = envelope;
  return dsn;
}

}  // namespace veltrisa::crashreport

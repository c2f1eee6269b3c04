#pragma once
// The crash-report service address: "https://<public key>@<host>[:port][/<prefix>]/<project id>".
#include <QString>
#include <QUrl>
#include <optional>

namespace veltrisa::crashreport {

struct Dsn {
  QString text;       // the address as configured
  QString publicKey;
  QString projectId;
  QUrl envelopeUrl;   // <scheme>://<host>[:port][/<prefix>]/api/<project id>/envelope/

  // Parses an address. Plain http is accepted only for a loopback host (a self-hosted
  // service or a stand-in on this machine); every other address must use https. On a
  // refusal `why` says what is wrong (never quoting the key).
  static std::optional<Dsn> parse(const QString& text, QString* why = nullptr);
};

}  // namespace veltrisa::crashreport

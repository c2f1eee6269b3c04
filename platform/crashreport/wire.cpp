/*
 * Writes and reads the envelope format, in which newlines separate the parts. A sender joins
 * envelopeHeader and eventItem into one body; parseEnvelope takes such a body apart again. Both
 * sides depend on dump giving one line per record and on the item's byte length.
 */
#include "platform/crashreport/wire.h"

#include <stdexcept>

#include "platform/crashreport/client.h"

namespace veltrisa::crashreport::wire {

// Indent -1 gives compact output, and a newline inside a text is escaped, so the result never
// spans two lines.
std::string dump(const Json& json) { return json.dump(-1, ' ', false, Json::error_handler_t::replace); }

QByteArray eventItem(const Event& event) {
  // Serialized before the header, because "length" counts exactly these bytes without the closing
  // newline: {"a":1} gives 7. Replacing invalid UTF-8 can change the size, so it has to be
  // measured on the result.
  const std::string payload = dump(event.toJson());
  const Json itemHeader = {{"type", event.isFeedback() ? "feedback" : "event"},
                           {"length", payload.size()},
                           {"content_type", "application/json"}};
  QByteArray out = QByteArray::fromStdString(dump(itemHeader));
  out += '\n';
  out += QByteArray::fromStdString(payload);
  out += '\n';
  return out;
}

// "sent_at" is the moment this header is built, not the time of the event.
QByteArray envelopeHeader(const std::string& eventId, const Dsn& dsn) {
  const Json header = {{"event_id", eventId},
                       {"sent_at", timestampNow()},
                       {"dsn", dsn.text.toStdString()},
                       {"sdk", {{"name", kClientName}, {"version", kClientVersion}}}};
  QByteArray out = QByteArray::fromStdString(dump(header));
  out += '\n';
  return out;
}

// The protocol's own names: the service takes an envelope only with them.
QByteArray authHeaderName() { return QByteArrayLiteral("X-Sentry-Auth"); }

QByteArray authHeaderValue(const Dsn& dsn) {
  return QByteArrayLiteral("Sentry sentry_version=7, sentry_client=") + kClientName + '/' + kClientVersion +
         QByteArrayLiteral(", sentry_key=") + dsn.publicKey.toUtf8();
}

QByteArray contentType() { return QByteArrayLiteral("application/x-sentry-envelope"); }

Envelope parseEnvelope(const QByteArray& data) {
  Envelope env;
  qsizetype at = data.indexOf('\n');
  if (at < 0) throw std::invalid_argument("no envelope header");
  env.header = Json::parse(data.left(at).toStdString(), nullptr, false);
  if (!env.header.is_object()) throw std::invalid_argument("malformed envelope header");
  ++at;
  // An envelope with nothing after its header line is accepted and has no items.
  while (at < data.size()) {
    const qsizetype end = data.indexOf('\n', at);
    if (end < 0) throw std::invalid_argument("item header without payload");
    Json itemHeader = Json::parse(data.mid(at, end - at).toStdString(), nullptr, false);
    if (!itemHeader.is_object()) throw std::invalid_argument("malformed item header");
    at = end + 1;
    QByteArray payload;
    // With a length the payload may itself contain newlines. A missing, negative or fractional
    // length falls to the other branch, where the payload ends at the next newline.
    if (auto len = itemHeader.find("length"); len != itemHeader.end() && len->is_number_unsigned()) {
      const qsizetype n = qsizetype(len->get<std::uint64_t>());
      if (at + n > data.size()) throw std::invalid_argument("item shorter than its length");
      payload = data.mid(at, n);
      at += n;
      // The newline after a payload is skipped if present, so the last item may end without one.
      if (at < data.size() && data[at] == '\n') ++at;
    } else {
      qsizetype stop = data.indexOf('\n', at);
      if (stop < 0) stop = data.size();
      payload = data.mid(at, stop - at);
      // Without a final newline this goes one past the end, which also ends the loop.
      at = stop + 1;
    }
    env.items.append({std::move(itemHeader), std::move(payload)});
  }
  return env;
}

}  // namespace veltrisa::crashreport::wire

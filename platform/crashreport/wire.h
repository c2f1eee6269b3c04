#pragma once
// The service's wire format: an envelope is a header line (JSON), then for each item an
// item header line (JSON with its type and length) and the item's payload, each ended by a
// newline. It is posted to /api/<project id>/envelope/ with the auth header built from the
// address's public key.
#include <QByteArray>
#include <QList>
#include <utility>

#include "platform/crashreport/dsn.h"
#include "platform/crashreport/event.h"

namespace veltrisa::crashreport::wire {

// The event's item: its header line and its JSON payload.
QByteArray eventItem(const Event& event);
// The envelope's header line for an event id and the address it goes to.
QByteArray envelopeHeader(const std::string& eventId, const Dsn& dsn);

QByteArray authHeaderName();
QByteArray authHeaderValue(const Dsn& dsn);
QByteArray contentType();

// JSON text of a record, invalid UTF-8 replaced rather than refused.
std::string dump(const Json& json);

struct Envelope {
  Json header;
  QList<std::pair<Json, QByteArray>> items;  // item header, payload
};
// Reads an envelope; throws std::invalid_argument on a malformed one.
Envelope parseEnvelope(const QByteArray& data);

}  // namespace veltrisa::crashreport::wire

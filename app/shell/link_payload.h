#pragma once
// The link payload, written and read: "1." and the base64url text (no "=") of the raw
// DEFLATE stream of the compact UTF-8 JSON text of one object; a link puts it in the
// fragment of an address on the product's web host. Received payloads are outside input,
// so every step of reading is bounded and checked, and each failure is a PayloadProblem.
#include <QByteArray>
#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

#include "app/shell/enums.h"
#include "app/shell/records.h"

namespace veltrisa {

using ojson = nlohmann::ordered_json;

inline constexpr qsizetype maxPayloadChars = 8000;
inline constexpr qsizetype maxPayloadBytes = 65536;
// Deeper nesting than any payload of the app needs is refused before parsing, so that the
// recursive handling of a parsed value stays shallow.
inline constexpr int maxPayloadNesting = 64;

// --- writing ---

// The payload text of a JSON object. Never fails: a text that is not valid UTF-8 is written
// with replacement characters.
QString encodeSharePayload(const ojson& object);

// "https://" + web host + "/" + path word + "/#" + payload.
QString shareLinkUrl(LinkKind kind, const QString& payload);

// The host the links are written for (a build setting).
QString webHost();

// The raw DEFLATE stream of the bytes (level 6, 15-bit window, memory level 8).
QByteArray deflateRaw(const QByteArray& bytes);

// --- reading ---

// The decoded object, or throws PayloadException at the first failed check.
ojson decodeSharePayload(const QString& text);

// The same checks without an exception: the object, or the problem.
struct DecodedPayload {
  std::optional<ojson> object;
  PayloadProblem problem = PayloadProblem::malformed;
};
DecodedPayload tryDecodeSharePayload(const QString& text);

// --- the steps of reading, for their own tests ---

// Base64url (A-Z a-z 0-9 - _) without padding; none for any other character, an "=" or a
// length that leaves a remainder of 1 when divided by 4.
std::optional<QByteArray> decodeBase64UrlStrict(QByteArrayView text);

// Inflates a raw DEFLATE stream, stopping as soon as more than `limit` bytes come out.
struct InflateResult {
  enum class Status { ok, damaged, tooLarge } status = Status::damaged;
  QByteArray bytes;
};
InflateResult inflateRawLimited(const QByteArray& stream, qsizetype limit);

// True when the bytes are well-formed UTF-8 (no overlong forms, surrogates, or code
// points above U+10FFFF; no truncated sequence).
bool isWellFormedUtf8(QByteArrayView bytes);

}  // namespace veltrisa

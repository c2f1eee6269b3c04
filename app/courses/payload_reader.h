#pragma once
// Reading a link payload: "1." and the base64url text (no "=") of a raw DEFLATE stream of
// the UTF-8 JSON text of one object. Payloads are outside input, so every step is bounded
// and checked, and each failure is a PayloadProblem.
#include <QByteArray>
#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

#include "app/shell/records.h"

namespace veltrisa {

using ojson = nlohmann::ordered_json;

inline constexpr qsizetype maxPayloadChars = 8000;
inline constexpr qsizetype maxPayloadBytes = 65536;
// Deeper nesting than any payload of the app needs is refused before parsing, so that the
// recursive handling of a parsed value stays shallow.
inline constexpr int maxPayloadNesting = 64;

// The decoded object, or throws PayloadException at the first failed check.
ojson decodeSharePayload(const QString& text);

// The same checks without an exception: the object, or the problem.
struct DecodedPayload {
  std::optional<ojson> object;
  PayloadProblem problem = PayloadProblem::malformed;
};
DecodedPayload tryDecodeSharePayload(const QString& text);

// --- the steps, for their own tests ---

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

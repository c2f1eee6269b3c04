#include "app/shell/link_payload.h"

#include <zlib.h>

#include <cstdint>
#include <stdexcept>

namespace veltrisa {
namespace {

int base64UrlValue(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '-') return 62;
  if (c == '_') return 63;
  return -1;
}

bool bodyChar(QChar c) {
  const char16_t u = c.unicode();
  return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '-' || u == '_';
}

enum class Version { one, newer, bad };

// A decimal integer with an optional sign and any leading zeros.
Version readVersion(QStringView text) {
  qsizetype i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))) {
    negative = text[i] == QLatin1Char('-');
    ++i;
  }
  if (i == text.size()) return Version::bad;
  for (qsizetype k = i; k < text.size(); ++k)
    if (text[k] < QLatin1Char('0') || text[k] > QLatin1Char('9')) return Version::bad;
  while (i < text.size() && text[i] == QLatin1Char('0')) ++i;
  const QStringView digits = text.mid(i);
  if (digits.isEmpty() || negative) return Version::bad;  // 0, -0 or below
  if (digits == QLatin1String("1")) return Version::one;
  return Version::newer;
}

// Whether containers nest deeper than the limit (strings are skipped).
bool nestsTooDeep(QByteArrayView bytes, int limit) {
  int depth = 0;
  bool inString = false, escaped = false;
  for (char c : bytes) {
    if (inString) {
      if (escaped)
        escaped = false;
      else if (c == '\\')
        escaped = true;
      else if (c == '"')
        inString = false;
      continue;
    }
    if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > limit) return true;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return false;
}

[[noreturn]] void fail(PayloadProblem p) { throw PayloadException(PayloadError{p}); }

// Setting up and freeing zlib's working memory costs more than packing a small payload, so
// each thread keeps one stream of each direction and resets it between calls (a reset
// stream writes exactly what a fresh one would).
struct Deflater {
  z_stream s{};
  bool ready = false;
  Deflater() { ready = deflateInit2(&s, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) == Z_OK; }
  ~Deflater() {
    if (ready) deflateEnd(&s);
  }
  Deflater(const Deflater&) = delete;
  Deflater& operator=(const Deflater&) = delete;
};
struct Inflater {
  z_stream s{};
  bool ready = false;
  Inflater() { ready = inflateInit2(&s, -15) == Z_OK; }
  ~Inflater() {
    if (ready) inflateEnd(&s);
  }
  Inflater(const Inflater&) = delete;
  Inflater& operator=(const Inflater&) = delete;
};

}  // namespace

QByteArray deflateRaw(const QByteArray& bytes) {
  thread_local Deflater d;
  if (!d.ready || deflateReset(&d.s) != Z_OK) throw std::runtime_error("deflate: cannot start");
  z_stream& s = d.s;
  QByteArray out(qsizetype(deflateBound(&s, uLong(bytes.size()))), Qt::Uninitialized);
  s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.constData()));
  s.avail_in = uInt(bytes.size());
  s.next_out = reinterpret_cast<Bytef*>(out.data());
  s.avail_out = uInt(out.size());
  // The bound leaves room for the whole stream, so one call finishes it.
  const int rc = deflate(&s, Z_FINISH);
  const auto written = qsizetype(s.total_out);
  s.next_in = nullptr;
  s.next_out = nullptr;
  if (rc != Z_STREAM_END) throw std::runtime_error("deflate: stream not finished");
  out.truncate(written);
  return out;
}

QString encodeSharePayload(const ojson& object) {
  const std::string text = object.dump(-1, ' ', false, ojson::error_handler_t::replace);
  const QByteArray packed = deflateRaw(QByteArray::fromStdString(text));
  const QByteArray body = packed.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
  return QStringLiteral("1.") + QString::fromLatin1(body);
}

QString webHost() { return QStringLiteral(VELTRISA_WEB_HOST); }

QString shareLinkUrl(LinkKind kind, const QString& payload) {
  return QStringLiteral("https://") + webHost() + QLatin1Char('/') + linkPathWord(kind) + QStringLiteral("/#") +
         payload;
}

std::optional<QByteArray> decodeBase64UrlStrict(QByteArrayView text) {
  const qsizetype n = text.size();
  if (n % 4 == 1) return std::nullopt;
  QByteArray out;
  out.reserve(n / 4 * 3 + 2);
  std::uint32_t acc = 0;
  int bits = 0;
  for (char c : text) {
    const int v = base64UrlValue(c);
    if (v < 0) return std::nullopt;
    acc = (acc << 6) | std::uint32_t(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.append(char((acc >> bits) & 0xFF));
    }
  }
  // Left-over bits of the last character are padding bits and carry no byte.
  return out;
}

InflateResult inflateRawLimited(const QByteArray& stream, qsizetype limit) {
  InflateResult r;
  thread_local Inflater inflater;
  if (!inflater.ready || inflateReset(&inflater.s) != Z_OK) return r;
  z_stream& s = inflater.s;
  // One byte more than the limit: filling it means the stream holds too much.
  QByteArray out(limit + 1, Qt::Uninitialized);
  s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(stream.constData()));
  s.avail_in = uInt(stream.size());
  s.next_out = reinterpret_cast<Bytef*>(out.data());
  s.avail_out = uInt(out.size());
  int rc = Z_OK;
  // All input and the whole output space are given at once; each further call is made only
  // while the previous one made progress, so the loop ends.
  for (;;) {
    const uInt inBefore = s.avail_in, outBefore = s.avail_out;
    rc = inflate(&s, Z_FINISH);
    if (rc != Z_OK) break;
    if (s.avail_out == 0 || (s.avail_in == inBefore && s.avail_out == outBefore)) break;
  }
  const auto produced = qsizetype(s.total_out);
  const uInt leftIn = s.avail_in;
  s.next_in = nullptr;
  s.next_out = nullptr;
  if (produced > limit) {
    r.status = InflateResult::Status::tooLarge;
    return r;
  }
  // A finished stream that is followed by more bytes is damaged as well.
  if (rc != Z_STREAM_END || leftIn != 0) return r;
  out.truncate(produced);
  r.status = InflateResult::Status::ok;
  r.bytes = std::move(out);
  return r;
}

bool isWellFormedUtf8(QByteArrayView bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const qsizetype n = bytes.size();
  qsizetype i = 0;
  while (i < n) {
    const unsigned char c = p[i];
    if (c < 0x80) {
      ++i;
      continue;
    }
    int len = 0;
    unsigned char lo = 0x80, hi = 0xBF;  // the allowed range of the second byte
    if (c >= 0xC2 && c <= 0xDF) {
      len = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
      len = 3;
      if (c == 0xE0) lo = 0xA0;  // no overlong forms
      if (c == 0xED) hi = 0x9F;  // no surrogates
    } else if (c >= 0xF0 && c <= 0xF4) {
      len = 4;
      if (c == 0xF0) lo = 0x90;  // no overlong forms
      if (c == 0xF4) hi = 0x8F;  // nothing above U+10FFFF
    } else {
      return false;
    }
    if (n - i < len) return false;
    if (p[i + 1] < lo || p[i + 1] > hi) return false;
    for (int k = 2; k < len; ++k)
      if (p[i + k] < 0x80 || p[i + k] > 0xBF) return false;
    i += len;
  }
  return true;
}

ojson decodeSharePayload(const QString& input) {
  const QString text = input.trimmed();
  if (text.isEmpty()) fail(PayloadProblem::empty);
  if (text.size() > maxPayloadChars) fail(PayloadProblem::tooLarge);

  const qsizetype dot = text.indexOf(QLatin1Char('.'));
  if (dot <= 0) fail(PayloadProblem::malformed);
  switch (readVersion(QStringView(text).left(dot))) {
    case Version::bad: fail(PayloadProblem::malformed);
    case Version::newer: fail(PayloadProblem::newerVersion);
    case Version::one: break;
  }

  const QStringView body = QStringView(text).mid(dot + 1);
  if (body.isEmpty()) fail(PayloadProblem::malformed);
  for (QChar c : body)
    if (!bodyChar(c)) fail(PayloadProblem::malformed);

  const std::optional<QByteArray> packed = decodeBase64UrlStrict(body.toLatin1());
  if (!packed) fail(PayloadProblem::malformed);

  const InflateResult inflated = inflateRawLimited(*packed, maxPayloadBytes);
  if (inflated.status == InflateResult::Status::tooLarge) fail(PayloadProblem::tooLarge);
  if (inflated.status != InflateResult::Status::ok) fail(PayloadProblem::malformed);
  const QByteArray& bytes = inflated.bytes;
  if (bytes.isEmpty()) fail(PayloadProblem::malformed);

  // Strict UTF-8 and strict JSON: a byte order mark is not part of a JSON text.
  if (!isWellFormedUtf8(bytes) || bytes.startsWith("\xEF\xBB\xBF")) fail(PayloadProblem::malformed);
  if (nestsTooDeep(bytes, maxPayloadNesting)) fail(PayloadProblem::malformed);
  ojson value = ojson::parse(bytes.constBegin(), bytes.constEnd(), nullptr, /*allow_exceptions=*/false);
  if (value.is_discarded()) fail(PayloadProblem::malformed);

  if (!value.is_object()) fail(PayloadProblem::malformed);
  return value;
}

DecodedPayload tryDecodeSharePayload(const QString& text) {
  try {
    return {decodeSharePayload(text), PayloadProblem::malformed};
  } catch (const PayloadException& e) {
    return {std::nullopt, e.record().problem};
  }
}

}  // namespace veltrisa

/*
 * Packs a JSON object into link text and builds the address around it. A view becomes JSON, then
 * compact text, then a raw DEFLATE stream, then base64url behind the "1." prefix. Each step is a
 * function of its input alone, and no state is kept between calls.
 */
#include "app/atlas/link_payload.h"

#include <zlib.h>

#include <stdexcept>

#include "app/atlas/shared_view.h"

namespace veltrisa {

QByteArray deflateRaw(const QByteArray& bytes) {
  z_stream s{};
  // Negative window bits make zlib write a bare stream, without its header and checksum.
  if (deflateInit2(&s, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
    throw std::runtime_error("deflate: cannot start");
  QByteArray out(qsizetype(deflateBound(&s, uLong(bytes.size()))), Qt::Uninitialized);
  s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.constData()));
  s.avail_in = uInt(bytes.size());
  s.next_out = reinterpret_cast<Bytef*>(out.data());
  s.avail_out = uInt(out.size());
  // The bound leaves room for the whole stream, so one call finishes it.
  const int rc = deflate(&s, Z_FINISH);
  const auto written = qsizetype(s.total_out);
  // The stream is released before the result is checked, so the throw below leaks nothing.
  deflateEnd(&s);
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

QString viewPayload(const SharedView& view) { return encodeSharePayload(view.toJson()); }

}  // namespace veltrisa

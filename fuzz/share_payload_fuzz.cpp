// Feeds arbitrary bytes to the link payload reader and to the view record reader. The first
// byte chooses the road: a payload text, the bytes wrapped as a valid payload (so that the
// inflater, the UTF-8 check and the JSON parser see them), or the bytes as JSON for the view
// reader. Whatever is read must write and read back unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "app/shell/link_payload.h"
#include "app/atlas/shared_view.h"

using namespace veltrisa;

namespace {

bool known(const QString& id) { return id.size() % 2 == 0; }

void checkView(const ojson& object) {
  const SharedView view = SharedView::fromJson(object, known);
  const QString payload = viewPayload(view);
  const DecodedPayload back = tryDecodeSharePayload(payload);
  if (!back.object) std::abort();  // a written view must always read back
  if (!(SharedView::fromJson(*back.object, known).toJson() == view.toJson())) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const char mode = char(data[0] % 3);
  const QByteArray bytes(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
  switch (mode) {
    case 0: {
      const DecodedPayload d = tryDecodeSharePayload(QString::fromUtf8(bytes));
      if (d.object) checkView(*d.object);
      break;
    }
    case 1: {
      const QString payload =
          QStringLiteral("1.") + QString::fromLatin1(deflateRaw(bytes).toBase64(QByteArray::Base64UrlEncoding |
                                                                                QByteArray::OmitTrailingEquals));
      const DecodedPayload d = tryDecodeSharePayload(payload);
      if (d.object) checkView(*d.object);
      break;
    }
    default: {
      const ojson j = ojson::parse(bytes.constBegin(), bytes.constEnd(), nullptr, false);
      if (!j.is_discarded()) checkView(j);
      break;
    }
  }
  return 0;
}

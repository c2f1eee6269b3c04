#pragma once
// Writing the links that carry views, assignments and results: the payload is "1." and the
// base64url text (no "=") of the raw DEFLATE stream of the object's compact UTF-8 JSON; the
// link puts it in the fragment of an address on the product's web host.
#include <QByteArray>
#include <QString>
#include <nlohmann/json.hpp>

#include "app/shell/enums.h"

namespace veltrisa {

using ojson = nlohmann::ordered_json;
struct SharedView;

// The payload text of a JSON object. Never fails: a text that is not valid UTF-8 is written
// with replacement characters.
QString encodeSharePayload(const ojson& object);

// "https://" + web host + "/" + path word + "/#" + payload.
QString shareLinkUrl(LinkKind kind, const QString& payload);

// The payload of a view: encodeSharePayload of its JSON form.
QString viewPayload(const SharedView& view);

// The host the links are written for (a build setting).
QString webHost();

// The raw DEFLATE stream of the bytes (level 6, 15-bit window, memory level 8).
QByteArray deflateRaw(const QByteArray& bytes);

}  // namespace veltrisa

#pragma once
// The small guards every reader of stored or received JSON uses (`jsonString`, `jsonInt`,
// `jsonList`, `checkedId`, `cleanText`), the item key rule, and the × 1000 number form.
#include <QString>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>

namespace veltrisa {

using ojson = nlohmann::ordered_json;

// The member under the key; null when the map is not an object or lacks the key.
const ojson* findMember(const ojson& map, std::string_view key);
// The value when it is a finite number.
std::optional<double> finiteNumber(const ojson& v);
// The text of a JSON string value (the caller has checked that it is one).
QString jsonText(const ojson& v);


// Removes control characters (other than tab, line feed, carriage return), DEL and the
// bidirectional embedding, override and isolate characters; trims white space; cuts to at
// most `max` UTF-16 units without splitting a surrogate pair.
QString cleanText(const QString& text, int max);

// The text under the key passed through cleanText, or none when missing or not a text.
std::optional<QString> jsonString(const ojson& map, std::string_view key, int max);

// A finite number under the key, truncated toward zero; negative becomes 0; above `max`
// (when given) becomes `max`. None when missing or not a finite number.
std::optional<std::int64_t> jsonInt(const ojson& map, std::string_view key,
                                    std::optional<std::int64_t> max = std::nullopt);

// The array under the key cut to its first `max` items; an empty array for anything else.
ojson jsonList(const ojson& map, std::string_view key, std::size_t max = 1000);

// The value when it is a text of 1 to `max` UTF-16 units of the id alphabet
// (A-Z a-z 0-9 _ . : @ / -), else none.
std::optional<QString> checkedId(const ojson& value, int max = 120);
std::optional<QString> checkedId(const QString& value, int max = 120);

// An item key: kind, colon, id ("muscle:biceps_brachii"). The whole key passes checkedId,
// its first colon is neither first nor last, and the kind is one of muscle, bone, animal,
// landmark, structure, detail, movement.
std::optional<QString> parseItemKey(const ojson& value);

// round(value × 1000), halves away from zero; non-finite values write 0.
std::int64_t toMilli(double value);

}  // namespace veltrisa

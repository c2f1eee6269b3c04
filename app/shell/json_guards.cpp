/*
 * Reads values out of parsed JSON without letting a missing key or a wrong type raise an error:
 * the caller gets none, null or an empty array instead. The keyed readers go through findMember,
 * check the type, then bring the value within limits. Texts are cleaned and cut, whereas ids are
 * accepted unchanged or refused. toMilli works the other way, turning a number into an integer for
 * writing.
 */
#include "app/shell/json_guards.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace veltrisa {
namespace {

// Looks at single UTF-16 units. None of the ranges overlaps the surrogates, so characters stored
// as pairs pass whole.
bool removedChar(char16_t c) {
  return (c <= 0x08) || c == 0x0B || c == 0x0C || (c >= 0x0E && c <= 0x1F) || c == 0x7F ||
         (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

bool idChar(char16_t c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '.' ||
         c == ':' || c == '@' || c == '/' || c == '-';
}

}  // namespace

const ojson* findMember(const ojson& map, std::string_view key) {
  if (!map.is_object()) return nullptr;
  auto it = map.find(key);
  // The pointer leads into the map itself, so it is good only while the map lives and is not
  // changed.
  return it == map.end() ? nullptr : &*it;
}

std::optional<double> finiteNumber(const ojson& v) {
  if (!v.is_number()) return std::nullopt;
  const double d = v.get<double>();
  if (!std::isfinite(d)) return std::nullopt;
  return d;
}

QString jsonText(const ojson& v) {
  // get_ref throws for a value that is not a string, so the type check has to come first.
  const auto& s = v.get_ref<const std::string&>();
  return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

QString cleanText(const QString& text, int max) {
  QString out;
  out.reserve(text.size());
  for (QChar c : text)
    if (!removedChar(c.unicode())) out.append(c);
  // Trimming follows the removal, so spaces behind a removed character at either end go too, and
  // precedes the cut, so outer spaces do not use up the limit.
  out = out.trimmed();
  if (max < 0) max = 0;
  if (out.size() <= max) return out;
  qsizetype cut = max;
  // With max 3, "ab" plus an emoji is 4 units and unit 2 is the first half of the pair, so the cut
  // moves to 2 and leaves "ab".
  if (max > 0 && out.at(max - 1).isHighSurrogate()) cut = max - 1;
  out.truncate(cut);
  return out;
}

std::optional<QString> jsonString(const ojson& map, std::string_view key, int max) {
  const ojson* v = findMember(map, key);
  if (!v || !v->is_string()) return std::nullopt;
  // A text that is empty after cleaning is returned as an empty string, not as none.
  return cleanText(jsonText(*v), max);
}

std::optional<std::int64_t> jsonInt(const ojson& map, std::string_view key, std::optional<std::int64_t> max) {
  const ojson* v = findMember(map, key);
  if (!v) return std::nullopt;
  std::int64_t n = 0;
  // Must be tested before is_number_integer, which is also true for unsigned values; a value above
  // the signed maximum is held at that maximum.
  if (v->is_number_unsigned()) {
    const auto u = v->get<std::uint64_t>();
    n = u > std::uint64_t(std::numeric_limits<std::int64_t>::max()) ? std::numeric_limits<std::int64_t>::max()
                                                                      : std::int64_t(u);
  } else if (v->is_number_integer()) {
    n = v->get<std::int64_t>();
  } else {
    // Fractions arrive here: 3.9 gives 3. A number written as a string, or a boolean, gives none.
    const auto d = finiteNumber(*v);
    if (!d) return std::nullopt;
    const double t = std::trunc(*d);
    // Beyond the range of a 64-bit integer the value saturates rather than overflowing.
    if (t >= 9.2e18)
      n = std::numeric_limits<std::int64_t>::max();
    else if (t <= -9.2e18)
      n = 0;
    else
      n = std::int64_t(t);
  }
  if (n < 0) n = 0;
  if (max && n > *max) n = *max;
  return n;
}

ojson jsonList(const ojson& map, std::string_view key, std::size_t max) {
  const ojson* v = findMember(map, key);
  if (!v || !v->is_array()) return ojson::array();
  if (v->size() <= max) return *v;
  ojson out = ojson::array();
  for (std::size_t i = 0; i < max; ++i) out.push_back((*v)[i]);
  return out;
}

std::optional<QString> checkedId(const QString& value, int max) {
  if (value.isEmpty() || value.size() > max) return std::nullopt;
  for (QChar c : value)
    if (!idChar(c.unicode())) return std::nullopt;
  return value;
}

std::optional<QString> checkedId(const ojson& value, int max) {
  if (!value.is_string()) return std::nullopt;
  // The id alphabet is ASCII, so a byte length above max already fails.
  if (value.get_ref<const std::string&>().size() > std::size_t(std::max(max, 0))) return std::nullopt;
  return checkedId(jsonText(value), max);
}

std::optional<QString> parseItemKey(const ojson& value) {
  const auto key = checkedId(value, 120);
  if (!key) return std::nullopt;
  const qsizetype colon = key->indexOf(QLatin1Char(':'));
  // Refuses ":x" and "muscle:". Only the first colon splits, so the id may hold more of them.
  if (colon <= 0 || colon == key->size() - 1) return std::nullopt;
  static const char* const kinds[] = {"muscle", "bone", "animal", "landmark", "structure", "detail", "movement"};
  const QStringView kind = QStringView(*key).left(colon);
  for (const char* k : kinds)
    if (kind == QLatin1String(k)) return key;
  return std::nullopt;
}

std::int64_t toMilli(double value) {
  if (!std::isfinite(value)) return 0;
  // Far beyond any model coordinate; keeps the rounding defined.
  const double v = std::clamp(value * 1000.0, -9.0e15, 9.0e15);
  // 0.0625 becomes 62.5 and then 63; -0.0625 gives -63.
  return std::int64_t(std::llround(v));
}

}  // namespace veltrisa

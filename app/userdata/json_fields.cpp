/*
 * Reads typed values out of JSON objects through member(), which turns a missing key and a
 * non-object alike into null. The typed readers give their fallback for null and throw for a wrong
 * type, while truncatedOrZero() does not throw.
 */
#include "app/userdata/json_fields.h"

#include <cmath>

namespace veltrisa::userdata {

const ojson& member(const ojson& obj, const char* key) {
  // Static because it is returned by reference; a found member refers into obj, which must outlive
  // its use.
  static const ojson null;
  if (!obj.is_object()) return null;
  auto it = obj.find(key);
  return it == obj.end() ? null : *it;
}

std::int64_t intMember(const ojson& obj, const char* key, std::int64_t fallback) {
  const ojson& v = member(obj, key);
  if (v.is_null()) return fallback;
  if (v.is_number_unsigned()) return static_cast<std::int64_t>(v.get<std::uint64_t>());
  if (v.is_number_integer()) return v.get<std::int64_t>();
  if (v.is_number_float()) {
    const double d = v.get<double>();
    // Accepts 3.0 as 3 and rejects 3.5. The bound lies just below 2^63, beyond which the cast
    // would be undefined.
    if (std::isfinite(d) && std::trunc(d) == d && std::fabs(d) < 9.2e18) return static_cast<std::int64_t>(d);
  }
  throw JsonTypeError(key);
}

std::int64_t truncatedOrZero(const ojson& v) {
  if (v.is_number_unsigned()) {
    const std::uint64_t u = v.get<std::uint64_t>();
    return u <= std::uint64_t(INT64_MAX) ? static_cast<std::int64_t>(u) : 0;
  }
  if (v.is_number_integer()) return v.get<std::int64_t>();
  if (v.is_number_float()) {
    const double d = v.get<double>();
    // Truncation goes towards zero: -2.7 gives -2.
    if (std::isfinite(d) && std::fabs(d) < 9.2e18) return static_cast<std::int64_t>(std::trunc(d));
  }
  return 0;
}

std::optional<QString> textMember(const ojson& obj, const char* key) {
  const ojson& v = member(obj, key);
  if (v.is_null()) return std::nullopt;
  if (!v.is_string()) throw JsonTypeError(key);
  return qstr(v);
}

bool boolMember(const ojson& obj, const char* key, bool fallback) {
  const ojson& v = member(obj, key);
  if (v.is_null()) return fallback;
  if (!v.is_boolean()) throw JsonTypeError(key);
  return v.get<bool>();
}

}  // namespace veltrisa::userdata

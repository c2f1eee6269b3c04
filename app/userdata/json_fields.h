#pragma once
// Reading members of stored JSON documents. A member of the wrong type is a `JsonTypeError`
// naming the member, so that a reader can stop there and say what it skipped.
#include <QString>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>

namespace veltrisa::userdata {

using ojson = nlohmann::ordered_json;

struct JsonTypeError : std::runtime_error {
  explicit JsonTypeError(const std::string& member) : std::runtime_error(member + " has the wrong type") {}
};

// The member, or null when the object lacks it (or is not an object).
const ojson& member(const ojson& obj, const char* key);

// A whole number: absent or null give the fallback; a fractional number or another type
// is a type failure.
std::int64_t intMember(const ojson& obj, const char* key, std::int64_t fallback = 0);
// Any number truncated towards zero; not a number (or absent), or one outside the signed
// 64-bit range, gives 0. For merges, which read leniently.
std::int64_t truncatedOrZero(const ojson& v);
// A text, or none for absent/null; another type is a type failure.
std::optional<QString> textMember(const ojson& obj, const char* key);
// A boolean, or the fallback for absent/null; another type is a type failure.
bool boolMember(const ojson& obj, const char* key, bool fallback = false);

inline QString qstr(const ojson& v) { return QString::fromStdString(v.get<std::string>()); }
inline ojson jstr(const QString& s) { return ojson(s.toStdString()); }

}  // namespace veltrisa::userdata

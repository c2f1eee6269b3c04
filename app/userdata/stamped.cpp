#include "app/userdata/stamped.h"

#include "app/userdata/json_fields.h"

#include <cmath>
#include <stdexcept>

namespace veltrisa {

std::int64_t systemStampClock() {
  using namespace std::chrono;
  const auto us = duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
  return us >= 0 ? us / 1000 : -((-us + 999) / 1000);
}

std::int64_t stampTime(const ojson& entry) {
  if (!entry.is_object()) return 0;
  auto it = entry.find("t");
  if (it == entry.end() || it->is_null()) return 0;
  if (!it->is_number()) throw std::runtime_error("stamped entry time is not a number");
  return stampTimeOf(*it);
}

std::int64_t stampTimeOf(const ojson& t) { return userdata::truncatedOrZero(t); }

bool stampedEntryWins(const ojson& a, const ojson& b) {
  const std::int64_t ta = stampTime(a), tb = stampTime(b);
  if (ta != tb) return ta > tb;
  // Code-unit order of the compact texts.
  const QString sa = QString::fromStdString(a.dump());
  const QString sb = QString::fromStdString(b.dump());
  return QString::compare(sa, sb, Qt::CaseSensitive) > 0;
}

ojson mergeStampedMaps(const ojson& local, const ojson& remote) {
  ojson result = local.is_object() ? local : ojson::object();
  if (!remote.is_object()) return result;
  for (auto it = remote.begin(); it != remote.end(); ++it) {
    auto held = result.find(it.key());
    if (held != result.end() && !held->is_null() && !stampedEntryWins(it.value(), *held)) continue;
    result[it.key()] = it.value();
  }
  return result;
}

std::string canonicalJson(const ojson& v) {
  // nlohmann::json keeps its object keys sorted, which is the canonical form.
  return nlohmann::json::parse(v.dump()).dump();
}

bool sameJson(const ojson& a, const ojson& b) { return canonicalJson(a) == canonicalJson(b); }

}  // namespace veltrisa

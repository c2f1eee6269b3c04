#include "app/atlas/shared_view.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace veltrisa {
namespace {

bool removedChar(char16_t c) {
  return (c <= 0x08) || c == 0x0B || c == 0x0C || (c >= 0x0E && c <= 0x1F) || c == 0x7F ||
         (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

bool idChar(char16_t c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '.' ||
         c == ':' || c == '@' || c == '/' || c == '-';
}

const ojson* member(const ojson& map, std::string_view key) {
  if (!map.is_object()) return nullptr;
  auto it = map.find(key);
  return it == map.end() ? nullptr : &*it;
}

std::optional<double> finite(const ojson& v) {
  if (!v.is_number()) return std::nullopt;
  const double d = v.get<double>();
  if (!std::isfinite(d)) return std::nullopt;
  return d;
}

QString textOf(const ojson& v) {
  const auto& s = v.get_ref<const std::string&>();
  return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

// True for the number 1 (1 or 1.0) and the boolean true.
bool isOn(const ojson* v) {
  if (!v) return false;
  if (v->is_boolean()) return v->get<bool>();
  const auto d = finite(*v);
  return d && *d == 1.0;
}

std::optional<double> scaled(const ojson& v, double bound) {
  const auto d = finite(v);
  if (!d) return std::nullopt;
  return std::clamp(*d / 1000.0, -bound, bound);
}

QString sideWord(SideFilter side) {
  switch (side) {
    case SideFilter::right: return QStringLiteral("r");
    case SideFilter::left: return QStringLiteral("l");
    case SideFilter::both: break;
  }
  return QStringLiteral("b");
}

std::string utf8(const QString& s) { return s.toStdString(); }

}  // namespace

QString cleanText(const QString& text, int max) {
  QString out;
  out.reserve(text.size());
  for (QChar c : text)
    if (!removedChar(c.unicode())) out.append(c);
  out = out.trimmed();
  if (max < 0) max = 0;
  if (out.size() <= max) return out;
  qsizetype cut = max;
  if (max > 0 && out.at(max - 1).isHighSurrogate()) cut = max - 1;
  out.truncate(cut);
  return out;
}

std::optional<QString> jsonString(const ojson& map, std::string_view key, int max) {
  const ojson* v = member(map, key);
  if (!v || !v->is_string()) return std::nullopt;
  return cleanText(textOf(*v), max);
}

std::optional<std::int64_t> jsonInt(const ojson& map, std::string_view key, std::optional<std::int64_t> max) {
  const ojson* v = member(map, key);
  if (!v) return std::nullopt;
  std::int64_t n = 0;
  if (v->is_number_unsigned()) {
    const auto u = v->get<std::uint64_t>();
    n = u > std::uint64_t(std::numeric_limits<std::int64_t>::max()) ? std::numeric_limits<std::int64_t>::max()
                                                                      : std::int64_t(u);
  } else if (v->is_number_integer()) {
    n = v->get<std::int64_t>();
  } else {
    const auto d = finite(*v);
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
  const ojson* v = member(map, key);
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
  return checkedId(textOf(value), max);
}

std::optional<QString> parseItemKey(const ojson& value) {
  const auto key = checkedId(value, 120);
  if (!key) return std::nullopt;
  const qsizetype colon = key->indexOf(QLatin1Char(':'));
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
  return std::int64_t(std::llround(v));
}

std::optional<SectionCut> SectionCut::fromJson(const ojson& list) {
  if (!list.is_array() || list.size() != 2) return std::nullopt;
  const auto pos = finite(list[1]);
  if (!pos) return std::nullopt;
  if (!list[0].is_string()) return std::nullopt;
  const auto axis = parseEnum<SectionAxis>(textOf(list[0]));
  if (!axis) return std::nullopt;
  return SectionCut{*axis, std::clamp(*pos / 1000.0, 0.0, 1.0)};
}

ojson SharedView::toJson() const {
  ojson j = ojson::object();
  j["s"] = limb ? utf8(limbKey(*limb)) : std::string("whole");
  if (female) j["f"] = 1;
  ojson y = ojson::array();
  for (BodySystem s : systems) y.push_back(utf8(nameOf(s)));
  j["y"] = std::move(y);
  if (peel != 0) j["p"] = peel;
  j["d"] = utf8(sideWord(side));
  if (selection) j["sel"] = utf8(*selection);
  if (focus && eyeOffset) {
    j["c"] = ojson::array({toMilli(focus->x), toMilli(focus->y), toMilli(focus->z), toMilli(eyeOffset->x),
                           toMilli(eyeOffset->y), toMilli(eyeOffset->z)});
  }
  if (!pins.empty()) {
    ojson list = ojson::array();
    const std::size_t n = std::min<std::size_t>(pins.size(), maxPins);
    for (std::size_t i = 0; i < n; ++i) {
      const SharedPin& p = pins[i];
      list.push_back(ojson::array({utf8(p.part), toMilli(p.x), toMilli(p.y), toMilli(p.z),
                                   utf8(cleanText(p.label, labelMax)), utf8(cleanText(p.note, noteMax))}));
    }
    j["pins"] = std::move(list);
  }
  if (!message.trimmed().isEmpty()) j["m"] = utf8(cleanText(message, messageMax));
  if (focusMode) j["x"] = 1;
  if (cut) j["cut"] = ojson::array({utf8(nameOf(cut->axis)), toMilli(cut->position)});
  return j;
}

SharedView SharedView::fromJson(const ojson& map, const KnownPartTest& isKnownPart) {
  SharedView v;
  const auto known = [&](const QString& id) { return isKnownPart && isKnownPart(id); };

  if (const ojson* s = member(map, "s"); s && s->is_string()) v.limb = limbFromKey(textOf(*s));
  v.female = isOn(member(map, "f"));

  const ojson names = jsonList(map, "y", maxSystemNames);
  for (const ojson& n : names)
    if (n.is_string())
      if (auto sys = parseEnum<BodySystem>(textOf(n))) v.systems.insert(*sys);
  if (v.systems.empty()) v.systems = {BodySystem::bone, BodySystem::muscle};

  v.peel = int(jsonInt(map, "p", 3).value_or(0));

  if (const ojson* d = member(map, "d"); d && d->is_string()) {
    const std::string& w = d->get_ref<const std::string&>();
    v.side = w == "r" ? SideFilter::right : w == "l" ? SideFilter::left : SideFilter::both;
  }

  if (const ojson* sel = member(map, "sel"))
    if (auto id = checkedId(*sel); id && known(*id)) v.selection = *id;

  // Camera: exactly six finite numbers with an offset that has a direction.
  const ojson c = jsonList(map, "c", 6);
  if (c.size() == 6) {
    std::optional<double> n[6];
    bool ok = true;
    for (int i = 0; i < 6; ++i) {
      n[i] = scaled(c[i], i < 3 ? 3.0 : 10.0);
      ok = ok && n[i].has_value();
    }
    if (ok && !(std::abs(*n[3]) < 0.01 && std::abs(*n[4]) < 0.01 && std::abs(*n[5]) < 0.01)) {
      v.focus = Vec3d{*n[0], *n[1], *n[2]};
      v.eyeOffset = Vec3d{*n[3], *n[4], *n[5]};
    }
  }

  const ojson pins = jsonList(map, "pins", maxPins);
  for (const ojson& item : pins) {
    if (!item.is_array() || item.size() < 4) continue;
    const auto part = checkedId(item[0], 120);
    if (!part) continue;
    const auto x = scaled(item[1], 3.0), y = scaled(item[2], 3.0), z = scaled(item[3], 3.0);
    if (!x || !y || !z) continue;
    if (!known(*part)) continue;
    SharedPin p{*part, *x, *y, *z, {}, {}};
    if (item.size() >= 5 && item[4].is_string()) p.label = cleanText(textOf(item[4]), labelMax);
    if (item.size() >= 6 && item[5].is_string()) p.note = cleanText(textOf(item[5]), noteMax);
    v.pins.push_back(std::move(p));
  }

  v.message = jsonString(map, "m", messageMax).value_or(QString());
  v.focusMode = isOn(member(map, "x"));
  v.cut = SectionCut::fromJson(jsonList(map, "cut", 2));
  return v;
}

}  // namespace veltrisa

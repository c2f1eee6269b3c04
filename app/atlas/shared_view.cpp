#include "app/atlas/shared_view.h"

#include "app/shell/link_payload.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace veltrisa {
namespace {

// True for the number 1 (1 or 1.0) and the boolean true.
bool isOn(const ojson* v) {
  if (!v) return false;
  if (v->is_boolean()) return v->get<bool>();
  const auto d = finiteNumber(*v);
  return d && *d == 1.0;
}

std::optional<double> scaled(const ojson& v, double bound) {
  const auto d = finiteNumber(v);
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

  if (const ojson* s = findMember(map, "s"); s && s->is_string()) v.limb = limbFromKey(jsonText(*s));
  v.female = isOn(findMember(map, "f"));

  const ojson names = jsonList(map, "y", maxSystemNames);
  for (const ojson& n : names)
    if (n.is_string())
      if (auto sys = parseEnum<BodySystem>(jsonText(n))) v.systems.insert(*sys);
  if (v.systems.empty()) v.systems = {BodySystem::bone, BodySystem::muscle};

  v.peel = int(jsonInt(map, "p", 3).value_or(0));

  if (const ojson* d = findMember(map, "d"); d && d->is_string()) {
    const std::string& w = d->get_ref<const std::string&>();
    v.side = w == "r" ? SideFilter::right : w == "l" ? SideFilter::left : SideFilter::both;
  }

  if (const ojson* sel = findMember(map, "sel"))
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
    if (item.size() >= 5 && item[4].is_string()) p.label = cleanText(jsonText(item[4]), labelMax);
    if (item.size() >= 6 && item[5].is_string()) p.note = cleanText(jsonText(item[5]), noteMax);
    v.pins.push_back(std::move(p));
  }

  v.message = jsonString(map, "m", messageMax).value_or(QString());
  v.focusMode = isOn(findMember(map, "x"));
  v.cut = SectionCut::fromJson(jsonList(map, "cut", 2));
  return v;
}

QString viewPayload(const SharedView& view) { return encodeSharePayload(view.toJson()); }

SharedView schoolFilterView(const SharedView& view, const std::function<bool(const QString&)>& hidesPart) {
  if (!hidesPart) return view;
  SharedView out = view;
  // A pin is hidden by the part it sits on.
  std::erase_if(out.pins, [&](const SharedPin& p) { return hidesPart(p.part); });
  if (out.selection && hidesPart(*out.selection)) out.selection.reset();
  return out;
}

}  // namespace veltrisa

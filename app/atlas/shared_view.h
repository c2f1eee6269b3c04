#pragma once
// The record of one atlas view of the human model (model, layers, peel, side, selection,
// camera, pins, message, focus mode, section cut) and its JSON form. The same form is kept
// by the view memory and carried by view links, so reading it is bounded and never fails:
// every bad or missing key falls back to its default.
//
// Also here: the small guards every reader of stored or received JSON uses (`jsonString`,
// `jsonInt`, `jsonList`, `checkedId`, `cleanText`) and the item key rule.
#include <QString>
#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string_view>
#include <vector>

#include "app/shell/enums.h"
#include "app/shell/records.h"

namespace veltrisa {

using ojson = nlohmann::ordered_json;

// --- text and value guards ---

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

// --- the record ---

struct SectionCut {
  SectionAxis axis = SectionAxis::axial;
  double position = 0.5;  // 0..1 across the model's bounds along the axis

  // Reads [axis name, position × 1000]; none unless exactly two items with a known axis and
  // a finite number.
  static std::optional<SectionCut> fromJson(const ojson& list);
  friend bool operator==(const SectionCut&, const SectionCut&) = default;
};

struct SharedPin {
  QString part;  // id of the model part the pin sits on
  double x = 0, y = 0, z = 0;
  QString label;  // at most 40 units
  QString note;   // at most 300 units
  friend bool operator==(const SharedPin&, const SharedPin&) = default;
};

// The test that a part id names a part of the loaded body models.
using KnownPartTest = std::function<bool(const QString&)>;

struct SharedView {
  static constexpr int maxPins = 20;
  static constexpr int maxSystemNames = 20;
  static constexpr int labelMax = 40;
  static constexpr int noteMax = 300;
  static constexpr int messageMax = 200;

  std::optional<Limb> limb;  // none: the whole body
  bool female = false;
  std::set<BodySystem> systems;  // ordered by declaration
  int peel = 0;                  // 0..3
  SideFilter side = SideFilter::both;
  std::optional<QString> selection;
  std::optional<Vec3d> focus;      // present together with eyeOffset
  std::optional<Vec3d> eyeOffset;  // camera position minus focus
  std::vector<SharedPin> pins;
  QString message;
  bool focusMode = false;
  std::optional<SectionCut> cut;

  // Keys in this order, each only under its condition: s f y p d sel c pins m x cut.
  ojson toJson() const;
  // Never fails; a map that is not an object reads as all defaults.
  static SharedView fromJson(const ojson& map, const KnownPartTest& isKnownPart);

  friend bool operator==(const SharedView&, const SharedView&) = default;
};

// round(value × 1000), halves away from zero; non-finite values write 0.
std::int64_t toMilli(double value);

}  // namespace veltrisa

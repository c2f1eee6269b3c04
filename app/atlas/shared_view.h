#pragma once
// The record of one atlas view of the human model (model, layers, peel, side, selection,
// camera, pins, message, focus mode, section cut) and its JSON form. The same form is kept
// by the view memory and carried by view links, so reading it is bounded and never fails:
// every bad or missing key falls back to its default.
#include <QString>
#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string_view>
#include <vector>

#include "app/shell/enums.h"
#include "app/shell/json_guards.h"
#include "app/shell/records.h"
#include "app/viewer/section_cut.h"

namespace veltrisa {

// --- the record ---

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

// The link payload of a view: its JSON form, packed.
QString viewPayload(const SharedView& view);

// What a received view may show while school mode is on: without the pins on a part that
// school mode hides and without such a selection. `hidesPart` answers for the current mode.
SharedView schoolFilterView(const SharedView& view, const std::function<bool(const QString&)>& hidesPart);

}  // namespace veltrisa

#pragma once
// Which human model a viewer shows: the whole body or one region, male or female. The
// female model exists for the whole body and the trunk only.
#include <QString>
#include <optional>

#include "app/shell/enums.h"

namespace veltrisa {

struct ModelChoice {
  bool whole = true;
  std::optional<Limb> limb;  // set only when not whole
  bool female = false;

  // The choice for a region (none: the whole body); `wantFemale` counts only where the
  // female model exists.
  static ModelChoice of(std::optional<Limb> region, bool wantFemale) {
    ModelChoice c;
    c.whole = !region.has_value();
    c.limb = region;
    c.female = wantFemale && (c.whole || *region == Limb::trunk);
    return c;
  }

  // "human:" + region key or "whole" + ".f" when female ("human:trunk.f").
  QString modelKey() const {
    return QStringLiteral("human:") + (whole || !limb ? QStringLiteral("whole") : limbKey(*limb)) +
           (female ? QStringLiteral(".f") : QString());
  }

  friend bool operator==(const ModelChoice&, const ModelChoice&) = default;
};

}  // namespace veltrisa

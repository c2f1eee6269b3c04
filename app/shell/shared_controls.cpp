#include "app/shell/shared_controls.h"

#include <QQmlEngine>
#include <algorithm>

#include "app/shell/app_localizations.h"

namespace veltrisa {

double markerChipWidth(const QString& label) { return std::clamp(label.size() * 6.4 + 16.0, 80.0, 340.0); }

SharedControls* SharedControls::create(QQmlEngine*, QJSEngine*) {
  static SharedControls* c = new SharedControls();
  QQmlEngine::setObjectOwnership(c, QQmlEngine::CppOwnership);
  return c;
}

QString SharedControls::linkDialogTitle(int sharedPins) const {
  const CatalogRef l = catalogOf();
  return sharedPins < 1 ? l->shareSharedView() : l->shareSharedViewWithPins(sharedPins);
}

}  // namespace veltrisa

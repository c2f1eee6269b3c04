// The start-up plan of the shipped app. Each subsystem adds its step or loader here, one
// line each, in the fixed order of start-up.
#include <QUrl>

#include "app/content/body_catalog.h"
#include "app/content/condition_catalog.h"
#include "app/content/course_catalog.h"
#include "app/content/detail_catalog.h"
#include "app/content/structure_catalog.h"
#include "app/shell/change_counter.h"
#include "app/shell/startup.h"
#include "platform/engine/ui_binding.h"

namespace veltrisa::startup {

Plan defaultPlan() {
  Plan p;
  p.loaders = {
      // {QStringLiteral("loadPackStore"), &loadPackStore},
      {QStringLiteral("loadBodyCatalog"), &content::loadBodyCatalog},
      {QStringLiteral("loadStructureCatalog"), &content::loadStructureCatalog},
      {QStringLiteral("loadConditionCatalog"), &content::loadConditionCatalog},
      {QStringLiteral("loadDetailCatalog"), &content::loadDetailCatalog},
      {QStringLiteral("loadCourseCatalog"), &content::loadCourseCatalog},
  };
  p.registerAppEventObserver = &registerAppEventObserver;
  p.runRootApp = [] { engine::UiBinding::ensureInitialized().attachRootWidget(QUrl(rootScreenSource())); };
  return p;
}

}  // namespace veltrisa::startup

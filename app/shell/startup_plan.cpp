// The start-up plan of the shipped app. Each subsystem adds its step or loader here, one
// line each, in the fixed order of start-up.
#include <QUrl>

#include "app/shell/change_counter.h"
#include "app/shell/startup.h"
#include "app/viewer/render_idle_controller.h"
#include "platform/engine/ui_binding.h"

namespace veltrisa::startup {

Plan defaultPlan() {
  Plan p;
  p.loaders = {
      // {QStringLiteral("loadPackStore"), &loadPackStore},
  };
  p.registerRenderIdleObserver = &registerRenderIdleObserver;
  p.registerAppEventObserver = &registerAppEventObserver;
  p.runRootApp = [] { engine::UiBinding::ensureInitialized().attachRootWidget(QUrl(rootScreenSource())); };
  return p;
}

}  // namespace veltrisa::startup

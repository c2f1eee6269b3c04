// The start-up plan of the shipped app. Each subsystem adds its step or loader here, one
// line each, in the fixed order of start-up.
#include <QUrl>

#include "app/shell/change_counter.h"
#include "app/shell/startup.h"
#include "app/userdata/account_state.h"
#include "app/userdata/account_sync.h"
#include "app/userdata/icloud_kv_sync.h"
#include "platform/engine/ui_binding.h"
#include "platform/links/app_links.h"

namespace veltrisa::startup {

Plan defaultPlan() {
  Plan p;
  p.startAccount = [] { return AccountState::instance().start(); };
  p.loaders = {
      // {QStringLiteral("loadPackStore"), &loadPackStore},
  };
  p.registerAppEventObserver = &registerAppEventObserver;
  p.runRootApp = [] { engine::UiBinding::ensureInitialized().attachRootWidget(QUrl(rootScreenSource())); };
  p.setupLinkIntake = [] { return links::setupLinkIntake({/* openAppLink */}); };
  p.installICloudSignedInProbe = [] { ICloudKvSync::signedInProbe() = [] { return AccountState::instance().signedIn(); }; };
  p.setupICloudKvSync = [] { return setupICloudKvSync({/* review, notes */}); };
  p.setupCloudSync = [] { return setupCloudSync({/* review, notes, settings, views */}); };
  return p;
}

}  // namespace veltrisa::startup

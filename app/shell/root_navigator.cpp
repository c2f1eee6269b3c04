#include "app/shell/root_navigator.h"

#include <QQmlEngine>

#include "app/shell/app_localizations.h"
#include "app/shell/crash_reporting.h"
#include "app/shell/screen_routes.h"
#include "platform/log/log.h"
#include "platform/prefs/preference_store.h"

namespace veltrisa {

RootNavigator& RootNavigator::instance() {
  static RootNavigator* n = new RootNavigator();
  return *n;
}

RootNavigator* RootNavigator::create(QQmlEngine*, QJSEngine*) {
  QQmlEngine::setObjectOwnership(&instance(), QQmlEngine::CppOwnership);
  return &instance();
}

void RootNavigator::setMounted(bool mounted) {
  if (mounted == mounted_) return;
  mounted_ = mounted;
  emit mountedChanged();
  // Trouble with the stored data is told once, as a snack, while there is a page to show
  // it on; what happens before waits for the page.
  if (mounted)
    prefs::setTroubleListener([this](prefs::Trouble trouble, const QString&) {
      // Queued: the page may still be connecting its snack bar.
      QMetaObject::invokeMethod(
          this,
          [this, trouble] {
            const CatalogRef l10n = catalogOf();
            showSnack(trouble == prefs::Trouble::writeFailed ? l10n->storageSaveFailedSnack()
                                                             : l10n->storageDamagedKeptAsideSnack());
          },
          Qt::QueuedConnection);
    });
  else
    prefs::setTroubleListener(nullptr);
  if (!mounted) {
    // Pages that can no longer close answer false.
    auto pending = std::move(pending_);
    pending_.clear();
    for (auto& p : pending) {
      p->addResult(QVariant(false));
      p->finish();
    }
  }
}

QFuture<QVariant> RootNavigator::push(const QString& routeName, const QVariantMap& arguments) {
  auto promise = std::make_shared<QPromise<QVariant>>();
  promise->start();
  QFuture<QVariant> f = promise->future();
  const QUrl page = ScreenRoutes::instance().routeUrl(routeName);
  if (page.isEmpty()) log::line(QStringLiteral("RootNavigator"), QStringLiteral("no screen for route ") + routeName);
  if (!mounted_ || page.isEmpty()) {
    promise->addResult(QVariant(false));
    promise->finish();
    return f;
  }
  if (auto old = pending_.take(routeName)) {  // the same route again: the older one answers false
    old->addResult(QVariant(false));
    old->finish();
  }
  pending_.insert(routeName, promise);
  // Route changes become navigation breadcrumbs while crash reports run.
  for (const auto& o : CrashReporting::instance().facade().navigatorObservers()) o->didPush(routeName, stack_.last());
  stack_.append(routeName);
  emit pushRequested(routeName, page, arguments);
  return f;
}

void RootNavigator::routeClosed(const QString& routeName, const QVariant& result) {
  auto p = pending_.take(routeName);
  if (!p) return;
  if (stack_.size() > 1 && stack_.last() == routeName) {
    stack_.removeLast();
    for (const auto& o : CrashReporting::instance().facade().navigatorObservers()) o->didPop(routeName, stack_.last());
  }
  p->addResult(result.isValid() ? result : QVariant(false));
  p->finish();
}

void RootNavigator::showSnack(const QString& text) { emit snackRequested(text, kSnackMs); }

QFuture<bool> openSignInSheet() {
  return RootNavigator::instance().push(QStringLiteral("sign-in")).then([](const QVariant& v) {
    return v.typeId() == QMetaType::Bool && v.toBool();
  });
}

}  // namespace veltrisa

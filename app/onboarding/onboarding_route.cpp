#include "app/onboarding/onboarding_route.h"

#include <QCoreApplication>
#include <QString>
#include <QTimer>

#include "app/shell/root_navigator.h"
#include "app/userdata/notes_store.h"

namespace veltrisa {

void pushOnboardingRoute() { RootNavigator::instance().pushRoute(QString::fromLatin1(kOnboardingRoute)); }

void showOnboardingIfNeeded() {
  if (NotesStore::instance().onboarded()) return;
  RootNavigator& nav = RootNavigator::instance();
  if (nav.mounted()) {
    // After the first frame: the shell is drawn under the questionnaire.
    QTimer::singleShot(0, qApp, [] {
      if (!NotesStore::instance().onboarded()) pushOnboardingRoute();
    });
    return;
  }
  auto* once = new QObject(qApp);
  QObject::connect(&nav, &RootNavigator::mountedChanged, once, [once] {
    if (!RootNavigator::instance().mounted()) return;
    once->deleteLater();
    showOnboardingIfNeeded();
  });
}

}  // namespace veltrisa

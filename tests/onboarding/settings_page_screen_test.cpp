// The settings page as a new user first opens it: every row inside its card, in English,
// Arabic and Japanese, narrow and wide.
#include <gtest/gtest.h>

#include <QQuickView>

#include "app/shell/language_settings.h"
#include "app/shell/root_navigator.h"
#include "app/shell/theme.h"
#include "platform/prefs/preference_store.h"
#include "support/qt_wait.h"
#include "support/screen.h"

using namespace veltrisa;
using veltrisa::testing::findItem;

namespace {

QRectF sceneRect(QQuickItem* i) { return QRectF(i->mapToScene(QPointF(0, 0)), QSizeF(i->width(), i->height())); }

class SettingsPageScreen : public ::testing::TestWithParam<std::tuple<const char*, int>> {
 protected:
  void SetUp() override {
    prefs::setOpener([] { return std::make_shared<prefs::MemoryPreferenceStore>(); });
    LanguageSettings::setDeviceLocales([] { return QStringList{"en-GB"}; });
    ASSERT_TRUE(veltrisa::testing::waitFor(LanguageSettings::instance().choose(QString::fromLatin1(std::get<0>(GetParam())))));
  }
  void TearDown() override {
    veltrisa::testing::waitFor(LanguageSettings::instance().choose(std::nullopt));
    LanguageSettings::setDeviceLocales({});
    prefs::setOpener({});
  }
  QQuickView view;
};

TEST_P(SettingsPageScreen, TheSupportRowsSitInsideTheirCardOnTheFirstOpening) {
  const auto [lang, width] = GetParam();
  // Opened as a user opens it: pushed over the tab shell.
  ASSERT_TRUE(veltrisa::testing::showScreen(view, QUrl("qrc:/Veltrisa/App/AppRoot.qml"), {width, 700}));
  RootNavigator::instance().pushRoute(QStringLiteral("settings"));
  QQuickItem* root = view.rootObject();
  ASSERT_TRUE(veltrisa::testing::waitUntil([&] { return findItem(root, "settingsPage") != nullptr; }));
  QTest::qWait(600);  // the push transition
  QQuickItem* card = findItem(root, "settings_support_card");
  QQuickItem* toggleControl = findItem(root, "crash-reports-toggle");
  QQuickItem* toggle = toggleControl ? toggleControl->property("indicator").value<QQuickItem*>() : nullptr;
  QQuickItem* crashIcon = findItem(root, "crash-reports-icon");
  QQuickItem* idIcon = findItem(root, "support-id-icon");
  ASSERT_TRUE(card && toggle && crashIcon && idIcon);
  const QRectF box = sceneRect(card);
  for (QQuickItem* i : {toggle, crashIcon, idIcon}) {
    const QRectF r = sceneRect(i);
    const std::string what = (i == toggle ? QStringLiteral("switch") : i->objectName()).toStdString();
    EXPECT_GE(r.left(), box.left() + 8) << what << " in " << lang << " at " << width;
    EXPECT_LE(r.right(), box.right() - 8) << what << " in " << lang << " at " << width;
    EXPECT_GE(r.top(), box.top()) << what;
    EXPECT_LE(r.bottom(), box.bottom()) << what;
  }
  EXPECT_LT(sceneRect(crashIcon).bottom(), sceneRect(idIcon).top()) << "one row under the other, not stacked";
  // This build has no crash-report address: nothing can be sent, so the switch is off and still.
  EXPECT_FALSE(toggleControl->property("enabled").toBool());
  EXPECT_FALSE(toggleControl->property("checked").toBool());
  view.grabWindow().save(veltrisa::testing::screenshotPath(QStringLiteral("settings-%1-%2.png").arg(lang).arg(width)));

  // The language list (looked at in its screenshot: the theme's menu, mirrored in Arabic).
  QQuickItem* picker = findItem(root, "settings_language");
  ASSERT_TRUE(picker);
  QObject* popup = picker->property("popup").value<QObject*>();
  ASSERT_TRUE(popup);
  QMetaObject::invokeMethod(popup, "open");
  ASSERT_TRUE(veltrisa::testing::waitUntil([&] { return popup->property("opened").toBool(); }));
  QTest::qWait(300);
  view.grabWindow().save(veltrisa::testing::screenshotPath(QStringLiteral("settings-%1-%2-languages.png").arg(lang).arg(width)));
}

INSTANTIATE_TEST_SUITE_P(Languages, SettingsPageScreen,
                         ::testing::Values(std::make_tuple("en", 900), std::make_tuple("en", 1920),
                                           std::make_tuple("ar", 900), std::make_tuple("ja", 1200)));

}  // namespace
